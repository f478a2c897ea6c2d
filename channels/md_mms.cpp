/*
 * Talks to the platform's SOAP web service for balances, SMS and MMS submissions, replies and
 * registration. Most calls first set the proxy's time-out and send PlatformPassword; Register and
 * its UnRegister send the plain password. MMS submission loads the document into m_package, checks
 * part sizes and encodes the parts as one list through PartList. Answers are read as a leading
 * integer: negative is a platform error code, otherwise the answer is the message id. Replies come
 * back as comma-separated lines that are parsed into the receive buffer.
 */
#include "channels/md_mms.h"

#include <cstdio>
#include <vector>

#include "channels/http_sms_exchange.h"
#include "channels/received_buffer.h"
#include "channels/soap_adapter_util.h"
#include "common/digest.h"
#include "common/file_names.h"
#include "common/numbers.h"
#include "common/timestamp.h"

namespace mervane {

namespace {

constexpr const char* kSection = "CMdMMS";

// Splits on every comma and keeps empty fields. "a,,b" gives three fields; a line without a comma,
// even an empty one, gives one.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

// m_proxy is built from m_settings, which works because m_settings is declared, and so
// initialised, before m_proxy.
CMdMMS::CMdMMS(ProviderSettings settings) : m_settings(std::move(settings)), m_proxy(m_settings) {}

void CMdMMS::PrepareFolders(const std::filesystem::path& programFolder) {
    m_package.PrepareFolders(programFolder);
    if (!m_strProxyHost.empty()) UseProxy(m_strProxyHost, m_strProxyPort);
}

bool CMdMMS::UseProxy(const std::string& host, const std::string& port) {
    return soap_adapter::ApplyProxy(m_proxy, host, port);
}

std::string CMdMMS::PlatformPassword() const { return Md5Hex(m_strAccount + m_strPassword); }

std::string CMdMMS::MmsErrorText(int code) {
    switch (code) {
        case -2:
            return "帐号/密码不正确！";
        case -3:
            return "重复登陆！";
        case -4:
            return "余额不足！";
        case -5:
            return "数据格式错误！";
        case -6:
            return "参数有误，请检查是否缺少参数！";
        case -8:
            return "流量控制错误！";
        case -11:
            return "数据库错误！";
        case -12:
            return "序列号状态错误！";
        case -13:
            return "没有提交增值内容！";
        case -14:
            return "服务器写文件失败！";
        case -15:
            return "内容长度超长！";
        case -17:
            return "该接口禁止使用该方法！";
        case -18:
            return "等上一批提交结果返回再继续下一批提交！";
        default:
            break;
    }
    // A code without a fixed text gets the last format with its number inserted, so -7 appears as
    // "(-7)".
    char text[64];
    std::snprintf(text, sizeof text, "发送错误(%d)！", code);
    return text;
}

bool CMdMMS::GetSMSBalance(std::int64_t& count) {
    m_proxy.SetTimeoutSeconds(kBalanceTimeout);
    std::string answer;
    if (m_proxy.balance(m_strAccount, PlatformPassword(), answer) != SoapStatus::Ok) {
        count = 0;
        return false;
    }
    // LeadingInt reads the number at the start of the answer.
    count = LeadingInt(answer);
    return count >= 0;
}

int CMdMMS::SubmitSMS(const std::string& sendTime, const std::string& text, char* messageId,
                      const std::string& extension) {
    m_proxy.SetTimeoutSeconds(kSendTimeout);
    std::string answer;
    if (m_proxy.mdSmsSend(m_strAccount, PlatformPassword(), m_strMobiles, text, extension,
                          timestamp::FormatWireTime(sendTime), "", answer) != SoapStatus::Ok) {
        soap_adapter::Pause(200);
        return -99;
    }
    int code = LeadingInt(answer);
    if (code < 0) return code;
    // Any non-negative answer is taken whole as the message id, and its first 63 bytes are copied.
    http_sms::CopyId(messageId, 63, answer);
    return 1;
}

int CMdMMS::SubmitMMS(const std::string& documentPath, const std::string& sendTime, char* messageId,
                      std::string& errorText) {
    if (!m_package.LoadMMSDocument(documentPath)) {
        errorText = "装载文件错！";
        return 1;
    }
    // The parts are encoded through fixed working buffers: a part beyond them is refused
    // rather than cut (the document size limit keeps real documents far below it).
    for (int i = 0; i < m_package.FrameCount(); ++i) {
        const PackageFrame& frame = m_package.Frame(i);
        for (const std::string* path : {&frame.textPath, &frame.imagePath, &frame.soundPath}) {
            std::error_code error;
            // On failure file_size reports through error and returns the all-ones value, which
            // would exceed the limit. The !error test keeps a missing or unreadable file from
            // counting as too large; PartList catches it instead.
            if (!path->empty() && std::filesystem::file_size(files::FsPath(*path), error) > kMaxPartBytes &&
                !error) {
                errorText = "内存空间不够！";
                return 1;
            }
        }
    }
    std::string missing;
    // PartList reads every part again. On the first one it cannot read, it returns an empty list
    // with a message.
    std::string parts = m_package.PartList(&missing);
    if (!missing.empty()) {
        errorText = missing;
        return 1;
    }
    m_proxy.SetTimeoutSeconds(kSendTimeout);
    std::string answer;
    if (m_proxy.mdMmsSend(m_strAccount, PlatformPassword(), m_package.Subject(), m_strMobiles,
                          parts, timestamp::FormatWireTime(sendTime), answer) != SoapStatus::Ok) {
        errorText = "网络传输错误！";
        return 1;
    }
    int code = LeadingInt(answer);
    if (code < 0) {
        errorText = MmsErrorText(code);
        return 1;
    }
    http_sms::CopyId(messageId, 63, answer);
    return 0;
}

bool CMdMMS::FetchReplies(ReceivedBuffer& buffer) {
    // No time-out of its own: the one of the previous call stays.
    std::string answer;
    if (m_proxy.mo(m_strAccount, PlatformPassword(), answer) != SoapStatus::Ok) return false;
    std::size_t start = 0;
    // Lines split on '\n' with a trailing '\r' removed, so both line ends work. A line with fewer
    // than five fields, or a fifth field that ReceiveTime14 refuses, is skipped. Parsing stops
    // once the buffer is full.
    while (start < answer.size() && !buffer.Full()) {
        std::size_t end = answer.find('\n', start);
        std::string_view line(answer.data() + start,
                              (end == std::string::npos ? answer.size() : end) - start);
        start = end == std::string::npos ? answer.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fields = SplitFields(line);
        if (fields.size() < 5) continue;
        auto time = http_sms::ReceiveTime14(fields[4]);
        if (!time) continue;
        // The entry gets field 2, the percent-decoded field 3, the 14-digit time and field 1, in
        // that order; field 0 is not used.
        buffer.Append({fields[2], PercentDecode(fields[3]), *time, fields[1]});
    }
    return true;
}

bool CMdMMS::Register(const std::string& signature) {
    CMdWebServiceT::Registration details{
        m_settings.Text(kSection, "Province"), m_settings.Text(kSection, "City"),
        m_settings.Text(kSection, "Trade"),    m_settings.Text(kSection, "EntName"),
        m_settings.Text(kSection, "Linkman"),  m_settings.Text(kSection, "Phone"),
        m_settings.Text(kSection, "Mobile"),   m_settings.Text(kSection, "Email"),
        m_settings.Text(kSection, "Fax"),      m_settings.Text(kSection, "Address"),
        m_settings.Text(kSection, "Postcode"), signature};
    m_proxy.SetTimeoutSeconds(kRegisterTimeout);
    // Register is called at most twice. An answer of -1 leads to one UnRegister, whose result is
    // ignored, and a second Register. Any other nonzero code, a failed call, or -1 again returns
    // false.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        std::string answer;
        if (m_proxy.Register(m_strAccount, m_strPassword, details, answer) != SoapStatus::Ok)
            return false;
        int code = LeadingInt(answer);
        if (code == 0) return true;
        if (code != -1 || attempt == 2) return false;
        // Already registered: drop the old registration and register afresh.
        std::string ignored;
        m_proxy.UnRegister(m_strAccount, m_strPassword, ignored);
    }
    return false;
}

}  // namespace mervane
