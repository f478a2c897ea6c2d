/*
 * Keeps a SendList and its list control in step, one row per entry. Append hands over the
 * blacklist without rereading it, and only when the blacklist is consulted. It then adds through
 * SendList and pushes a row only on Added. Clear rereads the blacklist and empties both the list
 * and the control, and ShowRows rebuilds every row from the list.
 */
#include "messaging/recipient_list_view.h"

#include "shell/tarvex_dlg.h"

namespace mervane {

namespace {

ListRow RowOf(const SelectedMan& entry) {
    ListRow row;
    // An empty name shows the number instead.
    row.cells.emplace_back(entry.name[0] != '\0' ? entry.name : entry.number);
    return row;
}

}  // namespace

void RecipientListView::SyncBlacklist(bool refresh) {
    // Without a source the list gets nullptr, meaning no blacklist.
    m_list.SetBlacklist(m_blacklistSource ? m_blacklistSource(refresh) : nullptr);
}

void RecipientListView::Clear() {
    SyncBlacklist(true);
    m_list.Clear();
    m_dlg.Controls().List(m_listId).rows.clear();
}

bool RecipientListView::Add(const std::string& name, const std::string& number) {
    // Only a full list gives false; refused duplicates or blacklisted numbers still count as
    // handled.
    return Append(name, number) != SendList::Outcome::Full;
}

SendList::Outcome RecipientListView::Append(std::string_view name, std::string_view number,
                                            bool consultBlacklist) {
    if (consultBlacklist) SyncBlacklist(false);
    const SendList::Outcome outcome = m_list.Add(name, number, consultBlacklist);
    if (outcome == SendList::Outcome::Added)
        m_dlg.Controls().List(m_listId).rows.push_back(RowOf(m_list.At(m_list.Count() - 1)));
    return outcome;
}

void RecipientListView::ShowRows() {
    ListModel& model = m_dlg.Controls().List(m_listId);
    model.rows.clear();
    model.rows.reserve(m_list.Count());
    for (const SelectedMan& entry : m_list.Entries()) model.rows.push_back(RowOf(entry));
}

void RecipientListView::ShowCount() {
    m_dlg.Movie().SetVariable(m_countVariable, "(" + std::to_string(m_list.Count()) + ")");
}

}  // namespace mervane
