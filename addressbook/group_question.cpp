/*
 * Asks whether to save a modified group before leaving it, and maps the answer to whether leaving
 * may go on.
 */
#include "addressbook/group_question.h"

#include <cstdio>
#include <vector>

#include "addressbook/book_texts.h"
#include "common/ui.h"

namespace mervane {

bool SettleModifiedGroup(Ui& ui, const std::string& group, const std::function<bool()>& save) {
    const std::string pattern = book_texts::kSaveGroupQuestion;
    // Sized for the pattern plus the group name, which replaces %s; snprintf cuts anything longer.
    std::vector<char> text(pattern.size() + group.size() + 1);
    std::snprintf(text.data(), text.size(), pattern.c_str(), group.c_str());
    switch (ui.MessageBox(text.data(), MsgButtons::YesNoCancel, MsgIcon::Question)) {
        case kIdYes:
            return save();
        case kIdNo:
            return true;
        default:
            return false;
    }
}

}  // namespace mervane
