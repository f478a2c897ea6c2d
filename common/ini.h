#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace mervane {

// An INI file with the semantics of the private-profile functions, for GBK files with CR LF
// lines: section and key names match without regard to ASCII case, the first match wins,
// values are read trimmed, a missing file / section / key yields the default, integers are
// read as their leading decimal digits, strings are cut at the buffer size less one.
// As with the profile functions, a value enclosed in one pair of matching quotes (" or ')
// is read without them, trailing spaces of a default are dropped, and an empty value makes
// GetInt return its default.
//
// A write updates the key in place (or appends it to the end of its section, or appends the
// section at the end of the file), creates the file on the first write, and keeps every other
// line as it was.
//
// Every call reads the file as it is on disk at that moment, as the profile functions do,
// unless a batch is open: inside an IniBatch the file is read once, every read and write works
// on the copy in memory, and the batch's end writes it back with one atomic replace.
//
// FromText gives the same reads and writes over a text held in memory and tied to no file (a
// setting read once, a parser fed by a fuzzer); Text() gives the text back.
class IniFile {
public:
    explicit IniFile(std::filesystem::path path);
    // Any text parses; a batch on it writes nothing anywhere.
    static IniFile FromText(std::string text);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& Path() const { return m_path; }  // empty for FromText

    // The whole text as it stands: the text in memory, an open batch's copy, or the file as it
    // is on disk (empty when it cannot be read). Unchanged lines keep every byte.
    std::string Text() const;

    // bufferSize is the size of the caller's buffer: at most bufferSize - 1 bytes come back
    // (cut byte-wise, as the profile functions do). 0 means no limit.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize = 0) const;
    // Leading decimal digits of the trimmed value (an optional '-' or '+' first); anything
    // else yields 0. Missing file, section or key yield defaultValue.
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Returns false when the file could not be written.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);

private:
    friend class IniBatch;
    struct Document;
    struct InMemory {};
    IniFile(InMemory, std::string text);

    std::filesystem::path m_path;
    mutable std::unique_ptr<Document> m_batch;  // set while a batch is open, always in memory
    int m_batchDepth = 0;
    bool m_batchDirty = false;
    bool m_inMemory = false;
};

// Opens a batch on an IniFile for its lifetime (nests). The outermost batch's end writes the
// file back when anything changed.
class IniBatch {
public:
    explicit IniBatch(IniFile& file);
    ~IniBatch();
    IniBatch(const IniBatch&) = delete;
    IniBatch& operator=(const IniBatch&) = delete;
    // Writes pending changes now; returns false when the file could not be written.
    bool Commit();

private:
    IniFile& m_file;
};

}  // namespace mervane
