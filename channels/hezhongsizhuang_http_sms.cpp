/*
 * Sends SMS and fetches replies through one provider's form posts. Each request goes to a server
 * whose settings key ServerKeyFor picks from the account name's prefix, and the service id,
 * account and password are appended as percent-encoded query fields. The answers are text holding
 * a <returnsms> element. ScanReturnSms locates that element and judges the <returnstatus> inside
 * it for both the balance query and submission, while FetchReplies walks the <callbox> entries of
 * the same element. The public string fields are read on every request, so they must be set before
 * any call.
 */
#include "channels/hezhongsizhuang_http_sms.h"

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/timestamp.h"

namespace mervane {

namespace {

// Settings section in which Base looks up the server address, under the key that ServerKeyFor
// picks.
constexpr const char* kSection = "CHezhongsizhuanghttpSMS";
constexpr const char* kFormType = "Content-Type: application/x-www-form-urlencoded";

// Where the <returnsms> element of an answer lies and whether its status is good.
struct ReturnSms {
    int start = -1;   // of "<returnsms>"
    int end = -1;     // of "</returnsms>"
    int status = -1;  // of "<returnstatus>", before end
    bool good = false;
};

// searchOffset: how far past the start of "<returnsms>" the end and the status are searched.
ReturnSms ScanReturnSms(std::string_view text, std::size_t searchOffset, bool acceptSucess) {
    // Each field keeps -1 or false until the step that sets it succeeds, so callers can tell how
    // far the scan got. For example, start >= 0 with end < 0 means the element was never closed.
    ReturnSms r;
    r.start = answer::Find(text, "<returnsms>");
    if (r.start < 0) return r;
    // The closing tag and the status are both searched from the same point. With searchOffset 8
    // and "<returnsms>" at byte 40, both searches begin at byte 48.
    std::size_t from = static_cast<std::size_t>(r.start) + searchOffset;
    r.end = answer::Find(text, "</returnsms>", from);
    if (r.end < 0) return r;
    int status = answer::Find(text, "<returnstatus>", from);
    // A status found only after "</returnsms>" is not taken, so status stays -1 and good stays
    // false.
    if (status < 0 || status >= r.end) return r;
    r.status = status;
    // The status must begin right after the opening tag, because only the text immediately
    // following it is compared.
    std::string_view after = text.substr(status + std::string_view("<returnstatus>").size());
    r.good = after.starts_with("Success") || (acceptSucess && after.starts_with("Sucess"));
    return r;
}

}  // namespace

CHezhongsizhuanghttpSMS::CHezhongsizhuanghttpSMS(ProviderSettings settings)
    : m_exchange(std::move(settings)) {}

// The prefixes are tested in this order. "kpz1-abc" fails the first test because its fourth
// character is '1', not '-', so it yields "Server2".
const char* CHezhongsizhuanghttpSMS::ServerKeyFor(const std::string& account) {
    if (account.starts_with("kpz-")) return "Server1";
    if (account.starts_with("kpz1-")) return "Server2";
    return "Server3";
}

// The address is looked up again on each call, so a new m_strAccount takes effect at the next
// request.
std::string CHezhongsizhuanghttpSMS::Base() const {
    return m_exchange.Server(kSection, ServerKeyFor(m_strAccount));
}

// Begins with "&", so it can only follow a path that already carries a "?action=..." query.
std::string CHezhongsizhuanghttpSMS::Credentials() const {
    return "&userid=" + PercentEncodeAll(m_strServiceId) +
           "&account=" + PercentEncodeAll(m_strAccount) +
           "&password=" + PercentEncodeAll(m_strPassword);
}

// Returns whether the status was good. count is written whenever an <overage> tag exists, even
// when the status is not good, and is left untouched when the tag is missing.
bool CHezhongsizhuanghttpSMS::GetSMSBalance(std::int64_t& count) {
    auto result = m_exchange.Call(HttpSmsExchange::Method::Post, Base(),
                                  "/sms.aspx?action=overage" + Credentials(), {}, {},
                                  HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    std::string_view text = result.answer;
    // The spelling "Sucess" is accepted here, but SubmitSMS passes false and does not accept it.
    ReturnSms r = ScanReturnSms(text, 8, true);
    constexpr std::string_view kOverage = "<overage>";
    int at = answer::Find(text, kOverage);
    if (at >= 0) count = answer::ReadBalance(text.substr(at + kOverage.size()));
    return r.good;
}

int CHezhongsizhuanghttpSMS::SubmitSMS(const std::string& sendTime, const std::string& text,
                                       char (&messageId)[20], const std::string&,
                                       const std::string&, std::string& errorText) {
    // Set before the call, so every exit that finds no provider <message> reports the network
    // error text.
    errorText = http_sms::kNetworkError;
    // The form's values travel as UTF-8, each encoded as a URL component.
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, Base(), "/sms.aspx?action=send" + Credentials(),
        "&mobile=" + PercentEncodeAll(gbk::ToUtf8(m_strMobiles)) +
            "&content=" + PercentEncodeAll(gbk::ToUtf8(text)) + "&sendTime=" +
            PercentEncodeAll(timestamp::FormatWireTime(sendTime)) + "&checkcontent=0",
        {kFormType}, HttpSmsExchange::Read::Text);
    // The transport outcome is sorted out before any parsing: no answer gives 100 and a bad HTTP
    // status gives 101. Any other result kind goes on to be parsed.
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::string_view answerText = result.answer;
    ReturnSms r = ScanReturnSms(answerText, 10, false);
    if (r.good) {
        // The task id must lie inside the <returnsms> element.
        auto id = answer::FindBetween(answerText.substr(0, r.end), "<taskID>", "</taskID>",
                                      static_cast<std::size_t>(r.status));
        // A good status with no <taskID> between the status and "</returnsms>" counts as not
        // understood, and messageId is left untouched.
        if (!id) return -1;
        http_sms::CopyId(messageId, 20, id->value);
        return 0;
    }
    // The <message> is looked for only when the element was found, searching from its opening tag
    // onward.
    if (r.start >= 0) {
        auto message = answer::FindBetween(answerText, "<message>", "</message>",
                                           static_cast<std::size_t>(r.start));
        if (message) errorText = std::string(message->value);
    }
    return -1;
}

// Any failed call returns quietly, with nothing appended and no error reported.
void CHezhongsizhuanghttpSMS::FetchReplies(ReceivedBuffer& buffer) {
    auto result = m_exchange.Call(HttpSmsExchange::Method::Post, Base(),
                                  "/callApi.aspx?action=query" + Credentials(), {}, {kFormType},
                                  HttpSmsExchange::Read::Text);
    if (!result.Ok()) return;
    std::string_view text = result.answer;
    int start = answer::Find(text, "<returnsms>");
    if (start < 0) return;
    // When the closing tag is missing, the scan runs to the end of the answer instead of stopping.
    int end = answer::Find(text, "</returnsms>", static_cast<std::size_t>(start));
    std::string_view element =
        text.substr(0, end < 0 ? text.size() : static_cast<std::size_t>(end));
    std::size_t from = static_cast<std::size_t>(start);
    // The loop ends when the buffer is full or no further <callbox> is found. Setting from to
    // box->next makes sure no box is read twice.
    while (!buffer.Full()) {
        auto box = answer::FindBetween(element, "<callbox>", "</callbox>", from);
        if (!box) break;
        from = box->next;
        auto mobile = answer::ExtractBetween(box->value, "<mobile>", "</mobile>");
        auto task = answer::ExtractBetween(box->value, "<taskid>", "</taskid>");
        auto content = answer::ExtractBetween(box->value, "<content>", "</content>");
        auto time = answer::ExtractBetween(box->value, "<receivetime>", "</receivetime>");
        // A box that lacks any of the four fields, or whose time ReceiveTime14 rejects, is skipped
        // and the scan moves on.
        if (!mobile || !task || !content || !time) continue;
        auto time14 = http_sms::ReceiveTime14(*time);
        if (!time14) continue;
        buffer.Append({*mobile, *content, *time14, *task});
    }
}

}  // namespace mervane
