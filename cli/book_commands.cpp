/*
 * Implements the "book" subcommands on the program folder's address book. Each run builds a Book
 * wrapper and finds or selects the --group it names. It then lists, adds, imports, exports, backs
 * up, restores or looks up cards and groups, printing "key: value" lines. Only add and import ask
 * for region lookups from the segment database. Card text is held in GBK and converted to UTF-8
 * only when printed. BookFamily registers each command with its usage, options and run function.
 */
#include "cli/book_commands.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "addressbook/address_book.h"
#include "addressbook/book_texts.h"
#include "addressbook/card_line.h"
#include "addressbook/contact_export.h"
#include "addressbook/contact_group_file.h"
#include "addressbook/contact_import.h"
#include "addressbook/segment_database.h"
#include "common/gbk.h"

namespace mervane::cli {

namespace {

namespace fs = std::filesystem;

// The address book of the program folder. Commands that change it look regions up in the
// segment database, as the window does; reading commands never write (no lookups).
class Book {
public:
    // If mobile.db fails to open, no lookup is installed and the book works without regions. The
    // lambda keeps a pointer to this object, so a Book must stay where it was built.
    Book(const fs::path& home, bool withRegions) : m_book(home) {
        if (withRegions && m_database.Open((home / "DBMMSFile" / "mobile.db").string())) {
            m_book.SetRegionLookup([this](std::string_view number, std::string& region) {
                return m_database.RegionOfNumber(number, region);
            });
        }
        // The group list is loaded whether or not regions were asked for.
        m_book.LoadGroupList();
    }
    AddressBook& operator*() { return m_book; }
    AddressBook* operator->() { return &m_book; }

private:
    // Declared before m_book, so the database is built first and destroyed last, and the lookup
    // never outlives it.
    SegmentDatabase m_database;
    AddressBook m_book;
};

// Converts each field on its own, for the card lines that need escaping.
std::vector<std::string> FileOrderFields(const NameCard& card) {
    std::vector<std::string> fields;
    for (CardField field : CardLine::FileOrder()) fields.push_back(gbk::ToUtf8(card.Get(field)));
    return fields;
}

// A card line's fields, TAB between them. Converted as one text when no field needs escaping:
// a conversion per card rather than per field keeps a 50,000-card listing quick.
void PrintCard(Invocation& invocation, const NameCard& card) {
    std::string joined;
    const auto& order = CardLine::FileOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string& value = card.Get(order[i]);
        // A single backslash, TAB, CR or LF in any field sends the whole card through PrintFields.
        if (value.find_first_of("\\\t\r\n") != std::string::npos) {
            invocation.PrintFields("card", FileOrderFields(card));
            return;
        }
        if (i > 0) joined += '\t';
        joined += value;
    }
    invocation.Out() << "card: " << gbk::ToUtf8(joined) << '\n';
}

// Ok has no message and yields an empty text.
std::string NameCheckText(LibraryGroups::NameCheck check) {
    switch (check) {
        case LibraryGroups::NameCheck::Empty:
            return "the group name is empty";
        case LibraryGroups::NameCheck::TooLong:
            return "the group name is longer than 8 bytes";
        case LibraryGroups::NameCheck::Unsafe:
            return gbk::ToUtf8(book_texts::kGroupNameRefused);
        case LibraryGroups::NameCheck::Duplicate:
            return "a group of that name exists";
        case LibraryGroups::NameCheck::Full:
            return "there are 256 groups already";
        case LibraryGroups::NameCheck::Ok:
            break;
    }
    return {};
}

// The index of --group; an error line (and nullopt) when there is none.
std::optional<std::size_t> FindGroup(Invocation& invocation, AddressBook& book) {
    // The name is converted to GBK before the search, the form in which group names are held.
    const auto index = book.Groups().Find(gbk::FromUtf8(invocation.Value("--group")));
    if (!index) invocation.Error("no group named " + invocation.Value("--group"));
    return index;
}

// Makes --group current; an error line and kExitRefused when there is none or it is unreadable.
int SelectGroup(Invocation& invocation, AddressBook& book) {
    const auto index = FindGroup(invocation, book);
    if (!index) return kExitRefused;
    // Selecting loads the group's cards; a failure is reported with that group's file path.
    if (!book.SelectGroup(*index))
        return invocation.Error("cannot read " +
                                book.GroupFile(book.Groups().Name(*index)).string());
    return kExitDone;
}

// Reads each group file directly to count its cards; the first unreadable file ends the run with
// an error after the lines already printed.
int Groups(Invocation& invocation) {
    Book book(invocation.Home(), false);
    for (const std::string& group : book->Groups().Names()) {
        const auto cards = ContactGroupFile::Read(book->GroupFile(group));
        if (!cards) return invocation.Error("cannot read " + book->GroupFile(group).string());
        invocation.PrintFields("group", {gbk::ToUtf8(group), std::to_string(cards->size())});
    }
    invocation.Print("count", std::to_string(book->Groups().Count()));
    return kExitDone;
}

int List(Invocation& invocation) {
    Book book(invocation.Home(), false);
    const auto index = FindGroup(invocation, *book);
    if (!index) return kExitRefused;
    // As stored: the file's fields, not the carriers the page derives on loading.
    const fs::path file = book->GroupFile(book->Groups().Name(*index));
    const auto cards = ContactGroupFile::Read(file);
    if (!cards) return invocation.Error("cannot read " + file.string());
    for (const NameCard& card : *cards) PrintCard(invocation, card);
    invocation.Print("count", std::to_string(cards->size()));
    return kExitDone;
}

int AddGroup(Invocation& invocation) {
    Book book(invocation.Home(), false);
    // A Refused change carries the reason of the name check, which NameCheckText turns into the
    // error line.
    const auto result = book->AddGroup(gbk::FromUtf8(invocation.Value("--group")));
    if (result.change == AddressBook::GroupChange::Refused)
        return invocation.Error(NameCheckText(result.check));
    if (result.change == AddressBook::GroupChange::WriteFailed)
        return invocation.Error("cannot write " + book->Folder().string());
    invocation.Print("group", invocation.Value("--group"));
    return kExitDone;
}

int RemoveGroup(Invocation& invocation) {
    Book book(invocation.Home(), false);
    const auto index = FindGroup(invocation, *book);
    if (!index) return kExitRefused;
    // The name is taken before the removal, while the index still refers to that group.
    const std::string name = gbk::ToUtf8(book->Groups().Name(*index));
    if (!book->RemoveGroups(std::vector<std::size_t>{*index}))
        return invocation.Error("cannot write " + book->Folder().string());
    invocation.Print("removed", name);
    return kExitDone;
}

struct FieldOption {
    const char* option;
    CardField field;
};
// --sms and --mms are listed here for the option table, and AddCard replaces their raw text with
// the stored flags.
const FieldOption kFieldOptions[] = {
    {"--name", CardField::Name},
    {"--mobile", CardField::Mobile},
    {"--sex", CardField::Sex},
    {"--salutation", CardField::Salutation},
    {"--birthday", CardField::Birthday},
    {"--company", CardField::Company},
    {"--address", CardField::OfficeAddress},
    {"--office-phone", CardField::OfficePhone},
    {"--fax", CardField::Fax},
    {"--postcode", CardField::Postcode},
    {"--email", CardField::Email},
    {"--sms", CardField::SmsSubscription},
    {"--mms", CardField::MmsSubscription},
};

// Reinterprets a u8 literal's bytes as an ordinary string, so option text can be compared as
// UTF-8.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The option values the card editor could not have produced.
std::string CheckAdd(const Invocation& invocation) {
    const std::string sex = invocation.Value("--sex");
    // Compared as typed, in UTF-8, before any conversion.
    if (!sex.empty() && sex != Utf8(u8"男") && sex != Utf8(u8"女") && sex != Utf8(u8"未知"))
        return Utf8(u8"--sex must be 男, 女 or 未知");
    for (const char* option : {"--sms", "--mms"}) {
        // The default "yes" makes an absent option pass.
        const std::string value = invocation.Value(option, "yes");
        if (value != "yes" && value != "no") return std::string(option) + " must be yes or no";
    }
    const std::string birthday = invocation.Value("--birthday");
    if (!birthday.empty()) {
        std::tm parsed{};
        // strptime alone would take "1990-1-5", so the size check requires exactly 10 characters,
        // as in "1990-01-05"; the end check refuses trailing text.
        const char* end = strptime(birthday.c_str(), "%Y-%m-%d", &parsed);
        if (end == nullptr || *end != '\0' || birthday.size() != 10)
            return "--birthday must be YYYY-MM-DD";
    }
    return {};
}

int AddCard(Invocation& invocation) {
    Book book(invocation.Home(), true);
    if (int status = SelectGroup(invocation, *book); status != kExitDone) return status;
    CardList::CardInput input;
    // Every option is copied into its field, and options not given leave their fields empty.
    for (const FieldOption& option : kFieldOptions)
        input.card.At(option.field) = gbk::FromUtf8(invocation.Value(option.option));
    // The subscription fields receive kYes or kNo rather than the typed "yes" or "no".
    input.card.At(CardField::SmsSubscription) =
        invocation.Value("--sms", "yes") == "yes" ? kYes : kNo;
    input.card.At(CardField::MmsSubscription) =
        invocation.Value("--mms", "yes") == "yes" ? kYes : kNo;
    input.sexUnknown = input.card.Get(CardField::Sex) == "未知";
    input.birthdayChanged = invocation.Has("--birthday");
    // The birthday goes in as typed, with a flag that says whether it was given at all.
    input.birthday = invocation.Value("--birthday");
    CardList& cards = book->Cards();
    // A refused card is reported as lacking a name or mobile number.
    if (!cards.AddCard(input, book->RegionLookup()))
        return invocation.Error("a card needs a name and a mobile number");
    if (!book->SaveGroupCards()) return invocation.Error(gbk::ToUtf8(book_texts::kSaveFailed));
    // The new card is the last row of the selected group's list.
    PrintCard(invocation, cards.Row(cards.Size() - 1).card);
    return kExitDone;
}

int Import(Invocation& invocation) {
    Book book(invocation.Home(), true);
    if (int status = SelectGroup(invocation, *book); status != kExitDone) return status;
    const auto result = ContactImport::ImportFile(fs::path(invocation.Value("--file")),
                                                  invocation.Has("--filtered"), book->Cards(),
                                                  book->RegionLookup());
    if (result.outcome == ContactImport::Outcome::ReadFailed) {
        return invocation.Error(gbk::ToUtf8(ContactImport::ReadFailedMessage()) + " " +
                                gbk::ToUtf8(result.error));
    }
    // The group is written only when the import changed its cards, so an import that skips every
    // row writes nothing.
    if (book->Cards().Modified() && !book->SaveGroupCards())
        return invocation.Error(gbk::ToUtf8(book_texts::kSaveFailed));
    invocation.Print("added", std::to_string(result.added));
    invocation.Print("skipped", std::to_string(result.skipped));
    // The window says nothing when nothing was added.
    if (result.added > 0)
        invocation.Message(gbk::ToUtf8(ContactImport::AddedMessage(result.added)));
    return kExitDone;
}

int Export(Invocation& invocation) {
    Book book(invocation.Home(), false);
    if (int status = SelectGroup(invocation, *book); status != kExitDone) return status;
    const auto result = ContactExport::Export(book->Cards(), fs::path(invocation.Value("--file")));
    if (!result.ok) {
        return invocation.Error(gbk::ToUtf8(ContactExport::FailedMessage()) + " " +
                                gbk::ToUtf8(result.error));
    }
    invocation.Print("file", result.file.string());
    invocation.Print("rows", std::to_string(book->Cards().Size()));
    // A backup path is printed only when the export result names one.
    if (!result.backup.empty()) invocation.Print("backup", result.backup.string());
    invocation.Message(gbk::ToUtf8(ContactExport::DoneMessage()));
    return kExitDone;
}

std::string ProblemText(CmpBackup::Problem problem) {
    switch (problem) {
        case CmpBackup::Problem::BadMagic:
            return "not an address book backup";
        case CmpBackup::Problem::Truncated:
            return "an entry runs past the end of the file";
        case CmpBackup::Problem::BadName:
            return "an entry name is malformed";
        case CmpBackup::Problem::FirstNotList:
            return "the first entry is not NameCardgroup.ini";
        case CmpBackup::Problem::UnsafeName:
            return "an entry names a file outside the address book";
        case CmpBackup::Problem::Unreadable:
            return "a file cannot be read";
        case CmpBackup::Problem::WriteFailed:
            return "a file cannot be written";
        case CmpBackup::Problem::None:
            break;
    }
    return {};
}

int Backup(Invocation& invocation) {
    Book book(invocation.Home(), false);
    const auto result = book->Backup(fs::path(invocation.Value("--file")));
    if (result.problem != CmpBackup::Problem::None) {
        return invocation.Error(gbk::ToUtf8(book_texts::kBackupFailed) + " " +
                                ProblemText(result.problem));
    }
    invocation.Print("entries", std::to_string(result.entries));
    return kExitDone;
}

int Restore(Invocation& invocation) {
    Book book(invocation.Home(), false);
    const auto result = book->Restore(fs::path(invocation.Value("--file")));
    // These two problems are reported with the file name and without the restore-failed text;
    // every other problem gets that text.
    if (result.problem == CmpBackup::Problem::BadMagic ||
        result.problem == CmpBackup::Problem::Unreadable)
        return invocation.Error(ProblemText(result.problem) + ": " + invocation.Value("--file"));
    if (result.problem != CmpBackup::Problem::None) {
        return invocation.Error(gbk::ToUtf8(book_texts::kRestoreFailed) + " " +
                                ProblemText(result.problem));
    }
    invocation.Print("entries", std::to_string(result.entries));
    return kExitDone;
}

int Lookup(Invocation& invocation) {
    Book book(invocation.Home(), false);
    // The one positional argument that "lookup" requires is converted to GBK before the search.
    const std::string number = gbk::FromUtf8(invocation.Positional().front());
    const auto name = book->LookupContactName(number);
    if (!name) return invocation.Error("no card has the number " + invocation.Positional().front());
    invocation.Print("name", gbk::ToUtf8(*name));
    return kExitDone;
}

}  // namespace

CommandFamily BookFamily() {
    // In the option table built below, the third flag is set only for --name and --mobile, the two
    // options the usage shows without brackets.
    const OptionSpec group{"--group", true, true};
    const OptionSpec file{"--file", true, true};
    std::vector<OptionSpec> addOptions = {group};
    for (const FieldOption& option : kFieldOptions)
        addOptions.push_back({option.option, true,
                              std::string_view(option.option) == "--name" ||
                                  std::string_view(option.option) == "--mobile"});
    CommandSpec add =
        MakeCommand("add",
                    Utf8(u8"--group G --name N --mobile M [--sex 男|女|未知] "
                         u8"[--salutation S] [--birthday YYYY-MM-DD] [--company C] "
                         u8"[--address A] [--office-phone P] [--fax F] [--postcode P] "
                         u8"[--email E] [--sms yes|no] [--mms yes|no]"),
                    addOptions, true, AddCard);
    add.check = CheckAdd;
    CommandSpec lookup = MakeCommand("lookup", "NUMBER", {}, false, Lookup);
    // The command takes exactly one positional, the number to look up.
    lookup.minPositional = lookup.maxPositional = 1;
    return {"book",
            "the address book: groups, cards, import, export, backup, restore, name lookup",
            {
                MakeCommand("groups", "", {}, false, Groups),
                MakeCommand("list", "--group G", {group}, false, List),
                MakeCommand("add-group", "--group G", {group}, true, AddGroup),
                MakeCommand("remove-group", "--group G", {group}, true, RemoveGroup),
                add,
                MakeCommand("import", "--group G --file F [--filtered]",
                            {group, file, {"--filtered", false}}, true, Import),
                MakeCommand("export", "--group G --file F", {group, file}, false, Export),
                MakeCommand("backup", "--file F.cmp", {file}, false, Backup),
                MakeCommand("restore", "--file F.cmp", {file}, true, Restore),
                lookup,
            }};
}

}  // namespace mervane::cli
