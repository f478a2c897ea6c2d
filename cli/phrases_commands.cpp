/*
 * Lists and extends the phrase library through a PhraseLibrary over the program folder. Every
 * command loads the group list first. Selecting a group reads that group's phrases into the
 * library, and only add writes them back to the group file.
 */
#include "cli/phrases_commands.h"

#include "addressbook/phrase_library.h"
#include "common/gbk.h"

namespace mervane::cli {

namespace {

// Makes --group current; an error line and kExitRefused when there is none.
int SelectGroup(Invocation& invocation, PhraseLibrary& library) {
    // The --group name is looked up in GBK.
    const auto index = library.Groups().Find(gbk::FromUtf8(invocation.Value("--group")));
    if (!index) return invocation.Error("no group named " + invocation.Value("--group"));
    // A group that is listed but whose file cannot be read is reported by its file path.
    if (!library.SelectGroup(*index))
        return invocation.Error("cannot read " +
                                library.GroupFile(library.CurrentGroupName()).string());
    return kExitDone;
}

int Groups(Invocation& invocation) {
    PhraseLibrary library(invocation.Home());
    library.LoadPhraseGroups();
    // Each group is selected in turn only to count its phrases. An unreadable one stops the
    // command after the lines already printed.
    for (std::size_t i = 0; i < library.Groups().Count(); ++i) {
        if (!library.SelectGroup(i))
            return invocation.Error("cannot read " +
                                    library.GroupFile(library.CurrentGroupName()).string());
        invocation.PrintFields("group", {gbk::ToUtf8(library.CurrentGroupName()),
                                         std::to_string(library.Phrases().size())});
    }
    invocation.Print("count", std::to_string(library.Groups().Count()));
    return kExitDone;
}

int List(Invocation& invocation) {
    PhraseLibrary library(invocation.Home());
    library.LoadPhraseGroups();
    if (int status = SelectGroup(invocation, library); status != kExitDone) return status;
    for (const auto& row : library.Phrases()) invocation.Print("phrase", gbk::ToUtf8(row.text));
    invocation.Print("count", std::to_string(library.Phrases().size()));
    return kExitDone;
}

int Add(Invocation& invocation) {
    PhraseLibrary library(invocation.Home());
    library.LoadPhraseGroups();
    if (int status = SelectGroup(invocation, library); status != kExitDone) return status;
    // AddPhrase may add no row or more than one, so the size before the call tells which rows are
    // new.
    const std::size_t before = library.Phrases().size();
    library.AddPhrase(gbk::FromUtf8(invocation.Value("--text")));
    // An unchanged count is taken as an empty phrase, and nothing is saved.
    if (library.Phrases().size() == before) return invocation.Error("the phrase is empty");
    if (!library.SavePhrases())
        return invocation.Error("cannot write " +
                                library.GroupFile(library.CurrentGroupName()).string());
    // Prints every row added, from the old size onwards.
    for (std::size_t i = before; i < library.Phrases().size(); ++i)
        invocation.Print("phrase", gbk::ToUtf8(library.Phrases()[i].text));
    invocation.Print("count", std::to_string(library.Phrases().size()));
    return kExitDone;
}

}  // namespace

CommandFamily PhrasesFamily() {
    CommandSpec groups;
    groups.name = "groups";
    groups.run = Groups;
    CommandSpec list;
    list.name = "list";
    list.usage = "--group G";
    list.options = {{"--group", true, true}};
    list.run = List;
    CommandSpec add;
    add.name = "add";
    add.usage = "--group G --text T";
    add.options = {{"--group", true, true}, {"--text", true, true}};
    add.changesFiles = true;
    add.run = Add;
    return {"phrases", "the phrase library: groups and phrases", {groups, list, add}};
}

}  // namespace mervane::cli
