/*
 * Lists, shows and exports the send and received-message records kept in the program folder, one
 * RecordFolder per kind. The check functions validate --kind, --limit and the days before any run,
 * which lets the run functions dereference KindOf results and use KindsOf without testing them.
 * Record fields are GBK and are printed as UTF-8. Show also follows a send's msgid through
 * SendLinks to its delivery reports and replies. Export gathers rows from one or two kinds,
 * filters them by day and writes a sheet through RecordExport.
 */
#include "cli/records_commands.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "common/file_names.h"
#include "common/gbk.h"
#include "common/timestamp.h"
#include "messaging/send_links.h"
#include "records/record_export.h"
#include "records/record_folder.h"
#include "records/record_reader.h"
#include "records/record_table.h"

namespace mervane::cli {

namespace {

// Accepts the exact lower-case words only; anything else gives nullopt.
std::optional<RecordKind> KindOf(const std::string& word) {
    if (word == "sms") return RecordKind::Sms;
    if (word == "mms") return RecordKind::Mms;
    if (word == "received") return RecordKind::Received;
    return std::nullopt;
}

// "sms", "mms", "sms,mms" (either order) or "received"; empty when malformed.
std::vector<RecordKind> KindsOf(const std::string& words) {
    // "received" is accepted only on its own; "sms,received" is refused in the loop.
    if (words == "received") return {RecordKind::Received};
    std::vector<RecordKind> kinds;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = words.find(',', start);
        const auto kind = KindOf(words.substr(start, comma - start));
        // An unknown or empty word (as in "sms," or ""), received inside a list, or a repeat such
        // as "sms,sms" empties the result.
        if (!kind || *kind == RecordKind::Received ||
            std::find(kinds.begin(), kinds.end(), *kind) != kinds.end())
            return {};
        kinds.push_back(*kind);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The SMS records come first, as on the status page.
    std::sort(kinds.begin(), kinds.end(),
              [](RecordKind a, RecordKind b) { return a == RecordKind::Sms && b != a; });
    return kinds;
}

bool IsDay(const std::string& text) {
    // Eight characters that Parse14 accepts once a midnight time is added; a ninth character or an
    // impossible month fails.
    return text.size() == 8 && timestamp::Parse14(text + "000000").has_value();
}

std::string CheckKind(const Invocation& in) {
    return KindOf(in.Value("--kind")) ? "" : "--kind must be sms, mms or received";
}

std::string CheckList(const Invocation& in) {
    if (std::string kind = CheckKind(in); !kind.empty()) return kind;
    // Without --limit the value is "0". from_chars into an unsigned size_t refuses "-1", "5x" and
    // out-of-range numbers, so List's stoul sees only a number that fits.
    const std::string limit = in.Value("--limit", "0");
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(limit.data(), limit.data() + limit.size(), value);
    return ec == std::errc() && end == limit.data() + limit.size()
               ? ""
               : "--limit must be a number of records";
}

std::string CheckExport(const Invocation& in) {
    if (KindsOf(in.Value("--kind")).empty()) return "--kind must be sms, mms, sms,mms or received";
    for (const char* option : {"--from", "--to"})
        if (in.Has(option) && !IsDay(in.Value(option)))
            return std::string(option) + " must be a day YYYYMMDD";
    return "";
}

// Fields are given by address. ASCII ones are copied unchanged, and only the others go through the
// GBK conversion.
std::vector<std::string> Utf8(std::initializer_list<const std::string*> fields) {
    std::vector<std::string> out;
    out.reserve(fields.size());
    for (const std::string* field : fields) {
        // Most fields (names of files, times, numbers) are ASCII, the same in both encodings.
        const bool ascii = std::all_of(field->begin(), field->end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        out.push_back(ascii ? *field : gbk::ToUtf8(*field));
    }
    return out;
}

int List(Invocation& in) {
    // CheckList has already made the kind valid.
    const RecordFolder folder(in.Home(), *KindOf(in.Value("--kind")));
    const std::size_t limit = std::stoul(in.Value("--limit", "0"));
    const std::vector<RecordEntry> entries = folder.Newest(limit);
    // Printed in the reverse of the order Newest returns.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Record& r = it->record;
        in.PrintFields("record", Utf8({&it->fileName, &r.time, &r.size, &r.count, &r.names,
                                       &r.numbers, &r.text}));
    }
    in.Print("count", std::to_string(entries.size()));
    return kExitDone;
}

// 14 digits of a time: "yyMMddHHmm" of a report gets its century and seconds, a record's
// "YYYY-MM-DD hh:mm:ss" its separators dropped.
std::string Time14(const std::string& time) {
    // Only the digits are kept. Ten digits gain "20" in front and "00" at the end; any other count
    // passes unchanged, for example the 14 of a record time.
    std::string digits;
    for (char c : time)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() == 10) return "20" + digits + "00";
    return digits;
}

// What came back for a send: its delivery reports and the replies that name it.
void PrintLinks(Invocation& in, const std::string& msgid) {
    const RecordFolder received(in.Home(), RecordKind::Received);
    for (const SendLink& link : SendLinks(in.Home()).Of(msgid)) {
        const auto& f = link.fields;
        // Reports with fewer than four fields and replies with no field are skipped.
        if (link.kind == SendLink::Kind::Report && f.size() >= 4) {
            in.PrintFields("report", {Time14(f[3]), gbk::ToUtf8(f[0]), gbk::ToUtf8(f[1])});
        } else if (link.kind == SendLink::Kind::Reply && !f.empty()) {
            // The reply's first field names a file in the received folder; one that cannot be read
            // is skipped.
            const auto reply = RecordReader::Read(received.FileOf(f[0]), RecordKind::Received);
            if (!reply) continue;
            in.PrintFields("reply", {Time14(reply->time), gbk::ToUtf8(reply->numbers),
                                     gbk::ToUtf8(reply->names), gbk::ToUtf8(reply->channel),
                                     gbk::ToUtf8(reply->text)});
        }
    }
}

int Show(Invocation& in) {
    const RecordKind kind = *KindOf(in.Value("--kind"));
    const std::string name = gbk::FromUtf8(in.Value("--file"));
    // The name must stay a file of the record folder.
    if (!files::IsSafeName(name)) return in.Error("not a record file name: " + in.Value("--file"));
    const RecordFolder folder(in.Home(), kind);
    const std::optional<Record> r = RecordReader::Read(folder.FileOf(name), kind);
    if (!r) return in.Error("not a record of this kind: " + in.Value("--file"));
    const std::pair<const char*, const std::string*> lines[] = {
        {"time", &r->time},   {"size", &r->size},       {"count", &r->count},
        {"names", &r->names}, {"numbers", &r->numbers}, {"text", &r->text},
        {"msgid", &r->msgid}, {"channel", &r->channel}};
    for (const auto& [key, value] : lines) in.Print(key, gbk::ToUtf8(*value));
    // Only send records with a msgid look up links; received ones never do.
    if (kind != RecordKind::Received && !r->msgid.empty()) PrintLinks(in, r->msgid);
    return kExitDone;
}

// The day of a record: its time field, or the stamp of its file name when the field is not a
// time.
std::string DayOf(const RecordEntry& entry) {
    std::string digits;
    // Takes the digits of the first 10 characters, where "YYYY-MM-DD" yields 8. Any other count
    // falls back to the first 8 characters of the file name.
    for (char c : entry.record.time.substr(0, 10))
        if (c >= '0' && c <= '9') digits += c;
    return digits.size() == 8 ? digits : entry.fileName.substr(0, 8);
}

int Export(Invocation& in) {
    const std::vector<RecordKind> kinds = KindsOf(in.Value("--kind"));
    // The defaults take in every day, since 8-digit strings compare the way the numbers would.
    const std::string from = in.Value("--from", "00000000");
    const std::string to = in.Value("--to", "99999999");
    // KindsOf never mixes received with send kinds, so the first kind decides for all.
    const bool received = kinds.front() == RecordKind::Received;
    std::vector<ListRow> rows;
    for (RecordKind kind : kinds) {
        for (const RecordEntry& entry : RecordFolder(in.Home(), kind).Newest(0)) {
            const std::string day = DayOf(entry);
            if (day < from || day > to) continue;
            // Numbering runs on across kinds, from 1.
            const int number = static_cast<int>(rows.size()) + 1;
            ListRow row = received ? RecordTable::ReceivedRow(entry, number)
                                   : RecordTable::SendRow(entry, kind, number);
            // The sheet carries every name, not the list's shortened ones.
            if (!received) {
                row.cells[RecordTable::kSendNames] = entry.record.names;
                row.cells[RecordTable::kSendNumbers] = entry.record.numbers;
            }
            rows.push_back(std::move(row));
        }
    }
    // SendSheet also gets the program folder.
    const Sheet sheet =
        received ? RecordExport::ReceivedSheet(rows) : RecordExport::SendSheet(rows, in.Home());
    const RecordExport::Result result =
        RecordExport::Write(std::filesystem::path(in.Value("--file")), sheet);
    // The writer's error text is GBK.
    if (!result.ok) return in.Error(gbk::ToUtf8(result.error));
    in.Print("file", result.file.string());
    in.Print("rows", std::to_string(rows.size()));
    return kExitDone;
}

}  // namespace

// show needs only the kind checked, because Show checks the file name itself.
CommandFamily RecordsFamily() {
    CommandSpec list;
    list.name = "list";
    list.usage = "--kind sms|mms|received [--limit N]";
    list.options = {{"--kind", true, true}, {"--limit"}};
    list.check = CheckList;
    list.run = List;

    CommandSpec show;
    show.name = "show";
    show.usage = "--kind sms|mms|received --file NAME";
    show.options = {{"--kind", true, true}, {"--file", true, true}};
    show.check = CheckKind;
    show.run = Show;

    CommandSpec exportRecords;
    exportRecords.name = "export";
    exportRecords.usage = "--kind sms,mms|received --file F [--from YYYYMMDD --to YYYYMMDD]";
    exportRecords.options = {{"--kind", true, true}, {"--file", true, true}, {"--from"}, {"--to"}};
    exportRecords.check = CheckExport;
    exportRecords.run = Export;

    return {"records",
            "send and received-message records: list, show, export",
            {list, show, exportRecords}};
}

}  // namespace mervane::cli
