/*
 * Collects each message box text as UTF-8 and always answers OK.
 */
#include "cli/console_ui.h"

#include "common/gbk.h"

namespace mervane::cli {

int ConsoleUi::MessageBox(const std::string& text, MsgButtons, MsgIcon) {
    m_messages.push_back(gbk::ToUtf8(text));
    return kIdOk;
}

}  // namespace mervane::cli
