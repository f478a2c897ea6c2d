/*
 * Queries the balance and submits one text to the numbers in m_strMobiles through the platform's
 * SOAP service, with account fields the caller sets before each call.
 */
#include "channels/imobile_sms.h"

#include "channels/http_sms_exchange.h"
#include "channels/soap_adapter_util.h"

namespace mervane {

CImobileSMS::CImobileSMS(const ProviderSettings& settings) : m_proxy(settings) {}

bool CImobileSMS::UseProxy(const std::string& host, const std::string& port) {
    return soap_adapter::ApplyProxy(m_proxy, host, port);
}

bool CImobileSMS::GetSMSBalance(std::int64_t& count) {
    // count is zeroed first, so a failed call or a nonzero State leaves 0 there.
    count = 0;
    CRemain remain;
    if (m_proxy.Sm_GetRemain(m_strAccount, m_strPassword, m_strCorpID, m_strPrdID, remain) !=
            SoapStatus::Ok ||
        remain.State != 0) {
        return false;
    }
    count = remain.Remain;
    return true;
}

int CImobileSMS::SubmitSMS(const std::string& text, char* messageId) {
    CSubmitState state;
    // The loop ends only on an Ok answer or a return. Three failed calls that are each safe to
    // repeat give two 500 ms pauses before 6 is returned.
    for (int attempt = 1;; ++attempt) {
        if (m_proxy.g_Submit(m_strAccount, m_strPassword, m_strCorpID, m_strPrdID, m_strMobiles,
                             text, state) == SoapStatus::Ok) {
            break;
        }
        // Once the platform may have taken the numbers, another call could send them twice.
        if (attempt == kAttempts || !m_proxy.LastResult().SafeToRepeat()) return 6;
        soap_adapter::Pause(kRetryPauseMs);
    }
    if (state.State == 0) http_sms::CopyId(messageId, 63, state.MsgID);
    return state.State;
}

}  // namespace mervane
