/*
 * Builds and saves a stored MMS document from command-line frame specs. CheckCompose first
 * confirms that every --frame value parses. RunCompose then checks the document name and frame
 * count, asks before replacing an existing document unless confirmed, reads the MMS settings and
 * the forbidden-word list from the program folder, and fills one frame per spec. ParseFrameSpec
 * splits a spec into ordered key and value pairs, and AddPart sends each pair to the matching
 * FrameEditor call and turns its outcome into a refusal text. The first refusal ends the command
 * before anything is saved.
 */
#include "cli/mms_compose.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "common/file_names.h"
#include "common/files.h"
#include "common/gbk.h"
#include "mms/frame_editor.h"
#include "mms/mms_document.h"
#include "mms/mms_document_store.h"
#include "mms/picture_settings.h"
#include "shell/config_store.h"
#include "shell/forbidden_words.h"

namespace mervane::cli {

namespace {

// A piece matches a key only when '=' follows it directly, so "text-file=a.txt" is not taken for
// "text", because the byte after "text" is '-'.
constexpr const char* kFrameKeys[] = {"picture", "text", "text-file", "sound", "play"};

// The key a piece of a --frame value starts with ("text=" -> "text"), or empty.
std::string KeyAt(std::string_view piece) {
    for (const char* key : kFrameKeys) {
        const std::string_view k(key);
        // The piece must be longer than the key, so "text=" with an empty value still matches
        // while a bare "text" does not.
        if (piece.size() > k.size() && piece.substr(0, k.size()) == k && piece[k.size()] == '=')
            return std::string(k);
    }
    return {};
}

// The settings the MMS page works with, read from the program folder and bounded.
struct ComposeSettings {
    PictureSettings pictures;
    // These are defaults only; ReadSettings replaces every field with stored values.
    int limitKb = 50;
    std::uint16_t playTime = 5;
    std::string subject;
};

// Stored values outside the ranges are pulled in rather than refused. A file size of 0 becomes 1
// and 250 becomes 100, and a play time of 900 becomes 600, so the cast to uint16_t never loses
// bits.
ComposeSettings ReadSettings(const std::filesystem::path& home) {
    ConfigStore config(home / "Parameter");
    StartSettings s;
    config.ReadMmsSettings(s);
    ComposeSettings out;
    out.pictures = PictureSettings::FromStored(s.autoCompress, s.imageWidth, s.imageHeight);
    out.limitKb = std::clamp(s.fileSize, 1, 100);
    out.playTime = static_cast<std::uint16_t>(std::clamp(s.defaultPlayTime, 1, 600));
    out.subject = config.ReadDefaultMmsTitle();
    return out;
}

// The refusal texts are written in GBK, like the name and subject put into the document, and are
// converted before they are printed.
std::string Utf8(std::string_view gbkText) { return gbk::ToUtf8(gbkText); }

// One part into the current frame; an empty text when it went in, else the refusal (UTF-8).
std::string AddPart(FrameEditor& editor, const std::string& key, const std::string& value,
                    const ComposeSettings& settings, const ForbiddenWords& forbidden) {
    // Built once up front because the picture, sound and text paths can all end in TooLarge; it
    // carries the limit, for example 50 with the default.
    const std::string tooLarge = Utf8("总文件大小不能超过" + std::to_string(settings.limitKb) + "K！");
    using O = FrameEditor::Outcome;
    if (key == "picture") {
        const O outcome = editor.AddPicture(std::filesystem::path(value), settings.pictures, settings.limitKb);
        if (outcome == O::TooLarge) return tooLarge;
        // Any outcome besides Done and TooLarge gives the general failure text followed by the
        // path as given.
        return outcome == O::Done ? "" : Utf8("添加图片失败") + ": " + value;
    }
    if (key == "sound") {
        const O outcome = editor.AddSound(gbk::FromUtf8(value), settings.limitKb);
        if (outcome == O::TooLarge) return tooLarge;
        return outcome == O::Done ? "" : Utf8("添加附件失败") + ": " + value;
    }
    if (key == "play") {
        int seconds = 0;
        // The whole value must be digits. For "5s" parsing stops at 's', so whole is false and the
        // range text is returned without SetPlayTime being called.
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
        const bool whole = error == std::errc() && end == value.data() + value.size();
        // A refusal from SetPlayTime gives the same text as a malformed number.
        return whole && editor.SetPlayTime(seconds, false) ? "" : Utf8("请输入一个在 1 和 600 之间的整数。");
    }
    std::string text;
    // A text file's bytes go to the editor as read, with no conversion, while an inline text is
    // converted from UTF-8 to GBK.
    if (key == "text-file") {
        const std::optional<std::string> read = ReadTextFile(value);
        if (!read) return "cannot read " + value;
        text = *read;
    } else {
        text = gbk::FromUtf8(value);
    }
    // Every outcome other than the three named ones reports the total-size limit.
    switch (editor.SetText(text, settings.limitKb, forbidden).outcome) {
        case O::Done: return "";
        case O::ForbiddenWord: return Utf8("您编辑的短信有敏感文字，敬请删除，谢谢。");
        case O::TextTooLong: return Utf8("每帧文件大小不能超过20K！");
        default: return tooLarge;
    }
}

// Runs before RunCompose, which is why RunCompose can dereference ParseFrameSpec's result without
// testing it.
std::string CheckCompose(const Invocation& invocation) {
    for (const std::string& spec : invocation.Values("--frame"))
        if (!ParseFrameSpec(spec)) return "malformed --frame " + spec;
    return {};
}

int RunCompose(Invocation& invocation) {
    // The name is checked in GBK, so kMaxNameBytes counts GBK bytes, two for each Chinese
    // character.
    const std::string name = gbk::FromUtf8(invocation.Value("--document"));
    if (!files::IsSafeName(name)) return invocation.Error("not a document name: " + invocation.Value("--document"));
    if (name.size() > MMSDocument::kMaxNameBytes) return invocation.Error(Utf8("文件名不能超过32个字符"));
    const std::vector<std::string> specs = invocation.Values("--frame");
    // Too many specs are refused before any file is touched.
    if (specs.size() > static_cast<std::size_t>(MMSDocument::kFrameCount))
        return invocation.Error("an MMS holds 12 frames at most");

    const MMSDocumentStore store(invocation.Home());
    // An existing document is replaced only when the invocation carries the confirmation;
    // otherwise the command ends with a question.
    if (store.Folder().Exists(name) && !invocation.Yes())
        return invocation.Question(Utf8(name + " 已经存在，要替换它吗？"));

    const ComposeSettings settings = ReadSettings(invocation.Home());
    ForbiddenWords forbidden;
    forbidden.Allocate();
    forbidden.Load(invocation.Home() / "Parameter" / "blackword.txt");

    MMSDocument document;
    // Reset applies the stored default subject and play time. An explicit --subject then overrides
    // the subject, cut to kMaxSubjectBytes GBK bytes.
    document.Reset(settings.subject, settings.playTime);
    if (invocation.Has("--subject"))
        document.subject = gbk::Cut(gbk::FromUtf8(invocation.Value("--subject")), MMSDocument::kMaxSubjectBytes);
    for (std::size_t f = 0; f < specs.size(); ++f) {
        // The editor works on the document's current frame, so currentFrame is set before each
        // editor is made; spec f fills frame f.
        document.currentFrame = static_cast<int>(f);
        FrameEditor editor(document, invocation.Home() / "TempMMSFile");
        const auto parts = ParseFrameSpec(specs[f]);
        for (const auto& [key, value] : *parts) {
            const std::string refusal = AddPart(editor, key, value, settings, forbidden);
            // Frames are numbered from 1 in the message, and a refusal in any frame leaves nothing
            // written.
            if (!refusal.empty()) return invocation.Error("frame " + std::to_string(f + 1) + ": " + refusal);
        }
    }
    // Put back to the first frame before saving.
    document.currentFrame = 0;

    const MMSDocumentWriter::Result written = store.Save(document, name);
    // A folder that cannot be made gets its own message; any other failed result gets the general
    // save failure.
    if (written.kind == MMSDocumentWriter::Result::Kind::FolderFailed) return invocation.Error(Utf8("创建文件失败！"));
    if (!written.ok()) return invocation.Error(Utf8("保存文件失败"));
    invocation.Print("document", Utf8(name));
    invocation.Print("frames", std::to_string(document.frameCount));
    invocation.Print("total-size", FormatTenthsKB(document.totalSize));
    return kExitDone;
}

}  // namespace

// Walks the spec piece by piece. For "text=a,b,picture=p.jpg" the key is text and the rest is
// "a,b,picture=p.jpg". The comma after "a" is skipped because "b,…" starts no key, and the next
// comma ends the value at "a,b". A trailing comma stays in the value: "text=a," gives "a,".
std::optional<std::vector<std::pair<std::string, std::string>>> ParseFrameSpec(const std::string& spec) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::string_view rest = spec;
    while (!rest.empty()) {
        const std::string key = KeyAt(rest);
        if (key.empty()) return std::nullopt;
        rest.remove_prefix(key.size() + 1);
        // The value runs to the next comma that starts another piece.
        std::size_t end = 0;
        while ((end = rest.find(',', end)) != std::string_view::npos && KeyAt(rest.substr(end + 1)).empty()) ++end;
        const std::string_view value = rest.substr(0, end);
        // A key already taken refuses the spec, and text and text-file count as one key because
        // both start with "text".
        for (const auto& part : parts)
            if (part.first == key || (part.first.rfind("text", 0) == 0 && key.rfind("text", 0) == 0))
                return std::nullopt;
        parts.emplace_back(key, std::string(value));
        // rest becomes empty when the value ran to the end, which ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    // An empty spec gives no pairs and is refused.
    if (parts.empty()) return std::nullopt;
    return parts;
}

// Wires the parse check and the run into the command; changesFiles marks it as writing files.
CommandSpec MmsComposeCommand() {
    CommandSpec spec;
    spec.name = "compose";
    spec.usage = "--document NAME [--subject S] --frame SPEC [--frame SPEC ...]";
    spec.options = {{"--document", true, true}, {"--subject"}, {"--frame", true, true, true}};
    spec.changesFiles = true;
    spec.check = CheckCompose;
    spec.run = RunCompose;
    return spec;
}

}  // namespace mervane::cli
