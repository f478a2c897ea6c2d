#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "channels/proxy_settings.h"
#include "common/ini.h"
#include "shell/proxy_secret.h"

namespace mervane {

// The settings of Parameter/sysconfig.ini that are read once at start.
struct StartSettings {
    int maxSelectPhoneNumber = 5000;
    int saveOldSms = 0;
    int reportSms = 0;
    int permitRecvSms = 1;
    int statusReport = 0;
    int sendMmsGroup = 10;
    int fileSize = 50;
    int autoCompress = 1;
    int imageWidth = 176;
    int imageHeight = 220;
    int defaultPlayTime = 5;
    std::string scorpIdSms;
    std::string scorpIdMms;
    std::string sprdIdSms = "2012821";
    std::string sprdIdMms = "2012821";
};

struct ExtensionChannel {
    std::string smsAddr;
    std::string mmsAddr;
    std::string clientNo;
};

inline constexpr int kRecentUserCount = 10;
using RecentUsers = std::array<std::string, kRecentUserCount>;

// The two settings files of the Parameter folder: every section and key, their defaults and
// limits, read and written at the moments the program needs them. Nothing is cached here but
// the file names; every write goes to disk at once.
class ConfigStore {
public:
    explicit ConfigStore(const std::filesystem::path& parameterFolder);

    IniFile& Sys() { return m_sys; }
    IniFile& UserLogin() { return m_userLogin; }

    // sysconfig.ini, read at start.
    int ReadMaxSelectPhoneNumber() const;
    void ReadSmsSettings(StartSettings& s) const;      // 短消息
    void ReadMmsSettings(StartSettings& s) const;      // 彩信组, 图片, 播放时间
    void ReadImobileSettings(StartSettings& s) const;  // 百分通联
    // Read whenever a new MMS document is started.
    std::string ReadDefaultMmsTitle() const;

    void WritePermitRecvSms(bool permit);

    // [退订]: a reply that is only an unsubscribe word puts its number on the blacklist.
    // Enabled: 1 (default) on, 0 off. Words: joined by "/", by default "TD/T/退订/取消/退出".
    bool ReadUnsubscribeEnabled() const;
    std::string ReadUnsubscribeWords() const;
    bool WriteUnsubscribeEnabled(bool enabled);
    bool WriteUnsubscribeWords(const std::string& joined);
    void WriteFileSize(int kilobytes);
    void WritePictureSettings(int autoCompress, int width, int height);

    // Userlogin.ini.
    RecentUsers ReadRecentUsers() const;
    // The logged-in name first, then the previous names in their order without empty ones and
    // without the logged-in name; keys past the last one written keep their values.
    void WriteRecentUsers(const std::string& loggedIn, const RecentUsers& previous);
    ExtensionChannel ReadExtensionChannel() const;
    void WriteSmsAddr(const std::string& value);
    void WriteMmsAddr(const std::string& value);
    void WriteClientNo(const std::string& value);
    // The password is kept enciphered (ProxySecret); one an older version stored in clear is
    // read as it is and written back enciphered at once.
    ProxySettings ReadProxy(const ProxySecret& secret);
    // False when the file could not be written.
    bool WriteProxy(const ProxySettings& proxy, const ProxySecret& secret);
    std::array<std::string, 10> ReadForwardNumbers() const;
    // Writes the non-empty numbers under 手机1, 手机2, ... and empties the keys after them, so
    // that a number the user removed does not come back.
    void WriteForwardNumbers(const std::array<std::string, 10>& numbers);

    // The reading rule of SendMMSGroup: above 20 it is taken as 10.
    static int NormaliseSendMmsGroup(int value) { return value > 20 ? 10 : value; }

private:
    // Userlogin.ini holds the proxy's credentials: readable by its owner only, from the
    // moment it is created (later replacements keep the mode).
    void ProtectUserLogin();

    std::filesystem::path m_userLoginPath;
    mutable IniFile m_sys;
    mutable IniFile m_userLogin;
};

}  // namespace mervane
