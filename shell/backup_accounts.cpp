#include "shell/backup_accounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "common/digest.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// The file is made readable by its owner only before the first value reaches it; the atomic
// replace of every later write keeps that mode.
void ProtectFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the write that follows fails and reports it
    ::fchmod(fd, 0600);
    ::close(fd);
}

std::string Key(const char* prefix, const char* field) { return std::string(prefix) + field; }

constexpr const char* kSms = "Sms";
constexpr const char* kMms = "Mms";

}  // namespace

BackupAccount BackupAccount::Cut() const {
    return {gbk::Cut(account, kAccountBytes), gbk::Cut(password, kPasswordBytes),
            gbk::Cut(ext, kExtBytes)};
}

BackupAccounts::BackupAccounts(const std::filesystem::path& parameterFolder,
                               const ProxySecret& secret)
    : m_file(parameterFolder / kFileName), m_secret(secret) {}

std::string BackupAccounts::SectionOf(const std::string& user) { return HexEncode(user); }

void BackupAccounts::Load(const std::string& user) {
    m_section = user.empty() ? std::string() : SectionOf(user);
    m_sms = {};
    m_mms = {};
    if (m_section.empty()) return;
    IniBatch batch(m_file);
    m_sms = Read(kSms);
    m_mms = Read(kMms);
}

BackupAccount BackupAccounts::Read(const char* prefix) const {
    BackupAccount read;
    for (auto [field, value] :
         {std::pair{"Account", &read.account}, std::pair{"Password", &read.password},
          std::pair{"Ext", &read.ext}}) {
        const auto plain = m_secret.Decipher(m_file.GetString(m_section, Key(prefix, field), ""));
        // Made under another installation's key: the whole account is unusable.
        if (!plain) return {};
        *value = *plain;
    }
    return read.Cut();
}

bool BackupAccounts::Save() {
    if (m_section.empty()) return false;
    // Every value enciphered before the file is touched, so that a failure leaves it whole.
    std::vector<std::pair<std::string, std::string>> values;
    for (auto [prefix, account] : {std::pair{kSms, &m_sms}, std::pair{kMms, &m_mms}}) {
        for (auto [field, value] :
             {std::pair{"Account", &account->account}, std::pair{"Password", &account->password},
              std::pair{"Ext", &account->ext}}) {
            auto stored = m_secret.Encipher(*value);
            if (!stored) return false;
            values.emplace_back(Key(prefix, field), std::move(*stored));
        }
    }
    ProtectFile(m_file.Path());
    IniBatch batch(m_file);
    for (const auto& [key, stored] : values) m_file.WriteString(m_section, key, stored);
    return batch.Commit();
}

}  // namespace mervane
