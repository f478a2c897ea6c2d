/*
 * Prints the clean-up report of a list of mobile numbers. CheckSources insists on exactly one
 * source. Check reads the numbers in GBK, picks a region lookup over the program folder's
 * mobile.db, reads the address book's blacklist group, and hands all three to NumberReport::Build.
 * It then prints one tab-separated line per number in 64 KiB writes, followed by the repeat lines,
 * the totals, and the carrier and region counts, converting GBK to UTF-8 through caches kept for
 * the run.
 */
#include "cli/numbers_commands.h"

#include <filesystem>
#include <unordered_map>

#include "addressbook/address_book.h"
#include "addressbook/blacklist.h"
#include "addressbook/contact_group_file.h"
#include "addressbook/number_report.h"
#include "addressbook/segment_database.h"
#include "addressbook/segment_table.h"
#include "addressbook/text_lines.h"
#include "common/gbk.h"
#include "common/library_groups.h"

namespace mervane::cli {

namespace {

namespace fs = std::filesystem;

// From this many numbers on, reading the whole segment table once (about 45 ms) beats one
// query per number (about 9 microseconds each).
constexpr std::size_t kTableFromNumbers = 5000;

// The group "黑名单" of the program folder's address book.
Blacklist ReadBlacklist(const fs::path& home) {
    // Stays empty when the group is missing or its file cannot be read.
    Blacklist blacklist;
    const AddressBook book(home);
    // The group list is the address book folder's NameCardgroup.ini.
    LibraryGroups groups(book.Folder() / "NameCardgroup.ini", AddressBook::ListFormat());
    groups.Load();
    if (const auto index = groups.Find(Blacklist::GroupName())) {
        if (auto cards = ContactGroupFile::Read(book.GroupFile(groups.Name(*index))))
            blacklist.Assign(*cards);
    }
    return blacklist;
}

// The numbers asked about, GBK; an error line and kExitRefused when a source cannot be read.
int ReadNumbers(Invocation& invocation, std::vector<std::string>& numbers) {
    if (invocation.Has("--file")) {
        // Lines of a file are taken as they are, with no conversion, while positional numbers are
        // converted from UTF-8.
        const auto lines = TextLines::ReadFile(fs::path(invocation.Value("--file")));
        if (!lines) return invocation.Error("cannot read " + invocation.Value("--file"));
        numbers = *lines;
    } else if (invocation.Has("--group")) {
        AddressBook book(invocation.Home());
        LibraryGroups groups(book.Folder() / "NameCardgroup.ini", AddressBook::ListFormat());
        groups.Load();
        const auto index = groups.Find(gbk::FromUtf8(invocation.Value("--group")));
        if (!index) return invocation.Error("no group named " + invocation.Value("--group"));
        const fs::path file = book.GroupFile(groups.Name(*index));
        const auto cards = ContactGroupFile::Read(file);
        if (!cards) return invocation.Error("cannot read " + file.string());
        // Each card of the group gives its mobile number, in card order.
        for (const NameCard& card : *cards) numbers.push_back(card.Mobile());
    } else {
        for (const std::string& number : invocation.Positional())
            numbers.push_back(gbk::FromUtf8(number));
    }
    return kExitDone;
}

// Printable ASCII reads the same in GBK and UTF-8 and needs no escaping.
bool IsPlain(std::string_view text) {
    for (char c : text) {
        // Bytes of 0x80 and up fail one of the two tests whether char is signed or not; the
        // backslash is left to EscapeValue.
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    }
    return true;
}

std::string CheckSources(const Invocation& invocation) {
    // Counts the sources given: --file together with a number gives 2 and is refused, as is giving
    // none at all.
    const int sources = int(invocation.Has("--file")) + int(invocation.Has("--group")) +
                        int(!invocation.Positional().empty());
    return sources == 1 ? std::string() : "give exactly one of --file F, --group G or NUMBER...";
}

int Check(Invocation& invocation) {
    std::vector<std::string> numbers;
    if (int status = ReadNumbers(invocation, numbers); status != kExitDone) return status;

    const fs::path dbFile = invocation.Home() / "DBMMSFile" / "mobile.db";
    SegmentTable table;
    SegmentDatabase database;
    RegionOfNumberFn region;
    // From 5000 numbers on only the table is tried, and below that only the database. When the
    // chosen one fails to load or open, no other is tried and region stays empty.
    if (numbers.size() >= kTableFromNumbers && table.Load(dbFile)) {
        // The lambdas hold references to table and database, locals that outlive the Build call.
        region = [&table](std::string_view number, std::string& found) {
            return table.RegionOfNumber(number, found);
        };
    } else if (numbers.size() < kTableFromNumbers && database.Open(dbFile.string())) {
        region = [&database](std::string_view number, std::string& found) {
            return database.RegionOfNumber(number, found);
        };
    }
    const Blacklist blacklist = ReadBlacklist(invocation.Home());
    const NumberReport report = NumberReport::Build(numbers, &blacklist, region);

    // Carriers and regions repeat: each is converted and escaped once. The number lines are
    // gathered into one write, as PrintFields would write them.
    std::unordered_map<std::string, std::string> utf8;
    // Returns references into the map, which stay valid as it grows because an unordered_map does
    // not move its elements.
    const auto toUtf8 = [&utf8](const std::string& gbkText) -> const std::string& {
        auto [it, added] = utf8.try_emplace(gbkText);
        if (added) it->second = gbk::ToUtf8(gbkText);
        return it->second;
    };
    std::unordered_map<std::string, std::string> escaped;
    // Built on toUtf8's cache, so a carrier seen in 10,000 rows is converted and escaped once.
    const auto field = [&](const std::string& gbkText) -> const std::string& {
        auto [it, added] = escaped.try_emplace(gbkText);
        if (added) it->second = EscapeValue(toUtf8(gbkText));
        return it->second;
    };
    // Indexed in the row loop by the verdict's integer value, so this order must follow the
    // enum's.
    const std::string verdicts[] = {
        gbk::ToUtf8(NumberReport::VerdictText(NumberReport::Verdict::Normal)),
        gbk::ToUtf8(NumberReport::VerdictText(NumberReport::Verdict::Abnormal)),
        gbk::ToUtf8(NumberReport::VerdictText(NumberReport::Verdict::Repeated))};
    constexpr std::size_t kChunkBytes = 1 << 16;
    std::string lines;
    // Headroom past the chunk size, so the row that crosses 64 KiB rarely makes the string grow.
    lines.reserve(kChunkBytes + 256);
    for (const NumberReport::Row& row : report.rows) {
        lines += "number: ";
        // Plain numbers go out untouched, skipping the conversion and escaping.
        lines += IsPlain(row.number) ? row.number : EscapeValue(gbk::ToUtf8(row.number));
        lines += '\t';
        lines += verdicts[static_cast<int>(row.verdict)];
        lines += '\t';
        lines += field(row.carrier);
        lines += '\t';
        lines += field(row.region);
        // An empty last field keeps every line at five tab-separated fields.
        lines += row.blacklisted ? "\tblacklisted\n" : "\t\n";
        // Written once the buffer reaches 64 KiB, then emptied and refilled.
        if (lines.size() >= kChunkBytes) {
            invocation.Out() << lines;
            lines.clear();
        }
    }
    // The last, partial chunk.
    invocation.Out() << lines;
    for (const NumberReport::Repeat& repeat : report.repeats) {
        std::string rows;
        for (std::size_t row : repeat.rows)
            rows += (rows.empty() ? "" : ",") + std::to_string(row + 1);
        invocation.PrintFields("repeat", {gbk::ToUtf8(repeat.number), rows});
    }
    invocation.Print("valid", std::to_string(report.valid));
    invocation.Print("abnormal", std::to_string(report.abnormal));
    invocation.Print("repeated", std::to_string(report.repeated));
    invocation.Print("blacklisted", std::to_string(report.blacklisted));
    invocation.Print("overlong", std::to_string(report.overLong));
    for (const auto& [carrier, count] : report.carriers)
        invocation.PrintFields("carrier", {toUtf8(carrier), std::to_string(count)});
    for (const auto& [province, count] : report.provinces)
        invocation.PrintFields("region", {toUtf8(province), std::to_string(count)});
    return kExitDone;
}

}  // namespace

// One command, "check"; CheckSources runs before Check.
CommandFamily NumbersFamily() {
    CommandSpec check;
    check.name = "check";
    check.usage = "(--file F | --group G | NUMBER...)";
    check.options = {{"--file"}, {"--group"}};
    check.maxPositional = -1;
    check.check = CheckSources;
    check.run = Check;
    return {"numbers", "the clean-up report of mobile numbers before a send", {check}};
}

}  // namespace mervane::cli
