#include "messaging/reply_poller.h"

#include <optional>
#include <utility>

#include "channels/channel_calls.h"
#include "messaging/send_host.h"
#include "messaging/send_links.h"
#include "messaging/unsubscribe_words.h"
#include "messaging/unsubscriber.h"
#include "records/record_writer.h"
#include "shell/config_store.h"

namespace mervane {

namespace {

// The provider of SMS channel 9 gives each reply the task id its submission handed out.
bool RepliesNameTheSend(int channel) { return channel == 9; }

}  // namespace

ReplyPoller::Result ReplyPoller::Poll() {
    Result result;
    const ReplySpool spool(ReplySpool::InProgramFolder(m_host.ProgramFolder()));
    if (!m_spoolRead) {
        m_pending = spool.Read();
        m_spoolRead = true;
    }
    const std::size_t kept = m_pending.size();
    const std::string smsName = m_host.AccountName(AccountKind::Sms);
    const std::string mmsName = m_host.AccountName(AccountKind::Mms);
    const int sms = ParseChannelAccount(smsName, AccountKind::Sms).channel;
    const int mms = ParseChannelAccount(mmsName, AccountKind::Mms).channel;
    if (ChannelCalls::FetchesSmsReplies(sms)) Fetch(smsName, AccountKind::Sms, sms, result);
    // The Md platform keeps one reply box for both kinds: the SMS account's fetch emptied it.
    if (ChannelCalls::FetchesMmsReplies(mms) && !(mms == 4 && sms == 4))
        Fetch(mmsName, AccountKind::Mms, mms, result);
    if (m_pending.empty()) return result;
    // On disk before the first record is written: a crash in between loses nothing. A spool
    // that cannot be written leaves the replies in memory only.
    if (m_pending.size() != kept) spool.Write(m_pending);
    Store(result);
    spool.Write(m_pending);
    Unsubscribe(result);
    return result;
}

void ReplyPoller::Fetch(const std::string& accountName, AccountKind kind, int channel,
                        Result& result) {
    if (accountName.empty() || m_pending.size() >= kFetchBound) return;
    const std::optional<AdapterAccount> account = m_host.Account(accountName, kind);
    if (!account) return;
    // Each provider gets a buffer of its own, large enough for whatever one answer hands out.
    ReceivedBuffer buffer(kFetchCapacity);
    ++result.fetches;
    if (!m_host.Calls().FetchReplies(channel, *account, buffer)) ++result.fetchesFailed;
    // A failed call may still have handed out what it appended before it failed.
    for (const ReceivedMessage& message : buffer.Entries())
        m_pending.push_back(
            {message, RepliesNameTheSend(channel) && kind == AccountKind::Sms, channel});
}

void ReplyPoller::Store(Result& result) {
    const RecordWriter writer(m_host.ProgramFolder());
    const NameLookup lookup = [this](const std::string& number) {
        return m_host.LookupContactName(number);
    };
    const SendLinks links(m_host.ProgramFolder());
    std::deque<WaitingReply> unwritten;
    std::size_t tried = 0;
    for (WaitingReply& waiting : m_pending) {
        if (tried++ >= kStoredPerPoll) {
            unwritten.push_back(std::move(waiting));
            continue;
        }
        const ReceivedMessage& m = waiting.message;
        const RecordWriter::Result written =
            writer.WriteReceivedRecord({m.mobile, m.content, m.time, m.destId}, lookup);
        if (!written.ok) {
            unwritten.push_back(std::move(waiting));
            continue;
        }
        if (waiting.namesSend && !m.destId.empty()) links.AddReply(m.destId, written.fileName);
        result.stored.push_back({written.fileName, written.record});
        result.channels.push_back(waiting.channel);
    }
    m_pending = std::move(unwritten);
    result.pending = m_pending.size();
}

void ReplyPoller::Unsubscribe(Result& result) {
    if (result.stored.empty()) return;
    const ConfigStore config(m_host.ProgramFolder() / "Parameter");
    if (!config.ReadUnsubscribeEnabled()) return;
    const Unsubscriber unsubscriber(m_host.ProgramFolder(), [this](const std::string& number) {
        return m_host.LookupContactName(number);
    });
    Unsubscriber::Result done =
        unsubscriber.Apply(result.stored, UnsubscribeWords(config.ReadUnsubscribeWords()));
    result.unsubscribed = std::move(done.numbers);
    result.unsubscribeFailed = done.failed;
}

}  // namespace mervane
