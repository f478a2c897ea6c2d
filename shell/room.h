#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tree_model.h"

namespace mervane {

// The rooms of the main window: each owns a page or a workflow and the commands and controls
// that belong to it. The main window routes to them; a room not attached receives nothing.
enum class RoomId {
    Shell,        // the main window itself
    System,       // system page: accounts, sizes, extension numbers, proxy, forwarding
    Mms,          // MMS document, frames, pictures, preview
    Material,     // MMS material library
    Recipients,   // recipient lists of both send pages
    Send,         // send orchestration, balances, send timing
    SmsCompose,   // SMS editors and personalised SMS
    Receive,      // reply polling and notices
    Reports,      // status reports and reply statistics
    AddressBook,  // contact groups and cards
    Phrases,      // phrase library
    Records,      // record lists and the detail window
    PageLibrary,  // the library of the page shown: phrases, material or contacts
    None,
};

// What the window reports of a native control.
struct ControlEvent {
    enum class Type {
        Clicked,         // push button, check box, radio
        TextChanged,
        FocusLost,
        FocusGained,
        ComboSelected,   // index
        ListSelChanged,
        DoubleClick,      // index = list row or tree item
        ContextMenu,      // index = row (lists) or tree item, -1 / 0 for none
        TreeNotify,       // tree
        TreeLabelEditing, // tree.item: the label editor is about to open
        TreeLabelEdited,  // tree.item, text (cancelled edits are not reported)
        Closed,           // a companion window closed itself
        DateTimeChanged,  // text = 14 digits
        SpinChanged,      // index = position
    };
    Type type;
    int id = 0;
    int index = -1;
    std::string text;
    TreeNotify tree{TreeNotifyCode::SelChanged};
};

class Room {
public:
    virtual ~Room() = default;

    // Start-up, in the order of the main window's initialisation.
    virtual void OnStartLibraries() {}  // new document, address book, libraries
    virtual void OnLoggedIn() {}        // accounts, channels, channel numbers
    virtual void OnStartBalances() {}   // the first balance queries

    virtual void OnCommand(std::string_view /*command*/, std::string_view /*argument*/) {}
    virtual void OnMenuCommand(int /*id*/) {}
    virtual void OnPageEntered(int /*page*/) {}
    virtual void OnControlEvent(const ControlEvent& /*event*/) {}
    virtual void OnTimer(int /*id*/) {}
    virtual void OnMessage(int /*message*/, std::int64_t /*wParam*/, std::int64_t /*lParam*/) {}
    // The close routine asks each room in turn; false keeps the window open.
    virtual bool OnQueryClose() { return true; }
};

}  // namespace mervane
