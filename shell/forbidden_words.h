#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// The forbidden-word table of Parameter/blackword.txt: words one after another in a pool of
// 20480 bytes (each with its terminating zero), at most 2000 of them.
class ForbiddenWords {
public:
    static constexpr std::size_t kPoolBytes = 20480;
    static constexpr std::size_t kMaxWords = 2000;

    struct Finding {
        std::size_t position;  // in bytes
        std::size_t length;    // in bytes
        std::string word;
    };

    // Allocates the pool; false when memory cannot be had.
    bool Allocate();
    // Replaces the table with the words of the file: lines trimmed, empty lines and repeated
    // words skipped, loading stops when a word would bring the pool to 20479 bytes or more, or
    // at 2000 words. A missing file leaves the table empty.
    void Load(const std::filesystem::path& file);
    void Release();

    std::size_t Count() const { return m_words.size(); }
    const std::vector<std::string>& Words() const { return m_words; }
    // The first word of the table, in table order, that occurs in text (bytes compared).
    std::optional<Finding> Find(std::string_view text) const;

private:
    std::vector<std::string> m_words;
    std::size_t m_used = 0;
    bool m_allocated = false;
};

}  // namespace mervane
