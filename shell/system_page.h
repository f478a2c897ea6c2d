#pragma once

#include "shell/room.h"

namespace mervane {

class CTarvexDlg;

// Page 1: the logged-in user's accounts, the maximum MMS size and the extension numbers.
class SystemPage : public Room {
public:
    explicit SystemPage(CTarvexDlg& dlg) : m_dlg(dlg) {}

    // Fills the edits from the user's record and the values read at login.
    void OnLoggedIn() override;
    void OnControlEvent(const ControlEvent& event) override;

    int MaxMmsSize() const { return m_maxMmsSize; }
    void SetMaxMmsSize(int kilobytes);

private:
    void CommitMaxMmsSize();

    CTarvexDlg& m_dlg;
    int m_maxMmsSize = 50;
};

}  // namespace mervane
