#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "channels/adapter_account.h"
#include "messaging/batch_send.h"
#include "messaging/send_plan.h"
#include "messaging/send_runner.h"

namespace mervane {

class SendHost;

// SendSMSBatch and SendSMSRow of every SMS channel: the plan of a regular SMS cut into the
// channel's batches or of personalised rows one by one, the adapter call of each batch, and the
// messages of a failed submission. The confirmation, the sensitive-word check and the closing
// box belong to the page that calls it.
class SmsSendWorkflow {
public:
    explicit SmsSendWorkflow(SendHost& host);

    // Recipients per provider call on a channel; channel 8 takes them all at once, channel 13
    // takes 1000 messages, counting every segment of a long text.
    static std::size_t BatchSize(int channel, const std::string& text, std::size_t recipients);

    // A text to the entries (a regular SMS, or a personalised text in text mode: the caller then
    // sets the plan's type) through the user's SMS account. time14 is the scheduled time, empty
    // for now; a channel that cannot schedule sends at once and records the time of sending.
    SendPlan PlanText(std::vector<SendEntry> entries, const std::string& text,
                      const std::string& time14) const;
    // Personalised rows, one provider call each with the row's own text; a row without a name
    // takes the address book's name of its number.
    SendPlan PlanRows(std::vector<SendEntry> rows, const std::string& time14) const;

    // The provider call of one batch of a plan (a new send or a resumed journal). The SDK's
    // "wrong numbers dropped, the others sent" counts as sent.
    BatchSend::Submit SubmitFor(const SendPlan& plan, const AdapterAccount& account) const;

    // The route through the user's backup SMS account for a plan, when one is set, can send
    // the plan (a scheduled plan only where it can schedule) and is not the main account.
    std::optional<SendRoute> BackupRoute(const SendPlan& plan) const;

    // Sends a plan. A plan without recipients, a channel that cannot send SMS, a scheduled time
    // on a channel that cannot schedule and an account the user does not hold are refused
    // before anything goes out. A failed submission shows the channel's message, and when
    // earlier batches went out, how many recipients they covered; the SDK's dropped numbers
    // show its warning. A stop leaves the words to the caller.
    SendOutcome Send(const SendPlan& plan);

private:
    SendPlan Plan(SendPlan::Type type, const std::string& time14) const;
    // Why a plan may not go out; empty when it may.
    std::string Refusal(const SendPlan& plan) const;
    void ShowOutcome(const SendPlan& plan, const SendOutcome& outcome, int warningCode);

    SendHost& m_host;
};

}  // namespace mervane
