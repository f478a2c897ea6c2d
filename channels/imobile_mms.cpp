/*
 * Sends one MMS document through the platform's SOAP MMS service, using the account fields the
 * caller set. The package is loaded and its SMIL and container files are written. The container's
 * bytes then come from soap_adapter::ReadPackageFile, whose nonzero result is returned as the
 * error code. PrepareFolders must run first so the package has its folders; it also re-applies a
 * proxy stored in the host and port fields.
 */
#include "channels/imobile_mms.h"

#include "channels/http_sms_exchange.h"
#include "channels/soap_adapter_util.h"

namespace mervane {

CImobileMMS::CImobileMMS(const ProviderSettings& settings) : m_proxy(settings) {}

void CImobileMMS::PrepareFolders(const std::filesystem::path& programFolder) {
    m_package.PrepareFolders(programFolder);
    if (!m_strProxyHost.empty()) UseProxy(m_strProxyHost, m_strProxyPort);
}

bool CImobileMMS::UseProxy(const std::string& host, const std::string& port) {
    return soap_adapter::ApplyProxy(m_proxy, host, port);
}

int CImobileMMS::SubmitMMS(const std::string& documentPath, char* messageId) {
    if (!m_package.LoadMMSDocument(documentPath)) return 1;
    if (!m_package.WriteSmil()) return 2;
    if (!m_package.WriteContainer()) {
        m_package.DeletePackageFiles();
        return 3;
    }
    std::string container;
    if (const int failed = soap_adapter::ReadPackageFile(m_package, container)) return failed;
    CSubmitState state;
    bool called = false;
    for (int attempt = 1; attempt <= kAttempts && !called; ++attempt) {
        // Once the platform may have taken the numbers, another call could send them twice.
        if (attempt > 1 && !m_proxy.LastResult().SafeToRepeat()) break;
        if (attempt > 1) soap_adapter::Pause(kRetryPauseMs);
        called =
            m_proxy.SubmitMms(m_strAccount, m_strPassword, m_strCorpID, m_strPrdID, m_strMobiles,
                              m_package.Subject(), container, state) == SoapStatus::Ok;
    }
    // Once the container was read, the package files are removed whether the call succeeded or
    // not.
    m_package.DeletePackageFiles();
    if (!called) return 6;
    if (state.State == 0) http_sms::CopyId(messageId, 63, state.MsgID);
    return state.State;
}

}  // namespace mervane
