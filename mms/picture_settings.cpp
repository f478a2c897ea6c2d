/*
 * Bounds stored picture settings and runs the settings dialog, passing accepted values to the
 * running settings and the config.
 */
#include "mms/picture_settings.h"

#include <algorithm>

#include "common/ui.h"
#include "shell/config_store.h"

namespace mervane {

namespace {
bool InRange(int side) {
    return side >= PictureSettings::kMinSide && side <= PictureSettings::kMaxSide;
}
}  // namespace

PictureSettings PictureSettings::FromStored(int autoCompress, int width, int height) {
    PictureSettings s;
    s.autoCompress = autoCompress != 0;
    // Example: a stored width of 0 becomes 50, and 1000 becomes 400.
    s.width = std::clamp(width, kMinSide, kMaxSide);
    s.height = std::clamp(height, kMinSide, kMaxSide);
    return s;
}

std::string SetPictureSettings(Ui& ui, ConfigStore& config, PictureSettings& running) {
    PictureSettingsForm form{running.autoCompress, running.width, running.height};
    // The dialog refuses sides out of range; a form that still carries one stores nothing.
    if (!ui.PictureSettingsDialog(form) || !InRange(form.width) || !InRange(form.height))
        return "图片设置取消";
    // Changed only after every check, so a cancelled or out-of-range form leaves both the running
    // settings and the config as they were.
    running = {form.autoCompress, form.width, form.height};
    // AutoCompress is stored as 1 or 0.
    config.WritePictureSettings(running.autoCompress ? 1 : 0, running.width, running.height);
    return "图片设置成功";
}

}  // namespace mervane
