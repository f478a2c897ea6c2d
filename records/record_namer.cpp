/*
 * Writes a record's bytes to a hidden temporary file in the target folder, hard-links it under the
 * first free "<stamp>_<k>.txt" name, and then drops the temporary name. A taken name makes link
 * fail with EEXIST, which moves k upward. A per-folder memory of the last stamp and k, shared
 * across threads under a mutex, lets the next record with the same stamp start past the names
 * already used.
 */
#include "records/record_namer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "common/file_names.h"

namespace mervane {

namespace {

// A bound that only a folder filled on purpose could reach; better to fail than to loop.
constexpr std::int64_t kMaxK = 100'000'000;

// Per folder: the stamp and k of the last record this process named.
std::mutex g_lastMutex;
// Keyed by the folder path as given, so one folder spelled two ways gets two entries and only
// makes more link attempts.
std::map<std::filesystem::path, std::pair<std::string, std::int64_t>> g_last;

std::int64_t FirstK(const std::filesystem::path& folder, const std::string& stamp) {
    const std::lock_guard lock(g_lastMutex);
    const auto it = g_last.find(folder);
    // A new stamp, or a folder not named yet, starts at 1. After ("20120821093005", 4), that stamp
    // gets 5 and the next second's stamp gets 1.
    return it != g_last.end() && it->second.first == stamp ? it->second.second + 1 : 1;
}

void RememberK(const std::filesystem::path& folder, const std::string& stamp, std::int64_t k) {
    const std::lock_guard lock(g_lastMutex);
    g_last[folder] = {stamp, k};
}

// A record is an ordinary file of the user: the temporary file's 0600 gives way to what a
// plain creation would have given.
mode_t CreationMode() {
    static const mode_t mode = [] {
        // The umask can only be read by setting it, so it is set to 0 and put back at once. The
        // mode is worked out once per process; a mask of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop carries on after the written part and
        // retries a call that a signal interrupted.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

RecordNamer::Result Failure(const std::filesystem::path& path, int error) {
    RecordNamer::Result result;
    result.error = "记录文件写入失败: " + files::GbkName(path) + ": " + std::strerror(error);
    return result;
}

}  // namespace

std::string RecordNamer::FileName(const std::string& stamp14, std::int64_t k) {
    return stamp14 + "_" + std::to_string(k) + ".txt";
}

RecordNamer::Result RecordNamer::Create(const std::filesystem::path& folder,
                                        const std::string& stamp14, std::string_view bytes) {
    std::string temp = (folder / ".record-XXXXXX").string();
    // mkostemp replaces the XXXXXX inside temp and creates the file with mode 0600; O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Failure(folder, errno);
    const bool written = ::fchmod(fd, CreationMode()) == 0 && WriteAll(fd, bytes);
    // errno is saved before close can overwrite it, so a failed fchmod or write reports its own
    // error.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        // When the write succeeded, the failure came from close, and its errno is still current.
        const int error = written ? errno : writeError;
        ::unlink(temp.c_str());
        return Failure(folder, error);
    }

    Result result;
    // With _1 and _2 taken and no memory for the folder, link fails twice with EEXIST and the
    // record becomes _3.
    for (std::int64_t k = FirstK(folder, stamp14); k <= kMaxK; ++k) {
        const std::filesystem::path file = folder / FileName(stamp14, k);
        if (::link(temp.c_str(), file.c_str()) == 0) {
            RememberK(folder, stamp14, k);
            result.ok = true;
            result.file = file;
            break;
        }
        // Any error other than a taken name ends the search at once with that error.
        if (errno != EEXIST) {
            result = Failure(file, errno);
            break;
        }
    }
    // Only a run past kMaxK ends with neither success nor error, and it is reported as EEXIST. The
    // temporary name is removed in every case, because a linked final name keeps the data.
    if (!result.ok && result.error.empty()) result = Failure(folder, EEXIST);
    ::unlink(temp.c_str());
    return result;
}

}  // namespace mervane
