/*
 * Builds the handset-style preview form for an MMS document. BuildMmsPreview walks the frames in
 * order and numbers only the non-empty ones as pages. For each page it adds a picture piece from
 * PreviewPicture, then text that AddText merges into the running text piece. PreviewPicture reads
 * the file's first bytes with FileStart: it keeps GIFs as they are and decides whether the picture
 * is rescaled to the body width and written as JPEG.
 */
#include "mms/mms_preview.h"

#include <algorithm>
#include <fstream>

#include <QImage>
#include <QString>

#include "common/file_names.h"
#include "mms/gbk_path.h"
#include "mms/prepare_image.h"

namespace mervane {

namespace {

// Width in pixels of the preview's body; wider pictures are scaled down to it.
constexpr int kBodyWidth = 212;

// Returns at most the first 8 bytes: fewer for a shorter file, and an empty string when the file
// cannot be opened, since gcount is then 0.
std::string FileStart(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char bytes[8] = {};
    in.read(bytes, sizeof bytes);
    return std::string(bytes, static_cast<std::size_t>(in.gcount()));
}

void AddText(MmsPreviewForm& form, const std::string& text) {
    // A piece with an empty picture is a text piece, so consecutive text stays in one piece; a new
    // one starts only on an empty form or after a picture piece.
    if (!form.pieces.empty() && form.pieces.back().picture.empty()) form.pieces.back().text += text;
    else form.pieces.push_back({text, {}});
}

std::string Separator(int page) {
    // One dash fewer from page 10 on keeps the line as wide.
    return "\r\n\r\n" + std::string(page < 10 ? 25 : 24, '-') + "第" + std::to_string(page) + "页\r\n\r\n";
}

}  // namespace

std::string PreviewPicture(const std::string& gbkPath, const std::filesystem::path& displayFile) {
    const std::filesystem::path file = files::FsPath(gbkPath);
    const std::string start = FileStart(file);
    if (start.rfind("GIF8", 0) == 0) return gbkPath;  // animations play from their own file
    QImage picture(QString::fromStdString(file.string()));
    if (picture.isNull()) return gbkPath;
    // A PNG is always re-encoded, even when it already fits the width.
    const bool png = start.rfind("\x89PNG", 0) == 0;
    // Example: a 200-wide JPEG is returned unchanged, while a 200-wide PNG falls through with
    // scale 1 and is written as a JPEG of its own size.
    if (picture.width() <= kBodyWidth && !png) return gbkPath;

    // The scale is held as a 32-bit float, so a wide picture usually comes out 211 wide.
    const float scale = picture.width() > kBodyWidth ? static_cast<float>(picture.width()) / kBodyWidth : 1.0f;
    // Example: a 424x300 picture gives scale 2.0 and 212x150; max keeps each side at least 1
    // pixel.
    const int width = std::max(1, static_cast<int>(picture.width() / static_cast<double>(scale)));
    const int height = std::max(1, static_cast<int>(picture.height() / static_cast<double>(scale)));
    const QImage shown = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // If the save fails, the preview shows the original file; if it succeeds, the written file's
    // GBK name is returned.
    if (!shown.save(QString::fromStdString(displayFile.string()), "JPG", kJpegQuality)) return gbkPath;
    return files::GbkName(displayFile);
}

std::optional<MmsPreviewForm> BuildMmsPreview(const MMSDocument& document,
                                              const std::filesystem::path& programFolder,
                                              const std::filesystem::path& tempFolder) {
    MmsPreviewForm form;
    form.background = files::GbkName(programFolder / "Parameter" / "mmsbrowse.png");
    AddText(form, "主题：" + document.subject + "\r\n");
    // Counts only non-empty frames, so page numbers have no gaps and 0 after the loop means there
    // is nothing to show.
    int page = 0;
    for (const MMSFrame& frame : document.frames) {
        if (frame.IsEmpty()) continue;
        ++page;
        if (frame.HasPicture()) {
            // Named by page number, so each page's scaled picture gets its own file.
            const auto display = tempFolder / ("Preview" + std::to_string(page) + ".jpg");
            form.pieces.push_back({{}, PreviewPicture(frame.ImageFileFullName, display)});
        }
        AddText(form, "\r\n" + frame.Text);
        if (frame.HasSound())
            AddText(form, "\r\n\r\n附件:" + std::string(gbkpath::BareName(frame.AudioFileFullName)) + "\r\n\r\n");
        AddText(form, Separator(page));
    }
    if (page == 0) return std::nullopt;
    return form;
}

}  // namespace mervane
