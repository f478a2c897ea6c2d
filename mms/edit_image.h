#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "mms/prepare_image.h"

namespace mervane {

// A rectangle in the picture area's coordinates; right and bottom are exclusive.
struct AreaRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    // Left above right, top above bottom.
    AreaRect Ordered() const;
    friend bool operator==(const AreaRect&, const AreaRect&) = default;
};

// The picture editor: crop a part of a picture, or scale a part of it to a new size, while an
// estimate of the result's size in KB decides whether it may be taken. All state of the dialog
// lives here; the dialog draws it and forwards the mouse and the percentage edits.
class CEditImage {
public:
    static constexpr int kAreaWidth = 640;
    static constexpr int kAreaHeight = 480;
    static constexpr int kHandleSize = 8;  // the squares drawn on the selection in Scale mode
    static constexpr int kGripReach = 4;   // how far from a corner or outside an edge grabs it
    static constexpr int kMaxEstimateKb = 49;

    enum class Mode { None, Select, Scale };
    // What a press grabs; the order is the order of the tests.
    enum class Grip { None, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    enum class Cursor {
        Arrow,
        Cross,
        SizeDiagonal,
        SizeAntiDiagonal,
        SizeVertical,
        SizeHorizontal
    };

    // output: where OK writes the picture (as JpegPath(output)); the working copy is written
    // beside it as the output's stem + "tmp.jpg".
    explicit CEditImage(std::filesystem::path output);
    ~CEditImage();  // removes the working copy
    CEditImage(const CEditImage&) = delete;
    CEditImage& operator=(const CEditImage&) = delete;

    // The picture kinds the editor takes ("更换图片" refuses others): a path containing ".tif",
    // ".jpg", ".png", ".jpeg", ".tiff" or ".bmp", ignoring case.
    static bool IsEditableFile(const std::string& gbkPath);

    // Starts (again) on a picture: a picture larger than the area is scaled to fit it into the
    // working copy; selection and mode are cleared. False when it cannot be read (the editor
    // then keeps nothing).
    bool Load(const std::filesystem::path& source);

    const QImage& Picture() const { return m_picture; }
    // The picture's place in the area: centred.
    AreaRect PictureRect() const;
    Mode GetMode() const { return m_mode; }
    // The radio buttons "选择区域" and "缩放图像".
    void SetMode(Mode mode);
    const std::optional<AreaRect>& Selection() const { return m_selection; }
    const AreaRect& Reference() const { return m_reference; }
    int WidthPercent() const { return m_widthPercent; }
    int HeightPercent() const { return m_heightPercent; }
    bool PercentEditable() const { return m_mode == Mode::Scale; }
    bool OkEnabled() const { return m_okEnabled; }
    bool Dragging() const { return m_drag != Drag::None; }
    // True once a release in Scale mode has stretched the reference part into the selection:
    // the dialog then draws that stretch instead of the plain picture.
    bool ShowsStretch() const { return m_showsStretch; }

    // The eight handles drawn in Scale mode, in the order of Grip (corners and edge middles).
    std::array<AreaRect, 8> Handles() const;

    // The label 1082: "选定区域：%dX%d(%uK)" (GBK); empty until the first mouse movement.
    const std::string& Label() const { return m_label; }
    // The estimated size of the output in KB, before the correction of 0 to 1.
    int EstimateKb() const;

    // Mouse in the area's coordinates.
    Cursor CursorAt(int x, int y) const;
    void Press(int x, int y);
    void MoveTo(int x, int y);
    void Release(int x, int y);

    // The percentage edits 1090 and 1092, as typed.
    void SetWidthPercent(int percent);
    void SetHeightPercent(int percent);

    // The right-click menu: "选择全部" (enabled with no selection), "取消选择" (with one).
    void SelectAll();
    void CancelSelection();

    // The picture drawn for the dialog: the reference part stretched into the selection's size.
    QImage Stretched() const;

    // OK: writes the output and removes the working copy. False when the output cannot be
    // written; nothing is left at the output then.
    bool Commit();
    const std::filesystem::path& OutputPath() const { return m_output; }

private:
    enum class Drag { None, NewSelection, MoveSelection, Resize };

    Grip GripAt(int x, int y) const;
    void UpdateLabel();
    void UpdateOk();
    void UpdatePercents();
    void RemoveWorkingCopy();

    std::filesystem::path m_output;
    std::filesystem::path m_workingCopy;  // empty while the editor works on the source itself
    QImage m_picture;
    std::uintmax_t m_pictureBytes = 0;  // file size of the picture worked on
    Mode m_mode = Mode::None;
    std::optional<AreaRect> m_selection;
    AreaRect m_reference;
    int m_widthPercent = 100;
    int m_heightPercent = 100;
    bool m_okEnabled = false;
    bool m_showsStretch = false;
    std::string m_label;
    Drag m_drag = Drag::None;
    Grip m_grip = Grip::None;
    int m_lastX = 0;
    int m_lastY = 0;
};

}  // namespace mervane
