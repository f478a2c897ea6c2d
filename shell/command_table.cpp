/*
 * Maps the navigation movie's command strings and the pop-up menus' numeric ids to the room that
 * carries each one out. Commands are found by a linear scan of a fixed table, and menu ids by a
 * scan of inclusive id ranges. LibraryItemMenuCommand turns the generic library commands of pages
 * 7 to 9 into menu ids, which OwnerOfMenuCommand then routes to that page's room. Every table is
 * constant, so lookups share no state and may be called in any order.
 */
#include "shell/command_table.h"

namespace mervane {

namespace {

using R = RoomId;

// A page other than -1 limits the command to that page: IDF_ADDPICTURE to page 2, and the phrase
// import and export commands to page 9. Entries with R::None are listed but have no owning room.
constexpr CommandEntry kCommands[] = {
    {"IDF_SHOWMINIMIZED", R::Shell, -1},
    {"IDF_EXIT", R::Shell, -1},
    {"IDF_NEWFILE", R::Mms, -1},
    {"IDF_OPENFILE", R::Mms, -1},
    {"IDF_SAVEFILE", R::Mms, -1},
    {"IDF_SAVEAS", R::Mms, -1},
    {"IDF_BROWSE", R::Mms, -1},
    {"IDF_SENDFILE", R::Send, -1},
    {"IDF_ADDPICTURE", R::Mms, 2},
    {"IDF_DELETEPICTURE", R::Mms, 2},
    {"IDF_ADDSOUND", R::Mms, -1},
    {"IDF_DELETESOUND", R::Mms, -1},
    {"IDF_ADDTEXT", R::Mms, -1},
    {"IDF_DELETETEXT", R::Mms, -1},
    {"IDF_INSERTTEXT", R::Mms, -1},
    {"IDF_ADDPHONE", R::Recipients, -1},
    {"IDF_INSERTPHONE", R::Recipients, -1},
    {"IDF_DELETEPHONE", R::Recipients, -1},
    {"IDF_DELETEALLPHONE", R::Recipients, -1},
    {"IDF_MANUALSELECTFRAME", R::Mms, -1},
    {"IDF_AUTOSELECTFRAME", R::Mms, -1},
    {"IDF_SETPICTURE", R::Mms, -1},
    {"IDF_BROWSEUP", R::Mms, -1},
    {"IDF_BROWSEDOWN", R::Mms, -1},
    {"IDF_INSERTSMS", R::Phrases, -1},
    {"IDF_CANCELINSERTSMS", R::Phrases, -1},
    {"IDF_ADDGROUP", R::PageLibrary, -1},
    {"IDF_REMOVEGROUP", R::PageLibrary, -1},
    {"IDF_RENAMEGROUP", R::PageLibrary, -1},
    {"IDF_EDITPHRASE", R::PageLibrary, -1},
    {"IDF_NEWPHRASE", R::PageLibrary, -1},
    {"IDF_DELETEPHRASE", R::PageLibrary, -1},
    {"IDF_SAVEPHRASE", R::PageLibrary, -1},
    {"IDF_HOMEPAGE", R::Material, -1},
    {"IDF_LASTPAGE", R::Material, -1},
    {"IDF_LASTLINE", R::Material, -1},
    {"IDF_NEXTLINE", R::Material, -1},
    {"IDF_NEXTPAGE", R::Material, -1},
    {"IDF_ENDPAGE", R::Material, -1},
    {"IDF_SELECTTHRUMBIMAGEFILE", R::Material, -1},
    {"IDF_INSERTMMS", R::Material, -1},
    {"IDF_CANCELINSERTMMS", R::Material, -1},
    {"IDF_SENDMAIL", R::None, -1},
    {"IDF_IMPORTPHRASE", R::AddressBook, 9},
    {"IDF_EXPORTPHRASE", R::AddressBook, 9},
    {"IDF_SMSSELECTEXCELFILE", R::SmsCompose, -1},
    {"IDF_SMSBROWSEEXCELFILE", R::SmsCompose, -1},
    {"IDF_SMSLOADDIALOG", R::None, -1},
    {"IDF_SMSCLOSEDIALOG", R::None, -1},
    {"IDF_SELECTMMSFILE", R::None, -1},
    {"IDF_DELETEDIALOG", R::None, -1},
    {"IDF_SMSACCOUNTREGISTER", R::None, -1},
    {"IDF_SMSACCOUNTCLEAR", R::None, -1},
    {"IDF_SMSREPLYEXPORT", R::Reports, -1},
    {"IDF_HELP", R::Shell, -1},
    {"IDF_SMSACCOUNTVERIFY", R::Send, -1},
    {"IDF_MMSACCOUNTVERIFY", R::Send, -1},
    {"IDF_CHANGELOGINPWD", R::Shell, -1},
    {"IDF_SETPROXY", R::System, -1},
    {"IDF_SETSMSREPLY", R::System, -1},
    {"IDF_DELETEFRAME", R::Mms, -1},
    {"IDF_INSERTFRAME", R::Mms, -1},
    {"IDF_STATUSREPORT", R::Reports, -1},
};

// Both ends are counted, so {2108, 2109} covers two ids and {2117, 2117} covers one.
struct MenuRange {
    int first, last;
    RoomId owner;
};

// No two ranges overlap, so the order of the entries does not change which room an id maps to. For
// example, 5120 falls only in 5114 to 5130 and goes to Send.
constexpr MenuRange kMenus[] = {
    {2117, 2117, R::Records}, {1067, 1067, R::Records}, {2108, 2109, R::Records},
    {2118, 2118, R::Records}, {2103, 2103, R::Records}, {2104, 2105, R::Recipients},
    {1072, 1072, R::Records}, {2114, 2115, R::Records},
    {2116, 2116, R::AddressBook}, {5100, 5102, R::AddressBook}, {3000, 3255, R::AddressBook},
    {2119, 2122, R::AddressBook}, {2106, 2107, R::AddressBook}, {5131, 5132, R::AddressBook},
    {5135, 5137, R::AddressBook},
    {5103, 5105, R::Phrases},
    {5109, 5110, R::Mms}, {5138, 5138, R::Mms}, {5133, 5134, R::Mms},
    {5111, 5111, R::Recipients},
    {5114, 5130, R::Send},
    {2110, 2113, R::SmsCompose},
    {5106, 5108, R::Material},
};

}  // namespace

// The span views the static table and stays valid for the whole run of the program.
std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* FindCommand(std::string_view command) {
    // The comparison is exact and case-sensitive. The table holds no duplicate names, so the first
    // match is the only one.
    for (const CommandEntry& e : kCommands)
        if (command == e.command) return &e;
    return nullptr;
}

RoomId OwnerOfMenuCommand(int id) {
    // Reserved ids (1000, 2001 to 2006, 5112, 5113) fall outside every range.
    for (const MenuRange& m : kMenus)
        if (id >= m.first && id <= m.last) return m.owner;
    return R::None;
}

// Page 8 with IDF_NEWPHRASE gives 5108, which lies in the 5106 to 5108 range that
// OwnerOfMenuCommand gives to Material. Pages 7 and 9 map in the same way into the Phrases and
// AddressBook ranges.
int LibraryItemMenuCommand(std::string_view command, int page) {
    struct Ids {
        int edit, add, remove;
    };
    Ids ids{};
    // Any other page returns 0 before the command is examined, so the zeroed ids are never
    // returned.
    if (page == 7) ids = {5104, 5105, 5103};
    else if (page == 8) ids = {5107, 5108, 5106};
    else if (page == 9) ids = {5101, 5102, 5100};
    else return 0;
    if (command == "IDF_EDITPHRASE") return ids.edit;
    if (command == "IDF_NEWPHRASE") return ids.add;
    if (command == "IDF_DELETEPHRASE") return ids.remove;
    // A command other than the three gives 0, even on a library page.
    return 0;
}

}  // namespace mervane
