/*
 * Prepares a picture for a frame from the command line. CheckPrepare checks only the form of
 * --width, --height and --auto. Prepare starts from the stored MMS picture settings, lets those
 * options override them, checks the ranges, makes sure the input can be read, and has PrepareImage
 * write the result, then prints its path, size and byte count.
 */
#include "cli/picture_commands.h"

#include <charconv>
#include <optional>
#include <string>

#include "mms/picture_codec.h"
#include "mms/prepare_image.h"
#include "shell/config_store.h"

namespace mervane::cli {

namespace {

// "12" gives 12. "12px", "" and " 12" give nullopt. "-3" gives -3 and is left for the range check.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The shape of the command line: numbers where numbers belong.
std::string CheckPrepare(const Invocation& invocation) {
    for (const char* option : {"--width", "--height"})
        if (invocation.Has(option) && !WholeNumber(invocation.Value(option)))
            return std::string(option) + " must be a whole number";
    if (invocation.Has("--auto") && invocation.Value("--auto") != "0" &&
        invocation.Value("--auto") != "1")
        return "--auto must be 0 or 1";
    return {};
}

int Prepare(Invocation& invocation) {
    StartSettings stored;
    ConfigStore(invocation.Home() / "Parameter").ReadMmsSettings(stored);
    PictureSettings settings =
        PictureSettings::FromStored(stored.autoCompress, stored.imageWidth, stored.imageHeight);
    // Each option is paired with the field it sets, so one loop serves both sides.
    for (const auto& [option, side] :
         {std::pair{"--width", &settings.width}, std::pair{"--height", &settings.height}}) {
        if (!invocation.Has(option)) continue;
        *side = *WholeNumber(invocation.Value(option));
        // A side out of range is refused here rather than clamped.
        if (*side < PictureSettings::kMinSide || *side > PictureSettings::kMaxSide)
            return invocation.Error(std::string(option) + " must be 50 to 400");
    }
    // "1" turns compression on and "0" turns it off; without --auto the stored choice stays.
    if (invocation.Has("--auto")) settings.autoCompress = invocation.Value("--auto") == "1";

    const std::filesystem::path in = invocation.Value("--in");
    const std::filesystem::path out = invocation.Value("--out");
    // An input with no readable width is refused before PrepareImage writes anything.
    if (PictureReader(in).ShownSize().width < 1)
        return invocation.Error("cannot read the picture " + in.string());
    const std::optional<PreparedImage> prepared = PrepareImage(in, out, settings);
    if (!prepared) return invocation.Error("cannot prepare the picture into " + out.string());
    invocation.Print("file", prepared->path.string());
    invocation.Print("width", std::to_string(prepared->width));
    invocation.Print("height", std::to_string(prepared->height));
    invocation.Print("bytes", std::to_string(prepared->bytes));
    return kExitDone;
}

}  // namespace

CommandFamily PictureFamily() {
    CommandSpec prepare;
    prepare.name = "prepare";
    prepare.usage = "--in PATH --out PATH [--width W --height H] [--auto 0|1]";
    prepare.options = {
        {"--in", true, true}, {"--out", true, true}, {"--width"}, {"--height"}, {"--auto"}};
    prepare.check = CheckPrepare;
    prepare.run = Prepare;
    return {"picture", "pictures prepared for a frame", {prepare}};
}

}  // namespace mervane::cli
