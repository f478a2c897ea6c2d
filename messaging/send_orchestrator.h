#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "messaging/send_plan.h"
#include "messaging/send_runner.h"

namespace mervane {

class AccountBalances;
class CTarvexDlg;
class MmsPage;
class RecipientsPage;
class SendHost;
class SmsComposePage;
struct SendGuards;

// The window's way from "IDF_SENDFILE" to the closing box: the checks of the page shown, the
// re-send guards, the channel menu of an MMS account with two channels, the balance check, the
// confirmations, the send through the MMS or SMS workflow, and the page's status. A send left
// unfinished (a crash, a failed batch, a stop) is offered for continuing before a new one.
class SendOrchestrator {
public:
    struct Pages {
        MmsPage* mms = nullptr;
        RecipientsPage* recipients = nullptr;
        SmsComposePage* sms = nullptr;
    };

    SendOrchestrator(CTarvexDlg& dlg, SendHost& host, AccountBalances& balances,
                     SendGuards& guards, Pages pages);

    // "IDF_SENDFILE".
    void SendFile();
    // Menu commands 5114-5130 of the channel menu.
    void ChooseChannel(int command);
    // Command 2113 of the compiled list: its selected rows only, without checks or guards.
    void SendSelectedRows();
    // At start-up: records of accepted batches a crash left unwritten are written, and sends
    // left with numbers never sent are offered for continuing.
    void RecoverUnfinished();

private:
    bool MmsChecks();
    bool SmsChecks();
    bool Guard(bool& guard);
    void ChooseSendChannel();
    void SubmitCurrentPage();
    bool SendMmsPage();
    bool SendSmsPage();
    bool SendRegular(const std::string& text, SendPlan::Type type);
    bool SendPersonalRows(const std::vector<int>& rows);
    bool SendPersonalMms(const std::vector<int>& rows);
    // The compiled list's rows as send entries (number from column 1, text from column 2).
    std::vector<SendEntry> CompiledRows(const std::vector<int>& rows) const;
    std::vector<SendEntry> Recipients(bool mms) const;
    std::string SmsTime() const;
    std::string MmsTime() const;
    // An unfinished send of the kind: continue it (true: handled) or let it go.
    bool OfferResume(bool mms);
    SendOutcome Resume(const std::filesystem::path& journal);
    // Brackets a send: the window drops commands meanwhile, the busy window closes after, and
    // how many went through the backup account is said. True when the send completed.
    template <typename Work>
    bool Sending(Work work);
    bool Ask(const std::string& question);
    void Message(const std::string& text);

    CTarvexDlg& m_dlg;
    SendHost& m_host;
    AccountBalances& m_balances;
    SendGuards& m_guards;
    Pages m_pages;
    int m_nChannelCount = 0;
    int m_nSendChannel = -1;
};

}  // namespace mervane
