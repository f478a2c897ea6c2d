/*
 * Implements the sms commands: count measures one text, and compile turns a spreadsheet and a
 * template into a file of "number<TAB>text" lines. Option text arrives as UTF-8 and is converted
 * to GBK before it reaches the messaging code, and results go back to UTF-8 for printing.
 * CompileSheet and LoadForbidden are exported for other families. CompileSheet relies on
 * CheckCompile having refused non-numeric --phone-column, --start and --end values. The forbidden
 * list is read again from the program folder on each call.
 */
#include "cli/sms_commands.h"

#include <filesystem>
#include <optional>
#include <string>

#include "common/files.h"
#include "common/gbk.h"
#include "messaging/compose_texts.h"
#include "messaging/personal_compiler.h"
#include "messaging/personal_template.h"
#include "messaging/sms_text.h"
#include "sheets/sheet_reader.h"
#include "shell/forbidden_words.h"

namespace mervane::cli {

namespace {

namespace fs = std::filesystem;

// Prints the measure, the segment count and the forbidden word found (empty when none). The exit
// code is kExitRefused exactly when a word was found.
int Count(Invocation& invocation) {
    const std::string text = gbk::FromUtf8(invocation.Value("--text"));
    const sms_text::Measure measure = sms_text::IsDoubleByteText(text);
    invocation.Print("characters", std::to_string(measure.characters));
    invocation.Print("segments", std::to_string(sms_text::CountSMSSegments66(text)));
    invocation.Print("double-byte", measure.doubleByte ? "yes" : "no");
    const auto hit = LoadForbidden(invocation.Home()).Find(text);
    invocation.Print("forbidden", hit ? gbk::ToUtf8(hit->word) : std::string());
    return hit ? kExitRefused : kExitDone;
}

// Accepts plain digits only, at most nine of them, so std::stoi cannot overflow an int. Signs,
// blanks and empty text give nullopt, and "007" gives 7.
std::optional<int> Whole(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(text);
}

// Only options that are present are checked. The empty string means each present one passed;
// otherwise the message names the first that failed.
std::string CheckCompile(const Invocation& invocation) {
    for (const char* option : {"--phone-column", "--start", "--end"}) {
        if (invocation.Has(option) && !Whole(invocation.Value(option)))
            return std::string(option) + " takes a whole number";
    }
    return {};
}

const char* EscapeOf(char c) {
    switch (c) {
        case '\\':
            return "\\\\";
        case '\t':
            return "\\t";
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        default:
            return nullptr;
    }
}

// Backslash, TAB, CR and LF written as the output values write them. Only single-byte
// characters are escaped: a GBK trail byte may be 0x5C without being a backslash.
void AppendEscaped(std::string& out, std::string_view gbkText) {
    // done marks the start of the run not yet copied, so unescaped bytes are appended in whole
    // runs. For "a", TAB, "b" it appends "a", then backslash-t, then the final "b".
    std::size_t done = 0;
    for (std::size_t i = 0; i < gbkText.size(); ++i) {
        const char c = gbkText[i];
        if (gbk::IsLeadByte(static_cast<unsigned char>(c))) {
            // Skips the trail byte too. A lead byte in the last position just ends the loop, and
            // the final append copies it.
            ++i;
            continue;
        }
        const char* escaped = EscapeOf(c);
        if (!escaped) continue;
        out.append(gbkText.substr(done, i - done));
        out += escaped;
        done = i + 1;
    }
    if (done < gbkText.size()) out.append(gbkText.substr(done));
}

// "number<TAB>text" per compiled row, UTF-8 (converted once for the whole file).
std::string CompiledLines(const std::vector<PersonalCompiler::Row>& rows) {
    std::size_t bytes = 0;
    // Two extra bytes per row for the TAB and the newline.
    for (const PersonalCompiler::Row& row : rows) bytes += row.number.size() + row.text.size() + 2;
    std::string lines;
    lines.reserve(bytes + bytes / 16);  // room for some escapes without growing
    for (const PersonalCompiler::Row& row : rows) {
        AppendEscaped(lines, row.number);
        lines += '\t';
        AppendEscaped(lines, row.text);
        lines += '\n';
    }
    // Escaping works on the GBK bytes before conversion, so the lead-byte test still applies.
    return gbk::ToUtf8(lines);
}

int Compile(Invocation& invocation) {
    int exit = kExitDone;
    // CompileSheet has already printed any error and set exit.
    const auto result = CompileSheet(invocation, exit);
    if (!result) return exit;

    // The output is replaced whole or not at all, so a failed write leaves an earlier file in
    // place.
    if (!files::AtomicReplace(fs::path(invocation.Value("--out")), CompiledLines(result->rows)))
        return invocation.Error("cannot write " + invocation.Value("--out"));
    invocation.Print("rows", std::to_string(result->rows.size()));
    invocation.Print("skipped", std::to_string(result->skipped));
    if (result->cut > 0) invocation.Message(gbk::ToUtf8(PersonalCompiler::CutReport(result->cut)));
    return kExitDone;
}

}  // namespace

// The dereferences rely on CheckCompile having refused non-numbers. --start and --end default to 1
// and 0.
std::optional<PersonalCompiler::Result> CompileSheet(Invocation& invocation, int& exit) {
    const PersonalRange range{*Whole(invocation.Value("--phone-column")),
                              *Whole(invocation.Value("--start", "1")),
                              *Whole(invocation.Value("--end", "0"))};
    // Every early return below leaves exit as refused; it becomes done only after a successful
    // compile.
    exit = kExitRefused;
    if (range.phoneColumn < 1 || range.phoneColumn > 99) {
        invocation.Error("--phone-column must be 1 to 99: text mode has no numbers");
        return std::nullopt;
    }
    if (range.startRow > 99999 || range.endRow > 99999) {
        invocation.Error("--start and --end must be 0 to 99999");
        return std::nullopt;
    }
    const std::string templateText = gbk::FromUtf8(invocation.Value("--template"));
    // The template is checked against the forbidden words before the sheet is opened, so a refused
    // template reads no file.
    if (LoadForbidden(invocation.Home()).Find(templateText)) {
        invocation.Error(gbk::ToUtf8(compose_texts::kForbidden));
        return std::nullopt;
    }
    SheetReader reader;
    if (!reader.Open(fs::path(invocation.Value("--sheet")))) {
        invocation.Error(gbk::ToUtf8(reader.Error()));
        return std::nullopt;
    }
    const auto sheet = reader.ReadSheet(gbk::FromUtf8(invocation.Value("--sheet-name", "Sheet1")));
    if (!sheet) {
        invocation.Error(gbk::ToUtf8(reader.Error()));
        return std::nullopt;
    }
    // Any result kind other than Done is reported with one generic message.
    auto result = PersonalCompiler::Compile(*sheet, PersonalTemplate(templateText), range);
    if (result.kind != PersonalCompiler::Result::Kind::Done) {
        invocation.Error(gbk::ToUtf8(compose_texts::kCompileFailed));
        return std::nullopt;
    }
    exit = kExitDone;
    return result;
}

// When Allocate fails, the list is returned without reading blackword.txt.
ForbiddenWords LoadForbidden(const fs::path& home) {
    ForbiddenWords words;
    if (words.Allocate()) words.Load(home / "Parameter" / "blackword.txt");
    return words;
}

CommandFamily SmsFamily() {
    CommandSpec count;
    count.name = "count";
    count.usage = "--text T";
    count.options = {{"--text", true, true}};
    count.run = Count;

    CommandSpec compile;
    compile.name = "compile";
    compile.usage =
        "--template T --sheet F [--sheet-name S] --phone-column C [--start A --end B] --out FILE";
    compile.options = {{"--template", true, true},
                       {"--sheet", true, true},
                       {"--sheet-name"},
                       {"--phone-column", true, true},
                       {"--start"},
                       {"--end"},
                       {"--out", true, true}};
    compile.check = CheckCompile;
    compile.run = Compile;
    return {"sms", "SMS texts counted and personalised SMS compiled", {count, compile}};
}

}  // namespace mervane::cli
