/*
 * Adapter for SMS channel 12. Both operations POST a query string with no body. Each looks for
 * "return=0" as the sign of acceptance, then looks for its own key after it: "SURPLUScount=" for
 * the balance and "seqID=" for the message id of a send. A refused send keeps the provider's
 * number when one follows "return=".
 */
#include "channels/bojinkeji_sms.h"

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/numbers.h"

namespace mervane {

namespace {
constexpr const char* kSection = "CBojinkejiSMS";
// Both answers must contain this mark. Its 8 bytes are skipped before the next key is searched, so
// that key has to come after it.
constexpr std::string_view kAccepted = "return=0";
}  // namespace

CBojinkejiSMS::CBojinkejiSMS(ProviderSettings settings) : m_exchange(std::move(settings)) {}

bool CBojinkejiSMS::GetSMSBalance(std::int64_t& count) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
                        "/CPDXT/SendSms?commandID=2&username=" + PercentEncodeAll(m_strAccount) +
                            "&password=" + PercentEncodeAll(m_strPassword),
                        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    int ok = answer::Find(result.answer, kAccepted);
    if (ok < 0) return false;
    constexpr std::string_view kCount = "SURPLUScount=";
    // The count is searched from just past "return=0". In "return=0&SURPLUScount=120" the key is
    // found at 9, and the text from 22 reads as 120.
    int at = answer::Find(result.answer, kCount, static_cast<std::size_t>(ok) + 8);
    if (at < 0) return false;
    // LeadingInt stops at the first non-digit, so anything after the number, such as "&...", is
    // ignored.
    count = answer::ReadBalance(std::string_view(result.answer).substr(at + kCount.size()));
    return true;
}

int CBojinkejiSMS::SubmitSMS(const std::string&, const std::string& text, char (&messageId)[20],
                             const std::string&, const std::string&) {
    auto result =
        m_exchange.Call(HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "Server"),
                        "/CPDXT/SendSms?commandID=3&username=" + PercentEncodeAll(m_strAccount) +
                            "&password=" + PercentEncodeAll(m_strPassword) +
                            "&mobile=" + PercentEncodeAll(m_strMobiles) +
                            "&content=" + PercentEncodeAll(text) + "&needReport=1&split=false",
                        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return -1;
    std::string_view answerText = result.answer;
    int ok = answer::Find(answerText, kAccepted);
    if (ok < 0) {
        // Not accepted: never report it as sent. The provider's own refusal number is kept so
        // the send workflow can name the reason; without one it is a plain failure.
        constexpr std::string_view kReturn = "return=";
        int at = answer::Find(answerText, kReturn);
        if (at < 0) return -1;
        // "return=-3" gives -3. When the text after the key does not start with a number,
        // LeadingInt gives 0, and that 0 becomes -1 so it is never read as accepted.
        int code = LeadingInt(answerText.substr(at + kReturn.size()));
        return code == 0 ? -1 : code;
    }
    constexpr std::string_view kSeq = "seqID=";
    // The same 8-byte skip as the balance, so the id must follow the acceptance mark.
    int seq = answer::Find(answerText, kSeq, static_cast<std::size_t>(ok) + 8);
    if (seq < 0) return -1;
    // substr stops at the answer's end, so at most 20 bytes, the size of messageId, reach CopyId.
    http_sms::CopyId(messageId, 20, answerText.substr(seq + kSeq.size(), 20));
    return 0;
}

}  // namespace mervane
