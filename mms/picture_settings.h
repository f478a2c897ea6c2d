#pragma once

#include <string>

namespace mervane {

class ConfigStore;
class Ui;

// The picture settings of section "图片": whether pictures put into a frame are scaled
// automatically, and the largest size they are scaled to.
struct PictureSettings {
    static constexpr int kDefaultWidth = 176;
    static constexpr int kDefaultHeight = 220;
    static constexpr int kMinSide = 50;
    static constexpr int kMaxSide = 400;

    bool autoCompress = true;
    int width = kDefaultWidth;
    int height = kDefaultHeight;

    // Values as a settings file holds them, bounded: sides clamped to kMinSide..kMaxSide, any
    // AutoCompress other than 0 is on. A hand-edited file cannot make a picture of 0 pixels.
    static PictureSettings FromStored(int autoCompress, int width, int height);
};

// "IDF_SETPICTURE": shows the picture settings dialog with the running settings. On OK the
// running settings take the dialog's values and the three keys are written; returns the status
// text for the MMS page ("图片设置成功" or "图片设置取消", GBK).
std::string SetPictureSettings(Ui& ui, ConfigStore& config, PictureSettings& running);

}  // namespace mervane
