/*
 * Tests the INI reader and writer on files and on texts in memory. Reads match sections and keys
 * without regard to ASCII case, take the first match, trim values and can cut them to a buffer
 * size without halving a GBK character. Writes change only the line or section they touch and keep
 * every other byte. Outside an IniBatch each call goes to the disk anew; inside one, changes stay
 * in memory until Commit or the end of the outermost batch.
 */
#include "common/ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/files.h"
#include "temp_folder.h"

using namespace mervane;

namespace {

// m_folder is declared before m_path, so it already exists when m_path is built from it.
class IniTest : public ::testing::Test {
protected:
    void Put(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }
    // An absent file gives "<missing>", so a comparison fails with a readable value instead of
    // matching an empty text.
    std::string Content() const { return files::ReadFile(m_path).value_or("<missing>"); }

    TempFolder m_folder;
    std::filesystem::path m_path = m_folder / "sysconfig.ini";
};

// Holds a comment, a key repeated in another case, a line without '=', a header with blanks around
// it, values with leading digits and signs, and a second section of the same name.
const std::string kSample =
    "; settings\r\n"
    "[短消息]\r\n"
    "PermitRecvSMS=0\r\n"
    "  StatusReport  =   1  \r\n"
    "Quoted=\"a b\"\r\n"
    "Empty=\r\n"
    "permitrecvsms=9\r\n"
    "odd line without equals\r\n"
    "\r\n"
    "  [ 彩信组 ]  \r\n"
    "FileSize=12abc\r\n"
    "SendMMSGroup=abc\r\n"
    "Neg=-5\r\n"
    "Plus=+7\r\n"
    "Title=企业手机报\r\n"
    "[短消息]\r\n"
    "Second=1\r\n";

TEST_F(IniTest, ReadsWithProfileSemantics) {
    Put(kSample);
    IniFile ini(m_path);
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        std::size_t bufferSize;
        std::string expected;
    };
    // A buffer size of 0 means no limit; a size n keeps at most n - 1 bytes, so 4 keeps 3 bytes,
    // room for one two-byte character of Title, and 3 keeps "12" of FileSize.
    const Case cases[] = {
        {"短消息", "PermitRecvSMS", "x", 0, "0"},
        {"短消息", "PERMITRECVSMS", "x", 0, "0"},  // case-insensitive, first match wins
        {"短消息", "statusreport", "x", 0, "1"},   // key and value trimmed
        {"短消息", "Quoted", "x", 0, "a b"},       // one pair of quotes dropped
        {"短消息", "Empty", "x", 0, ""},
        {"短消息", "Second", "x", 0, "x"},  // only the first section of a name counts
        {"短消息", "odd line without equals", "x", 0, "x"},
        {"短消息", "Missing", "dflt", 0, "dflt"},
        {"短消息", "Missing", "dflt  ", 0, "dflt"},  // trailing spaces of a default dropped
        {"彩信组", "FileSize", "x", 0, "12abc"},     // blanks around name and brackets
        {"彩信组", "Title", "x", 0, "企业手机报"},
        {"彩信组", "Title", "x", 4, "企"},  // 3 bytes fit, never half a character
        {"彩信组", "Title", "x", 5, "企业"},
        {"彩信组", "Title", "x", 1, ""},
        {"彩信组", "FileSize", "x", 3, "12"},
        {"彩信组", "Missing", "默认值", 4, "默"},  // a default is cut too
        {"Nope", "FileSize", "d", 0, "d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.GetString(c.section, c.key, c.defaultValue, c.bufferSize), c.expected)
            << c.section << "/" << c.key << " buffer " << c.bufferSize;

    struct IntCase {
        const char* section;
        const char* key;
        int expected;
    };
    // GetInt reads the leading number: "12abc" gives 12, "abc" gives 0 rather than the default, a
    // sign is taken, and only an empty or absent value gives the default 42.
    const IntCase ints[] = {
        {"彩信组", "FileSize", 12}, {"彩信组", "SendMMSGroup", 0}, {"彩信组", "Neg", -5},
        {"彩信组", "Plus", 7},      {"短消息", "StatusReport", 1}, {"短消息", "Empty", 42},
        {"短消息", "Missing", 42},  {"Nope", "Neg", 42},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.GetInt(c.section, c.key, 42), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniTest, MissingFileGivesDefaultsAndIsNotCreatedByReads) {
    IniFile ini(m_path);
    EXPECT_EQ(ini.GetString("电话号码", "MaxSelectPhoneNumber", "5000"), "5000");
    EXPECT_EQ(ini.GetInt("电话号码", "MaxSelectPhoneNumber", 5000), 5000);
    EXPECT_FALSE(files::FileExists(m_path));
}

TEST_F(IniTest, FirstWriteCreatesFileWithCrLf) {
    IniFile ini(m_path);
    EXPECT_TRUE(ini.WriteInt("短消息", "PermitRecvSMS", 1));
    EXPECT_EQ(Content(), "[短消息]\r\nPermitRecvSMS=1\r\n");
    EXPECT_TRUE(ini.WriteString("短消息", "Other", "x"));
    EXPECT_EQ(Content(), "[短消息]\r\nPermitRecvSMS=1\r\nOther=x\r\n");
}

TEST_F(IniTest, WriteIntoMissingFolderFails) {
    IniFile ini(m_folder / "no_such_folder" / "a.ini");
    EXPECT_FALSE(ini.WriteString("s", "k", "v"));
    // The failed write must not create the missing folder either.
    EXPECT_FALSE(files::FileExists(m_folder / "no_such_folder"));
}

TEST_F(IniTest, WritesKeepEveryOtherLineByteForByte) {
    Put("; comment\r\n"
        "junk before sections\n"
        "[A]\r\n"
        "  Key1 = old  \r\n"
        "odd ] line\r\n"
        "Key2=2\n"
        "\r\n"
        "; end of A\r\n"
        "[b]\r\n"
        "x=1");  // last line without a break
    IniFile ini(m_path);
    // The rewritten line loses the blanks of "  Key1 = old  " but keeps the file's spelling Key1.
    EXPECT_TRUE(ini.WriteString("a", "KEY1", "new"));  // in place, the file's spelling kept
    EXPECT_TRUE(ini.WriteString("A", "Key3", "3"));    // after the last key line of A
    // The last line "x=1" has no break, so the write first ends it with CRLF and then adds y=2.
    EXPECT_TRUE(ini.WriteString("B", "y", "2"));       // after a line without a break
    EXPECT_TRUE(ini.WriteString("短消息", "PermitRecvSMS", "0"));  // new section at the end
    // Key3 lands after Key2, before the blank line and comment that close section A; the new
    // section goes at the very end.
    EXPECT_EQ(Content(),
              "; comment\r\n"
              "junk before sections\n"
              "[A]\r\n"
              "Key1=new\r\n"
              "odd ] line\r\n"
              "Key2=2\n"
              "Key3=3\r\n"
              "\r\n"
              "; end of A\r\n"
              "[b]\r\n"
              "x=1\r\n"
              "y=2\r\n"
              "[短消息]\r\n"
              "PermitRecvSMS=0\r\n");
    EXPECT_EQ(ini.GetString("A", "Key1", ""), "new");
    EXPECT_EQ(ini.GetString("a", "key3", ""), "3");
}

TEST_F(IniTest, KeyIntoSectionWithoutKeysGoesUnderItsHeader) {
    Put("[A]\r\n; nothing yet\r\n[B]\r\nk=1\r\n");
    IniFile ini(m_path);
    ASSERT_TRUE(ini.WriteString("A", "k", "v"));
    // Section A has no key line, so the new key goes right under its header, above the comment.
    EXPECT_EQ(Content(), "[A]\r\nk=v\r\n; nothing yet\r\n[B]\r\nk=1\r\n");
}

TEST_F(IniTest, UpdatesOnlyTheFirstOfDuplicateKeys) {
    Put("[S]\r\nk=1\r\nK=2\r\n");
    IniFile ini(m_path);
    ASSERT_TRUE(ini.WriteString("s", "k", "3"));
    EXPECT_EQ(Content(), "[S]\r\nk=3\r\nK=2\r\n");
}

TEST_F(IniTest, TrailByteThatLooksLikeABracketIsPartOfTheName) {
    // 0xB05D is one character whose trail byte is ']'.
    const std::string name =
        "\xB0\x5D"
        "x";
    IniFile ini(m_path);
    ASSERT_TRUE(ini.WriteString(name, "k", "v"));
    EXPECT_EQ(Content(), "[" + name + "]\r\nk=v\r\n");
    EXPECT_EQ(ini.GetString(name, "k", "d"), "v");
    // The lead byte alone must not match, since names compare whole characters.
    EXPECT_EQ(ini.GetString("\xB0", "k", "d"), "d");
}

TEST_F(IniTest, OutsideABatchEveryCallSeesTheDisk) {
    IniFile ini(m_path);
    ASSERT_TRUE(ini.WriteString("S", "k", "1"));
    Put("[S]\r\nk=2\r\n");  // changed by hand
    // The hand-made change is seen by the next read, and the next write builds on it rather than
    // on a copy held from before.
    EXPECT_EQ(ini.GetInt("S", "k", 0), 2);
    ASSERT_TRUE(ini.WriteString("S", "j", "3"));
    EXPECT_EQ(Content(), "[S]\r\nk=2\r\nj=3\r\n");
}

TEST_F(IniTest, BatchWritesOnceAtTheOutermostEnd) {
    Put("[S]\r\nk=old\r\n");
    IniFile ini(m_path);
    IniFile reader(m_path);
    {
        IniBatch outer(ini);
        // Inside the batch each write only changes the copy in memory, and the end of the nested
        // batch writes nothing.
        for (int i = 0; i < 100; ++i) ini.WriteInt("S", "n" + std::to_string(i), i);
        ini.WriteString("S", "k", "new");
        {
            IniBatch inner(ini);
            ini.WriteString("T", "x", "y");
        }
        // Inside the batch its own reads see the changes; the disk does not yet.
        EXPECT_EQ(ini.GetString("S", "k", ""), "new");
        EXPECT_EQ(ini.GetInt("S", "n99", -1), 99);
        // reader is a second IniFile on the same path, so it still reads the disk.
        EXPECT_EQ(reader.GetString("S", "k", ""), "old");
        EXPECT_EQ(reader.GetString("T", "x", "none"), "none");
        EXPECT_EQ(Content(), "[S]\r\nk=old\r\n");
    }
    EXPECT_EQ(reader.GetString("S", "k", ""), "new");
    EXPECT_EQ(reader.GetInt("S", "n42", -1), 42);
    EXPECT_EQ(reader.GetString("T", "x", ""), "y");
}

TEST_F(IniTest, BatchCommitWritesEarlyAndUnchangedBatchWritesNothing) {
    IniFile ini(m_path);
    {
        IniBatch batch(ini);
        EXPECT_EQ(ini.GetString("S", "k", "d"), "d");
    }
    // A batch that only read never writes, so no file appears.
    EXPECT_FALSE(files::FileExists(m_path));  // nothing changed: no file
    {
        IniBatch batch(ini);
        ini.WriteString("S", "k", "v");
        EXPECT_TRUE(batch.Commit());
        EXPECT_EQ(Content(), "[S]\r\nk=v\r\n");
        Put("[S]\r\nk=by hand\r\n");
    }
    // Nothing changed after the commit, so the end of the batch leaves the file alone.
    EXPECT_EQ(Content(), "[S]\r\nk=by hand\r\n");
}

TEST_F(IniTest, BatchIntoMissingFolderReportsFailure) {
    IniFile ini(m_folder / "missing" / "a.ini");
    IniBatch batch(ini);
    ini.WriteString("S", "k", "v");
    // Commit reports the failed write as false.
    EXPECT_FALSE(batch.Commit());
}

TEST_F(IniTest, ReadsLfOnlyFiles) {
    Put("[S]\nk = v\nj=2\n");
    IniFile ini(m_path);
    EXPECT_EQ(ini.GetString("S", "k", ""), "v");
    ASSERT_TRUE(ini.WriteString("S", "j", "3"));
    EXPECT_EQ(Content(), "[S]\nk = v\nj=3\n");  // rewritten line keeps its own break
}

TEST_F(IniTest, LargeSectionRoundTrip) {
    IniFile ini(m_path);
    {
        IniBatch batch(ini);
        for (int i = 1; i <= 5000; ++i)
            ini.WriteString("电话号码", "PhoneNumber" + std::to_string(i),
                            std::to_string(13800000000LL + i));
    }
    EXPECT_EQ(ini.GetString("电话号码", "phonenumber1", ""), "13800000001");
    EXPECT_EQ(ini.GetString("电话号码", "PhoneNumber5000", ""), "13800005000");
    std::string content = Content();
    // Each of the two lines is 29 bytes (15 for the key, 1 for '=', 11 for the number, 2 for
    // CRLF), so finding them at size - 58 shows they are the file's last bytes, in order.
    EXPECT_EQ(content.rfind("PhoneNumber4999=13800004999\r\nPhoneNumber5000=13800005000\r\n"),
              content.size() - 58);
}

}  // namespace

namespace {

// The same reads and writes over a text in memory: nothing is read from or written to disk, and
// an unchanged text comes back byte for byte.
TEST_F(IniTest, TextInMemoryReadsWritesAndSerialisesWithoutAFile) {
    // Stray "\r\r\n", a lone "\n", a header ended by a lone "\r" and a last line without a break
    // must all come back unchanged.
    const std::string odd = kSample + "x=1\r\r\n\n[tail]\rno break";
    EXPECT_EQ(IniFile::FromText(odd).Text(), odd);

    IniFile ini = IniFile::FromText(kSample);
    EXPECT_TRUE(ini.Path().empty());
    EXPECT_EQ(ini.GetString("彩信组", "Title", ""), "企业手机报");
    EXPECT_EQ(ini.GetInt("彩信组", "FileSize", 0), 12);
    {
        IniBatch batch(ini);
        EXPECT_TRUE(ini.WriteString("短消息", "PermitRecvSMS", "1"));
        // With no file behind the text, Commit still succeeds.
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_TRUE(ini.WriteInt("New", "Key", 5));
    EXPECT_EQ(ini.GetInt("new", "key", 0), 5);
    std::string expected = kSample;
    // 15 is the length of "PermitRecvSMS=0", so only the value changes.
    expected.replace(expected.find("PermitRecvSMS=0"), 15, "PermitRecvSMS=1");
    EXPECT_EQ(ini.Text(), expected + "[New]\r\nKey=5\r\n");
    // The folder must stay empty: no write went to disk.
    EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));

    // A file's text is what a write would leave.
    Put(kSample);
    EXPECT_EQ(IniFile(m_path).Text(), kSample);
    EXPECT_EQ(IniFile(m_folder / "none.ini").Text(), "");
}

}  // namespace
