#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "channels/channel_calls.h"
#include "messaging/send_plan.h"

namespace mervane {

// The crash-safe account of one send: one append-only file per send in "SendJournal/" of the
// program folder (mode 0600), flushed to the disk (fdatasync) before and after every provider
// call. It holds the plan, then for each batch its intent (written before the call), its
// outcome (after the call) and the record written for it. Reading it back tells what reached a
// provider, what may have, and what never left.
class SendJournal {
public:
    // How a send ended. A send that failed or was stopped has not ended: what it did not send
    // stays open for resuming until the user lets it go.
    enum class End { Done, Abandoned };

    // What the journal says of one batch.
    struct Batch {
        BatchRange range;
        bool started = false;                // an intent was written
        std::optional<CallOutcome> outcome;  // none: started and never finished (unknown)
        int code = 0;
        std::string messageId;
        std::string account;                 // the account it went through
        int channel = 0;
        std::string ext;                     // that account's extension number
        std::string record;                  // the record file's name; empty: none written yet
    };
    struct State {
        SendPlan plan;
        std::vector<Batch> batches;  // in plan order, one per BatchRange of the plan
        std::optional<End> end;      // none: the send did not finish
        std::string stamp;           // when the send began, 14 digits
        // Counts of recipients.
        std::size_t Submitted() const;  // accepted batches
        std::size_t Unknown() const;    // started, outcome unknown or Unknown
        std::size_t Pending() const;    // never started, or refused / unreached (not sent)
    };

    // The journal folder of a program folder.
    static std::filesystem::path Folder(const std::filesystem::path& programFolder);

    // Creates the journal of a new send with its plan; nullptr (and error) when it cannot be
    // written: then nothing may be sent.
    static std::unique_ptr<SendJournal> Create(const std::filesystem::path& programFolder,
                                               const SendPlan& plan, std::string& error);
    // Opens an existing journal to go on with it (appending); refused (nullptr) while its send
    // is still running.
    static std::unique_ptr<SendJournal> Open(const std::filesystem::path& file,
                                             std::string& error);
    // The state of a new send of the plan: every batch unsent.
    static State Fresh(const SendPlan& plan);
    // Reads a journal; nullopt when the file is not one (or its plan was never completely
    // written, so nothing was sent). A torn last line is ignored.
    static std::optional<State> Read(const std::filesystem::path& file);
    // True while a send holds the journal (in this or another process).
    static bool Running(const std::filesystem::path& file);
    // The journals whose send did not finish, oldest first (running ones included).
    static std::vector<std::filesystem::path> Unfinished(const std::filesystem::path& programFolder);

    ~SendJournal();
    const std::filesystem::path& File() const { return m_file; }

    // Each returns false when the line could not be written and synced; the send must stop.
    bool Intent(std::size_t batch, const std::string& account, int channel,
                const std::string& ext = "");
    // From entry `first` on (the first entry of a batch never sent), the send goes on in
    // batches of `size`: the batches from there are cut anew and numbered on.
    bool Rebatch(std::size_t first, std::size_t size);
    // The same cut applied to a state.
    static void Rebatch(State& state, std::size_t first, std::size_t size);
    bool Outcome(std::size_t batch, const CallResult& result);
    bool Recorded(std::size_t batch, const std::string& recordFile);
    bool Finish(End end);

private:
    SendJournal(std::filesystem::path file, int fd);
    bool Append(const std::string& line, bool sync = true);

    std::filesystem::path m_file;
    int m_fd = -1;
};

}  // namespace mervane
