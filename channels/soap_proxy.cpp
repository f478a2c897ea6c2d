/*
 * Holds the SOAP client and the outcome of the last call that every service proxy shares. Invoke
 * replaces that outcome, and the Read* methods then turn it into a status and a typed value. Each
 * reader writes its output only after every field has parsed. The integer parsers accept the xsd
 * lexical form and reject any value out of range.
 */
#include "channels/soap_proxy.h"

#include <limits>

namespace mervane {

namespace {

// These are the four XML whitespace characters, which may surround a number in element text.
bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

SoapProxy::SoapProxy(std::string endpoint, std::string targetNamespace)
    : m_client(std::move(endpoint), std::move(targetNamespace)) {}

SoapProxy::SoapProxy(std::string endpoint, std::string targetNamespace,
                     const ProviderSettings& settings)
    : SoapProxy(std::move(endpoint), std::move(targetNamespace)) {
    // The proxy is adopted after the client exists, so it holds for every call from the start.
    m_client.FollowProxyOf(settings);
}

std::optional<std::int64_t> SoapProxy::ParseInt64(std::string_view text) {
    while (!text.empty() && IsXmlBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    // A lone sign with no digits falls through to the empty check and fails.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        int digit = c - '0';
        // (kMin + digit) / 10 truncates toward zero, which is the least safe prior value. With
        // value -922337203685477580, digit 8 passes and reaches kMin, while digit 9 fails.
        if (value < (kMin + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // kMin has no positive counterpart, so "9223372036854775808" is rejected. By contrast,
        // "+12" accumulates to -12 and is negated to 12.
        if (value == kMin) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<std::int32_t> SoapProxy::ParseInt32(std::string_view text) {
    auto value = ParseInt64(text);
    // Range check after the 64-bit parse, so "2147483648" fails while "-2147483648" passes.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

const SoapResult& SoapProxy::Invoke(std::string_view operation,
                                    const std::vector<SoapParam>& params) {
    m_last = m_client.Call(operation, params);
    return m_last;
}

SoapStatus SoapProxy::Fail(std::string error) {
    // Only the status and error text change; the HTTP status and fault text of the call stay
    // visible through LastResult.
    m_last.status = SoapStatus::ReadFailure;
    m_last.error = std::move(error);
    return m_last.status;
}

SoapStatus SoapProxy::ReadString(std::string& out) {
    if (!m_last.Ok()) return m_last.status;
    // A 202 answer without a result leaves out untouched but still reports Ok.
    if (m_last.hasResult) out = m_last.resultNil ? std::string() : m_last.text;
    return SoapStatus::Ok;
}

SoapStatus SoapProxy::ReadLong(std::int64_t& out) {
    if (!m_last.Ok()) return m_last.status;
    if (!m_last.hasResult) return SoapStatus::Ok;
    auto value = ParseInt64(m_last.text);
    // A nil result and unparsable text both fail; the message includes the text that was received.
    if (m_last.resultNil || !value) return Fail("result is not a long: " + m_last.text);
    out = *value;
    return SoapStatus::Ok;
}

SoapStatus SoapProxy::ReadSubmitState(CSubmitState& out) {
    if (!m_last.Ok()) return m_last.status;
    if (!m_last.hasResult) return SoapStatus::Ok;
    if (m_last.resultNil) return Fail("result record is nil");
    // Parsing goes into a local record, so a bad field leaves out unchanged. Absent fields keep
    // their defaults of zero or empty.
    CSubmitState read;
    if (auto state = m_last.Field("State")) {
        auto value = ParseInt32(*state);
        if (!value) return Fail("State is not an int: " + *state);
        read.State = *value;
    }
    read.MsgID = m_last.Field("MsgID").value_or("");
    read.MsgState = m_last.Field("MsgState").value_or("");
    if (auto reserve = m_last.Field("Reserve")) {
        auto value = ParseInt32(*reserve);
        if (!value) return Fail("Reserve is not an int: " + *reserve);
        read.Reserve = *value;
    }
    out = std::move(read);
    return SoapStatus::Ok;
}

SoapStatus SoapProxy::ReadRemain(CRemain& out) {
    if (!m_last.Ok()) return m_last.status;
    if (!m_last.hasResult) return SoapStatus::Ok;
    if (m_last.resultNil) return Fail("result record is nil");
    CRemain read;
    // Each pair names a field and the member it fills. An absent field is skipped and keeps zero,
    // and the first bad field stops the read.
    for (auto [name, target] :
         {std::pair{"State", &read.State}, std::pair{"Remain", &read.Remain}}) {
        auto text = m_last.Field(name);
        if (!text) continue;
        auto value = ParseInt32(*text);
        if (!value) return Fail(std::string(name) + " is not an int: " + *text);
        *target = *value;
    }
    out = read;
    return SoapStatus::Ok;
}

}  // namespace mervane
