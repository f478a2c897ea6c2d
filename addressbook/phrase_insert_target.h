#pragma once

#include <string>

namespace mervane {

// The editor a phrase is inserted into: the MMS page's frame text or the SMS editor of the
// current SMS type. Those rooms implement it; the phrase library only hands over the text.
class PhraseInsertTarget {
public:
    virtual ~PhraseInsertTarget() = default;
    // Inserts the phrase (GBK) at the editor's caret, scrolls to it and focuses the editor, and
    // clears the page's submitted flag (the MMS page first empties a frame that shows its hint).
    virtual void InsertPhrase(const std::string& phrase) = 0;
};

}  // namespace mervane
