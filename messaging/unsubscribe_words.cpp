#include "messaging/unsubscribe_words.h"

#include <algorithm>

#include "common/gbk.h"

namespace mervane {

namespace {

// GBK row A3 holds the full-width forms of ASCII 0x21..0x7E at A3A1..A3FE; only letters and
// digits are folded (A3A4 is the yuan sign, not a full-width "$").
bool IsFullWidthAlnum(unsigned char lead, unsigned char trail) {
    if (lead != 0xA3) return false;
    const char ascii = static_cast<char>(trail - 0x80);
    return (ascii >= '0' && ascii <= '9') || (ascii >= 'A' && ascii <= 'Z') ||
           (ascii >= 'a' && ascii <= 'z');
}

}  // namespace

UnsubscribeWords::UnsubscribeWords(std::string_view joined) {
    while (!joined.empty()) {
        const std::size_t slash = joined.find('/');
        std::string word = Fold(joined.substr(0, slash));
        if (!word.empty() && std::find(m_folded.begin(), m_folded.end(), word) == m_folded.end())
            m_folded.push_back(std::move(word));
        if (slash == std::string_view::npos) break;
        joined.remove_prefix(slash + 1);
    }
}

std::string UnsubscribeWords::Fold(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A trail byte may look like an ASCII letter: characters are taken whole.
        if (gbk::IsLeadByte(c) && i + 1 < text.size()) {
            const auto trail = static_cast<unsigned char>(text[i + 1]);
            if (IsFullWidthAlnum(c, trail))
                folded += static_cast<char>(trail - 0x80);
            else if (c == 0xA1 && trail == 0xA1)  // the ideographic space
                folded += ' ';
            else
                folded.append(text.substr(i, 2));
            ++i;
            continue;
        }
        folded += static_cast<char>(c);
    }
    std::string trimmed(gbk::Trim(folded));
    return gbk::FoldCaseAscii(trimmed);
}

bool UnsubscribeWords::Matches(std::string_view replyText) const {
    if (m_folded.empty()) return false;
    const std::string folded = Fold(replyText);
    return std::find(m_folded.begin(), m_folded.end(), folded) != m_folded.end();
}

}  // namespace mervane
