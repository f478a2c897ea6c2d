/*
 * Runs a number file against a recipient list built as the send pages build theirs, then prints
 * the counts.
 */
#include "cli/recipients_commands.h"

#include <filesystem>

#include "addressbook/address_book.h"
#include "messaging/blacklist_keys.h"
#include "messaging/number_file_import.h"
#include "messaging/send_list.h"
#include "shell/config_store.h"

namespace mervane::cli {

namespace {

namespace fs = std::filesystem;

// A dry run: the file goes into an empty list of the configured capacity, refused by the
// address book's blacklist, and nothing is kept.
int Load(Invocation& invocation) {
    const fs::path& home = invocation.Home();
    const int capacity = ConfigStore(home / "Parameter").ReadMaxSelectPhoneNumber();
    SendList list;
    // A capacity of zero or below from the settings becomes an empty allocation, and a failed
    // allocation is an error.
    if (!list.Allocate(capacity > 0 ? static_cast<std::size_t>(capacity) : 0))
        return invocation.Error("no memory for a list of " + std::to_string(capacity));
    AddressBook book(home);
    book.LoadGroupList();
    // A local of Load. The list holds only its address, so it must live until the import ends, as
    // it does here.
    const NumberKeySet blacklist = BlacklistKeys::InBook(book);
    list.SetBlacklist(&blacklist);

    // nullopt only when the file cannot be read; otherwise the added, refused and skipped counts
    // and whether the list filled.
    const auto counts = NumberFileImport::RunFile(fs::path(invocation.Value("--file")), list);
    if (!counts) return invocation.Error("cannot read " + invocation.Value("--file"));
    invocation.Print("added", std::to_string(counts->added));
    invocation.Print("refused", std::to_string(counts->refused));
    invocation.Print("skipped", std::to_string(counts->skipped));
    invocation.Print("full", counts->full ? "yes" : "no");
    return kExitDone;
}

}  // namespace

CommandFamily RecipientsFamily() {
    CommandSpec load;
    load.name = "load";
    load.usage = "--file F";
    load.options = {{"--file", true, true}};
    load.run = Load;
    return {"recipients", "number files as the send pages' lists take them", {load}};
}

}  // namespace mervane::cli
