#include "addressbook/send_trees_view.h"

#include <string>

#include "addressbook/address_book.h"
#include "shell/control_ids.h"
#include "shell/controls.h"
#include "shell/navigation_movie.h"

namespace mervane {

// Rebuilds the MMS and SMS address trees from AddressBook::BuildAddressTree, with group items at
// the top and card items under them. Each card item's data is its ordinal. The contact total goes
// to the movie in parentheses, for example "(12)".
void SendTreesView::Rebuild(AddressBook& book, ControlSet& controls, NavigationMovie& movie) {
    struct Target {
        MessageKind kind;
        int tree;
        const char* countVariable;
    };
    const Target targets[] = {
        {MessageKind::Mms, ctl::kMmsAddressTree, "m_LinkManNumber"},
        {MessageKind::Sms, ctl::kSmsAddressTree, "m_LinkManNumber_SMS"},
    };
    for (const Target& t : targets) {
        // The book builds each tree for its own message kind, so each tree holds only the cards
        // that take that kind of message.
        const AddressTree content = book.BuildAddressTree(t.kind);
        TreeModel& tree = controls.Tree(t.tree);
        tree.Clear();
        for (const AddressTreeGroup& group : content.groups) {
            const TreeItemId item = tree.Insert(kNoItem, group.text);
            for (const AddressTreeCard& card : group.cards) {
                const TreeItemId cardItem =
                    tree.Insert(item, card.text, static_cast<std::int64_t>(card.ordinal));
                // A contact's tip: its place in the group, then its text.
                tree.Item(cardItem).tip = "[" + std::to_string(card.ordinal) + "]:" + card.text;
            }
        }
        movie.SetVariable(t.countVariable, "(" + std::to_string(content.total) + ")");
    }
}

}  // namespace mervane
