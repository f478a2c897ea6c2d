/*
 * Runs picture prepare through RunCommandLine on a 1024x768 PNG in a scratch folder and checks the
 * size it reports and stores. Run prepends --home with the same folder it gives RunCommandLine,
 * and returns the status, stdout and stderr together. The tests cover the default size,
 * sysconfig.ini values bounded into range, options overriding them, --auto 0 leaving the picture
 * as it is, and bad values split between usage errors and refusals.
 */
#include "cli/picture_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_family.h"
#include "tests/mms/image_fixtures.h"

namespace mervane::cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

class PictureCommandsTest : public ::testing::Test {
protected:
    test::ScratchFolder home;
    // Declared after home, so the folder exists when the picture is written into it.
    fs::path big = test::WritePicture(home / "big.png", 1024, 768, "PNG");

    Outcome Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.Path().string(), "picture", "prepare"});
        std::ostringstream out, err;
        const int status = RunCommandLine(args, home.Path(), out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(PictureCommandsTest, PreparesToTheSettingsSize) {
    const Outcome o = Run({"--in", big.string(), "--out", (home / "out.jpg").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    // 175 wide keeps the 4:3 shape: 768 × 175 / 1024 = 131.25, stored as 131.
    EXPECT_EQ(o.out, "file: " + (home / "out.jpg").string() + "\nwidth: 175\nheight: 131\nbytes: " +
                         std::to_string(fs::file_size(home / "out.jpg")) + "\n");
    EXPECT_EQ(test::StoredSize(home / "out.jpg"), QSize(175, 131));
}

TEST_F(PictureCommandsTest, StoredSettingsAreBoundedAndOptionsOverrideThem) {
    fs::create_directories(home / "Parameter");
    test::WriteBytes(home / "Parameter/sysconfig.ini",
                     "[图片]\r\nAutoCompress=1\r\nImageWidth=0\r\nImageHeight=1000\r\n");
    Outcome o = Run({"--in", big.string(), "--out", (home / "a.jpg").string()});
    EXPECT_EQ(o.status, 0) << o.err;
    // ImageWidth=0 is raised to the 50 minimum and ImageHeight=1000 is held down; 768 × 50 / 1024
    // = 37.5 gives 37.
    EXPECT_NE(o.out.find("width: 50\nheight: 37\n"), std::string::npos) << o.out;

    o = Run({"--in", big.string(), "--out", (home / "b.jpg").string(), "--width", "400", "--height",
             "400"});
    // The options win over the file, and the width of 400 sets 400x300.
    EXPECT_NE(o.out.find("width: 400\nheight: 300\n"), std::string::npos) << o.out;

    o = Run({"--in", big.string(), "--out", (home / "c.jpg").string(), "--auto", "0"});
    EXPECT_EQ(o.status, 0) << o.err;
    // With --auto 0 nothing is written: the input itself is reported with its own size, and the
    // --out file is never made.
    EXPECT_EQ(o.out, "file: " + big.string() + "\nwidth: 1024\nheight: 768\nbytes: " +
                         std::to_string(fs::file_size(big)) + "\n");
    EXPECT_FALSE(fs::exists(home / "c.jpg"));
}

TEST_F(PictureCommandsTest, RefusesBadValuesAndUnreadableFiles) {
    const std::string out = (home / "out.jpg").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* stdoutText;
        const char* stderrText;
    };
    // Exit 2 is a usage error, printed on stderr with the program prefix; exit 1 is a refusal,
    // printed on stdout after error:.
    const Case cases[] = {
        {{"--out", out}, 2, "", "mervane-cli: missing --in\n"},
        {{"--in", big.string(), "--out", out, "--width", "1e2"},
         2,
         "",
         "mervane-cli: --width must be a whole number\n"},
        {{"--in", big.string(), "--out", out, "--auto", "yes"},
         2,
         "",
         "mervane-cli: --auto must be 0 or 1\n"},
        {{"--in", big.string(), "--out", out, "--height", "49"},
         1,
         "error: --height must be 50 to 400\n",
         ""},
        {{"--in", (home / "missing.png").string(), "--out", out},
         1,
         "error: cannot read the picture "
         "",
         ""},
        {{"--in", big.string(), "--out", (home / "no/such/folder/out.jpg").string()},
         1,
         "error: cannot prepare the picture into ",
         ""},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.status, c.status) << c.stderrText << c.stdoutText;
        // Only a prefix of stdout is compared, since some messages go on with a path.
        EXPECT_EQ(o.out.substr(0, std::string(c.stdoutText).size()), c.stdoutText);
        EXPECT_EQ(o.err, c.stderrText);
    }
    // No case leaves an output file behind.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace mervane::cli
