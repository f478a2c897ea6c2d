#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "channels/received_buffer.h"
#include "messaging/reply_spool.h"
#include "records/record_folder.h"
#include "shell/channel_account.h"

namespace mervane {

class SendHost;

// The reply poll: asks the channels of the user's SMS and MMS accounts for the replies they
// hold and stores each one as a received-message record. The providers hand every reply out
// only once, so nothing they handed out is dropped: a poll stores at most the buffer's 1000
// replies and keeps the rest for the next poll, and a reply whose record could not be written
// is kept too and stored first by the next poll (it is announced once it is on disk). What is
// kept is spooled to disk, so the next poll may be the next run of the program. A reply that
// names the send it answers is filed with that send (SendLinks).
class ReplyPoller {
public:
    // While this many replies wait (kept or fetched in this poll), no further provider is
    // asked: what the providers still hold stays with them until the next poll.
    static constexpr std::size_t kFetchBound = 800;
    // Replies stored per poll, and replies taken from one provider's answer at most.
    static constexpr std::size_t kStoredPerPoll = ReceivedBuffer::kCapacity;
    static constexpr int kFetchCapacity = 100000;

    struct Result {
        std::vector<RecordEntry> stored;  // the records written by this poll, in buffer order
        std::vector<int> channels;        // the channel each stored reply came through
        int fetches = 0;                  // provider calls made
        int fetchesFailed = 0;            // of those, calls that failed (they add nothing)
        std::size_t pending = 0;          // replies kept for the next poll
        // Senders of stored replies that were only an unsubscribe word, put on the blacklist
        // by this poll (see Unsubscriber; [退订] Enabled switches it off).
        std::vector<std::string> unsubscribed;
        std::size_t unsubscribeFailed = 0;  // unsubscribe replies the blacklist could not take
    };

    explicit ReplyPoller(SendHost& host) : m_host(host) {}

    // One poll. The caller checks the receive switch (PermitRecvSMS) first. The first poll
    // takes up what an earlier run left in the spool of the host's program folder.
    Result Poll();

    // The replies kept for the next poll, oldest first.
    const std::deque<WaitingReply>& Pending() const { return m_pending; }

private:
    void Fetch(const std::string& accountName, AccountKind kind, int channel, Result& result);
    void Store(Result& result);
    void Unsubscribe(Result& result);

    SendHost& m_host;
    bool m_spoolRead = false;
    std::deque<WaitingReply> m_pending;
};

}  // namespace mervane
