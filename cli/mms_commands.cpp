/*
 * Implements the mms family over the MMS documents stored under the home folder. list names the
 * documents, and show prints a document's frames and any parts dropped while opening it. snapshot
 * writes a send snapshot for a checked recipient list, delete removes a named document, and a
 * compose command joins the family. show and snapshot open documents through OpenDocument. It
 * resets a document with the configured default play time and has the store open the named one. An
 * unknown name is reported as an error, with its status passed back through the exit pointer.
 */
#include "cli/mms_commands.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

#include "cli/mms_compose.h"
#include "common/file_names.h"
#include "common/gbk.h"
#include "mms/gbk_path.h"
#include "mms/mms_document_store.h"
#include "mms/mms_send_snapshot.h"
#include "shell/config_store.h"

namespace mervane::cli {

namespace {

std::string Size(std::int64_t tenths) { return FormatTenthsKB(tenths); }

std::string BareUtf8(const std::string& gbkPath) { return gbk::ToUtf8(gbkpath::BareName(gbkPath)); }

std::uint16_t DefaultPlayTime(const Invocation& invocation) {
    StartSettings settings;
    ConfigStore(invocation.Home() / "Parameter").ReadMmsSettings(settings);
    // The configured play time is clamped before the narrowing cast: a setting below kMinPlayTime
    // becomes kMinPlayTime, one above kMaxPlayTime becomes kMaxPlayTime.
    return static_cast<std::uint16_t>(
        std::clamp(settings.defaultPlayTime, MMSDocument::kMinPlayTime, MMSDocument::kMaxPlayTime));
}

// The named document, or an error line (returned as the exit status through *exit).
int List(Invocation& invocation) {
    const auto names = MMSDocumentStore(invocation.Home()).Folder().List();
    for (const std::string& name : names) invocation.Print("document", gbk::ToUtf8(name));
    invocation.Print("count", std::to_string(names.size()));
    return kExitDone;
}

int Show(Invocation& invocation) {
    std::vector<DroppedPart> dropped;
    int exit = kExitDone;
    const auto document = OpenDocument(invocation, &dropped, &exit);
    if (!document) return exit;
    invocation.Print("name", gbk::ToUtf8(document->name));
    invocation.Print("subject", gbk::ToUtf8(document->subject));
    invocation.Print("frames", std::to_string(document->frameCount));
    invocation.Print("total-size", Size(document->totalSize));
    for (int k = 0; k < document->frameCount; ++k) {
        const MMSFrame& frame = document->frames[k];
        std::string picture, sound, text;
        // Missing parts print as empty values, for example "sound=" for a frame without sound, so
        // every frame line has the same five fields.
        if (frame.HasPicture())
            picture = BareUtf8(frame.ImageFileFullName) + " " +
                      std::to_string(frame.ImageFileWidth) + "x" +
                      std::to_string(frame.ImageFileHeight) + " " + Size(frame.ImageFileSize);
        if (frame.HasSound())
            sound = BareUtf8(frame.AudioFileFullName) + " " + Size(frame.AudioFileSize);
        if (frame.HasText()) text = Size(frame.TxtFileSize);
        invocation.PrintFields("frame",
                               {std::to_string(k + 1), "play=" + std::to_string(frame.PlayTime),
                                "picture=" + picture, "sound=" + sound, "text=" + text});
    }
    // Indexed by the dropped part's kind, so this order must match the kind values: picture,
    // sound, text.
    static constexpr const char* kKinds[] = {"picture", "sound", "text"};
    for (const DroppedPart& part : dropped)
        invocation.PrintFields("dropped",
                               {std::to_string(part.frame), kKinds[static_cast<int>(part.kind)],
                                gbk::ToUtf8(part.value)});
    return kExitDone;
}

// A recipient as the number lists take a typed one: 5 to 19 characters, digits with an
// optional leading '+'. Anything else could not be a number and would corrupt the snapshot.
bool IsNumber(std::string_view number) {
    if (number.size() < 5 || number.size() > 19) return false;
    for (std::size_t i = 0; i < number.size(); ++i) {
        const auto c = static_cast<unsigned char>(number[i]);
        // '+' is accepted only as the first character: "+8613800" passes, "86+13800" does not.
        if (!std::isdigit(c) && !(i == 0 && c == '+')) return false;
    }
    return true;
}

int Snapshot(Invocation& invocation) {
    int exit = kExitDone;
    const auto document = OpenDocument(invocation, nullptr, &exit);
    if (!document) return exit;
    std::vector<std::string> numbers;
    std::set<std::string> seen;
    std::size_t skipped = 0;
    std::stringstream list(invocation.Value("--to"));
    // --to is split at commas and each element trimmed. Invalid numbers and repeats both count as
    // skipped, so "12345, 12345,x" gives one number and two skipped.
    for (std::string element; std::getline(list, element, ',');) {
        const std::string number(gbk::Trim(element));
        if (IsNumber(number) && seen.insert(number).second)
            numbers.push_back(number);
        else
            ++skipped;
    }
    // At least one valid number is needed; no snapshot is written for an empty list.
    if (numbers.empty()) return invocation.Error("no valid number in --to");
    // The snapshot is written from the opened document and the numbers in their first-seen order.
    const auto snapshot = MMSSendSnapshot(invocation.Home()).Write(*document, numbers);
    if (!snapshot.ok) return invocation.Error("the snapshot could not be written");
    invocation.Print("snapshot", snapshot.documentFile.string());
    invocation.Print("numbers", std::to_string(numbers.size()));
    if (skipped != 0) invocation.Print("skipped", std::to_string(skipped));
    return kExitDone;
}

int Delete(Invocation& invocation) {
    const std::string name = gbk::FromUtf8(invocation.Value("--document"));
    const MMSDocumentStore store(invocation.Home());
    // Existence is checked first, so an unknown name and a failed delete give different errors.
    if (!store.Folder().Exists(name))
        return invocation.Error("no document named \"" + invocation.Value("--document") + "\"");
    if (!store.Folder().Delete(name))
        return invocation.Error("the document could not be moved to the trash");
    invocation.Print("deleted", invocation.Value("--document"));
    return kExitDone;
}

}  // namespace

std::optional<MMSDocument> OpenDocument(Invocation& invocation, std::vector<DroppedPart>* dropped,
                                        int* exit) {
    const std::string name = gbk::FromUtf8(invocation.Value("--document"));
    MMSDocument document;
    // The document is reset with the default play time, which is passed to Open as well.
    document.Reset({}, DefaultPlayTime(invocation));
    const auto result =
        MMSDocumentStore(invocation.Home()).Open(name, document, DefaultPlayTime(invocation));
    if (!result) {
        *exit = invocation.Error("no document named \"" + invocation.Value("--document") + "\"");
        return std::nullopt;
    }
    // Dropped parts are copied out only when the caller asks for them; snapshot passes null.
    if (dropped) *dropped = result->dropped;
    return document;
}

CommandFamily MmsFamily() {
    const OptionSpec document{"--document", true, true};
    return {
        "mms",
        "stored MMS documents and send snapshots",
        {MakeCommand("list", "", {}, false, List),
         MakeCommand("show", "--document NAME", {document}, false, Show),
         MakeCommand("snapshot", "--document NAME --to N1,N2", {document, {"--to", true, true}},
                     true, Snapshot),
         MakeCommand("delete", "--document NAME", {document}, true, Delete), MmsComposeCommand()}};
}

}  // namespace mervane::cli
