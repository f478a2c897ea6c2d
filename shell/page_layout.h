#pragma once

#include <span>
#include <utility>

#include "shell/room.h"

namespace mervane {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool Intersects(const Rect& o) const {
        return left < o.left + o.width && o.left < left + width && top < o.top + o.height &&
               o.top < top + height;
    }
    bool operator==(const Rect&) const = default;
};

enum class ControlKind {
    Button,
    Edit,
    Password,
    MultiEdit,  // multi-line plain text editor
    Static,
    Check,
    Radio,
    Combo,      // drop-down list
    List,       // report-style list with columns
    Tree,       // multi-selection tree
    DateTime,
    UpDown,
    Window,     // a companion window, mirrored like a control
};

// The pages of the main window.
enum Page : int {
    kPageHome = 0,
    kPageSystem = 1,
    kPageMms = 2,
    kPageSms = 3,
    kPageStatus = 4,
    kPageRecv = 5,
    kPageSendInfo = 6,
    kPagePhrases = 7,
    kPageMaterial = 8,
    kPageContacts = 9,
    kPageAutoAnswer = 10,
    kPageContactUs = 11,
    kPageCount = 12,
};

// One native control of the main window: where it sits at run time, which page it belongs to
// (-1: none), whether entering that page shows it (the SMS page shows some controls only for
// some message types; a few controls are never shown), and the room its events go to.
struct ControlSpec {
    int id;
    ControlKind kind;
    int page;
    Rect rect;
    bool shownWithPage;
    RoomId owner;
};

// Every native control of the main window, in template order.
std::span<const ControlSpec> MainWindowControls();
const ControlSpec* FindControlSpec(int id);

// The partner of a radio button of a pair, or 0.
int RadioPartner(int id);

// The captions of the buttons, check boxes, radios and labels of the template.
std::span<const std::pair<int, const char*>> ControlCaptions();

// The room that owns a page (its entering action and its controls' events).
RoomId PageOwner(int page);

// The movie command that opens each page.
const char* PageCommand(int page);
int PageOfCommand(const char* command);  // -1 when it is not a page command

}  // namespace mervane
