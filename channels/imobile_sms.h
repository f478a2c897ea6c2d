#pragma once

#include <cstdint>
#include <string>

#include "channels/soap_service1_proxy.h"

namespace mervane {

class ProviderSettings;

// SMS channel 1 (and the balance of MMS channel 1): the Imobile platform through the SOAP
// service "Service1". A submission call that cannot have reached the platform is tried three
// times in all.
class CImobileSMS {
public:
    static constexpr int kAttempts = 3;
    static constexpr int kRetryPauseMs = 500;

    explicit CImobileSMS(const ProviderSettings& settings);

    bool UseProxy(const std::string& host, const std::string& port);
    bool GetSMSBalance(std::int64_t& count);
    // The platform's State (0 accepted), or 6 when the call failed (three times, or once when
    // the platform may have taken it: no answer in time, a cut-off answer, a fault). On State 0 the
    // platform's id goes, at most 63 bytes, into messageId (64 bytes, zeroed by the caller).
    int SubmitSMS(const std::string& text, char* messageId);

    CService1T& Proxy() { return m_proxy; }

    std::string m_strAccount;
    std::string m_strPassword;
    std::string m_strCorpID;
    std::string m_strPrdID;
    std::string m_strMobiles;
    std::string m_strProxyHost;
    std::string m_strProxyPort;

private:
    CService1T m_proxy;
};

}  // namespace mervane
