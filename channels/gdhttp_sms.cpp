/*
 * Implements an SMS and MMS provider over HTTP through one HttpSmsExchange. SMS balance and
 * submission are GETs with percent-encoded query strings, sent to a server chosen by m_strSmsPort.
 * MMS balance, MMS submission and reply fetching post XML bodies to the MMS server. Answers are
 * searched as text with the answer helpers rather than parsed as XML, and each step checks that a
 * tag lies inside its enclosing element. MMS submission first builds a package through MMSPackage
 * (document, SMIL, ZIP), hex-encodes the ZIP and deletes the package files before posting.
 * GetSMSBalance can switch m_strSmsPort, and the switch then applies to later SMS calls.
 */
#include "channels/gdhttp_sms.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/file_names.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "common/timestamp.h"

namespace mervane {

namespace {

// Settings section name passed to m_exchange.Server together with a server key.
constexpr const char* kSection = "CGdhttpSMS";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"GBK\"?>";

// The number right after marker (searched from from), or nullopt when the marker is missing.
std::optional<int> NumberAfter(std::string_view text, std::string_view marker,
                               std::size_t from = 0) {
    // A negative position means the marker was not found.
    int at = answer::Find(text, marker, from);
    if (at < 0) return std::nullopt;
    // The number is read from the text right after the marker; for example, "<code>12</code>"
    // gives 12.
    return LeadingInt(text.substr(static_cast<std::size_t>(at) + marker.size()));
}

// The ZIP's bytes as "%02X" per byte, read in pieces of 4096 bytes.
std::optional<std::string> HexOfFile(const std::string& path) {
    std::ifstream file(files::FsPath(path), std::ios::binary);
    if (!file) return std::nullopt;
    std::string hex;
    char piece[4096];
    // Reading stops once a read fails. The last, partial piece is still encoded because gcount
    // reports its size, and an empty file yields an empty string rather than nullopt.
    while (file) {
        file.read(piece, sizeof piece);
        std::streamsize got = file.gcount();
        if (got > 0) hex += HexEncode(std::string_view(piece, static_cast<std::size_t>(got)));
    }
    return hex;
}

}  // namespace

CGdhttpSMS::CGdhttpSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

void CGdhttpSMS::PrepareFolders(const std::filesystem::path& programFolder) {
    m_package.PrepareFolders(programFolder);
}

std::string CGdhttpSMS::MmsPasswordDigest(const std::string& account, const std::string& password) {
    return Md5Hex(account + password);
}

std::string CGdhttpSMS::SequenceNumber() {
    // Seeded from the clock once, on the first call, and shared by all later calls.
    static std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
    std::string seq = timestamp::Now14();
    // 14 timestamp characters plus six digits give a 20-character number.
    for (int i = 0; i < 6; ++i) seq += static_cast<char>('0' + random() % 10);
    return seq;
}

std::string CGdhttpSMS::SmsServer() const {
    // Any port value other than "9002" selects the 9000 server.
    return m_exchange.Server(kSection, m_strSmsPort == "9002" ? "SmsServer9002" : "SmsServer9000");
}

bool CGdhttpSMS::GetSMSBalance(std::int64_t& count) {
    // At most two requests are made; the second runs only when the first answer held a negative
    // balance, after the port switch below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto result =
            m_exchange.Call(HttpSmsExchange::Method::Get, SmsServer(),
                            "/QxtSms/surplus?OperID=" + PercentEncodeAll(m_strSmsAccount) +
                                "&OperPass=" + PercentEncodeAll(m_strSmsPassword),
                            {}, {}, HttpSmsExchange::Read::Text);
        // A failed exchange or a malformed answer returns at once without trying the other port.
        if (!result.Ok()) return false;
        std::string_view text = result.answer;
        int root = answer::Find(text, "<resRoot>");
        if (root < 0) return false;
        int end = answer::Find(text, "</resRoot>", static_cast<std::size_t>(root));
        if (end < 0) return false;
        int rcode = answer::Find(text, "<rcode>", static_cast<std::size_t>(root));
        // The rcode tag must start before the closing resRoot tag, so a tag outside the element is
        // not taken.
        if (rcode < 0 || rcode > end) return false;
        // 7 is the length of "<rcode>"; ReadBalance parses the number that follows.
        std::int64_t value = answer::ReadBalance(text.substr(static_cast<std::size_t>(rcode) + 7));
        if (value >= 0) {
            count = value;
            return true;
        }
        if (attempt == 0) {
            // The account lives on the other of the provider's two SMS ports.
            m_strSmsPort = m_strSmsPort == "9000" ? "9002" : "9000";
        }
    }
    // When both attempts are negative, count is cleared and the call fails.
    count = 0;
    return false;
}

int CGdhttpSMS::SubmitSMS(const std::string& sendTime, const std::string& text,
                          char (&messageId)[20], const std::string& validTime,
                          const std::string& extensionCode) {
    // More than 70 GBK characters selects ContentType 8, otherwise 15; a 71-character text, for
    // example, is sent as 8.
    std::string query =
        "/QxtSms/QxtFirewall?OperID=" + PercentEncodeAll(m_strSmsAccount) +
        "&OperPass=" + PercentEncodeAll(m_strSmsPassword) +
        "&SendTime=" + PercentEncodeAll(sendTime) + "&ValidTime=" + PercentEncodeAll(validTime) +
        "&AppendID=" + PercentEncodeAll(extensionCode) +
        "&DesMobile=" + PercentEncodeAll(m_strMobiles) + "&Content=" + PercentEncodeAll(text) +
        (gbk::CountChars(text) > 70 ? "&ContentType=8" : "&ContentType=15");
    auto result = m_exchange.Call(HttpSmsExchange::Method::Get, SmsServer(), query, {}, {},
                                  HttpSmsExchange::Read::Text);
    if (!result.Ok()) return -1;
    std::string_view answerText = result.answer;
    int open = answer::Find(answerText, "<response>");
    if (open < 0) return -1;
    int close = answer::Find(answerText, "</response>", static_cast<std::size_t>(open));
    if (close < 0) return -1;
    int codeAt = answer::Find(answerText, "<code>", static_cast<std::size_t>(open));
    if (codeAt < 0 || codeAt > close) return -1;
    // 6 is the length of "<code>".
    int code = LeadingInt(answerText.substr(static_cast<std::size_t>(codeAt) + 6));
    // Codes 2 and above 3 are passed straight back. The others (0, 1, 3 and negatives) must carry
    // a msgid inside the response, and then all of them return 0.
    if (code == 2 || code > 3) return code;
    int message = answer::Find(answerText, "<message>", static_cast<std::size_t>(codeAt));
    if (message < 0 || message > close) return -1;
    auto id =
        answer::FindBetween(answerText, "<msgid>", "</msgid>", static_cast<std::size_t>(message));
    // The id must end before the closing response tag.
    if (!id || id->next > static_cast<std::size_t>(close)) return -1;
    http_sms::CopyId(messageId, 20, id->value);
    return 0;
}

HttpSmsExchange::Result CGdhttpSMS::MmsPost(const char* path, const std::string& body,
                                            bool formType) {
    std::vector<std::string> headers;
    // Only the balance and reply requests send the form content type; the MMS submission posts its
    // body without it.
    if (formType) headers.push_back(kFormType);
    return m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "MmsServer"),
                           path, body, headers, HttpSmsExchange::Read::Bytes);
}

bool CGdhttpSMS::GetMMSBalance(std::int64_t& count) {
    std::string body =
        std::string(kXmlHead) + "<Balance><username>" + m_strMmsAccount + "</username><password>" +
        MmsPasswordDigest(m_strMmsAccount, m_strMmsPassword) + "</password></Balance>";
    auto result = MmsPost("/httpmms/balance", body, true);
    if (!result.Ok()) return false;
    auto inside = answer::ExtractBetween(result.answer, "<result>", "</result>");
    if (!inside) return false;
    constexpr std::string_view kBalance = "<balance>";
    int at = answer::Find(*inside, kBalance);
    if (at < 0) return false;
    // Unlike the SMS balance, any value ReadBalance gives, negative included, is stored and
    // reported as success.
    count = answer::ReadBalance(std::string_view(*inside).substr(at + kBalance.size()));
    return true;
}

int CGdhttpSMS::SubmitMMS(const std::string& documentPath, const std::string& extensionCode,
                          char (&messageId)[20], std::string& errorText) {
    if (!m_package.LoadMMSDocument(documentPath)) {
        errorText = "装载文件错！";
        return 1;
    }
    if (!m_package.WriteSmil("mms.smil")) {
        errorText = "生成SMIL文件错！";
        return 1;
    }
    // On a ZIP failure the package files are removed before returning.
    if (!m_package.WriteZip(true)) {
        m_package.DeletePackageFiles();
        errorText = "压缩资源文件错！";
        return 1;
    }
    // The hex text is read before the files are deleted, since ZipPath names one of them.
    auto hex = HexOfFile(m_package.ZipPath());
    // Nothing of the package is left behind once it is encoded.
    m_package.DeletePackageFiles();
    if (!hex) {
        errorText = "未找到压缩文件！";
        return 1;
    }
    // The whole ZIP travels as hex inside mmsPkg, so that part of the body is twice the archive
    // size.
    std::string body = std::string(kXmlHead) + "<mmsBean><seqNum>" + SequenceNumber() +
                       "</seqNum><username>" + m_strMmsAccount + "</username><password>" +
                       MmsPasswordDigest(m_strMmsAccount, m_strMmsPassword) +
                       "</password><extendNo>" + extensionCode + "</extendNo><mobiles>" +
                       m_strMobiles + "</mobiles><mmsPkg>" + *hex + "</mmsPkg></mmsBean>";
    auto result = MmsPost("/httpmms/gdmms", body, false);
    if (!result.Ok()) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    auto inside = answer::ExtractBetween(result.answer, "<result>", "</result>");
    std::optional<std::string> id, detail;
    std::optional<int> code;
    if (inside) {
        id = answer::ExtractBetween(*inside, "<MMID>", "</MMID>");
        code = NumberAfter(*inside, "<code>");
        detail = answer::ExtractBetween(*inside, "<detail>", "</detail>");
    }
    // An answer lacking any of the three fields counts as a network error with result 1.
    if (!id || !code || !detail) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    http_sms::CopyId(messageId, 20, *id);
    errorText = *detail;
    // The provider's code is returned as is, with its detail in errorText.
    return *code;
}

bool CGdhttpSMS::FetchReplies(ReceivedBuffer& buffer) {
    // Replies are fetched with the MMS account and its digest, not with the SMS credentials.
    std::string body = std::string(kXmlHead) + "<SmsMo><username>" + m_strMmsAccount +
                       "</username><password>" +
                       MmsPasswordDigest(m_strMmsAccount, m_strMmsPassword) + "</password></SmsMo>";
    auto result = MmsPost("/httpmms/smsMo", body, true);
    if (!result.Ok()) return false;
    auto inside = answer::ExtractBetween(result.answer, "<result>", "</result>");
    if (!inside) return false;
    std::string_view text = *inside;
    auto code = NumberAfter(text, "<code>");
    int mo = answer::Find(text, "<SmsMo>");
    // Only code 0 together with an SmsMo element counts as a successful fetch; anything else
    // returns false.
    if (!code || *code != 0 || mo < 0) return false;
    std::size_t from = static_cast<std::size_t>(mo);
    // Each reply is a mobile, content and recvtime triple, each tag found in order after the
    // previous one; a missing tag ends the loop, as does a full buffer.
    while (!buffer.Full()) {
        auto mobile = answer::FindBetween(text, "<mobile>", "</mobile>", from);
        if (!mobile) break;
        auto content = answer::FindBetween(text, "<content>", "</content>", mobile->next);
        if (!content) break;
        auto time = answer::FindBetween(text, "<recvtime>", "</recvtime>", content->next);
        if (!time) break;
        // from advances before the time is checked, so a reply with an unreadable time is skipped
        // rather than found again.
        from = time->next;
        // A reply whose time cannot be read takes no slot.
        if (auto time14 = http_sms::ReceiveTime14(time->value)) {
            buffer.Append({std::string(mobile->value), std::string(content->value), *time14, ""});
        }
    }
    return true;
}

}  // namespace mervane
