#pragma once

#include <filesystem>
#include <string>

#include "common/ini.h"
#include "shell/proxy_secret.h"

namespace mervane {

// A provider account a send turns to when the main account's provider refuses: the account
// name as the system page takes it (with its channel prefix), its password and the extension
// number sent with it. An empty account name means there is none.
struct BackupAccount {
    static constexpr std::size_t kAccountBytes = 31;
    static constexpr std::size_t kPasswordBytes = 15;
    static constexpr std::size_t kExtBytes = 8;

    std::string account;
    std::string password;
    std::string ext;

    bool IsSet() const { return !account.empty(); }
    // The same account cut to the limits of its fields.
    BackupAccount Cut() const;
    bool operator==(const BackupAccount&) const = default;
};

// One user's backup SMS and MMS accounts in Parameter/Backup.ini: a section per user, every
// value enciphered with the user-file key as the proxy password is (ProxySecret), the file
// readable by its owner only. User.bin keeps its records as they are; an installation without
// Backup.ini simply has no backup accounts.
class BackupAccounts {
public:
    static constexpr const char* kFileName = "Backup.ini";

    BackupAccounts(const std::filesystem::path& parameterFolder, const ProxySecret& secret);

    // Reads the user's accounts; a missing file or section, or a value enciphered under
    // another key, reads as no account.
    void Load(const std::string& user);
    const BackupAccount& Sms() const { return m_sms; }
    const BackupAccount& Mms() const { return m_mms; }
    // Cut to the fields' limits; nothing is written before Save.
    void SetSms(const BackupAccount& account) { m_sms = account.Cut(); }
    void SetMms(const BackupAccount& account) { m_mms = account.Cut(); }
    // Writes both accounts of the loaded user with one atomic replace. False when nothing
    // was written (no user loaded, no random bytes, the file cannot be written).
    bool Save();

    // The section of a user: the name's bytes in hexadecimal, because section names match
    // without regard to letter case while user names do not, and a name may hold any byte.
    static std::string SectionOf(const std::string& user);

private:
    BackupAccount Read(const char* prefix) const;

    IniFile m_file;
    const ProxySecret& m_secret;
    std::string m_section;
    BackupAccount m_sms;
    BackupAccount m_mms;
};

}  // namespace mervane
