/*
 * Implements sound length. MeasureSoundLength reads the file at --in, and an Unreadable result
 * becomes an error that names the path. Otherwise the length is printed in milliseconds.
 */
#include "cli/sound_commands.h"

#include <string>

#include "mms/sound_length.h"

namespace mervane::cli {

namespace {

int Length(Invocation& invocation) {
    const std::filesystem::path in = invocation.Value("--in");
    const SoundLength length = MeasureSoundLength(in);
    // Only the Unreadable kind counts as a failure; any other kind prints its milliseconds.
    if (length.kind == SoundLength::Kind::Unreadable)
        return invocation.Error("cannot read the sound " + in.string());
    invocation.Print("milliseconds", std::to_string(length.milliseconds));
    return kExitDone;
}

}  // namespace

CommandFamily SoundFamily() {
    CommandSpec length;
    length.name = "length";
    length.usage = "--in PATH";
    length.options = {{"--in", true, true}};
    length.run = Length;
    return {"sound", "the playing length of sounds", {length}};
}

}  // namespace mervane::cli
