#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "channels/mms_package.h"
#include "channels/provider_settings.h"
#include "channels/soap_md_web_service_proxy.h"

namespace mervane {

class ReceivedBuffer;

// SMS and MMS channel 4: the Md platform through the SOAP service "MdWebService". Every call
// but Register sends the upper-case MD5 of account and password as "pwd".
class CMdMMS {
public:
    static constexpr int kBalanceTimeout = 30;
    static constexpr int kRegisterTimeout = 50;
    static constexpr int kSendTimeout = 120;
    // Working buffer of one part; a larger part cannot be encoded.
    static constexpr std::uintmax_t kMaxPartBytes = 102400;

    explicit CMdMMS(ProviderSettings settings);

    void PrepareFolders(const std::filesystem::path& programFolder);
    bool UseProxy(const std::string& host, const std::string& port);
    // Also the MMS balance. A negative answer is FALSE and leaves that number in count.
    bool GetSMSBalance(std::int64_t& count);
    // 1 accepted (its id in messageId, at most 63 bytes of a zeroed 64-byte buffer), -99 the
    // call failed, otherwise the platform's negative code.
    int SubmitSMS(const std::string& sendTime, const std::string& text, char* messageId,
                  const std::string& extension);
    // 0 accepted, 1 refused with errorText set.
    int SubmitMMS(const std::string& documentPath, const std::string& sendTime, char* messageId,
                  std::string& errorText);
    // Appends the waiting replies; FALSE when the call failed.
    bool FetchReplies(ReceivedBuffer& buffer);
    // One-time registration with the details of [CMdMMS] in providers.ini.
    bool Register(const std::string& signature);

    // Upper-case MD5 of account followed by password.
    std::string PlatformPassword() const;
    // The text of a negative mdMmsSend result.
    static std::string MmsErrorText(int code);

    CMdWebServiceT& Proxy() { return m_proxy; }
    MMSPackage& Package() { return m_package; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strMobiles;
    std::string m_strProxyHost;
    std::string m_strProxyPort;

private:
    ProviderSettings m_settings;
    CMdWebServiceT m_proxy;
    MMSPackage m_package;
};

}  // namespace mervane
