#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/des3.h"

namespace mervane {

// One user of the installation, as a record of User.bin holds it (plain form).
struct UserRecord {
    static constexpr std::size_t kSize = 160;

    std::string name;         // at most 31 bytes
    std::string password;     // at most 15
    std::string smsAccount;   // at most 31
    bool smsConfirmed = false;
    std::string smsPassword;  // at most 15
    std::string mmsAccount;   // at most 31
    bool mmsConfirmed = false;
    std::string mmsPassword;  // at most 15

    std::array<std::uint8_t, kSize> ToBytes() const;
    static UserRecord FromBytes(const std::array<std::uint8_t, kSize>& bytes);
};

// The logged-in user: the record, its index in User.bin and the confirmed flags (bit 0 the SMS
// account, bit 1 the MMS account).
struct CurrentUser {
    UserRecord record;
    int index = -1;
    std::uint8_t Flags() const {
        return static_cast<std::uint8_t>((record.smsConfirmed ? 1 : 0) | (record.mmsConfirmed ? 2 : 0));
    }
};

// The key of the user file: 16 random bytes made at the first start in the Parameter folder
// (readable by the owner only) and read at every later start.
std::optional<std::array<std::uint8_t, 16>> LoadOrCreateUserKey(const std::filesystem::path& file);

// Parameter/User.bin: fixed 160-byte records, each enciphered block by block.
class UserStore {
public:
    UserStore(std::filesystem::path file, const std::array<std::uint8_t, 16>& key);

    // The index of the first record whose name equals name byte for byte, or -1.
    int FindUser(const std::string& name) const;
    // Compares the record's password with password; when equal, the record's accounts and
    // confirmed flags are copied into user.
    bool CheckPassword(int index, const std::string& password, CurrentUser& user) const;
    // Writes user as one record: appended with index -1 (the user then gets its index), else
    // over the record at index. False when the file cannot be written.
    bool WriteUser(CurrentUser& user, int index) const;

private:
    std::optional<UserRecord> ReadRecord(std::FILE* file, long index) const;

    std::filesystem::path m_file;
    TripleDes m_cipher;
};

}  // namespace mervane
