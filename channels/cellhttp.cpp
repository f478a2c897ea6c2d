/*
 * Adapter for MMS channel 6, and for the balance of SMS channel 6. A balance query POSTs the
 * account to a JSP and reads the count between RICHES tags. A send loads the document into
 * m_package, refuses it when a medium file is too large, and builds the XML with SmilxDocument. It
 * then converts that XML from GBK to UTF-8 and POSTs it, and reads the code and the info text from
 * the root element. m_package persists between calls: PrepareFolders sets its folders, and
 * Package() shows what the last send loaded.
 */
#include "channels/cellhttp.h"

#include <system_error>

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/file_names.h"
#include "common/gbk.h"
#include "common/numbers.h"

namespace mervane {

namespace {

constexpr const char* kSection = "CCellhttp";

// True when a part of the loaded package is larger than the provider's working buffer.
bool TooLarge(const MMSPackage& package) {
    // Only frames below both FrameCount and kMaxFrames are checked.
    for (int i = 0; i < package.FrameCount() && i < MMSPackage::kMaxFrames; ++i) {
        const PackageFrame& frame = package.Frame(i);
        for (const std::string* path : {&frame.imagePath, &frame.soundPath, &frame.textPath}) {
            if (path->empty()) continue;
            std::error_code error;
            // When the size cannot be read, error is set and the file does not count as too large.
            auto size = std::filesystem::file_size(files::FsPath(*path), error);
            if (!error && size > CCellhttp::kMaxMediaBytes) return true;
        }
    }
    return false;
}

}  // namespace

CCellhttp::CCellhttp(ProviderSettings settings) : m_exchange(std::move(settings)) {}

void CCellhttp::PrepareFolders(const std::filesystem::path& programFolder) {
    m_package.PrepareFolders(programFolder);
}

// Shared by both balances: server names the settings key ("SmsServer" or "MmsServer") and path
// names the JSP on that host.
bool CCellhttp::Balance(const char* server, const char* path, std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, server),
                        std::string(path) + "?userid=" + PercentEncodeAll(m_strAccount) +
                            "&password=" + PercentEncodeAll(m_strPassword),
                        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    // The default MissingClose::Fail applies, so an answer with an opening RICHES tag but no
    // closing one fails the query.
    auto value = answer::ExtractBetween(result.answer, "<RICHES>", "</RICHES>");
    if (!value) return false;
    count = answer::ReadBalance(*value);
    return true;
}

bool CCellhttp::GetSMSBalance(std::int64_t& count) {
    return Balance("SmsServer", "/CASServer/SmsAPI/QueryUserInfo.jsp", count);
}

bool CCellhttp::GetMMSBalance(std::int64_t& count) {
    return Balance("MmsServer", "/MMSServer/SmsAPI/QueryUserInfo.jsp", count);
}

int CCellhttp::SubmitMMS(const std::string& documentPath, const std::string& sendTime,
                         std::string& errorText) {
    if (!m_package.LoadMMSDocument(documentPath)) {
        errorText = "装载文件错！";
        return 1;
    }
    // The provider reads each medium into a fixed buffer; a larger one is refused here.
    if (TooLarge(m_package)) {
        errorText = "内存空间不够！";
        return 1;
    }
    // The account, password, numbers and send time travel inside the document rather than in the
    // URL. The document is built in GBK and converted only for the wire.
    std::string document =
        m_package.SmilxDocument(m_strAccount, m_strPassword, m_strMobiles, sendTime);
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "MmsServer"),
                        "/MMSServer/SmsAPI/SendMMessage.jsp", gbk::ToUtf8(document),
                        {"Content-Type: application/x-www-form-urlencoded", "charset: UTF-8"},
                        HttpSmsExchange::Read::Text);
    if (!result.Ok()) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    std::string_view text = result.answer;
    constexpr std::string_view kReturn = "<root return=\"";
    int at = answer::Find(text, kReturn);
    // With no root return attribute the send fails, and errorText keeps whatever it held before.
    if (at < 0) return 1;
    std::size_t codeAt = static_cast<std::size_t>(at) + kReturn.size();
    // '<root return="0" ...' gives 0. '<root return="-5" info="bad"' gives -5 with errorText
    // "bad".
    int code = LeadingInt(text.substr(codeAt));
    if (code == 0) return 0;
    // info is searched only from the code onward, so an "info=" earlier in the answer is not
    // taken.
    auto info = answer::FindBetween(text, "info=\"", "\"", codeAt);
    errorText = info ? std::string(info->value) : std::string(http_sms::kNetworkError);
    return code;
}

}  // namespace mervane
