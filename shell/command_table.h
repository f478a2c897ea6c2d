#pragma once

#include <span>
#include <string_view>

#include "shell/room.h"

namespace mervane {

// One navigation command: the room that carries it out and, for commands bound to a page, the
// only page on which it does anything (-1: any page).
struct CommandEntry {
    const char* command;
    RoomId owner;
    int page;
};

// The commands of the navigation movie other than the page commands, in table order.
std::span<const CommandEntry> CommandTable();
// The first entry equal byte for byte, or nullptr.
const CommandEntry* FindCommand(std::string_view command);

// The room that carries out a menu command id (pop-up menus of the pages); RoomId::None for
// reserved and unknown ids.
RoomId OwnerOfMenuCommand(int id);

// The library commands of the item being edited, new or deleted map to the pop-up commands of
// the page's library (0 on other pages).
int LibraryItemMenuCommand(std::string_view command, int page);

}  // namespace mervane
