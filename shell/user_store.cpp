/*
 * Keeps user records as fixed-size enciphered blocks in one file, record i at offset i times
 * UserRecord::kSize, with the 16-byte key in a file of its own. ToBytes and FromBytes place the
 * fields at fixed offsets inside a zero-filled block. ReadRecord seeks to a block and deciphers
 * it; FindUser and CheckPassword build on it, and WriteUser enciphers and overwrites or appends.
 * Each call opens and closes the file itself, so no handle is held between calls.
 */
#include "shell/user_store.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/gbk.h"

namespace mervane {

namespace {

// Field offsets of the plain record.
constexpr std::size_t kName = 0, kPassword = 32, kSmsAccount = 48, kSmsConfirmed = 79,
                      kSmsPassword = 80, kMmsAccount = 96, kMmsConfirmed = 127, kMmsPassword = 128;

// Copies at most maxBytes, cut by gbk::CutBytes, and writes no terminator; the zero-filled block
// supplies it when the text is shorter than its field.
void PutField(std::array<std::uint8_t, UserRecord::kSize>& out, std::size_t at, std::size_t maxBytes,
              const std::string& text) {
    const std::string_view cut = gbk::CutBytes(text, maxBytes);
    std::memcpy(out.data() + at, cut.data(), cut.size());
}

std::string GetField(const std::array<std::uint8_t, UserRecord::kSize>& in, std::size_t at,
                     std::size_t fieldBytes) {
    const char* p = reinterpret_cast<const char*>(in.data() + at);
    // strnlen stops at the first zero or at fieldBytes, so a field filled to its end still reads
    // without running into the next one.
    return std::string(p, strnlen(p, fieldBytes));
}

}  // namespace

std::array<std::uint8_t, UserRecord::kSize> UserRecord::ToBytes() const {
    std::array<std::uint8_t, kSize> out{};
    // Writing at most 31 bytes into the 32-byte name field leaves byte 31 zero; passwords likewise
    // leave the last of their 16 bytes zero.
    PutField(out, kName, 31, name);
    PutField(out, kPassword, 15, password);
    // The account fields span 31 bytes, 48 to 78 and 96 to 126, because the confirmed flags sit at
    // bytes 79 and 127.
    PutField(out, kSmsAccount, 31, smsAccount);
    out[kSmsConfirmed] = smsConfirmed ? 1 : 0;
    PutField(out, kSmsPassword, 15, smsPassword);
    PutField(out, kMmsAccount, 31, mmsAccount);
    out[kMmsConfirmed] = mmsConfirmed ? 1 : 0;
    PutField(out, kMmsPassword, 15, mmsPassword);
    return out;
}

UserRecord UserRecord::FromBytes(const std::array<std::uint8_t, kSize>& in) {
    UserRecord r;
    r.name = GetField(in, kName, 32);
    r.password = GetField(in, kPassword, 16);
    r.smsAccount = GetField(in, kSmsAccount, 31);
    // Only the byte value 1 counts as confirmed.
    r.smsConfirmed = in[kSmsConfirmed] == 1;
    r.smsPassword = GetField(in, kSmsPassword, 16);
    r.mmsAccount = GetField(in, kMmsAccount, 31);
    r.mmsConfirmed = in[kMmsConfirmed] == 1;
    r.mmsPassword = GetField(in, kMmsPassword, 16);
    return r;
}

std::optional<std::array<std::uint8_t, 16>> LoadOrCreateUserKey(const std::filesystem::path& file) {
    std::array<std::uint8_t, 16> key{};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t got = ::read(fd, key.data(), key.size());
        char extra;
        // The existing file must hold exactly 16 bytes: a shorter or longer one yields nullopt and
        // is left as it is rather than replaced.
        const bool exact = got == static_cast<ssize_t>(key.size()) && ::read(fd, &extra, 1) == 0;
        ::close(fd);
        if (!exact) return std::nullopt;
        return key;
    }
    // A new key is made only when the file cannot be opened; a short random read gives nullopt.
    if (getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) return std::nullopt;
    // Written beside and renamed, so that a crash never leaves a short key behind.
    const std::filesystem::path temp = file.string() + ".new";
    // Created with mode 0600, so only the owning user can read or write it.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // On any failure the temporary file is removed and no key is returned.
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        return std::nullopt;
    }
    return key;
}

UserStore::UserStore(std::filesystem::path file, const std::array<std::uint8_t, 16>& key)
    : m_file(std::move(file)), m_cipher(key) {}

std::optional<UserRecord> UserStore::ReadRecord(std::FILE* file, long index) const {
    std::array<std::uint8_t, UserRecord::kSize> bytes;
    // A failed seek or a short read, including reading past the last whole record, gives nullopt.
    if (std::fseek(file, index * static_cast<long>(UserRecord::kSize), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return std::nullopt;
    m_cipher.Decrypt(bytes.data(), bytes.size());
    return UserRecord::FromBytes(bytes);
}

int UserStore::FindUser(const std::string& name) const {
    std::FILE* file = std::fopen(m_file.c_str(), "rb");
    if (!file) return -1;
    int found = -1;
    for (long i = 0;; ++i) {
        // The scan ends at the first block that cannot be read in full, which FindUser treats as
        // the end of the file.
        const auto record = ReadRecord(file, i);
        if (!record) break;
        if (record->name == name) {
            found = static_cast<int>(i);
            break;
        }
    }
    std::fclose(file);
    return found;
}

bool UserStore::CheckPassword(int index, const std::string& password, CurrentUser& user) const {
    if (index < 0) return false;
    std::FILE* file = std::fopen(m_file.c_str(), "rb");
    if (!file) return false;
    const auto record = ReadRecord(file, index);
    std::fclose(file);
    // On a match only the account fields and flags are copied; the caller fills in the name,
    // password and index.
    if (!record || record->password != password) return false;
    user.record.smsAccount = record->smsAccount;
    user.record.smsPassword = record->smsPassword;
    user.record.mmsAccount = record->mmsAccount;
    user.record.mmsPassword = record->mmsPassword;
    user.record.smsConfirmed = record->smsConfirmed;
    user.record.mmsConfirmed = record->mmsConfirmed;
    return true;
}

bool UserStore::WriteUser(CurrentUser& user, int index) const {
    const int fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (index < 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return false;
        }
        // A short record left at the end by an interrupted write can never be read; the new
        // record takes its place instead of landing out of step behind it.
        index = static_cast<int>(st.st_size / static_cast<off_t>(UserRecord::kSize));
    }
    auto bytes = user.record.ToBytes();
    m_cipher.Encrypt(bytes.data(), bytes.size());
    // Computed in off_t so that multiplying the index by the record size cannot overflow an int.
    const off_t at = static_cast<off_t>(index) * static_cast<off_t>(UserRecord::kSize);
    const bool written = ::pwrite(fd, bytes.data(), bytes.size(), at) ==
                             static_cast<ssize_t>(bytes.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    // The index is recorded only after the write and the fsync both succeed, so a failed append
    // leaves the user's index unchanged.
    if (written) user.index = index;
    return written;
}

}  // namespace mervane
