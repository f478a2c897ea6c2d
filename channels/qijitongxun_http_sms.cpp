/*
 * Implements one SMS provider's HTTP channel: balance queries, XML message submission, and polling
 * of replies and delivery reports. Each XML request carries a digest built from the service code,
 * the password and a month-to-second timestamp. Requests are composed in GBK and converted to
 * UTF-8 before they go through the shared HttpSmsExchange. Replies and reports both come from the
 * same deliver operation, told apart by its type, and are read block by block from the
 * <SendContent> elements that follow <Data>.
 */
#include "channels/qijitongxun_http_sms.h"

#include <algorithm>
#include <ctime>

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/numbers.h"

namespace mervane {

namespace {

constexpr const char* kSection = "CQijitongxunhttpSMS";
constexpr const char* kXmlType = "Content-Type: application/xml";

// Ten digits month to second in local time, e.g. the 5th of month 03 at 14:07:09 gives
// "0305140709"; the 16-byte buffer leaves room for the terminator.
std::string NowMonthToSecond() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m%d%H%M%S", &local);
    return text;
}

// The values of the <SendContent> blocks after "<Data>", one callback per block.
template <typename Visit>
void ForEachSendContent(std::string_view text, Visit visit) {
    // Nothing is visited when the answer has no <Data>; blocks are searched only from there on,
    // and each search resumes after the previous block, so a false return from visit ends the walk
    // early.
    int data = answer::Find(text, "<Data>");
    if (data < 0) return;
    std::size_t from = static_cast<std::size_t>(data);
    while (auto block = answer::FindBetween(text, "<SendContent>", "</SendContent>", from)) {
        from = block->next;
        if (!visit(block->value)) return;
    }
}

// "yyMMddHHmm" as "20yy-MM-dd HH:mm:00"; shorter fields stay empty.
std::string ReportTime(std::string_view field) {
    // Ten characters are needed because the last field starts at index 8, e.g. "abcdefghij"
    // becomes "20ab-cd-ef gh:ij:00"; anything shorter returns an empty string rather than reading
    // past the end.
    if (field.size() < 10) return {};
    std::string out = "20";
    out.append(field.substr(0, 2)).append("-").append(field.substr(2, 2)).append("-");
    out.append(field.substr(4, 2)).append(" ").append(field.substr(6, 2)).append(":");
    out.append(field.substr(8, 2)).append(":00");
    return out;
}

}  // namespace

CQijitongxunhttpSMS::CQijitongxunhttpSMS(ProviderSettings settings)
    : m_exchange(std::move(settings)) {}

std::string CQijitongxunhttpSMS::Digest(const std::string& serviceId, const std::string& password,
                                        const std::string& time10) {
    // Nine zero bytes sit between the service code and the password, so the string has to be built
    // with append(9, '\0'); a C-string concatenation would stop at the first zero.
    std::string bytes = serviceId;
    bytes.append(9, '\0');
    bytes += password;
    bytes += time10;
    // Takes 16 characters starting at offset 8 of the 32-character hex digest.
    return ToLowerHex(Md5Hex(bytes)).substr(8, 16);
}

bool CQijitongxunhttpSMS::GetSMSBalance(std::int64_t& count) {
    // The service code and password travel in the URL path, each percent-encoded so that any
    // reserved character cannot split the path.
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
                        "/ismsp-is/service/query/balance/" + PercentEncodeAll(m_strServiceId) +
                            "/" + PercentEncodeAll(m_strPassword),
                        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    std::string_view text = result.answer;
    constexpr std::string_view kStatus = "<status>";
    int status = answer::Find(text, kStatus);
    // Accepts the answer only when the number that starts right after <status> is 1; a missing tag
    // or any other value reports failure and leaves count untouched.
    if (status < 0 || LeadingInt(text.substr(status + kStatus.size())) != 1) return false;
    constexpr std::string_view kData = "<data>";
    int at = answer::Find(text, kData);
    if (at < 0) return false;
    // The balance is read from the text right after <data>; count is written only on this success
    // path.
    count = answer::ReadBalance(text.substr(at + kData.size()));
    return true;
}

int CQijitongxunhttpSMS::SubmitSMS(const std::string&, const std::string& text,
                                   char (&messageId)[20], const std::string&,
                                   const std::string& extensionCode) {
    std::string time = NowMonthToSecond();
    // One more than the number of commas, e.g. "a,b,c" gives 3; an empty list still counts as 1.
    int numbers = static_cast<int>(std::count(m_strMobiles.begin(), m_strMobiles.end(), ',')) + 1;
    // The message text is Base64-encoded inside <content>, so markup characters in it need no
    // escaping. The other fields are inserted as they are. The same timestamp goes into both the
    // digest and <Timestamp>.
    std::string body =
        "<MtSmsRequestMessage>\n"
        "\t<MessageHeader>\n"
        "\t\t<Digest>" +
        Digest(m_strServiceId, m_strPassword, time) +
        "</Digest>\n"
        "\t\t<ServiceCode>" +
        m_strServiceId +
        "</ServiceCode>\n"
        "\t\t<ServiceCodeAdd>" +
        extensionCode +
        "</ServiceCodeAdd>\n"
        "\t\t<Timestamp>" +
        time +
        "</Timestamp>\n"
        "\t\t<version>1.0</version>\n"
        "\t</MessageHeader>\n"
        "\t<MessageBody>\n"
        "\t\t<destIds>" +
        m_strMobiles +
        "</destIds>\n"
        "\t\t<content>" +
        Base64Encode(text) +
        "</content>\n"
        "\t\t<TotalSize>" +
        std::to_string(numbers) +
        "</TotalSize>\n"
        "\t</MessageBody>\n"
        "</MtSmsRequestMessage>\n";
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
                        "/ismsp-is/service/mtSmsService/mt", gbk::ToUtf8(body), {kXmlType},
                        HttpSmsExchange::Read::Text);
    // A missing answer and a bad HTTP status map to 100 and 101 before the body is searched for
    // the provider's code.
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::string_view answerText = result.answer;
    constexpr std::string_view kError = "<ErrorCode>";
    int at = answer::Find(answerText, kError);
    if (at < 0) return 102;
    int code = LeadingInt(answerText.substr(at + kError.size()));
    // The sequence id is copied only for code 1000, and only if <SmsSeqId> is present; otherwise
    // messageId is left as it was.
    if (code == 1000) {
        auto seq = answer::ExtractBetween(answerText, "<SmsSeqId>", "</SmsSeqId>");
        if (seq) http_sms::CopyId(messageId, 20, *seq);
    }
    return code;
}

HttpSmsExchange::Result CQijitongxunhttpSMS::Deliver(int type) {
    std::string time = NowMonthToSecond();
    // Requests at most 100 entries per poll; type 0 asks for replies and type 1 for reports.
    std::string body =
        "<MoSmsRequestMessage>\n"
        "\t<MessageBody>\n"
        "\t\t<Size>100</Size>\n"
        "\t\t<Type>" +
        std::to_string(type) +
        "</Type>\n"
        "\t</MessageBody>\n"
        "\t<MessageHeader>\n"
        "\t\t<Digest>" +
        Digest(m_strServiceId, m_strPassword, time) +
        "</Digest>\n"
        "\t\t<ServiceCode>" +
        m_strServiceId +
        "</ServiceCode>\n"
        "\t\t<Timestamp>" +
        time +
        "</Timestamp>\n"
        "\t\t<Version>1.0</Version>\n"
        "\t</MessageHeader>\n"
        "</MoSmsRequestMessage>\n";
    return m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
                           "/ismsp-is/service/deliverSmsService/deliver", gbk::ToUtf8(body),
                           {kXmlType}, HttpSmsExchange::Read::Text);
}

void CQijitongxunhttpSMS::FetchReplies(ReceivedBuffer& buffer) {
    auto result = Deliver(0);
    if (!result.Ok()) return;
    ForEachSendContent(result.answer, [&](std::string_view block) {
        // Returning false once the buffer is full stops the walk, so the remaining blocks are not
        // read in this poll.
        if (buffer.Full()) return false;
        auto content = answer::ExtractBetween(block, "<content>", "</content>");
        auto dest = answer::ExtractBetween(block, "<destid>", "</destid>");
        auto date = answer::ExtractBetween(block, "<recvdate>", "</recvdate>");
        auto source = answer::ExtractBetween(block, "<srcid>", "</srcid>");
        // A block missing any of the four fields, or with a date shorter than 19 characters, is
        // skipped and takes no slot.
        if (!content || !dest || !date || !source || date->size() < 19) return true;
        // Keeps characters 0..9 and 11..18 of recvdate and replaces the separator at index 10 with
        // a space to get the wall-clock form.
        std::string wall = date->substr(0, 10) + " " + date->substr(11, 8);
        auto time14 = http_sms::ReceiveTime14(wall);
        auto text = Base64Decode(*content);
        if (!time14 || !text) return true;
        buffer.Append({*source, *text, *time14, *dest});
        return true;
    });
}

int CQijitongxunhttpSMS::FetchReports(ReportRecord* records, int capacity) {
    // A null array or a capacity of zero or less returns 0 without contacting the provider.
    if (!records || capacity <= 0) return 0;
    auto result = Deliver(1);
    if (!result.Ok()) return 0;
    int filled = 0;
    ForEachSendContent(result.answer, [&](std::string_view block) {
        // Stops the walk once capacity records are filled.
        if (filled >= capacity) return false;
        ReportRecord record;
        if (auto content = answer::ExtractBetween(block, "<content>", "</content>")) {
            std::string_view rest = *content;
            std::string_view fields[4];
            // Splits <content> into at most four comma-separated fields. When the commas run out,
            // the last field found keeps the rest of the text and the later fields stay empty.
            for (int i = 0; i < 4; ++i) {
                std::size_t comma = rest.find(',');
                fields[i] = rest.substr(0, comma);
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            record.content1 = std::string(fields[0]);
            record.content2 = std::string(fields[1]);
            record.submitTime = ReportTime(fields[2]);
            record.doneTime = ReportTime(fields[3]);
        }
        // A block without <content> still yields a record, holding only the source and user code
        // that are present.
        if (auto source = answer::ExtractBetween(block, "<srcid>", "</srcid>"))
            record.sourceId = *source;
        if (auto user = answer::ExtractBetween(block, "<usercode>", "</usercode>"))
            record.userCode = *user;
        records[filled++] = std::move(record);
        return true;
    });
    return filled;
}

}  // namespace mervane
