/*
 * Reads and writes the settings of sysconfig.ini and Userlogin.ini through two IniFile objects.
 * Each read supplies a default, so a missing key still yields a usable value. Keys that belong
 * together are read or written inside one IniBatch on the same file, and WriteProxy reports that
 * batch's Commit result. Every write to Userlogin.ini is preceded by ProtectUserLogin, which makes
 * the file owner-only before a credential lands in it. The proxy password passes through
 * ProxySecret in both directions, and ReadProxy rewrites a clear-text one in enciphered form.
 */
#include "shell/config_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace mervane {

namespace {
// Section and key names of the two files, as stored.
constexpr const char* kSecPhone = "电话号码";
constexpr const char* kSecSms = "短消息";
constexpr const char* kSecMmsGroup = "彩信组";
constexpr const char* kSecPicture = "图片";
constexpr const char* kSecPlayTime = "播放时间";
constexpr const char* kSecTitle = "手机报标题";
constexpr const char* kSecImobile = "百分通联";
constexpr const char* kSecUsers = "用户名";
constexpr const char* kSecExtension = "扩展通道";
constexpr const char* kSecNetwork = "网络参数";
constexpr const char* kSecForward = "回复转移";
constexpr const char* kSecUnsubscribe = "退订";
constexpr const char* kDefaultUnsubscribeWords = "TD/T/退订/取消/退出";
}  // namespace

// Members are initialised in their declared order, which puts m_userLoginPath before m_userLogin.
// Moving m_userLogin above it in the class would build the IniFile from a still empty path.
ConfigStore::ConfigStore(const std::filesystem::path& parameterFolder)
    : m_userLoginPath(parameterFolder / "Userlogin.ini"),
      m_sys(parameterFolder / "sysconfig.ini"),
      m_userLogin(m_userLoginPath) {}

// The mode given to open applies only when the file is created, so fchmod is what narrows an
// existing file whose mode was wider.
void ConfigStore::ProtectUserLogin() {
    const int fd = ::open(m_userLoginPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the write that follows fails and reports it
    ::fchmod(fd, 0600);
    ::close(fd);
}

// 5000 is returned when the key cannot be read.
int ConfigStore::ReadMaxSelectPhoneNumber() const {
    return m_sys.GetInt(kSecPhone, "MaxSelectPhoneNumber", 5000);
}

void ConfigStore::ReadSmsSettings(StartSettings& s) const {
    s.saveOldSms = m_sys.GetInt(kSecSms, "SaveOldSMS", 0);
    s.reportSms = m_sys.GetInt(kSecSms, "ReportSMS", 0);
    s.permitRecvSms = m_sys.GetInt(kSecSms, "PermitRecvSMS", 1);
    s.statusReport = m_sys.GetInt(kSecSms, "StatusReport", 0);
}

void ConfigStore::ReadMmsSettings(StartSettings& s) const {
    // A stored 25 reads as 10, while 20 and any lower value, zero and negatives included, pass
    // through unchanged.
    s.sendMmsGroup = NormaliseSendMmsGroup(m_sys.GetInt(kSecMmsGroup, "SendMMSGroup", 10));
    s.fileSize = m_sys.GetInt(kSecMmsGroup, "FileSize", 50);
    s.autoCompress = m_sys.GetInt(kSecPicture, "AutoCompress", 1);
    s.imageWidth = m_sys.GetInt(kSecPicture, "ImageWidth", 176);
    s.imageHeight = m_sys.GetInt(kSecPicture, "ImageHeight", 220);
    s.defaultPlayTime = m_sys.GetInt(kSecPlayTime, "DefaultPlayTime", 5);
}

void ConfigStore::ReadImobileSettings(StartSettings& s) const {
    s.scorpIdSms = m_sys.GetString(kSecImobile, "SCORPIDSMS", "", 512);
    s.scorpIdMms = m_sys.GetString(kSecImobile, "SCORPIDMMS", "", 512);
    s.sprdIdSms = m_sys.GetString(kSecImobile, "SPRDIDSMS", "2012821", 512);
    s.sprdIdMms = m_sys.GetString(kSecImobile, "SPRDIDMMS", "2012821", 512);
}

std::string ConfigStore::ReadDefaultMmsTitle() const {
    return m_sys.GetString(kSecTitle, "DefaultMMSTitle", "企业手机报", 61);
}

void ConfigStore::WritePermitRecvSms(bool permit) {
    m_sys.WriteString(kSecSms, "PermitRecvSMS", permit ? "1" : "0");
}

bool ConfigStore::ReadUnsubscribeEnabled() const {
    return m_sys.GetInt(kSecUnsubscribe, "Enabled", 1) != 0;
}

std::string ConfigStore::ReadUnsubscribeWords() const {
    return m_sys.GetString(kSecUnsubscribe, "Words", kDefaultUnsubscribeWords, 512);
}

bool ConfigStore::WriteUnsubscribeEnabled(bool enabled) {
    return m_sys.WriteString(kSecUnsubscribe, "Enabled", enabled ? "1" : "0");
}

bool ConfigStore::WriteUnsubscribeWords(const std::string& joined) {
    return m_sys.WriteString(kSecUnsubscribe, "Words", joined);
}

void ConfigStore::WriteFileSize(int kilobytes) { m_sys.WriteInt(kSecMmsGroup, "FileSize", kilobytes); }

// The three picture keys are written inside one batch on sysconfig.ini.
void ConfigStore::WritePictureSettings(int autoCompress, int width, int height) {
    IniBatch batch(m_sys);
    m_sys.WriteInt(kSecPicture, "AutoCompress", autoCompress);
    m_sys.WriteInt(kSecPicture, "ImageWidth", width);
    m_sys.WriteInt(kSecPicture, "ImageHeight", height);
}

RecentUsers ConfigStore::ReadRecentUsers() const {
    RecentUsers users;
    IniBatch batch(m_userLogin);
    // Keys User1 to User10 fill indexes 0 to 9, and a missing key gives an empty name.
    for (int i = 0; i < kRecentUserCount; ++i)
        users[i] = m_userLogin.GetString(kSecUsers, "User" + std::to_string(i + 1), "", 32);
    return users;
}

void ConfigStore::WriteRecentUsers(const std::string& loggedIn, const RecentUsers& previous) {
    ProtectUserLogin();
    IniBatch batch(m_userLogin);
    m_userLogin.WriteString(kSecUsers, "User1", loggedIn);
    int next = 2;
    for (const std::string& name : previous) {
        // With loggedIn "B" and previous {"A", "B", "", "C", ...}, User1 becomes B, User2 becomes
        // A and User3 becomes C. Once next passes 10, the remaining names are skipped, so at most
        // ten keys are written.
        if (name.empty() || name == loggedIn || next > kRecentUserCount) continue;
        m_userLogin.WriteString(kSecUsers, "User" + std::to_string(next++), name);
    }
}

ExtensionChannel ConfigStore::ReadExtensionChannel() const {
    IniBatch batch(m_userLogin);
    return {m_userLogin.GetString(kSecExtension, "SmsAddr", "", 16),
            m_userLogin.GetString(kSecExtension, "MmsAddr", "", 16),
            m_userLogin.GetString(kSecExtension, "ClientNo", "", 16)};
}

void ConfigStore::WriteSmsAddr(const std::string& v) {
    ProtectUserLogin();
    m_userLogin.WriteString(kSecExtension, "SmsAddr", v);
}
void ConfigStore::WriteMmsAddr(const std::string& v) {
    ProtectUserLogin();
    m_userLogin.WriteString(kSecExtension, "MmsAddr", v);
}
void ConfigStore::WriteClientNo(const std::string& v) {
    ProtectUserLogin();
    m_userLogin.WriteString(kSecExtension, "ClientNo", v);
}

// This method is not const because reading may rewrite the password. The four reads sit in their
// own block, so the batch ends before that write.
ProxySettings ConfigStore::ReadProxy(const ProxySecret& secret) {
    ProxySettings p;
    std::string stored;
    {
        IniBatch batch(m_userLogin);
        p.address = m_userLogin.GetString(kSecNetwork, "IP地址", "", 32);
        p.port = m_userLogin.GetString(kSecNetwork, "端口", "", 32);
        p.user = m_userLogin.GetString(kSecNetwork, "用户名", "", 32);
        // Room for the enciphered form.
        stored = m_userLogin.GetString(kSecNetwork, "密码", "", 128);
    }
    // A value that no longer deciphers (the key was replaced) counts as no password.
    p.password = secret.Decipher(stored).value_or(std::string());
    // Only a non-empty value that ProxySecret does not recognise as enciphered is written back. If
    // Encipher fails, the clear value stays on disk and the next read tries again.
    if (!stored.empty() && !ProxySecret::IsEnciphered(stored)) {
        if (const auto enciphered = secret.Encipher(p.password)) {
            ProtectUserLogin();
            m_userLogin.WriteString(kSecNetwork, "密码", *enciphered);
        }
    }
    return p;
}

bool ConfigStore::WriteProxy(const ProxySettings& p, const ProxySecret& secret) {
    // Enciphering first means that a failure returns false before the file is protected or
    // touched.
    const auto enciphered = secret.Encipher(p.password);
    if (!enciphered) return false;
    ProtectUserLogin();
    IniBatch batch(m_userLogin);
    m_userLogin.WriteString(kSecNetwork, "用户名", p.user);
    m_userLogin.WriteString(kSecNetwork, "密码", *enciphered);
    m_userLogin.WriteString(kSecNetwork, "IP地址", p.address);
    m_userLogin.WriteString(kSecNetwork, "端口", p.port);
    // False here means the batch did not commit the four keys.
    return batch.Commit();
}

std::array<std::string, 10> ConfigStore::ReadForwardNumbers() const {
    std::array<std::string, 10> numbers;
    IniBatch batch(m_userLogin);
    for (int i = 0; i < 10; ++i)
        numbers[i] = m_userLogin.GetString(kSecForward, "手机" + std::to_string(i + 1), "", 32);
    return numbers;
}

void ConfigStore::WriteForwardNumbers(const std::array<std::string, 10>& numbers) {
    ProtectUserLogin();
    IniBatch batch(m_userLogin);
    // Empty entries are skipped and later numbers move up: {"", A, "", B, ...} writes A to 手机1 and
    // B to 手机2. The loop below then empties 手机3 to 手机10, so all ten keys are written on every
    // call.
    int next = 1;
    for (const std::string& n : numbers)
        if (!n.empty()) m_userLogin.WriteString(kSecForward, "手机" + std::to_string(next++), n);
    while (next <= 10) m_userLogin.WriteString(kSecForward, "手机" + std::to_string(next++), "");
}

}  // namespace mervane
