#pragma once

#include <string_view>

#include "shell/room.h"

namespace mervane {

class BalanceQueries;
class CTarvexDlg;
class SendOrchestrator;

// The send orchestration's commands in the window: the start-up's first balance queries and
// what a crash left of a send, the two account checks of the header, "IDF_SENDFILE" and the
// channel menu.
class SendRoom : public Room {
public:
    SendRoom(CTarvexDlg& dlg, BalanceQueries& balances) : m_dlg(dlg), m_balances(balances) {}

    void SetOrchestrator(SendOrchestrator* orchestrator) { m_orchestrator = orchestrator; }

    void OnStartBalances() override;
    void OnCommand(std::string_view command, std::string_view argument) override;
    void OnMenuCommand(int id) override;

private:
    void Report(bool found);

    CTarvexDlg& m_dlg;
    BalanceQueries& m_balances;
    SendOrchestrator* m_orchestrator = nullptr;
};

}  // namespace mervane
