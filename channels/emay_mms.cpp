/*
 * Submits an MMS snapshot to channel 0 over the SOAP proxy and reads its balance. PrepareFolders
 * must run first; it sets up the package's working folders and applies any configured proxy.
 * SubmitMMS loads the document, writes the SMIL and ZIP, reads the ZIP back, sends it immediately
 * or at sendTime, deletes the package files, then reads the answer text. An "ok:" answer is logged
 * with the id parsed by SubmissionId.
 */
#include "channels/emay_mms.h"

#include "channels/soap_adapter_util.h"
#include "common/gbk.h"

namespace mervane {

namespace {

// The number after the platform's "saved" text, -1 when the text is absent.
std::int64_t SubmissionId(const std::string& answer) {
    static const std::string kSaved = "彩信保存成功,";
    std::size_t at = answer.find(kSaved);
    if (at == std::string::npos) return -1;
    std::int64_t id = 0;
    // Reads only the digits right after the saved text, so "…,123;x" gives 123 and no digit gives
    // 0.
    for (std::size_t i = at + kSaved.size(); i < answer.size(); ++i) {
        char c = answer[i];
        if (c < '0' || c > '9') break;
        id = id * 10 + (c - '0');
        if (id > 1000000000000000000LL) break;
    }
    return id;
}

}  // namespace

CEmayMMS::CEmayMMS(const ProviderSettings& settings) : m_proxy(settings) {}

void CEmayMMS::PrepareFolders(const std::filesystem::path& programFolder) {
    m_package.PrepareFolders(programFolder);
    if (!m_strProxyHost.empty()) UseProxy(m_strProxyHost, m_strProxyPort);
}

bool CEmayMMS::UseProxy(const std::string& host, const std::string& port) {
    return soap_adapter::ApplyProxy(m_proxy, host, port);
}

bool CEmayMMS::GetMMSBalance(int sendType, std::int64_t& count) {
    // A failed SOAP call leaves count at 0, while a -1 answer is stored as -1 and returns false.
    count = 0;
    std::int64_t value = 0;
    if (m_proxy.GetMMSCount(m_strAccount, m_strPassword, sendType, value) != SoapStatus::Ok)
        return false;
    count = value;
    return value != -1;
}

int CEmayMMS::SubmitMMS(int sendType, const std::string& documentPath,
                        const std::string& sendTime) {
    if (!m_package.LoadMMSDocument(documentPath)) return 1;
    if (!m_package.WriteSmil()) return 2;
    if (!m_package.WriteZip()) {
        m_package.DeletePackageFiles();
        return 3;
    }
    std::string zip;
    // A nonzero code from ReadPackageFile is returned unchanged.
    if (const int failed = soap_adapter::ReadPackageFile(m_package, zip)) return failed;
    std::string answer;
    SoapStatus status = sendTime.empty()
                            ? m_proxy.SendMMS(m_strAccount, m_strPassword, m_package.Subject(),
                                              m_strMobiles, zip, sendType, answer)
                            : m_proxy.SendMMSEx(m_strAccount, m_strPassword, m_package.Subject(),
                                                m_strMobiles, zip, sendTime, sendType, answer);
    // Runs before the status check, so failed and answered calls both remove the package files.
    m_package.DeletePackageFiles();
    if (status != SoapStatus::Ok) return 6;

    if (gbk::FoldCaseAscii(answer).find("ok:") != std::string::npos) {
        m_package.WriteChannelLog(true, SubmissionId(answer), sendType, m_strAccount,
                                  m_nMobileCount, answer);
        return 0;
    }
    // This refusal returns 9 without writing a log.
    if (answer.find("资源文件大于") != std::string::npos) return 9;
    return m_package.WriteChannelLog(false, -1, sendType, m_strAccount, m_nMobileCount, answer) ? 7
                                                                                                : 8;
}

}  // namespace mervane
