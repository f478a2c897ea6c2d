/*
 * Routes the window's send events. At start-up both balances are queried and then the orchestrator
 * recovers unfinished sends. Menu ids and "IDF_SENDFILE" go to the orchestrator, and each
 * account-verify command queries one balance and reports the result in a box.
 */
#include "messaging/send_room.h"

#include "messaging/send_orchestrator.h"
#include "shell/balance_queries.h"
#include "shell/tarvex_dlg.h"

namespace mervane {

void SendRoom::OnStartBalances() {
    m_balances.QueryMMSBalance(false);
    m_balances.QuerySMSBalance(false);
    if (m_orchestrator) m_orchestrator->RecoverUnfinished();
}

void SendRoom::OnMenuCommand(int id) {
    if (m_orchestrator) m_orchestrator->ChooseChannel(id);
}

void SendRoom::OnCommand(std::string_view command, std::string_view) {
    if (command == "IDF_SENDFILE") {
        if (m_orchestrator) m_orchestrator->SendFile();
    } else if (command == "IDF_SMSACCOUNTVERIFY")
        Report(m_balances.QuerySMSBalance(false));
    else if (command == "IDF_MMSACCOUNTVERIFY")
        Report(m_balances.QueryMMSBalance(false));
}

void SendRoom::Report(bool found) {
    m_dlg.GetUi().MessageBox(found ? "查询余额成功！" : "查询余额失败！", MsgButtons::Ok,
                             MsgIcon::None);
}

}  // namespace mervane
