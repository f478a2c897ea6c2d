/*
 * Runs sound length over four files: a playable MIDI tune, a plain text file, a truncated MIDI
 * header and a missing file. For each it checks the exit status and both streams. A file that is
 * not a sound reports 0 milliseconds with status 0, while a broken or missing file gives status 1
 * and an error on the output stream; the error stream stays empty in every case.
 */
#include "cli/sound_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_family.h"
#include "tests/mms/image_fixtures.h"

namespace mervane::cli {
namespace {

TEST(SoundCommandsTest, PrintsTheLengthOrZeroAndRefusesWhatCannotBeRead) {
    test::ScratchFolder home;
    // Four beats at 120 beats per minute.
    test::WriteBytes(home / "tune.mid",
                     std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0D"
                                 "\0\x90\x3C\x40\x83\x00\x80\x3C\x40\0\xFF\x2F\0",
                                 35));
    test::WriteBytes(home / "notes.txt", "no sound here");
    test::WriteBytes(home / "broken.mid", "MThd\0");
    struct Case {
        std::string file;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"tune.mid", 0, "milliseconds: 2000\n"},
        {"notes.txt", 0, "milliseconds: 0\n"},
        {"broken.mid", 1, "error: cannot read the sound " + (home / "broken.mid").string() + "\n"},
        {"missing.mp3", 1,
         "error: cannot read the sound " + (home / "missing.mp3").string() + "\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        const int status = RunCommandLine(
            {"--home", home.Path().string(), "sound", "length", "--in", (home / c.file).string()},
            home.Path(), out, err);
        EXPECT_EQ(status, c.status) << c.file;
        EXPECT_EQ(out.str(), c.out) << c.file;
        EXPECT_EQ(err.str(), "") << c.file;
    }
}

}  // namespace
}  // namespace mervane::cli
