#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "addressbook/recipient_list.h"
#include "messaging/send_list.h"

namespace mervane {

class CTarvexDlg;

// One send page's recipient list as the window shows it: the SendList, its list control (one
// row per entry, the name or else the number), the movie's count variable and the page's
// re-send guard. The address book's "发送短信" / "发送手机报" fill it through RecipientList.
class RecipientListView : public RecipientList {
public:
    // listId: 1020 or 1024; countVariable: "m_SelectedManNumber" or "m_SelectedManNumber_SMS";
    // guard: the re-send guard that adding clears.
    RecipientListView(CTarvexDlg& dlg, int listId, const char* countVariable, bool& guard)
        : m_dlg(dlg), m_listId(listId), m_countVariable(countVariable), m_guard(guard) {}

    // Where the blacklist comes from (nullptr: none); refresh asks for it to be read again.
    void SetBlacklistSource(std::function<const NumberKeySet*(bool refresh)> source) {
        m_blacklistSource = std::move(source);
    }
    // Hands the list the blacklist, read again when refresh; run before adding.
    void SyncBlacklist(bool refresh);

    SendList& List() { return m_list; }
    const SendList& List() const { return m_list; }
    int ListId() const { return m_listId; }

    // RecipientList: the address book's route (blacklist consulted, duplicates refused). Its
    // Clear reads the blacklist again for the Adds that follow.
    void Clear() override;
    bool Add(const std::string& name, const std::string& number) override;
    std::size_t Count() const override { return m_list.Count(); }

    // Adds through the list and shows a new row; the outcome as SendList gives it.
    SendList::Outcome Append(std::string_view name, std::string_view number,
                             bool consultBlacklist = true);
    // Rebuilds the rows from the list (after deleting).
    void ShowRows();
    // "(N)" into the movie's count variable.
    void ShowCount();
    void ClearGuard() { m_guard = false; }

private:
    CTarvexDlg& m_dlg;
    int m_listId;
    const char* m_countVariable;
    bool& m_guard;
    SendList m_list;
    std::function<const NumberKeySet*(bool)> m_blacklistSource;
};

}  // namespace mervane
