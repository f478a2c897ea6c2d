/*
 * Tests MMSPackage from loading a send snapshot's INI document to the files it produces. The
 * document's paths are GBK while names on disk are UTF-8. Loading copies each frame's picture,
 * text and sound to frame-numbered names. From those copies the package builds a SMIL file, a ZIP
 * archive, a length-prefixed container, a part list, form fields, a SMILX document and a channel
 * log. Every test calls the steps in the order load, WriteSmil, then WriteZip or WriteContainer,
 * and some delete parts or folders between steps to reach the failure paths. Archives are read
 * back both through libzip and through the unzip command, and the last test swaps the disk for
 * files held in a map.
 */
#include "channels/mms_package.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "channels/package_files.h"
#include "common/digest.h"
#include "common/file_names.h"
#include "common/files.h"

using namespace mervane;

namespace {

namespace fs = std::filesystem;

// Gives n deterministic bytes for a seed, so each test can rebuild the same part contents and
// compare them after a copy or an archive round trip.
std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        // Advances a linear congruential state; the wrap-around of unsigned arithmetic is
        // intended.
        seed = seed * 1103515245u + 12345u;
        // Keeps bits 16 to 23 of the state, since the low bits of such a sequence repeat quickly.
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

// Names on disk are UTF-8, as the package's own files are; paths here are GBK.
void WriteFile(const std::string& gbkPath, const std::string& bytes) {
    // FsPath turns the GBK string into the UTF-8 path the disk uses.
    const fs::path path = files::FsPath(gbkPath);
    // Creates every missing folder first, so callers can write into the snapshot and media folders
    // without making them.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command and returns its standard output. The exit status is passed back through the
// pointer as pclose reports it.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

// One archive entry as libzip reports it: its name, its compression method and its uncompressed
// bytes.
struct ZipEntry {
    std::string name;
    zip_uint16_t method;
    std::string data;
};

// The archive as an outside reader (libzip's reading side) sees it.
std::vector<ZipEntry> ReadZip(const std::string& path) {
    std::vector<ZipEntry> entries;
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's central directory against its local headers,
    // so an inconsistent archive fails to open here.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << error;
    if (!archive) return entries;
    // Entries are collected in their index order, which is the order in which the package wrote
    // them.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, i, 0, &st);
        // Sizes the buffer from the stat's uncompressed size, so the read on the next lines must
        // fill it exactly.
        std::string data(st.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        EXPECT_EQ(zip_fread(file, data.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(file);
        entries.push_back({st.name, st.comp_method, data});
    }
    zip_close(archive);
    return entries;
}

// Lists plain file names without any order; callers sort the list or compare only its size or
// emptiness.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
}

// A program folder with a send snapshot of four frames:
//  1: a 70 000-byte picture whose name holds a GBK character with trail byte '\' (誠 = D5 5C),
//     and a GBK text; play time 5 s
//  2: a text and a ".gz" attachment; no play time
//  3: a picture without extension and a sound given by a full path with '\' separators
//  4: a picture whose file is gone
class MmsPackageTest : public ::testing::Test {
protected:
    // The pid and a static counter give each fixture instance its own root, so parallel runs and
    // successive tests never share folders.
    MmsPackageTest() {
        static int counter = 0;
        m_root = fs::temp_directory_path() /
                 ("mervane_mms_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
        // Clears anything left under this root by an earlier run before building it again.
        fs::remove_all(m_root);
        for (const char* folder : {"ZipMMSFile", "SmilMMSFile", "LogMMSFile"}) {
            fs::create_directories(m_root / folder);
        }
        // The snapshot folder ends in '/', because the package joins part names straight onto it.
        m_snapshot = (m_root / "SendMMSFile" / "SendMMSFile-1").string() + "/";
        // 70000 bytes is more than 0xFFFF, so the container test needs the length's third byte for
        // this part.
        m_picture = Bytes(70000, 1);
        m_text1 = "你好，世界！";
        m_text2 = "第二帧";
        m_attachment = Bytes(300, 2);
        m_picture3 = std::string(2000, 'P');
        m_sound = Bytes(500, 3);
        WriteFile(m_snapshot + "誠.jpg", m_picture);
        WriteFile(m_snapshot + "z001.txt", m_text1);
        WriteFile(m_snapshot + "z002.txt", m_text2);
        WriteFile(m_snapshot + "data.gz", m_attachment);
        WriteFile(m_snapshot + "pic", m_picture3);
        WriteFile((m_root / "media" / "tune.mid").string(), m_sound);
        // Joins with a backslash so the document holds a Windows-style full path that the package
        // must follow.
        std::string windowsPath = (m_root / "media").string() + "\\tune.mid";
        WriteDocument(
            "[标题]\r\nSubject=测试手机报\r\n[帧数目]\r\nFrameCount=4\r\n[帧文件]\r\n"
            "ImageFileFullName1=誠.jpg\r\nTxtFileFullName1=z001.txt\r\n"
            "PlayTime1=5000\r\n"
            "TxtFileFullName2=z002.txt\r\nAudioFileFullName2=data.gz\r\n"
            "ImageFileFullName3=pic\r\nAudioFileFullName3=" +
            windowsPath +
            "\r\nPlayTime3=7000\r\n"
            "ImageFileFullName4=gone.jpg\r\nPlayTime4=3000\r\n");
        // The folders are registered only after all the parts exist; Load then resolves the
        // document's paths against this root.
        m_package.PrepareFolders(m_root);
    }
    ~MmsPackageTest() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    void WriteDocument(const std::string& text) {
        WriteFile(m_snapshot + "SendMMSFile-1.ini", text);
    }
    // Loads the snapshot's own document; the test bodies use this after rewriting it with
    // WriteDocument.
    bool Load() { return m_package.LoadMMSDocument(m_snapshot + "SendMMSFile-1.ini"); }

    fs::path m_root;
    std::string m_snapshot;
    std::string m_picture, m_text1, m_text2, m_attachment, m_picture3, m_sound;
    MMSPackage m_package;
};

// The fixed SMIL head of a 240 by 300 layout with an Image region and a Text region; a package
// with no frames is this head plus the closing tags.
constexpr const char* kSmilHead =
    "<smil xmlns=\"http://www.w3.org/2000/SMIL20/CR/Language\"><head><layout>"
    "<root-layout width=\"240\" height=\"300\" />"
    "<region id=\"Image\" left=\"0\" top=\"0\" width=\"100%\" height=\"100%\" fit=\"meet\" />"
    "<region id=\"Text\" left=\"0\" top=\"67%\" width=\"100%\" height=\"100%\" fit=\"scroll\" />"
    "</layout></head><body>";
// The tail of each text element after its src attribute, which holds the fixed colour and size
// parameters.
constexpr const char* kTextElement =
    " region=\"Text\" ><param name=\"foreground-color\" value=\"#000000\" />"
    "<param name=\"textsize\" value=\"normal\" /></text>";

TEST_F(MmsPackageTest, LoadMakesFrameNumberedCopiesAndDropsMissingParts) {
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_package.FrameCount(), 4);
    EXPECT_EQ(m_package.Subject(), "测试手机报");

    const PackageFrame& f1 = m_package.Frame(0);
    EXPECT_EQ(f1.playTime, 5000);
    // Frame 1 has no sound entry, so its sound path stays empty; in the name 誠.jpg the trail byte
    // 5C ('\') is not taken as a folder break.
    EXPECT_EQ(f1.imagePath, m_snapshot + "1.jpg");  // 誠's trail byte is no separator
    EXPECT_EQ(f1.imageName, "1.jpg");
    EXPECT_EQ(f1.textPath, m_snapshot + "1.txt");
    EXPECT_EQ(f1.soundPath, "");
    EXPECT_EQ(files::ReadFile(f1.imagePath), m_picture);
    EXPECT_EQ(files::ReadFile(f1.textPath), m_text1);

    const PackageFrame& f2 = m_package.Frame(1);
    // Frame 2 gives no PlayTime, so its play time becomes 60000 ms.
    EXPECT_EQ(f2.playTime, 60000);
    EXPECT_EQ(f2.imageName, "");
    EXPECT_EQ(f2.textName, "2.txt");
    EXPECT_EQ(f2.soundName, "2.gz");

    // Frame 3's picture "pic" has no extension, so its copy is named just "3".
    const PackageFrame& f3 = m_package.Frame(2);
    EXPECT_EQ(f3.imagePath, m_snapshot + "3");
    EXPECT_EQ(f3.imageName, "3");
    // A full path keeps its own folder for the copy.
    EXPECT_EQ(f3.soundPath, (m_root / "media" / "3.mid").string());
    EXPECT_EQ(files::ReadFile(f3.soundPath), m_sound);

    const PackageFrame& f4 = m_package.Frame(3);
    // Frame 4's picture is missing, so the part is dropped, but its PlayTime4 of 3000 is kept.
    EXPECT_EQ(f4.imagePath, "");
    EXPECT_EQ(f4.playTime, 3000);
    // The originals stay beside their copies.
    EXPECT_TRUE(fs::exists(files::FsPath(m_snapshot + "誠.jpg")));
}

TEST_F(MmsPackageTest, UnreadableDocumentIsRefusedAndEmptyOneGivesDefaults) {
    // A document that does not exist is refused.
    EXPECT_FALSE(m_package.LoadMMSDocument(m_snapshot + "none.ini"));
    // The snapshot folder itself, which ends in '/', is refused as a document.
    EXPECT_FALSE(m_package.LoadMMSDocument(m_snapshot));

    // A document with a subject but no frame sections loads, with zero frames.
    WriteDocument("[标题]\r\nSubject=空\r\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_package.FrameCount(), 0);
    // The explicit name "mms.smil" replaces the time-based name.
    ASSERT_TRUE(m_package.WriteSmil("mms.smil"));
    EXPECT_EQ(files::ReadFile(m_package.SmilPath()), std::string(kSmilHead) + "</body></smil>");
    // WriteZip without an argument adds no title.txt, so the archive holds the SMIL alone.
    ASSERT_TRUE(m_package.WriteZip());
    const auto entries = ReadZip(m_package.ZipPath());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "mms.smil");
}

TEST_F(MmsPackageTest, FrameCountBeyondTwelveAndLongSubjectAreCut) {
    // Asks for 20 frames under a 200-character subject.
    WriteDocument("[标题]\r\nSubject=" + std::string(200, 'S') +
                  "\r\n[帧数目]\r\nFrameCount=20\r\n");
    ASSERT_TRUE(Load());
    // The frame count is cut to 12, and the subject to 127 characters.
    EXPECT_EQ(m_package.FrameCount(), 12);
    EXPECT_EQ(m_package.Subject(), std::string(127, 'S'));
}

TEST_F(MmsPackageTest, PictureAndSoundOfOneTypeAreNamedApart) {
    WriteFile(m_snapshot + "a.jpg", "picture");
    // Both files are .jpg, so a sound copy named after the frame alone would overwrite the
    // picture's 1.jpg.
    WriteFile(m_snapshot + "b.jpg", "sound");
    WriteDocument(
        "[帧数目]\r\nFrameCount=1\r\n[帧文件]\r\nImageFileFullName1=a.jpg\r\n"
        "AudioFileFullName1=b.jpg\r\n");
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_package.Frame(0).imageName, "1.jpg");
    // The sound's name takes the suffix _3, which leaves 1.jpg to the picture.
    EXPECT_EQ(m_package.Frame(0).soundName, "1_3.jpg");
    EXPECT_EQ(files::ReadFile(m_package.Frame(0).imagePath), "picture");
    EXPECT_EQ(files::ReadFile(m_package.Frame(0).soundPath), "sound");
}

// Frame 1 takes 2.jpg and frame 2 takes 1.jpg: the frame-numbered copies swap the names, and
// no copy may replace a source that another part still has to be read from.
TEST_F(MmsPackageTest, CopiesDoNotOverwriteSourcesStillToBeRead) {
    // Frame 1's picture is copied to 1.jpg, which is still frame 2's source. Frame 2's picture is
    // copied to 2.jpg, which is frame 1's source. The expected bytes show that each part is read
    // before any copy replaces it.
    WriteFile(m_snapshot + "2.jpg", "second");
    WriteFile(m_snapshot + "1.jpg", "first");
    WriteFile(m_snapshot + "x.mid", "tune");
    // Frame 2's sound 2.mid already has its target name, so it is copied onto itself and must keep
    // "ring".
    WriteFile(m_snapshot + "2.mid", "ring");
    WriteDocument(
        "[帧数目]\r\nFrameCount=2\r\n[帧文件]\r\nImageFileFullName1=2.jpg\r\n"
        "AudioFileFullName1=x.mid\r\nImageFileFullName2=1.jpg\r\nAudioFileFullName2=2.mid\r\n");
    ASSERT_TRUE(Load());
    struct Expected {
        const std::string* path;
        const char* name;
        const char* bytes;
    };
    const PackageFrame& f1 = m_package.Frame(0);
    const PackageFrame& f2 = m_package.Frame(1);
    // Each row pairs a path field with its expected name in the snapshot and the bytes of its
    // original source.
    for (const Expected& e :
         {Expected{&f1.imagePath, "1.jpg", "second"}, Expected{&f1.soundPath, "1.mid", "tune"},
          Expected{&f2.imagePath, "2.jpg", "first"}, Expected{&f2.soundPath, "2.mid", "ring"}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(*e.path, m_snapshot + e.name);
        EXPECT_EQ(files::ReadFile(*e.path), e.bytes);
    }
}

TEST_F(MmsPackageTest, SmilHasExactBytes) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(m_package.WriteSmil());
    // One par per frame, in frame order, with elements in the order img, text, audio. Frame 4 lost
    // its picture and so gives an empty par that keeps its duration.
    const std::string expected =
        std::string(kSmilHead) +
        "<par dur=\"5000ms\" ><img src=\"1.jpg\" region=\"Image\" />"
        "<text src=\"1.txt\"" +
        kTextElement +
        "</par>"
        "<par dur=\"60000ms\" ><text src=\"2.txt\"" +
        kTextElement +
        "<audio src=\"2.gz\" /></par>"
        "<par dur=\"7000ms\" ><img src=\"3\" region=\"Image\" /><audio src=\"3.mid\" /></par>"
        "<par dur=\"3000ms\" ></par>"
        "</body></smil>";
    EXPECT_EQ(files::ReadFile(m_package.SmilPath()), expected);
    // Named by the local time of writing.
    EXPECT_EQ(m_package.SmilPath(), (m_root / "SmilMMSFile").string() + "/" + m_package.SmilName());
    // 14 digits followed by ".smil" make the 19 characters.
    ASSERT_EQ(m_package.SmilName().size(), 19u);
    EXPECT_TRUE(m_package.SmilName().ends_with(".smil"));
    EXPECT_EQ(m_package.SmilName().find_first_not_of("0123456789"), 14u);
}

TEST_F(MmsPackageTest, ZipIsReadByOutsideReaders) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(m_package.WriteSmil());
    // true adds title.txt, holding the subject, as the archive's last entry.
    ASSERT_TRUE(m_package.WriteZip(true));
    const std::string zip = m_package.ZipPath();
    // ZipFolder ends in '/', so it equals the archive path cut after its last '/'.
    EXPECT_EQ(zip.substr(0, zip.rfind('/') + 1), m_package.ZipFolder());

    int status = 0;
    // The path is single-quoted for the shell, and 2>&1 puts unzip's errors into the text shown on
    // failure.
    const std::string test = RunCommand("unzip -t '" + zip + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << test;
    EXPECT_NE(test.find("No errors detected"), std::string::npos) << test;
    // -Z -1 lists only the entry names, in archive order, which is the frame order followed by the
    // SMIL and the title.
    const std::string listing = RunCommand("unzip -Z -1 '" + zip + "'", &status);
    EXPECT_EQ(listing,
              "1.jpg\n1.txt\n2.txt\n2.gz\n3\n3.mid\n" + m_package.SmilName() + "\ntitle.txt\n");

    const auto entries = ReadZip(zip);
    const std::map<std::string, std::pair<zip_uint16_t, std::string>> expected = {
        {"1.jpg", {ZIP_CM_DEFLATE, m_picture}},
        {"1.txt", {ZIP_CM_DEFLATE, m_text1}},
        {"2.txt", {ZIP_CM_DEFLATE, m_text2}},
        {"2.gz", {ZIP_CM_STORE, m_attachment}},
        {"3", {ZIP_CM_DEFLATE, m_picture3}},
        {"3.mid", {ZIP_CM_DEFLATE, m_sound}},
        {m_package.SmilName(), {ZIP_CM_DEFLATE, *files::ReadFile(m_package.SmilPath())}},
        {"title.txt", {ZIP_CM_DEFLATE, "测试手机报"}},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (const ZipEntry& e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(expected.contains(e.name));
        EXPECT_EQ(e.method, expected.at(e.name).first);
        EXPECT_EQ(e.data, expected.at(e.name).second);
    }

    // Emay / Imobile / Gdhttp all drop the package files, never the snapshot's copies.
    m_package.DeletePackageFiles();
    EXPECT_TRUE(FilesIn(m_root / "ZipMMSFile").empty());
    EXPECT_TRUE(FilesIn(m_root / "SmilMMSFile").empty());
    // The frame copies in the snapshot stay, so a later package can still use them.
    EXPECT_TRUE(fs::exists(m_snapshot + "1.jpg"));
}

TEST_F(MmsPackageTest, FailedPackageLeavesNothingBehind) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(m_package.WriteSmil());
    // A part vanishes between load and packing.
    fs::remove(m_package.Frame(2).soundPath);
    EXPECT_FALSE(m_package.WriteZip(true));
    EXPECT_FALSE(m_package.WriteContainer());
    // After the failure no archive path is left, and the folder holds no partial archive.
    EXPECT_EQ(m_package.ZipPath(), "");
    EXPECT_TRUE(FilesIn(m_root / "ZipMMSFile").empty());

    // No ZIP folder: the archive cannot be written at all.
    ASSERT_TRUE(Load());
    ASSERT_TRUE(m_package.WriteSmil());
    fs::remove_all(m_root / "ZipMMSFile");
    EXPECT_FALSE(m_package.WriteZip());
    EXPECT_FALSE(m_package.WriteContainer());
    // WriteZip does not recreate a missing ZIP folder.
    EXPECT_FALSE(fs::exists(m_root / "ZipMMSFile"));

    fs::remove_all(m_root / "SmilMMSFile");
    // Without the SMIL folder, WriteSmil also fails.
    EXPECT_FALSE(m_package.WriteSmil());
}

TEST_F(MmsPackageTest, ContainerParsesBack) {
    ASSERT_TRUE(Load());
    ASSERT_TRUE(m_package.WriteSmil());
    ASSERT_TRUE(m_package.WriteContainer());
    const std::string bytes = *files::ReadFile(m_package.ZipPath());
    EXPECT_TRUE(m_package.ZipPath().ends_with(".zip"));

    // The container is a run of records: the part name, one zero byte, a four-byte little-endian
    // length, then that many bytes.
    std::vector<std::pair<std::string, std::string>> parts;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t zero = bytes.find('\0', pos);
        ASSERT_NE(zero, std::string::npos);
        // Five bytes, the zero and the length, must follow each name.
        ASSERT_LE(zero + 5, bytes.size());
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) {
            // Builds the length low byte first, so byte i is shifted left by 8*i.
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[zero + 1 + i]))
                      << (8 * i);
        }
        ASSERT_LE(zero + 5 + length, bytes.size());
        parts.emplace_back(bytes.substr(pos, zero - pos), bytes.substr(zero + 5, length));
        // The next record starts right after this record's data, and the loop ends only when it
        // lands exactly on the end.
        pos = zero + 5 + length;
    }
    // The container holds the frame parts and the SMIL, but no title.txt.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1.jpg", m_picture},  // 70 000 bytes: the length needs the third byte
        {"1.txt", m_text1},   {"2.txt", m_text2}, {"2.gz", m_attachment},
        {"3", m_picture3},    {"3.mid", m_sound}, {m_package.SmilName(), m_package.SmilText()},
    };
    EXPECT_EQ(parts, expected);
    // The first record is "1.jpg" (5 bytes), so the zero and the length start at offset 5. 70000
    // is 0x011170, which is written low byte first as 70 11 01 00.
    EXPECT_EQ(bytes.substr(5, 5), std::string("\0\x70\x11\x01\x00", 5));
}

TEST_F(MmsPackageTest, PartListFormFieldsAndSmilx) {
    WriteFile(m_snapshot + "small.gif", "GIF");
    WriteFile(m_snapshot + "t", "文字");
    WriteFile(m_snapshot + "s.amr", "AMR");
    WriteDocument(
        "[标题]\r\nSubject=报\r\n[帧数目]\r\nFrameCount=2\r\n[帧文件]\r\n"
        "ImageFileFullName1=small.gif\r\nTxtFileFullName1=t\r\nPlayTime1=2500\r\n"
        "AudioFileFullName2=s.amr\r\n");
    ASSERT_TRUE(Load());

    // A leftover message shows that PartList clears it on success.
    std::string message = "x";
    // Each entry is frame_kind plus extension, a comma and Base64. Kind 1 is text, 2 picture and 3
    // sound, and text comes first. The text "t" has no extension, hence 1_1. R0lG encodes "GIF"
    // and QU1S encodes "AMR".
    EXPECT_EQ(m_package.PartList(&message),
              "1_1," + Base64Encode("文字") + ";1_2.gif,R0lG;2_3.amr,QU1S");
    EXPECT_EQ(message, "");

    // Fields are percent-safe hex, so 474946 is "GIF" and 414D52 is "AMR". The 2500 ms play time
    // appears as d1=2 and the default 60000 ms as d2=60.
    EXPECT_EQ(m_package.FormFields("u1", "p1"), "id=u1&pwd=p1&subject=" + HexEncode("报") +
                                                    "&d1=2&tt1=txt&tv1=" + HexEncode("文字") +
                                                    "&pt1=gif&pv1=474946&d2=60&mt2=amr&mv2=414D52");

    // The last argument is a 14-digit time, which is rewritten as "YYYY-MM-DD hh:mm:ss".
    EXPECT_EQ(m_package.SmilxDocument("u1", "p1", "13800000000", "20261213093005"),
              "<root><userid>u1</userid><password>p1</password><numbers>13800000000</numbers>"
              "<sendtime>2026-12-13 09:30:05</sendtime><title>报</title>"
              "<smilx><head><layout><region id=\"img_region\" top=\"0\" fit=\"meet\" />"
              "<root-layout background-color=\"#FFFFFF\" /></layout></head><body>"
              "<par dur=\"2s\"><img region=\"Image\" src=\"1.gif\" >R0lG</img>"
              "<text src=\"1\">文字</text></par>"
              "<par dur=\"60s\"><audio src=\"2.amr\" >QU1S</audio></par>"
              "</body></smilx></root>");

    // Gone since the load: the part list stops with the part's kind, the others leave it out.
    fs::remove(m_package.Frame(1).soundPath);
    // A missing part makes PartList return nothing and put the kind's not-found message in
    // message.
    EXPECT_EQ(m_package.PartList(&message), "");
    EXPECT_EQ(message, "找不到音频文件！");
    // SmilxDocument drops the missing sound and keeps the frame's par with its duration.
    EXPECT_TRUE(m_package.SmilxDocument("u", "p", "1", "").find("<par dur=\"60s\"></par>") !=
                std::string::npos);
    EXPECT_TRUE(m_package.FormFields("u", "p").ends_with("&d2=60"));
    // The account and password are form components: they never add or end a field.
    EXPECT_TRUE(m_package.FormFields("u&x=1", "p+%").starts_with("id=u%26x%3D1&pwd=p%2B%25&"));
    // With the text removed as well, the message reports the text, which is checked before the
    // sound.
    fs::remove(m_package.Frame(0).textPath);
    m_package.PartList(&message);
    EXPECT_EQ(message, "找不到文本文件！");
}

TEST_F(MmsPackageTest, ChannelLogHasExactBytes) {
    ASSERT_TRUE(Load());
    struct Case {
        bool success;
        std::int64_t id;
        const char* status;
        const char* idText;
    };
    // 4000000000 does not fit in 32 bits, so the id must keep its full 64-bit width. A failure
    // with id -1 writes an empty id.
    for (const Case& c :
         {Case{true, 4000000000LL, "提交成功", "4000000000"}, Case{false, -1, "提交失败", ""}}) {
        // The log folder is emptied before each case, so exactly one new log file is found.
        fs::remove_all(m_root / "LogMMSFile");
        fs::create_directories(m_root / "LogMMSFile");
        // The arguments after the id are the send type 2, the account, the count 3 and the text
        // added as the log's description.
        ASSERT_TRUE(m_package.WriteChannelLog(c.success, c.id, 2, "acct", 3, "<answer>"));
        const auto names = FilesIn(m_root / "LogMMSFile");
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].size(), 18u);
        EXPECT_EQ(files::ReadFile(m_root / "LogMMSFile" / names[0]),
                  std::string("彩信发送状态：") + c.status +
                      "\r\n\r\n彩信标题:测试手机报\r\n\r\n彩信提交ID:" + c.idText +
                      "\r\n\r\n彩信发送类型(1为网关发,2为卡发):2\r\n\r\n彩信客户:acct\r\n\r\n"
                      "彩信号码数量:3条\r\n\r\n日志描述:\r\n<answer>");
    }
    // Without the log folder the write fails and nothing creates the folder.
    fs::remove_all(m_root / "LogMMSFile");
    EXPECT_FALSE(m_package.WriteChannelLog(true, 1, 1, "acct", 1, ""));
}

// A program folder with a Chinese name, a snapshot folder "晚报" and parts named in Chinese: the
// names on disk are UTF-8, the document and the package speak GBK.
TEST_F(MmsPackageTest, ChineseNamesAreLoadedListedAndPacked) {
    // u8 makes this folder's name UTF-8 on disk, while GbkName gives the GBK form the document and
    // package use.
    const fs::path home = m_root / u8"手机报程序";
    for (const char* folder : {"ZipMMSFile", "SmilMMSFile", "LogMMSFile"})
        fs::create_directories(home / folder);
    const std::string snapshot = files::GbkName(home) + "/SendMMSFile/晚报/";
    WriteFile(snapshot + "晚报.jpg", m_picture);
    WriteFile(snapshot + "早安.txt", "早安");
    WriteFile(files::GbkName(home) + "/素材/铃声.mid", m_sound);
    // A backslash full path in GBK, which must resolve to the UTF-8 folder 素材.
    std::string soundPath = files::GbkName(home) + "\\素材\\铃声.mid";
    WriteFile(snapshot + "晚报.ini",
              "[标题]\r\nSubject=晚报\r\n[帧数目]\r\nFrameCount=1\r\n[帧文件]\r\n"
              "ImageFileFullName1=晚报.jpg\r\nTxtFileFullName1=早安.txt\r\nAudioFileFullName1=" +
                  soundPath + "\r\n");

    MMSPackage package;
    package.PrepareFolders(home);
    ASSERT_TRUE(package.LoadMMSDocument(snapshot + "晚报.ini"));
    const PackageFrame& f = package.Frame(0);
    EXPECT_EQ(f.imagePath, snapshot + "1.jpg");
    EXPECT_EQ(f.textName, "1.txt");
    // The sound copy is made in the sound's own folder, as for full paths in the fixture.
    EXPECT_EQ(f.soundPath, files::GbkName(home) + "/素材/1.mid");
    EXPECT_TRUE(fs::exists(home / u8"SendMMSFile/晚报/1.jpg"));
    EXPECT_TRUE(fs::exists(home / u8"素材/1.mid"));

    std::string message;
    EXPECT_EQ(package.PartList(&message), "1_1.txt," + Base64Encode("早安") + ";1_2.jpg," +
                                              Base64Encode(m_picture) + ";1_3.mid," +
                                              Base64Encode(m_sound));
    ASSERT_TRUE(package.WriteSmil());
    ASSERT_TRUE(package.WriteZip(true));
    EXPECT_TRUE(package.ZipPath().starts_with(files::GbkName(home) + "/ZipMMSFile/"));
    std::map<std::string, std::string> entries;
    // libzip needs the UTF-8 path on disk, not the package's GBK path.
    for (const ZipEntry& e : ReadZip(files::FsPath(package.ZipPath()).string()))
        entries[e.name] = e.data;
    const std::map<std::string, std::string> expected = {
        {"1.jpg", m_picture},  {"1.txt", "早安"},
        {"1.mid", m_sound},    {package.SmilName(), package.SmilText()},
        {"title.txt", "晚报"},
    };
    EXPECT_EQ(entries, expected);
    ASSERT_TRUE(package.WriteContainer());
    EXPECT_TRUE(package.WriteChannelLog(true, 1, 1, "acct", 1, ""));
    EXPECT_EQ(FilesIn(home / "LogMMSFile").size(), 1u);
    package.DeletePackageFiles();
    EXPECT_TRUE(FilesIn(home / "ZipMMSFile").empty());
    EXPECT_TRUE(FilesIn(home / "SmilMMSFile").empty());
}

// A part is followed only where it resolves inside the program folder, and a zero byte never
// splits a value into a checked path and a differently named copy.
TEST_F(MmsPackageTest, PathsThatCannotBeFollowedAreUnreadableParts) {
    const fs::path home = m_root / "home";
    // This home has none of the output folders; loading and copying need only the snapshot.
    const std::string snapshot = home.string() + "/SendMMSFile/S/";
    WriteFile(snapshot + "a.jpg", "inside");
    WriteFile(m_root.string() + "/outside.jpg", "secret");
    // A link inside the snapshot that points to a file outside the program folder.
    fs::create_symlink(m_root / "outside.jpg", home / "SendMMSFile" / "S" / "link.jpg");
    // In order: an absolute path outside, a parent path with '/', the same with '\', the outside
    // link, a full path with a zero byte before a second name, and a name ending in a zero byte.
    const std::string cases[] = {
        m_root.string() + "/outside.jpg",
        "../outside.jpg",
        "..\\outside.jpg",
        "link.jpg",
        snapshot + "a.jpg" + std::string(1, '\0') + "b.gif",
        std::string("a.jpg\0", 6),
    };
    MMSPackage package;
    package.PrepareFolders(home);
    for (const std::string& value : cases) {
        SCOPED_TRACE(value);
        WriteFile(snapshot + "doc.ini",
                  "[帧数目]\r\nFrameCount=1\r\n[帧文件]\r\nImageFileFullName1=" + value + "\r\n");
        ASSERT_TRUE(package.LoadMMSDocument(snapshot + "doc.ini"));
        EXPECT_EQ(package.Frame(0).imagePath, "");
        // No copy named 1.jpg or b.gif may appear; the folder keeps only its three files.
        std::vector<std::string> names = FilesIn(home / "SendMMSFile" / "S");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "doc.ini", "link.jpg"}));
    }
    // The outside file is neither read into a copy nor changed.
    EXPECT_EQ(files::ReadFile(m_root / "outside.jpg"), "secret");
}

// Files held in memory, as a fuzz target hands them in.
class MemoryFiles : public PackageFiles {
public:
    // A path missing from the map reads as absent, as a missing file does on disk.
    std::optional<std::string> Read(std::string_view path) const override {
        auto it = files.find(std::string(path));
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    // Writes always succeed and replace any earlier bytes at that path.
    bool Write(std::string_view path, std::string_view bytes) override {
        files[std::string(path)] = bytes;
        return true;
    }
    std::map<std::string, std::string> files;
};

TEST(MmsPackageInMemory, DocumentTextAndPartsNeedNoFileSystem) {
    MemoryFiles memory;
    // The snapshot folder "snap/" exists only as a prefix of the map keys.
    memory.files = {{"snap/晚报.jpg", "JPG"}, {"snap/t.txt", "文字"}};
    MMSPackage package;  // no program folder at all
    package.UseFiles(&memory);
    package.LoadDocumentText(
        "snap/",
        "[帧数目]\r\nFrameCount=2\r\n[帧文件]\r\nImageFileFullName1=晚报.jpg\r\n"
        "TxtFileFullName2=t.txt\r\nImageFileFullName2=gone.jpg\r\n");
    EXPECT_EQ(package.Frame(0).imagePath, "snap/1.jpg");
    // Frame 2's gone.jpg is not in the map, so its picture is dropped while its text stays.
    EXPECT_EQ(package.Frame(1).imagePath, "");
    EXPECT_EQ(memory.files.at("snap/1.jpg"), "JPG");
    EXPECT_EQ(memory.files.at("snap/2.txt"), "文字");
    std::string message;
    // SlBH encodes "JPG". Frame 2's part list has only its text, under kind 1.
    EXPECT_EQ(package.PartList(&message), "1_2.jpg,SlBH;2_1.txt," + Base64Encode("文字"));
}

}  // namespace
