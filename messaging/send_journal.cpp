/*
 * Writes and reads the journal of one send. Create writes a magic line and the whole plan in one
 * synced write. A running send then appends intent, outcome, record, rebatch and end lines through
 * Append. Its descriptor keeps an exclusive flock for the life of the SendJournal object, and Open
 * and Running test that lock. Read replays the lines in order into a State: plan lines up to a
 * "planned" count that matches the entries, then batch lines that index state.batches, with
 * rebatch lines cutting the tail anew. Unfinished lists the journals that parse but have no end
 * line.
 */
#include "messaging/send_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "messaging/spool_fields.h"

namespace mervane {

namespace {

// The first line of every journal; Read rejects any file whose first whole line differs.
constexpr const char* kMagic = "MERVANE-SEND-JOURNAL 1";
constexpr const char* kExtension = ".journal";

// The whole text must parse as a decimal integer. Empty text, a trailing character or overflow
// gives fallback, so "12" gives 12 and "12x" gives fallback.
long long Number(const std::string& text, long long fallback = -1) {
    long long value = fallback;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// These names are written into "outcome" lines and OutcomeOf maps them back, so the two must
// match.
const char* OutcomeName(CallOutcome outcome) {
    switch (outcome) {
        case CallOutcome::Accepted:
            return "accepted";
        case CallOutcome::Refused:
            return "refused";
        case CallOutcome::Unreached:
            return "unreached";
        case CallOutcome::Unknown:
            break;
    }
    return "unknown";
}

// An unrecognised name gives nullopt. Read stores that as a missing outcome, so a started batch
// then counts as unknown.
std::optional<CallOutcome> OutcomeOf(const std::string& name) {
    for (CallOutcome outcome : {CallOutcome::Accepted, CallOutcome::Refused, CallOutcome::Unreached,
                                CallOutcome::Unknown})
        if (name == OutcomeName(outcome)) return outcome;
    return std::nullopt;
}

// Read rejects a plan line whose type name is not one of these four.
const char* TypeName(SendPlan::Type type) {
    switch (type) {
        case SendPlan::Type::Sms:
            return "sms";
        case SendPlan::Type::PersonalSms:
            return "personal-sms";
        case SendPlan::Type::Mms:
            return "mms";
        case SendPlan::Type::PersonalMms:
            break;
    }
    return "personal-mms";
}

std::optional<SendPlan::Type> TypeOf(const std::string& name) {
    for (auto type : {SendPlan::Type::Sms, SendPlan::Type::PersonalSms, SendPlan::Type::Mms,
                      SendPlan::Type::PersonalMms})
        if (name == TypeName(type)) return type;
    return std::nullopt;
}

// Local time as YYYYMMDDhhmmss. The 14 characters and the terminator fit in the 16-byte buffer.
std::string Now14() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return text;
}

// Loops because write may take fewer bytes than asked. EINTR retries. Any other error returns
// false and leaves errno set for the caller's strerror.
bool WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// The intent was written but no outcome, or an Unknown one, followed. The batch may have reached
// the provider, so it is neither resent nor counted as submitted.
bool IsUnknown(const SendJournal::Batch& batch) {
    return batch.started && (!batch.outcome || *batch.outcome == CallOutcome::Unknown);
}

}  // namespace

// Only batches whose outcome is Accepted add their recipients here.
std::size_t SendJournal::State::Submitted() const {
    std::size_t count = 0;
    for (const Batch& batch : batches)
        if (batch.outcome == CallOutcome::Accepted) count += batch.range.Count();
    return count;
}

std::size_t SendJournal::State::Unknown() const {
    std::size_t count = 0;
    for (const Batch& batch : batches)
        if (IsUnknown(batch)) count += batch.range.Count();
    return count;
}

// Refused and unreached batches count as pending together with unstarted ones, so a resume sends
// them again. Unknown batches are left out so their numbers never go out twice.
std::size_t SendJournal::State::Pending() const {
    std::size_t count = 0;
    for (const Batch& batch : batches)
        if (!batch.started || batch.outcome == CallOutcome::Refused ||
            batch.outcome == CallOutcome::Unreached)
            count += batch.range.Count();
    return count;
}

std::filesystem::path SendJournal::Folder(const std::filesystem::path& programFolder) {
    return programFolder / "SendJournal";
}

// One unstarted Batch per BatchRange of the plan, stamped with the current time; nothing is
// written to disk.
SendJournal::State SendJournal::Fresh(const SendPlan& plan) {
    State state;
    state.plan = plan;
    for (const BatchRange& range : plan.Batches()) state.batches.push_back({range});
    state.stamp = Now14();
    return state;
}

SendJournal::SendJournal(std::filesystem::path file, int fd) : m_file(std::move(file)), m_fd(fd) {}

SendJournal::~SendJournal() {
    if (m_fd >= 0) ::close(m_fd);
}

std::unique_ptr<SendJournal> SendJournal::Create(const std::filesystem::path& programFolder,
                                                 const SendPlan& plan, std::string& error) {
    // If the folder cannot be made, the open below fails and its error is reported.
    const std::filesystem::path folder = Folder(programFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    const std::string stamp = Now14();
    int fd = -1;
    std::filesystem::path file;
    // Tries the names stamp-pid-0 up to stamp-pid-999. O_EXCL turns an existing name into EEXIST,
    // which moves on to the next k; any other open error stops the loop. Two sends of one process
    // in the same second get -0 and -1.
    for (int k = 0; fd < 0 && k < 1000; ++k) {
        file = folder /
               (stamp + "-" + std::to_string(::getpid()) + "-" + std::to_string(k) + kExtension);
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    // errno still holds the last open failure here.
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // Held while the send runs: nobody else may go on with it meanwhile.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The whole plan in one write, then its closing line: a plan cut by a crash has no
    // "planned" line and reads as a send that never began.
    std::string bytes = std::string(kMagic) + "\n";
    // The 13 fields in the order Read takes them as f[0] to f[12]. Any change here must be matched
    // there. recordsMsgid is written as "1" or "0".
    bytes += spool::Line({"plan", std::string(TypeName(plan.type)), std::to_string(plan.channel),
                          plan.account, plan.time, plan.ext, std::to_string(plan.sendType),
                          std::to_string(plan.batchSize), plan.recordTime,
                          std::string(plan.recordsMsgid ? "1" : "0"),
                          std::to_string(plan.mmsSizeTenthsKb), std::to_string(plan.frame), stamp});
    bytes += spool::Line({"text", plan.text});
    bytes += spool::Line({"document", plan.document});
    for (const SendEntry& entry : plan.entries)
        bytes += spool::Line({"entry", entry.number, entry.name, entry.text});
    // Read accepts "planned" only when this count equals the entry lines it read, which tells a
    // whole plan from one cut short.
    bytes += spool::Line({"planned", std::to_string(plan.entries.size())});
    // The object owns fd from here. Resetting it on failure closes the descriptor, and so drops
    // the lock, before the file is removed.
    auto journal = std::unique_ptr<SendJournal>(new SendJournal(file, fd));
    if (!WriteAll(fd, bytes) || ::fdatasync(fd) != 0) {
        error = std::strerror(errno);
        journal.reset();
        std::filesystem::remove(file, ec);
        return nullptr;
    }
    return journal;
}

std::unique_ptr<SendJournal> SendJournal::Open(const std::filesystem::path& file,
                                               std::string& error) {
    // With O_APPEND every later write goes to the end of the file.
    const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    auto journal = std::unique_ptr<SendJournal>(new SendJournal(file, fd));
    // A send still running in another process (or window) is never continued beside it: its
    // numbers would go out twice.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "the send is still running";
        return nullptr;
    }
    // A crash may have torn the last line: end it, so the next line does not join it.
    char last = '\n';
    // pread takes the final byte without moving the offset. An empty file, or one that already
    // ends in a newline, needs nothing written.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n' &&
        !journal->Append("\n")) {
        error = std::strerror(errno);
        return nullptr;
    }
    return journal;
}

// False when there is no descriptor, when a write fails, or when fdatasync fails with sync on.
// sync defaults to true, so intents and outcomes are on disk before the caller goes on.
bool SendJournal::Append(const std::string& line, bool sync) {
    return m_fd >= 0 && WriteAll(m_fd, line) && (!sync || ::fdatasync(m_fd) == 0);
}

// Written before the provider call. Read marks the batch started and clears any earlier outcome,
// so a retried batch reads as unknown until its new outcome line arrives.
bool SendJournal::Intent(std::size_t batch, const std::string& account, int channel,
                         const std::string& ext) {
    return Append(
        spool::Line({"intent", std::to_string(batch), account, std::to_string(channel), ext}));
}

bool SendJournal::Rebatch(std::size_t first, std::size_t size) {
    return Append(spool::Line({"rebatch", std::to_string(first), std::to_string(size)}));
}

// Pops every trailing batch whose first entry is at or past first, then cuts the entries from
// first to the end into ranges of size (0 acts as 1). With 10 entries in [0,4),[4,8),[8,10),
// Rebatch(state,4,3) keeps [0,4) and adds [4,7),[7,10). The new batches take the next indexes, and
// later lines refer to them by those indexes.
void SendJournal::Rebatch(State& state, std::size_t first, std::size_t size) {
    auto& batches = state.batches;
    while (!batches.empty() && batches.back().range.first >= first) batches.pop_back();
    const std::size_t total = state.plan.entries.size();
    for (std::size_t start = first; start < total; start += std::max<std::size_t>(size, 1))
        batches.push_back({{start, std::min(start + std::max<std::size_t>(size, 1), total)}});
}

bool SendJournal::Outcome(std::size_t batch, const CallResult& result) {
    return Append(
        spool::Line({"outcome", std::to_string(batch), std::string(OutcomeName(result.outcome)),
                     std::to_string(result.code), result.messageId}));
}

bool SendJournal::Recorded(std::size_t batch, const std::string& recordFile) {
    // Not synced on its own: the next batch's intent (or the end) takes it to the disk. Lost
    // by a power cut, it only makes the recovery write that record again.
    return Append(spool::Line({"record", std::to_string(batch), recordFile}), false);
}

// Done and abandoned both count as ended, so Unfinished skips the journal from then on.
bool SendJournal::Finish(End end) {
    return Append(spool::Line({"end", std::string(end == End::Done ? "done" : "abandoned")}));
}

std::optional<SendJournal::State> SendJournal::Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();

    State state;
    bool planned = false;
    std::size_t start = 0;
    bool first = true;
    // Only whole lines count: a crash may leave the last one torn.
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(bytes.data() + start, end - start);
        if (first) {
            if (line != kMagic) return std::nullopt;
            first = false;
            continue;
        }
        const std::vector<std::string> f = spool::Fields(line);
        const std::string& key = f[0];
        // Until "planned", only plan, text, document and entry lines may appear. Any other line, a
        // batch line included, rejects the whole file.
        if (!planned) {
            SendPlan& plan = state.plan;
            if (key == "plan" && f.size() >= 13) {
                const auto type = TypeOf(f[1]);
                if (!type) return std::nullopt;
                plan.type = *type;
                plan.channel = static_cast<int>(Number(f[2]));
                plan.account = f[3];
                plan.time = f[4];
                plan.ext = f[5];
                plan.sendType = static_cast<int>(Number(f[6], 1));
                // A batch size below 1, or one that does not parse, becomes 1.
                plan.batchSize = static_cast<std::size_t>(std::max(Number(f[7], 1), 1LL));
                plan.recordTime = f[8];
                plan.recordsMsgid = f[9] == "1";
                plan.mmsSizeTenthsKb = Number(f[10], 0);
                plan.frame = static_cast<int>(Number(f[11], -1));
                state.stamp = f[12];
            } else if (key == "text" && f.size() >= 2) {
                plan.text = f[1];
            } else if (key == "document" && f.size() >= 2) {
                plan.document = f[1];
            } else if (key == "entry" && f.size() >= 4) {
                plan.entries.push_back({f[1], f[2], f[3]});
            } else if (key == "planned" && f.size() >= 2 &&
                       Number(f[1]) == static_cast<long long>(plan.entries.size())) {
                planned = true;
                // Batches are cut only now, so every later line indexes a complete list.
                for (const BatchRange& range : plan.Batches()) state.batches.push_back({range});
            } else {
                return std::nullopt;
            }
            continue;
        }
        // The batch index comes from the second field; a missing or non-numeric field gives -1,
        // which leaves batch null.
        const long long index = f.size() >= 2 ? Number(f[1]) : -1;
        Batch* batch = index >= 0 && index < static_cast<long long>(state.batches.size())
                           ? &state.batches[static_cast<std::size_t>(index)]
                           : nullptr;
        // After the plan, unknown keys and lines naming an out-of-range batch are skipped rather
        // than rejecting the file.
        if (key == "intent" && batch && f.size() >= 4) {
            batch->started = true;
            batch->outcome.reset();
            batch->account = f[2];
            batch->channel = static_cast<int>(Number(f[3], 0));
            // A four-field intent leaves ext empty.
            batch->ext = f.size() >= 5 ? f[4] : std::string();
        } else if (key == "outcome" && batch && f.size() >= 5) {
            batch->outcome = OutcomeOf(f[2]);
            batch->code = static_cast<int>(Number(f[3], 0));
            batch->messageId = f[4];
        } else if (key == "record" && batch && f.size() >= 3) {
            batch->record = f[2];
        } else if (key == "rebatch" && f.size() >= 3 && index >= 0 &&
                   static_cast<std::size_t>(index) < state.plan.entries.size()) {
            Rebatch(state, static_cast<std::size_t>(index),
                    static_cast<std::size_t>(std::max(Number(f[2], 1), 1LL)));
        } else if (key == "end" && f.size() >= 2) {
            // A later end line overrides an earlier one.
            state.end = f[1] == "done" ? End::Done : End::Abandoned;
        }
    }
    if (!planned) return std::nullopt;
    return state;
}

// A non-blocking shared lock fails with EWOULDBLOCK only while the exclusive lock of Create or
// Open is held. Any other failure, or a file that will not open, reads as not running. Closing the
// descriptor drops any probe lock that was taken.
bool SendJournal::Running(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool running = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return running;
}

std::vector<std::filesystem::path> SendJournal::Unfinished(
    const std::filesystem::path& programFolder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be listed sets ec and gives an empty list.
    for (const auto& item : std::filesystem::directory_iterator(Folder(programFolder), ec)) {
        if (item.path().extension() != kExtension) continue;
        const auto state = Read(item.path());
        // Files that fail to parse are left out, and so are those with an end line.
        if (state && !state->end) files.push_back(item.path());
    }
    // Names begin with the time of the send.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace mervane
