#pragma once

#include <string_view>

#include "shell/room.h"

namespace mervane {

class BalanceQueries;
class CTarvexDlg;

// The send orchestration's commands in the window: the start-up's first balance queries and
// the two account checks of the header.
class SendRoom : public Room {
public:
    SendRoom(CTarvexDlg& dlg, BalanceQueries& balances) : m_dlg(dlg), m_balances(balances) {}

    void OnStartBalances() override;
    void OnCommand(std::string_view command, std::string_view argument) override;

private:
    void Report(bool found);

    CTarvexDlg& m_dlg;
    BalanceQueries& m_balances;
};

}  // namespace mervane
