#pragma once

#include <string>

#include "records/record_folder.h"
#include "records/record_sort.h"
#include "records/record_table.h"
#include "shell/room.h"

namespace mervane {

class CTarvexDlg;

// The two record pages: the send-record list of the status page with its two filters, the
// received list, their sorting, deleting and export, and the detail window's text. Owns the
// sort state and the filters, not the record files.
class RecordsPage : public Room {
public:
    // At most this many records of each folder are listed: the newest.
    static constexpr std::size_t kListLimit = 5000;

    explicit RecordsPage(CTarvexDlg& dlg) : m_dlg(dlg) {}

    void OnStartLibraries() override;
    void OnPageEntered(int page) override;
    void OnControlEvent(const ControlEvent& event) override;
    void OnMenuCommand(int id) override;

    // A received message the reply poll has just recorded: one more row at the end of the
    // received list, without reading the folder again.
    void AddReceivedRow(const RecordEntry& entry);

private:
    void LoadSendRecords();
    void LoadReceivedRecords();
    void SortRecords(RecordList list, int column);
    void DeleteSendRecords();
    void DeleteReceivedRecords();
    void ShowSendRecord(int row);
    void ShowReceivedRecord(int row);
    void ExportRecords(RecordList list, bool selectedOnly);
    void SelectAll(int listId);
    void SendListMenu();
    void ReceivedListMenu();
    void ToggleFilter(int checkId, bool& flag);
    void SetDetailText(std::string text);
    bool AskDelete(const char* question);

    CTarvexDlg& m_dlg;
    RecordSort::State m_sendSort = RecordSort::Initial(RecordList::Send);
    RecordSort::State m_recvSort = RecordSort::Initial(RecordList::Received);
    bool m_showSms = true;
    bool m_showMms = true;
};

}  // namespace mervane
