/*
 * Loads the forbidden-word table from a file within its limits and finds table words in a text.
 */
#include "shell/forbidden_words.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <unordered_set>

#include "common/gbk.h"

namespace mervane {

bool ForbiddenWords::Allocate() {
    try {
        m_words.reserve(kMaxWords);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_allocated = true;
    return true;
}

void ForbiddenWords::Release() {
    m_words = {};
    m_used = 0;
    m_allocated = false;
}

void ForbiddenWords::Load(const std::filesystem::path& file) {
    m_words.clear();
    m_used = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::unordered_set<std::string> seen;
    std::string line;
    while (m_words.size() < kMaxWords && std::getline(in, line)) {
        const std::string_view word = gbk::Trim(line);
        // Repeats are skipped before the size check, so a repeated word never ends loading.
        if (word.empty() || seen.count(std::string(word))) continue;
        // This ends loading rather than skipping the word. With m_used at 20470, a 9-byte word
        // gives 20479 and stops loading, while an 8-byte word fits and raises m_used to 20479.
        if (word.size() + m_used >= kPoolBytes - 1) break;
        m_words.emplace_back(word);
        seen.emplace(word);
        m_used += word.size() + 1;
    }
}

std::optional<ForbiddenWords::Finding> ForbiddenWords::Find(std::string_view text) const {
    for (const std::string& w : m_words) {
        // Table order wins over position: with the words "ab" then "b" and the text "xbab", the
        // result is "ab" at 2, not "b" at 1.
        const std::size_t pos = text.find(w);
        if (pos != std::string_view::npos) return Finding{pos, w.size(), w};
    }
    return std::nullopt;
}

}  // namespace mervane
