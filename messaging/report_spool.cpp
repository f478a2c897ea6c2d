/*
 * Keeps delivery reports in an append-only file of batches. Append writes a batch's lines and then
 * one empty line, and flushes them with fdatasync before returning. Read splits the file back into
 * batches at the empty lines, and Remove deletes the file. Lines are built and split by the same
 * spool field helpers the reply spool uses.
 */
#include "messaging/report_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/files.h"
#include "messaging/spool_fields.h"

namespace mervane {

namespace {

// Goes on after short writes and retries on EINTR; a failed or zero-byte write returns false.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::filesystem::path ReportSpool::InProgramFolder(const std::filesystem::path& programFolder) {
    return programFolder / "LogMMSFile" / "StatusReports.spool";
}

std::string ReportSpool::Line(const ReportRecord& r) {
    return spool::Line({r.userCode, r.content1, r.sourceId, r.submitTime, r.doneTime, r.content2});
}

bool ReportSpool::Parse(std::string_view line, ReportRecord& r) {
    std::vector<std::string> f = spool::Fields(line);
    if (f.size() != 6) return false;
    r = {std::move(f[0]), std::move(f[1]), std::move(f[2]),
         std::move(f[3]), std::move(f[4]), std::move(f[5])};
    return true;
}

std::vector<std::vector<ReportRecord>> ReportSpool::Read() const {
    std::vector<std::vector<ReportRecord>> batches;
    const std::optional<std::string> bytes = files::ReadFile(m_file);
    if (!bytes) return batches;
    std::vector<ReportRecord> batch;
    std::size_t start = 0;
    while (start < bytes->size()) {
        const std::size_t end = bytes->find('\n', start);
        // A tail without a newline is never parsed, so a half-written line cannot become a report.
        if (end == std::string::npos) break;  // the tail of a write cut short
        const std::string_view line(bytes->data() + start, end - start);
        start = end + 1;
        ReportRecord report;
        // Several empty lines in a row make no empty batch; lines that fail to parse are dropped
        // without ending the batch.
        if (line.empty()) {
            if (!batch.empty()) batches.push_back(std::move(batch));
            batch.clear();
        } else if (Parse(line, report)) {
            batch.push_back(std::move(report));
        }
    }
    // A last batch with no empty line after it is still returned.
    if (!batch.empty()) batches.push_back(std::move(batch));
    return batches;
}

bool ReportSpool::Append(const std::vector<ReportRecord>& batch) const {
    std::string bytes;
    for (const ReportRecord& report : batch) bytes += Line(report);
    bytes += "\n";
    // O_APPEND puts each batch after the earlier ones; a new file is created readable only by its
    // owner.
    const int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes) && ::fdatasync(fd) == 0;
    // The descriptor is always closed; true only when writing, syncing and closing all succeeded.
    return ::close(fd) == 0 && ok;
}

bool ReportSpool::Remove() const {
    std::error_code error;
    std::filesystem::remove(m_file, error);
    return !files::FileExists(m_file);
}

}  // namespace mervane
