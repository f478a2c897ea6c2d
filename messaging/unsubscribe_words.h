#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// The unsubscribe words ([退订] Words, joined by "/") and their rule: a reply asks for no more
// messages when its whole text, trimmed, is one of the words, regardless of ASCII case and of
// full-width or half-width form. A text that only contains a word ("请勿退订") is a reply.
class UnsubscribeWords {
public:
    // The words of a stored value; empty words (as "TD//T" leaves) are dropped.
    explicit UnsubscribeWords(std::string_view joined);

    bool Matches(std::string_view replyText) const;
    bool Empty() const { return m_folded.empty(); }

    // The form texts are compared in (GBK): full-width letters and digits and the ideographic
    // space become ASCII, ASCII letters lower case, blanks at either end trimmed.
    static std::string Fold(std::string_view text);

private:
    std::vector<std::string> m_folded;
};

}  // namespace mervane
