/*
 * Talks to a web service with GETs for the balance and for message submission, sending the service
 * id, account and password in the query. It reads the XML-like answers by searching for the State,
 * Balance, Id and FailPhone tags. The send time is turned into seconds since 1970 by WireTimestamp
 * before it goes into the query.
 */
#include "channels/helisizhong_http_sms.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "common/timestamp.h"

namespace mervane {

namespace {
// Settings section name given to m_exchange.Server with the key "Server".
constexpr const char* kSection = "CHelisizhonghttpSMS";
constexpr std::string_view kState = "<State>";
}  // namespace

CHelisizhonghttpSMS::CHelisizhonghttpSMS(ProviderSettings settings)
    : m_exchange(std::move(settings)) {}

bool CHelisizhonghttpSMS::GetSMSBalance(std::int64_t& count) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
        "/service.asmx/GetBalance?Id=" + PercentEncodeAll(m_strServiceId) +
            "&Name=" + PercentEncodeAll(m_strAccount) + "&Psw=" + PercentEncodeAll(m_strPassword),
        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    std::string_view text = result.answer;
    int state = answer::Find(text, kState);
    // A missing State tag, or a state of zero or below, means no balance.
    if (state < 0 || LeadingInt(text.substr(state + kState.size())) <= 0) return false;
    constexpr std::string_view kBalance = "<Balance>";
    int at = answer::Find(text, kBalance);
    if (at < 0) return false;
    count = answer::ReadBalance(text.substr(at + kBalance.size()));
    return true;
}

std::string CHelisizhonghttpSMS::WireTimestamp(const std::string& sendTime) {
    // An empty or unparsable send time yields "0", which the query then sends as the timestamp.
    if (sendTime.empty()) return "0";
    auto tm = timestamp::Parse14(sendTime);
    if (!tm) return "0";
    // Wall-clock time: no time-zone shift.
    std::time_t seconds = timegm(&*tm);
    // Times before 1970, or a failed conversion reported as -1, fall back to "0".
    if (seconds < 0) return "0";
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(seconds));
    return digits;
}

int CHelisizhonghttpSMS::SubmitSMS(const std::string& sendTime, const std::string& text,
                                   char (&messageId)[20], const std::string&, const std::string&,
                                   std::string& failedNumbers) {
    // Preset so that every early return leaves the network error text; only state -13 with a
    // FailPhone element replaces it.
    failedNumbers = http_sms::kNetworkError;
    // Commas are changed in the member itself, so the list stays joined by ';' after the call.
    std::replace(m_strMobiles.begin(), m_strMobiles.end(), ',', ';');
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "Server"),
        "/service.asmx/SendMessage?Id=" + PercentEncodeAll(m_strServiceId) +
            "&Name=" + PercentEncodeAll(m_strAccount) + "&Psw=" + PercentEncodeAll(m_strPassword) +
            "&Message=" + PercentEncodeAll(gbk::ToUtf8(text)) +
            "&Phone=" + PercentEncodeAll(m_strMobiles) + "&Timestamp=" + WireTimestamp(sendTime),
        {}, {"Content-Type: text/xml;charset=utf-8"}, HttpSmsExchange::Read::Text);
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 100;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 101;
    std::string_view answerText = result.answer;
    int at = answer::Find(answerText, kState);
    if (at < 0) return 102;
    int state = LeadingInt(answerText.substr(at + kState.size()));
    if (state == 1) {
        constexpr std::string_view kId = "<Id>";
        int id = answer::Find(answerText, kId, static_cast<std::size_t>(at) + kState.size());
        if (id < 0) return 103;
        // The id passes through LeadingInt, so leading zeros are dropped; for example, "<Id>0042"
        // becomes "42".
        std::string digits = std::to_string(LeadingInt(answerText.substr(id + kId.size())));
        // At most 19 characters go into the 20-byte array.
        http_sms::CopyId(messageId, sizeof messageId - 1, digits);
    } else if (state == -13) {
        // With RunToEnd, a missing closing tag makes the rest of the answer the refused numbers.
        auto failed = answer::FindBetween(answerText, "<FailPhone>", "</FailPhone>", 0,
                                          answer::MissingClose::RunToEnd);
        if (failed) failedNumbers = std::string(failed->value);
    }
    // Every state reaches the caller as is; only 1 and -13 do extra work.
    return state;
}

}  // namespace mervane
