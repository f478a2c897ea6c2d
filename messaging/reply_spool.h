#pragma once

#include <deque>
#include <filesystem>

#include "channels/received_buffer.h"

namespace mervane {

// A reply the provider has handed out and no record holds yet.
struct WaitingReply {
    ReceivedMessage message;
    bool namesSend = false;  // its destination is the message id of the send it answers
    int channel = -1;        // the channel that handed it out
};

// The replies waiting for their record, on disk, so that neither the end of the program (the
// command line polls once per run) nor a crash loses what the providers no longer hold. One
// line per reply: number, text, time, destination, 1 or 0 for namesSend, and the channel.
class ReplySpool {
public:
    explicit ReplySpool(std::filesystem::path file) : m_file(std::move(file)) {}

    static std::filesystem::path InProgramFolder(const std::filesystem::path& programFolder);

    // None when there is no spool.
    std::deque<WaitingReply> Read() const;
    // Replaces the spool with these replies (atomically); an empty list removes it. False when
    // the spool could not be written.
    bool Write(const std::deque<WaitingReply>& replies) const;

private:
    std::filesystem::path m_file;
};

}  // namespace mervane
