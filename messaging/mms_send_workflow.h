#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "channels/adapter_account.h"
#include "messaging/batch_send.h"
#include "messaging/send_plan.h"
#include "messaging/send_runner.h"
#include "mms/mms_document.h"

namespace mervane {

class SendHost;

// SendMMSToList and SendMMSToNumber of every MMS channel: the plan of a send with its own copy
// of the document (so that a send can be resumed from its journal after a crash), a send
// snapshot per batch handed to the channel's adapter, and the messages of a failed send. The
// balance query, the confirmation and the closing box belong to the caller.
class MmsSendWorkflow {
public:
    // What the balance check of a send of n messages decided.
    struct BalanceCheck {
        bool allowed = false;
        int sendChannel = -1;  // settled: 0 gateway, 1 point card
        std::string refusal;   // GBK; the message shown when refused
    };

    explicit MmsSendWorkflow(SendHost& host);

    // Recipients per submission of a channel (channel 5: per delivery of the one upload).
    static std::size_t BatchSize(int channel);
    // CheckMMSBalance: sendChannel -1 (or any value but 0 and 1) chooses the gateway when it
    // covers the send, else the point card.
    static BalanceCheck CheckMMSBalance(std::int64_t count, int sendChannel,
                                        std::int64_t gatewayBalance, std::int64_t pointCardBalance);

    // A send of the document to the entries through the user's MMS account. time14 is the
    // scheduled time (empty: now); sendChannel the settled channel of an account on channel 0.
    // The plan's copy of the document is written here; nullopt when the account's channel has
    // no MMS, or the copy could not be written (shown: nothing has been sent).
    std::optional<SendPlan> PlanList(const MMSDocument& document, std::vector<SendEntry> entries,
                                     const std::string& time14, int sendChannel);
    // A personalised MMS: one submission per row, the row's text in frame `frame` (0-based) of
    // the plan's copy; the caller's document is never changed. Only channels 0 and 1 take it.
    std::optional<SendPlan> PlanRows(const MMSDocument& document, int frame,
                                     std::vector<SendEntry> rows, const std::string& time14,
                                     int sendChannel);

    // The provider call of one batch: a snapshot of the plan's copy with the batch's numbers,
    // submitted and removed. Channel 5 uploads once (at its first batch, again after a resume)
    // and delivers each batch against the upload.
    BatchSend::Submit SubmitFor(const SendPlan& plan, const AdapterAccount& account) const;

    // The route through the user's backup MMS account for a plan, when one is set and its
    // channel can take the plan.
    std::optional<SendRoute> BackupRoute(const SendPlan& plan) const;

    // Sends a plan; a channel that cannot take it and an account the user does not hold are
    // refused before anything goes out. A failure shows the channel's message, or how many
    // recipients were submitted before it.
    SendOutcome Send(const SendPlan& plan);
    // Goes on with the batches an unfinished MMS send never sent.
    SendOutcome Resume(const std::filesystem::path& journal);

    // Removes the plan's copy of the document: once the send is done, or given up.
    void ReleasePlan(const SendPlan& plan) const;

    // Tests shorten the waits between calls.
    void SetPacing(Pacing pacing) { m_pacing = std::move(pacing); }

private:
    std::optional<SendPlan> Planned(SendPlan plan, const MMSDocument& document);
    bool Refused(const SendPlan& plan) const;
    SendOutcome Walk(const SendPlan& plan, const std::optional<std::filesystem::path>& journal);
    void ShowFailure(const SendPlan& plan, const BatchSend::Summary& summary) const;

    SendHost& m_host;
    std::optional<Pacing> m_pacing;
};

}  // namespace mervane
