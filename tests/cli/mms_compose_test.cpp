/*
 * Runs the mms compose command spec directly, without the command-line parser, to check how
 * --frame options become a saved document. One test composes three frames from inline text, a
 * picture with a sound, and a UTF-8 text file. It then checks the printed size, the saved INI, the
 * stored text files and the question asked when the name already exists. Another test feeds one
 * bad frame per case and expects the page's own refusal, and ParseFrameSpec is tested on its own.
 */
#include "cli/mms_compose.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QImage>

#include "mms/mms_document.h"
#include "shell/working_folders.h"

namespace mervane::cli {
namespace {

// Command-line values are UTF-8 whatever this file's literals become.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class MmsComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place, so the pattern string becomes the path of the created
        // folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "mervane-compose-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        ASSERT_TRUE(CreateWorkingFolders(home));
        // The sensitive-word list; a text containing this word is refused in
        // RefusesWhatThePageRefuses.
        Write("Parameter/blackword.txt", "法轮\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(home); }

    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(home / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Picture(const std::string& name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        picture.save(QString::fromStdString((home / name).string()), "PNG");
        return (home / name).string();
    }
    // A non-empty reason from check is treated as a usage error and returns kExitUsage without
    // running; otherwise run's status is returned. yes answers the replace question in advance.
    int Compose(const std::vector<std::pair<std::string, std::string>>& options, bool yes = false) {
        out.str("");
        err.str("");
        Invocation invocation(home, out, err);
        for (const auto& [option, value] : options) invocation.AddOption(option, value);
        invocation.SetYes(yes);
        const CommandSpec spec = MmsComposeCommand();
        if (const std::string reason = spec.check(invocation); !reason.empty()) return kExitUsage;
        return spec.run(invocation);
    }

    std::filesystem::path home;
    std::ostringstream out, err;
};

TEST_F(MmsComposeTest, ComposesFramesThroughThePagesChecksAndSaves) {
    const std::string picture = Picture("big.png", 400, 300);
    // 106 bytes in all, the 6-byte header line plus 100, which is the 106 counted in the total
    // below.
    Write("voice.amr", "#!AMR\n" + std::string(100, 'x'));
    // Starts with a UTF-8 byte order mark and splits its lines with LF only.
    Write("news.txt", U8(u8"\xEF\xBB\xBF第一行\n第二行"));
    const int status = Compose({{"--document", U8(u8"晨报")},
                                {"--subject", U8(u8"今日要闻")},
                                {"--frame", U8(u8"text=早上好, 各位,play=8")},
                                {"--frame", "picture=" + picture + ",sound=" + (home / "voice.amr").string()},
                                {"--frame", "text-file=" + (home / "news.txt").string()}});
    ASSERT_EQ(status, kExitDone) << out.str();

    const std::filesystem::path folder = home / "SaveMMSFile" / U8(u8"晨报");
    // The picture of frame 2 is converted to this JPEG, and it is the JPEG's size, not the PNG's,
    // that counts in the total.
    const std::uintmax_t jpeg = std::filesystem::file_size(home / "TempMMSFile" / "TempImage2.jpg");
    // Each part is turned into tenths of a kilobyte on its own before summing: 12 GBK bytes of the
    // first text, the JPEG, 106 bytes of sound and 14 bytes of the second text.
    const std::int64_t total = SizeInTenthsKB(12) + SizeInTenthsKB(jpeg) + SizeInTenthsKB(106) + SizeInTenthsKB(14);
    EXPECT_EQ(out.str(), U8(u8"document: 晨报\n") + "frames: 3\ntotal-size: " + FormatTenthsKB(total) + "\n");
    const std::string ini = Read(folder / U8(u8"晨报.ini"));
    // play=8 is stored as 8000.
    EXPECT_NE(ini.find("PlayTime1=8000"), std::string::npos);
    EXPECT_NE(ini.find("Subject=今日要闻"), std::string::npos);
    // The 400x300 picture is stored 176 wide.
    EXPECT_NE(ini.find("ImageFileWidth2=176"), std::string::npos);
    // Texts are stored in GBK with CR LF, read from UTF-8 or GBK files alike.
    EXPECT_EQ(Read(folder / "z001.txt"), "早上好, 各位");
    // The byte order mark is dropped and LF becomes CR LF.
    EXPECT_EQ(Read(folder / "z003.txt"), "第一行\r\n第二行");

    // The same name again is a question first.
    EXPECT_EQ(Compose({{"--document", U8(u8"晨报")}, {"--frame", "text=x"}}), kExitUsage);
    EXPECT_EQ(out.str(), U8(u8"question: 晨报 已经存在，要替换它吗？\n"));
    EXPECT_EQ(Compose({{"--document", U8(u8"晨报")}, {"--frame", "text=x"}}, true), kExitDone);
    EXPECT_EQ(out.str(), U8(u8"document: 晨报\n") + "frames: 1\ntotal-size: 0.1K\n");
}

TEST_F(MmsComposeTest, RefusesWhatThePageRefuses) {
    // One byte over 20 × 1024, the per-frame limit the message below names.
    Write("long.txt", std::string(20481, 'a'));
    // Thirteen frames are refused as a whole, although each one is valid on its own.
    const std::vector<std::string> thirteen(13, "text=x");
    struct Case {
        std::vector<std::pair<std::string, std::string>> frames;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {{{"--frame", "play=601"}}, kExitRefused, U8(u8"error: frame 1: 请输入一个在 1 和 600 之间的整数。\n")},
        {{{"--frame", U8(u8"text=法轮大会")}}, kExitRefused, U8(u8"error: frame 1: 您编辑的短信有敏感文字，敬请删除，谢谢。\n")},
        {{{"--frame", "text-file=" + (home / "long.txt").string()}}, kExitRefused,
         U8(u8"error: frame 1: 每帧文件大小不能超过20K！\n")},
        {{{"--frame", "sound=" + (home / "none.mp3").string()}}, kExitRefused,
         U8(u8"error: frame 1: 添加附件失败: ") + (home / "none.mp3").string() + "\n"},
        {{{"--frame", "color=red"}}, kExitUsage, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> options = {{"--document", "d"}};
        options.insert(options.end(), c.frames.begin(), c.frames.end());
        EXPECT_EQ(Compose(options), c.status) << c.output;
        EXPECT_EQ(out.str(), c.output);
    }
    std::vector<std::pair<std::string, std::string>> options = {{"--document", "d"}};
    for (const std::string& frame : thirteen) options.emplace_back("--frame", frame);
    EXPECT_EQ(Compose(options), kExitRefused);
    EXPECT_EQ(Compose({{"--document", "../d"}, {"--frame", "text=x"}}), kExitRefused);
    // None of the refused runs left a document folder behind.
    EXPECT_FALSE(std::filesystem::exists(home / "SaveMMSFile" / "d"));
}

TEST(ParseFrameSpec, SplitsAtCommasThatStartAnotherPiece) {
    using Parts = std::vector<std::pair<std::string, std::string>>;
    // A comma splits only when a known key and '=' follow it, so a text may hold commas.
    EXPECT_EQ(ParseFrameSpec("text=a,b,play=3"), (Parts{{"text", "a,b"}, {"play", "3"}}));
    EXPECT_EQ(ParseFrameSpec("picture=p.jpg,sound=s.amr,text-file=t.txt"),
              (Parts{{"picture", "p.jpg"}, {"sound", "s.amr"}, {"text-file", "t.txt"}}));
    EXPECT_EQ(ParseFrameSpec("text="), (Parts{{"text", ""}}));
    // Refused: an empty spec, an unknown key, a repeated key, text together with text-file, and a
    // key with no '='.
    for (const char* bad : {"", "bad=1", "play=5,play=6", "text=a,text-file=b", "picture"})
        EXPECT_FALSE(ParseFrameSpec(bad)) << bad;
}

}  // namespace
}  // namespace mervane::cli
