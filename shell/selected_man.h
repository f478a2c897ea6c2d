#pragma once

namespace mervane {

// One recipient of a send list: the name (15 bytes and a terminator) and the number (19 and a
// terminator), as the recipient arrays hold them.
struct SelectedMan {
    char name[16];
    char number[20];
};
static_assert(sizeof(SelectedMan) == 36);

}  // namespace mervane
