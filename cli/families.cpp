/*
 * Builds the table of command families that the dispatcher searches by name and prints in its
 * help. The order here is the order of the help output and of the names suggested when a family is
 * missing.
 */
#include "cli/account_commands.h"
#include "cli/book_commands.h"
#include "cli/channel_commands.h"
#include "cli/command_family.h"
#include "cli/material_commands.h"
#include "cli/mms_commands.h"
#include "cli/numbers_commands.h"
#include "cli/phrases_commands.h"
#include "cli/picture_commands.h"
#include "cli/recipients_commands.h"
#include "cli/records_commands.h"
#include "cli/replies_commands.h"
#include "cli/reports_commands.h"
#include "cli/send_commands.h"
#include "cli/settings_commands.h"
#include "cli/sheet_commands.h"
#include "cli/sms_commands.h"
#include "cli/sound_commands.h"

namespace mervane::cli {

const std::vector<CommandFamily>& Families() {
    // A function-local static is built on first use and lives until the program ends, so
    // references and pointers into it stay valid.
    static const std::vector<CommandFamily> families = {
        ChannelFamily(),
        SheetFamily(),
        MmsFamily(),
        MaterialFamily(),
        PictureFamily(),
        SoundFamily(),
        RecordsFamily(),
        BookFamily(),
        NumbersFamily(),
        PhrasesFamily(),
        RecipientsFamily(),
        SmsFamily(),
        AccountFamily(),   // shell (system page)
        SettingsFamily(),  // shell (system page)
        SendFamily(),      // messaging (send)
        RepliesFamily(),   // messaging (receive)
        ReportsFamily(),   // messaging (reports)
    };
    return families;
}

}  // namespace mervane::cli
