/*
 * Crops and stretches a picture shown centred in a fixed area kAreaWidth by kAreaHeight. Load
 * decodes the picture, scaled down to fit when larger than the area, and then also writes a
 * temporary JPEG beside the output. In Select mode, Press, MoveTo and Release draw or move a
 * selection kept on the picture, and that selection becomes the reference. In Scale mode the grips
 * or the percent setters resize the selection relative to the reference. Commit copies the
 * reference part of the picture, scales it to the selection's size and writes it as a JPEG. The
 * label and OK state come from a size estimate that scales the file's kilobytes by the selected
 * area.
 */
#include "mms/edit_image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

namespace mervane {

namespace {

// Yields 0 when the size cannot be read, which makes every later estimate 0.
std::uintmax_t FileBytes(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
    return ec ? 0 : bytes;
}

// Whole KB, rounded to nearest.
std::int64_t RoundedKb(std::uintmax_t bytes) {
    // 1535 bytes gives 2047 / 1024 = 1 KB; 1536 gives 2048 / 1024 = 2 KB.
    return static_cast<std::int64_t>((bytes + 512) / 1024);
}

// start + percent of length, kept inside 0..limit whatever number was typed.
int EdgeAt(int start, int percent, int length, int limit) {
    // The product is taken in 64 bits so a large typed percent cannot overflow; start 100, percent
    // 150 and length 200 give 400 before clamping.
    const std::int64_t edge = start + static_cast<std::int64_t>(percent) * length / 100;
    return static_cast<int>(std::clamp<std::int64_t>(edge, 0, limit));
}

bool HasArea(const std::optional<AreaRect>& r) { return r && r->Width() != 0 && r->Height() != 0; }

}  // namespace

// Drags can leave left past right or top past bottom; this swaps them so the width and height read
// as extents.
AreaRect AreaRect::Ordered() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

CEditImage::CEditImage(std::filesystem::path output) : m_output(std::move(output)) {}

CEditImage::~CEditImage() { RemoveWorkingCopy(); }

// The extensions are searched anywhere in the lower-cased path, so "Photo.PNG" matches through
// ".png".
bool CEditImage::IsEditableFile(const std::string& gbkPath) {
    std::string lower = gbkPath;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".tif", ".jpg", ".png", ".jpeg", ".tiff", ".bmp"})
        if (lower.find(ext) != std::string::npos) return true;
    return false;
}

bool CEditImage::Load(const std::filesystem::path& source) {
    // All edit state is cleared before decoding, so a failed Load leaves an editor with no picture
    // and no selection.
    RemoveWorkingCopy();
    m_picture = QImage();
    m_pictureBytes = 0;
    m_mode = Mode::None;
    m_selection.reset();
    m_reference = {};
    m_widthPercent = m_heightPercent = 100;
    m_okEnabled = m_showsStretch = false;
    m_label.clear();
    m_drag = Drag::None;

    PictureReader reader(source);
    const PixelSize size = reader.ShownSize();
    const bool large = size.width > kAreaWidth || size.height > kAreaHeight;
    // A large picture is decoded straight to the area's size.
    m_picture = reader.Read(large ? FitSize(size, {kAreaWidth, kAreaHeight}) : size);
    if (m_picture.isNull()) return false;

    // The source's byte count feeds the estimates; for a large picture it is replaced by the
    // working copy's size when that copy was written, and otherwise stays.
    m_pictureBytes = FileBytes(source);
    if (large) {
        std::filesystem::path copy = m_output;
        // An output "pic.jpg" gives the working copy "pictmp.jpg" in the same folder.
        copy.replace_filename(m_output.stem().string() + "tmp.jpg");
        if (WriteJpeg(m_picture, copy)) {
            m_workingCopy = copy;
            m_pictureBytes = FileBytes(copy);
        }
    }
    return true;
}

AreaRect CEditImage::PictureRect() const {
    // Centres the picture by integer division, so when an odd pixel is left over it lies on the
    // right or bottom side.
    const int left = (kAreaWidth - m_picture.width()) / 2;
    const int top = (kAreaHeight - m_picture.height()) / 2;
    return {left, top, left + m_picture.width(), top + m_picture.height()};
}

void CEditImage::SetMode(Mode mode) {
    // SelectAll switches to Select, but the assignment below still sets Scale.
    if (mode == Mode::Scale && !HasArea(m_selection)) SelectAll();
    if (mode == Mode::Select && m_selection) {
        // The percents are then recomputed against that reference, giving 100 unless the selection
        // has no width or height.
        m_reference = *m_selection;  // in this mode the reference follows the selection
        m_showsStretch = false;
        UpdatePercents();
    }
    m_mode = mode;
}

// The handles run clockwise from the top-left corner; each is a kHandleSize square centred on a
// corner or an edge midpoint.
std::array<AreaRect, 8> CEditImage::Handles() const {
    const AreaRect s = m_selection.value_or(AreaRect{}).Ordered();
    const int midX = (s.left + s.right) / 2;
    const int midY = (s.top + s.bottom) / 2;
    const std::array<std::pair<int, int>, 8> centres = {{{s.left, s.top},
                                                         {midX, s.top},
                                                         {s.right, s.top},
                                                         {s.right, midY},
                                                         {s.right, s.bottom},
                                                         {midX, s.bottom},
                                                         {s.left, s.bottom},
                                                         {s.left, midY}}};
    std::array<AreaRect, 8> handles;
    const int half = kHandleSize / 2;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const auto [x, y] = centres[i];
        handles[i] = {x - half, y - half, x + half, y + half};
    }
    return handles;
}

CEditImage::Grip CEditImage::GripAt(int x, int y) const {
    if (!m_selection) return Grip::None;
    const AreaRect s = m_selection->Ordered();
    const int r = kGripReach;
    const auto nearCorner = [&](int cx, int cy) {
        return AreaRect{cx - r, cy - r, cx + r, cy + r}.Contains(x, y);
    };
    // Corners are tested first, so where a corner square overlaps an edge band the corner wins;
    // the edge bands lie just outside the selection's edges.
    if (nearCorner(s.left, s.top)) return Grip::TopLeft;
    if (AreaRect{s.left, s.top - r, s.right, s.top}.Contains(x, y)) return Grip::Top;
    if (nearCorner(s.right, s.top)) return Grip::TopRight;
    if (AreaRect{s.right, s.top, s.right + r, s.bottom}.Contains(x, y)) return Grip::Right;
    if (nearCorner(s.right, s.bottom)) return Grip::BottomRight;
    if (AreaRect{s.left, s.bottom, s.right, s.bottom + r}.Contains(x, y)) return Grip::Bottom;
    if (nearCorner(s.left, s.bottom)) return Grip::BottomLeft;
    if (AreaRect{s.left - r, s.top, s.left, s.bottom}.Contains(x, y)) return Grip::Left;
    return Grip::None;
}

CEditImage::Cursor CEditImage::CursorAt(int x, int y) const {
    const bool inArea = x >= 0 && y >= 0 && x < kAreaWidth && y < kAreaHeight;
    switch (m_mode) {
        case Mode::Select:
            if (m_selection && m_selection->Ordered().Contains(x, y)) return Cursor::Arrow;
            return inArea ? Cursor::Cross : Cursor::Arrow;
        case Mode::Scale:
            // During a resize the grip taken at Press sets the cursor, even when the pointer
            // drifts off that grip.
            switch (m_drag == Drag::Resize ? m_grip : GripAt(x, y)) {
                case Grip::TopLeft:
                case Grip::BottomRight:
                    return Cursor::SizeDiagonal;
                case Grip::TopRight:
                case Grip::BottomLeft:
                    return Cursor::SizeAntiDiagonal;
                case Grip::Top:
                case Grip::Bottom:
                    return Cursor::SizeVertical;
                case Grip::Left:
                case Grip::Right:
                    return Cursor::SizeHorizontal;
                case Grip::None:
                    return Cursor::Arrow;
            }
            return Cursor::Arrow;
        case Mode::None:
            return Cursor::Arrow;
    }
    return Cursor::Arrow;
}

void CEditImage::Press(int x, int y) {
    // A press outside the area starts no drag, so MoveTo and Release then do nothing with the
    // selection.
    if (x < 0 || y < 0 || x >= kAreaWidth || y >= kAreaHeight) return;
    if (m_mode == Mode::Select) {
        m_lastX = x;
        m_lastY = y;
        if (m_selection && m_selection->Ordered().Contains(x, y)) {
            m_drag = Drag::MoveSelection;
            return;
        }
        // A crop takes pixels of the picture only: the new corner stays on the picture.
        const AreaRect p = PictureRect();
        const int cx = std::clamp(x, p.left, p.right);
        const int cy = std::clamp(y, p.top, p.bottom);
        m_selection = AreaRect{cx, cy, cx, cy};
        m_showsStretch = false;
        m_drag = Drag::NewSelection;
    } else if (m_mode == Mode::Scale) {
        m_grip = GripAt(x, y);
        if (m_grip == Grip::None) return;
        *m_selection = m_selection->Ordered();
        m_drag = Drag::Resize;
    }
}

void CEditImage::MoveTo(int x, int y) {
    if (m_drag == Drag::NewSelection) {
        const AreaRect p = PictureRect();
        // Left and top stay where the press put them; the rectangle may be reversed until Release
        // orders it.
        m_selection->right = std::clamp(x, p.left, p.right);
        m_selection->bottom = std::clamp(y, p.top, p.bottom);
    } else if (m_drag == Drag::MoveSelection) {
        const AreaRect p = PictureRect();
        const int dx = x - m_lastX;
        const int dy = y - m_lastY;
        const AreaRect moved{m_selection->left + dx, m_selection->top + dy, m_selection->right + dx,
                             m_selection->bottom + dy};
        const AreaRect o = moved.Ordered();
        // Applied only while the moved selection stays on the picture; the grabbed point then
        // stays under the cursor when it comes back.
        if (o.left >= p.left && o.top >= p.top && o.right <= p.right && o.bottom <= p.bottom) {
            m_selection = moved;
            // The reference moves with the selection, so a crop takes the moved part of the
            // picture.
            m_reference = o;
            m_lastX = x;
            m_lastY = y;
        }
    } else if (m_drag == Drag::Resize) {
        // A resize is limited to the area, not the picture, because a stretch may grow past the
        // picture's edges.
        const int cx = std::clamp(x, 0, kAreaWidth);
        const int cy = std::clamp(y, 0, kAreaHeight);
        AreaRect& s = *m_selection;
        switch (m_grip) {
            case Grip::TopLeft:
                s.left = cx;
                s.top = cy;
                break;
            case Grip::Top:
                s.top = cy;
                break;
            case Grip::TopRight:
                s.right = cx;
                s.top = cy;
                break;
            case Grip::Right:
                s.right = cx;
                break;
            case Grip::BottomRight:
                s.right = cx;
                s.bottom = cy;
                break;
            case Grip::Bottom:
                s.bottom = cy;
                break;
            case Grip::BottomLeft:
                s.left = cx;
                s.bottom = cy;
                break;
            case Grip::Left:
                s.left = cx;
                break;
            case Grip::None:
                break;
        }
        UpdatePercents();
    }
    // This runs after every move, even when no drag is active.
    UpdateLabel();
}

void CEditImage::Release(int x, int y) {
    if (m_drag == Drag::None) return;
    MoveTo(x, y);
    *m_selection = m_selection->Ordered();
    if (m_drag == Drag::NewSelection) {
        // A new selection becomes the crop's reference, so it starts at 100 percent both ways.
        m_reference = *m_selection;
        m_widthPercent = m_heightPercent = 100;
    } else if (m_drag == Drag::Resize) {
        m_showsStretch = true;
    }
    m_drag = Drag::None;
    m_grip = Grip::None;
    UpdateOk();
}

void CEditImage::UpdatePercents() {
    const AreaRect s = m_selection.value_or(AreaRect{}).Ordered();
    // Integer percent truncates: 150 of a 200-wide reference gives 75; a reference with no width
    // keeps the previous value.
    if (m_reference.Width() != 0) m_widthPercent = s.Width() * 100 / m_reference.Width();
    if (m_reference.Height() != 0) m_heightPercent = s.Height() * 100 / m_reference.Height();
}

void CEditImage::SetWidthPercent(int percent) {
    m_widthPercent = percent;
    if (m_mode != Mode::Scale || !m_selection) return;
    AreaRect& s = *m_selection;
    // The new right edge is left plus percent of the reference width: left 10, 50 percent and
    // width 200 give 110, clamped to the area.
    s.right = EdgeAt(s.left, percent, m_reference.Width(), kAreaWidth);
    s = s.Ordered();
    m_showsStretch = true;
    UpdateLabel();
    UpdateOk();
}

void CEditImage::SetHeightPercent(int percent) {
    m_heightPercent = percent;
    if (m_mode != Mode::Scale || !m_selection) return;
    AreaRect& s = *m_selection;
    s.bottom = EdgeAt(s.top, percent, m_reference.Height(), kAreaHeight);
    s = s.Ordered();
    m_showsStretch = true;
    UpdateLabel();
    UpdateOk();
}

int CEditImage::EstimateKb() const {
    if (!m_selection || m_picture.isNull()) return 0;
    const AreaRect s = m_selection->Ordered();
    // Picture KB times the selected area over the picture area, multiplied before dividing; 40 KB
    // over 200×100 with a 100×100 selection gives 100·40·100/200 = 2000, then 2000/100 = 20.
    const std::int64_t scaledKb = static_cast<std::int64_t>(s.Height()) *
                                  RoundedKb(m_pictureBytes) * s.Width() / m_picture.width();
    return static_cast<int>(std::lround(static_cast<double>(scaledKb) / m_picture.height()));
}

void CEditImage::UpdateLabel() {
    const AreaRect s = m_selection.value_or(AreaRect{}).Ordered();
    int estimate = EstimateKb();
    // A non-empty selection never shows less than 1K.
    if (estimate == 0 && s.Width() != 0 && s.Height() != 0) estimate = 1;
    char text[96];
    std::snprintf(text, sizeof text, "选定区域：%dX%d(%uK)", s.Width(), s.Height(),
                  static_cast<unsigned>(estimate));
    m_label = text;
}

void CEditImage::UpdateOk() {
    const int estimate = EstimateKb();
    // An estimate of 0 still enables OK for a selection with area, as when the file size could not
    // be read.
    m_okEnabled =
        (estimate >= 1 && estimate <= kMaxEstimateKb) || (estimate == 0 && HasArea(m_selection));
}

void CEditImage::SelectAll() {
    if (m_picture.isNull()) return;
    // The whole picture becomes both selection and reference, and the mode is set to Select.
    m_selection = m_reference = PictureRect();
    m_mode = Mode::Select;
    m_widthPercent = m_heightPercent = 100;
    m_showsStretch = false;
    const std::int64_t kb = RoundedKb(m_pictureBytes);
    // OK follows the whole file's rounded size here, not EstimateKb.
    m_okEnabled = kb >= 1 && kb <= kMaxEstimateKb;
    UpdateLabel();
}

void CEditImage::CancelSelection() {
    m_selection.reset();
    m_showsStretch = false;
    m_okEnabled = false;
    UpdateLabel();
}

QImage CEditImage::Stretched() const {
    // An empty image makes Commit return false without writing.
    if (!HasArea(m_selection) || m_reference.Width() <= 0 || m_reference.Height() <= 0) return {};
    const AreaRect p = PictureRect();
    // The reference is in area coordinates; subtracting the picture's offset turns it into picture
    // pixels.
    const QImage part = m_picture.copy(m_reference.left - p.left, m_reference.top - p.top,
                                       m_reference.Width(), m_reference.Height());
    const AreaRect s = m_selection->Ordered();
    // Scaling is skipped when the selection has the reference's size.
    if (part.size() == QSize(s.Width(), s.Height())) return part;
    return part.scaled(s.Width(), s.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool CEditImage::Commit() {
    const QImage result = Stretched();
    if (result.isNull()) return false;
    const std::filesystem::path written = JpegPath(m_output);
    if (!WriteJpeg(result, written)) return false;
    // m_output takes the written path only after a successful write.
    m_output = written;
    RemoveWorkingCopy();
    return true;
}

void CEditImage::RemoveWorkingCopy() {
    if (m_workingCopy.empty()) return;
    std::error_code ec;
    // The error code swallows a failed removal; the path is forgotten either way.
    std::filesystem::remove(m_workingCopy, ec);
    m_workingCopy.clear();
}

}  // namespace mervane
