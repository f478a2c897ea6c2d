/*
 * Implements the material family. Each command loads the material library from the home folder,
 * converts UTF-8 option values to GBK for it, and prints results back as UTF-8 lines, usually
 * ending in a count. Commands that name a group first resolve it through KnownGroup. When the
 * group is not in the list, KnownGroup prints the error itself and the command returns the refused
 * status without printing more.
 */
#include "cli/material_commands.h"

#include "common/gbk.h"
#include "mms/material_library.h"

namespace mervane::cli {

namespace {

// A fresh library is loaded from disk for every command; nothing is kept between runs.
MaterialLibrary Library(const Invocation& invocation) {
    MaterialLibrary library(invocation.Home());
    library.Load();
    return library;
}

std::string Group(const Invocation& invocation) {
    return gbk::FromUtf8(invocation.Value("--group"));
}

// The group as the list names it, or an error.
std::optional<std::string> KnownGroup(Invocation& invocation, const MaterialLibrary& library) {
    // The group is looked up in GBK, and the list's own spelling is returned and used by later
    // calls in place of the typed name.
    const auto index = library.Groups().Find(Group(invocation));
    if (!index) {
        invocation.Error("no group named \"" + invocation.Value("--group") + "\"");
        return std::nullopt;
    }
    return library.Groups().Name(*index);
}

void PrintMaterial(Invocation& invocation, const MaterialLibrary& library, const std::string& group,
                   const std::string& file) {
    // A material that cannot be read is printed with its file name as its title.
    const auto material = library.Read(group, file);
    invocation.PrintFields("material",
                           {gbk::ToUtf8(file), gbk::ToUtf8(material ? material->title : file)});
}

int Groups(Invocation& invocation) {
    const MaterialLibrary library = Library(invocation);
    for (const std::string& name : library.Groups().Names())
        invocation.Print("group", gbk::ToUtf8(name));
    invocation.Print("count", std::to_string(library.Groups().Count()));
    return kExitDone;
}

int AddGroup(Invocation& invocation) {
    MaterialLibrary library = Library(invocation);
    using Check = LibraryGroups::NameCheck;
    const LibraryGroups::GroupResult added = library.AddGroup(Group(invocation));
    // A failed write is checked before the name check, so it is reported whatever the check says.
    if (added.change == LibraryGroups::GroupChange::WriteFailed)
        return invocation.Error("the group could not be written");
    switch (added.check) {
        case Check::Ok:
            break;
        case Check::Duplicate:
            return invocation.Error("the group exists already");
        case Check::Full:
            return invocation.Error("no more groups can be added");
        // Every other check outcome is reported as an unusable name, quoting the option as typed.
        default:
            return invocation.Error("not a group name: \"" + invocation.Value("--group") + "\"");
    }
    // The typed UTF-8 name is echoed, not the stored GBK one.
    invocation.Print("group", invocation.Value("--group"));
    invocation.Print("count", std::to_string(library.Groups().Count()));
    return kExitDone;
}

int List(Invocation& invocation) {
    const MaterialLibrary library = Library(invocation);
    const auto group = KnownGroup(invocation, library);
    if (!group) return kExitRefused;
    const auto files = library.List(*group);
    for (const std::string& file : files) PrintMaterial(invocation, library, *group, file);
    invocation.Print("count", std::to_string(files.size()));
    return kExitDone;
}

int Add(Invocation& invocation) {
    MaterialLibrary library = Library(invocation);
    const auto group = KnownGroup(invocation, library);
    if (!group) return kExitRefused;
    const std::string source = gbk::FromUtf8(invocation.Value("--file"));
    const auto added = library.Add(*group, source, gbk::FromUtf8(invocation.Value("--title")),
                                   gbk::FromUtf8(invocation.Value("--text")));
    using Kind = MaterialLibrary::AddResult::Kind;
    // Each failure kind gets its own fixed message converted to UTF-8; an unsupported file also
    // names the file as typed.
    switch (added.kind) {
        case Kind::Ok:
            break;
        case Kind::Unsupported:
            return invocation.Error(gbk::ToUtf8("不支持该文件类型:") + invocation.Value("--file"));
        case Kind::Full:
            return invocation.Error(gbk::ToUtf8("该组文件太多，不能超过1000."));
        default:
            return invocation.Error(gbk::ToUtf8("添加图片失败！"));
    }
    // added.file is the name the library stored the material under, which is not necessarily the
    // source path.
    PrintMaterial(invocation, library, *group, added.file);
    invocation.Print("count", std::to_string(library.List(*group).size()));
    return kExitDone;
}

int Remove(Invocation& invocation) {
    MaterialLibrary library = Library(invocation);
    const auto group = KnownGroup(invocation, library);
    if (!group) return kExitRefused;
    const std::string file = gbk::FromUtf8(invocation.Value("--material"));
    // The material is named in GBK as the library stores it, and a false result is reported as an
    // unknown name.
    if (!library.Remove(*group, file))
        return invocation.Error("no material named \"" + invocation.Value("--material") + "\"");
    invocation.Print("removed", invocation.Value("--material"));
    invocation.Print("count", std::to_string(library.List(*group).size()));
    return kExitDone;
}

}  // namespace

CommandFamily MaterialFamily() {
    const OptionSpec group{"--group", true, true};
    return {"material",
            "the MMS material library",
            {MakeCommand("groups", "", {}, false, Groups),
             MakeCommand("add-group", "--group G", {group}, true, AddGroup),
             MakeCommand("list", "--group G", {group}, false, List),
             MakeCommand("add", "--group G --file PATH [--title T] [--text T]",
                         {group, {"--file", true, true}, {"--title"}, {"--text"}}, true, Add),
             MakeCommand("remove", "--group G --material NAME", {group, {"--material", true, true}},
                         true, Remove)}};
}

}  // namespace mervane::cli
