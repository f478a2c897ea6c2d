/*
 * Provides POSIX file helpers. AtomicReplace writes a hidden temporary beside the target and
 * renames it over the target. ReadFile and the std::filesystem wrappers report failure as false or
 * nullopt instead of throwing. MoveToTrash moves a file into the user's Trash folder with a
 * matching .trashinfo record, and WriteAll serves both writers.
 */
#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

namespace mervane::files {

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // write may store fewer bytes than asked, and a signal may interrupt it. The loop retries
        // on EINTR and continues from where it stopped.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    // An empty parent means the current folder; a failure to open or sync is ignored.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool AtomicReplace(const fs::path& path, std::string_view bytes) {
    if (path.filename().empty()) return false;
    fs::path folder = path.parent_path();
    // The temporary lies in the target's folder, so the rename stays on one file system and
    // replaces the target in one step. mkostemp fills in the XXXXXX.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return false;

    struct stat old {};
    mode_t mode = 0;
    // An existing file keeps its permission bits. A new one gets 0666 less the umask, which is
    // read by setting it and then restoring it.
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close runs even after a failed write, and its own failure also counts.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(pattern.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(pattern.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself durable.
    SyncFolder(folder);
    return true;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    std::string bytes;
    // The size is only a reservation hint; reading still continues to end of file.
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    // The last short read sets failbit, but gcount still holds its bytes, so they are appended
    // before the loop ends. bad() then separates read errors from end of file.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool CopyFile(const fs::path& from, const fs::path& to, bool overwrite) {
    std::error_code ec;
    auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, options, ec) && !ec;
}

bool DeleteTree(const fs::path& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !ec;
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

bool DirExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool MakeDir(const fs::path& path) {
    std::error_code ec;
    fs::create_directory(path, ec);
    return !ec && DirExists(path);
}

std::string EncodeTrashPath(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // Letters, digits, "-_.~" and '/' stay; any other byte becomes upper-case %XX, so a space
        // becomes "%20".
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

namespace {

fs::path TrashFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when it is an absolute path. If HOME is also unset or empty, the
    // result is empty and MoveToTrash fails.
    if (dataHome && *dataHome == '/') return fs::path(dataHome) / "Trash";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return fs::path(home) / ".local" / "share" / "Trash";
}

bool MakeDirs(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec || !fs::is_directory(path, ec)) return false;
    return true;
}

}  // namespace

bool MoveToTrash(const fs::path& path) {
    std::error_code ec;
    fs::path source = fs::absolute(path, ec).lexically_normal();
    if (ec || !FileExists(source)) return false;
    // A path given with a trailing '/' is named by its last real component.
    if (source.filename().empty()) source = source.parent_path();
    fs::path trash = TrashFolder();
    if (trash.empty() || !MakeDirs(trash / "files") || !MakeDirs(trash / "info")) return false;
    ::chmod(trash.c_str(), 0700);

    const std::string base = source.filename().string();
    const std::string stem = source.stem().string();
    const std::string ext = source.extension().string();
    char date[32];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string info =
        "[Trash Info]\nPath=" + EncodeTrashPath(source.string()) + "\nDeletionDate=" + date + "\n";

    // The info file is created exclusively first: it reserves the name against other programs
    // trashing at the same moment.
    for (int n = 1; n < 10000; ++n) {
        // The first try keeps the name, and later tries number it before the extension:
        // "report.xls" becomes "report.2.xls", then "report.3.xls".
        std::string name = n == 1 ? base : stem + "." + std::to_string(n) + ext;
        fs::path infoPath = trash / "info" / (name + ".trashinfo");
        fs::path target = trash / "files" / name;
        int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = WriteAll(fd, info);
        ok = ::close(fd) == 0 && ok;
        if (ok && FileExists(target)) {  // a stray file without info: take another name
            ::unlink(infoPath.c_str());
            continue;
        }
        // rename fails across file systems, and the reserved info file is then removed.
        if (ok) ok = ::rename(source.c_str(), target.c_str()) == 0;
        if (!ok) ::unlink(infoPath.c_str());
        return ok;
    }
    return false;
}

}  // namespace mervane::files
