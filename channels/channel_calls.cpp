#include "channels/channel_calls.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <type_traits>
#include <utility>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/cellhttp.h"
#include "channels/emay_mms.h"
#include "channels/esapi_proxy.h"
#include "channels/exchange_trace.h"
#include "channels/gdhttp_sms.h"
#include "channels/helisizhong_http_sms.h"
#include "channels/hezhongsizhuang_http_sms.h"
#include "channels/hongshuhttp.h"
#include "channels/http_sms_exchange.h"
#include "channels/imobile_mms.h"
#include "channels/imobile_sms.h"
#include "channels/md_mms.h"
#include "channels/qijitongxun_http_sms.h"
#include "channels/tengmedia_http_sms.h"
#include "channels/yilixiongfeng_sms.h"
#include "channels/zhongshang_http_sms.h"

namespace mervane {

namespace {

// Message-id buffers are caller-zeroed and may be filled to the last byte without a
// terminator.
template <std::size_t N>
std::string IdText(const char (&buffer)[N]) {
    return std::string(buffer, strnlen(buffer, N));
}

// The success codes of the SMS channels; -1 marks a channel that cannot send.
constexpr int kSmsSuccess[15] = {1, 0, 0, 1, 1, 1, -1, 1, 1, 0, 1, -1, 0, 1000, 1000};

// One overload per adapter: its own SubmitSMS argument list, and what it hands back besides
// the code.
int Submit(CBaixinhttpSMS& adapter, const SmsCall& s, CallResult&) {
    return adapter.SubmitSMS(s.time, s.text, s.ext, "");
}

int Submit(CBojinkejiSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "");
    result.messageId = IdText(id);
    return code;
}

int Submit(CHelisizhonghttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[20] = {};
    std::string failed;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", failed);
    result.messageId = IdText(id);
    // The adapter presets a network-error text there; numbers come only with a refusal (-13).
    if (code == -13) result.failedNumbers = failed;
    return code;
}

int Submit(CHezhongsizhuanghttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[20] = {};
    std::string error;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", error);
    result.messageId = IdText(id);
    // The adapter presets its error text, so it means something only on a failure.
    if (code != 0) result.error = error;
    return code;
}

int Submit(CQijitongxunhttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    result.messageId = IdText(id);
    return code;
}

int Submit(CTengmediahttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    result.messageId = IdText(id);
    return code;
}

int Submit(CZhongshanghttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[64] = {};
    std::string error;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", error);
    result.messageId = IdText(id);
    result.error = error;
    return code;
}

int Submit(CYilixiongfengSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    result.messageId = IdText(id);
    return code;
}

int Submit(CImobileSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.text, id);
    result.messageId = IdText(id);
    return code;
}

int Submit(CGdhttpSMS& adapter, const SmsCall& s, CallResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    result.messageId = IdText(id);
    return code;
}

int Submit(CMdMMS& adapter, const SmsCall& s, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext);
    result.messageId = IdText(id);
    return code;
}

int Submit(CHongshuhttp& adapter, const SmsCall& s, CallResult&) {
    return adapter.SubmitSMS(s.time, s.text, s.ext);
}

// The MMS submissions: the snapshot's document file, and what each adapter hands back.
// The platform is given the scheduled minute, "%Y%m%d%H%M", as the MMS workflow gives it.
int SubmitMms(CEmayMMS& adapter, const MmsCall& call, CallResult&) {
    return adapter.SubmitMMS(call.sendType, call.document, call.time.substr(0, 12));
}

int SubmitMms(CImobileMMS& adapter, const MmsCall& call, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitMMS(call.document, id);
    result.messageId = IdText(id);
    return code;
}

int SubmitMms(CGdhttpSMS& adapter, const MmsCall& call, CallResult& result) {
    char id[20] = {};
    int code = adapter.SubmitMMS(call.document, call.ext, id, result.error);
    result.messageId = IdText(id);
    return code;
}

int SubmitMms(CMdMMS& adapter, const MmsCall& call, CallResult& result) {
    char id[64] = {};
    int code = adapter.SubmitMMS(call.document, call.time, id, result.error);
    result.messageId = IdText(id);
    return code;
}

int SubmitMms(CCellhttp& adapter, const MmsCall& call, CallResult& result) {
    return adapter.SubmitMMS(call.document, call.time, result.error);
}

// The account and recipients in the adapter's members, and its working folders.
template <class T>
void Load(T& adapter, const AdapterAccount& account, const std::string& numbers,
          const std::filesystem::path& programFolder) {
    LoadAdapterAccount(adapter, account);
    adapter.m_strMobiles = numbers;
    if constexpr (requires { adapter.m_nMobileCount; }) {
        adapter.m_nMobileCount =
            numbers.empty() ? 0
                            : static_cast<std::int32_t>(
                                  std::count(numbers.begin(), numbers.end(), ',') + 1);
    }
    if constexpr (requires { adapter.PrepareFolders(programFolder); })
        adapter.PrepareFolders(programFolder);
}

// What the exchange of a failed call says about whether the provider took it. Only a readable
// answer with the channel's own code is a refusal; an answer that could not be read may follow
// a request the provider did act on.
CallOutcome Classify(bool accepted, bool providerCode) {
    if (accepted) return CallOutcome::Accepted;
    const ExchangeTrace& trace = ExchangeTrace::Current();
    if (trace.exchanges == 0 || !trace.lastSent) return CallOutcome::Unreached;
    if (trace.lastAnswered && trace.lastStatus == 503) return CallOutcome::Unreached;
    if (trace.lastAnswered && trace.lastStatus == 200 && providerCode) return CallOutcome::Refused;
    if (trace.lastAnswered && trace.lastStatus >= 400 && trace.lastStatus < 500)
        return CallOutcome::Refused;
    return CallOutcome::Unknown;
}

// Codes an adapter gives when it could not read the answer (or never got one): no refusal of
// the provider's. Everything else after a readable answer is the provider's word.
bool IsProviderCode(int channel, const CallResult& result) {
    const int code = result.code;
    switch (channel) {
        case 1: return code != 6;    // the SOAP call failed
        case 2: return code != -1;   // no <response> with its code and id
        case 3: return code != 0;    // no leading number
        case 4: return code != -99;  // the SOAP call failed
        case 5: return code != 0 && code != 99;  // no number; "0#" without a count
        // Without the provider's "msg" the refusal is only the adapter's.
        case 7: return code != 102 || !result.error.empty();
        case 8: return code != 0;  // an answer that is not a number
        // The adapter's preset text stays unless the provider's <message> replaced it.
        case 9: return result.error != http_sms::kNetworkError;
        // No <State>, no <Id> after an accepted state; the provider's own "could not get the
        // state" says nothing about whether the numbers were taken.
        case 10: return code != 0 && code != 102 && code != 103 && code != -100;
        case 12: return code != -1;  // no "return=" code of the provider's
        case 13: return code != 0 && code != 102;  // no <ErrorCode>
        case 14: return code < 102 || code > 104;  // no "ok:" id, "fail:" code or "error:"
        default: return true;
    }
}

template <class T>
CallResult CallSms(const ProviderSettings& settings, const std::filesystem::path& folder,
                   int channel, const AdapterAccount& account, const SmsCall& call) {
    T adapter(settings);
    Load(adapter, account, call.numbers, folder);
    CallResult result;
    ExchangeTrace::Reset();
    result.code = Submit(adapter, call, result);
    const bool accepted = result.code == kSmsSuccess[channel];
    result.outcome = Classify(accepted, IsProviderCode(channel, result));
    // After a refusal the id buffer holds the provider's reason, not an id.
    if (!accepted) result.providerText = std::exchange(result.messageId, {});
    return result;
}

template <class T>
CallResult CallMms(const ProviderSettings& settings, const std::filesystem::path& folder,
                   const AdapterAccount& account, const MmsCall& call) {
    T adapter(settings);
    Load(adapter, account, call.numbers, folder);
    CallResult result;
    ExchangeTrace::Reset();
    result.code = SubmitMms(adapter, call, result);
    // Codes 1-5 of the package adapters are local: the document could not be packed.
    const bool local = result.code >= 1 && result.code <= 5;
    result.outcome = local ? CallOutcome::Unreached : Classify(result.code == 0, true);
    return result;
}

template <class T>
bool FetchWith(const ProviderSettings& settings, const std::filesystem::path& folder,
               const AdapterAccount& account, ReceivedBuffer& buffer) {
    T adapter(settings);
    Load(adapter, account, "", folder);
    ExchangeTrace::Reset();
    // Some adapters report no failure of a poll: an exchange that got no answer is one.
    if constexpr (std::is_same_v<decltype(adapter.FetchReplies(buffer)), bool>) {
        return adapter.FetchReplies(buffer);
    } else {
        adapter.FetchReplies(buffer);
        const ExchangeTrace& trace = ExchangeTrace::Current();
        return trace.exchanges > 0 && trace.lastAnswered && trace.lastStatus == 200;
    }
}

}  // namespace

ChannelCalls::ChannelCalls(ProviderSettings settings, std::filesystem::path programFolder,
                           ESAPI_Proxy* sdk)
    : m_settings(std::move(settings)), m_programFolder(std::move(programFolder)), m_sdk(sdk) {}

bool ChannelCalls::SendsSms(int channel) {
    return channel >= 0 && channel <= 14 && kSmsSuccess[channel] != -1;
}

bool ChannelCalls::SendsMms(int channel) {
    return channel == 0 || channel == 1 || channel == 2 || channel == 4 || channel == 5 ||
           channel == 6;
}

int ChannelCalls::SmsSuccessCode(int channel) {
    return SendsSms(channel) ? kSmsSuccess[channel] : -1;
}

bool ChannelCalls::SchedulesSms(int channel) { return SendsSms(channel) && channel != 1; }

bool ChannelCalls::SchedulesMms(int channel) { return SendsMms(channel) && channel != 1; }

bool ChannelCalls::CuredByAnotherAccount(int channel, bool mms, const CallResult& result) {
    // The providers' own words, for the adapters that pass a text rather than a code.
    for (const std::string* text : {&result.error, &result.providerText}) {
        for (const char* word : {"余额不足", "密码错误", "密码不正确", "用户名错误", "用户名不存在",
                                 "账号或密码", "帐号/密码", "用户名或密码", "用户名或者密码",
                                 "账号关闭", "登录账户错误"})
            if (text->find(word) != std::string::npos) return true;
    }
    if (mms) return channel == 4 && (result.code == -2 || result.code == -4);
    // The codes of each channel's table that name the balance, the account or the password.
    struct Codes {
        int channel;
        std::initializer_list<int> codes;
    };
    static const Codes kCodes[] = {
        {0, {18, 106}},      {1, {3}},          {2, {4, 5, 6}},    {3, {-5, -13}},
        {4, {-2, -4}},       {5, {100, 101, 106, 107}},            {8, {-1, -6, 6}},
        {10, {-8}},          {12, {1, 2, 3}},   {13, {2001, 2005}},
    };
    for (const Codes& entry : kCodes)
        if (entry.channel == channel)
            return std::find(entry.codes.begin(), entry.codes.end(), result.code) !=
                   entry.codes.end();
    return false;
}

const char* ChannelCalls::AdapterName(int channel, bool mms) {
    static const char* const kSms[15] = {
        "ESAPI_Proxy",       "CImobileSMS",        "CGdhttpSMS",
        "CTengmediahttpSMS", "CMdMMS",             "CHongshuhttp",
        "CCellhttp",         "CZhongshanghttpSMS", "CBaixinhttpSMS",
        "CHezhongsizhuanghttpSMS", "CHelisizhonghttpSMS", "",
        "CBojinkejiSMS",     "CQijitongxunhttpSMS", "CYilixiongfengSMS",
    };
    static const char* const kMms[15] = {"CEmayMMS", "CImobileMMS", "CGdhttpSMS", "", "CMdMMS",
                                         "CHongshuhttp", "CCellhttp", "", "", "", "", "", "",
                                         "", ""};
    if (channel < 0 || channel > 14) return "";
    return mms ? kMms[channel] : kSms[channel];
}

double ChannelCalls::Rate(int channel, bool mms) const {
    const std::string section = AdapterName(channel, mms);
    if (section.empty()) return 0;
    const std::string text = m_settings.Text(section, "Rate");
    char* end = nullptr;
    const double rate = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && rate > 0 && rate < 1e6 ? rate : 0;
}

CallResult ChannelCalls::SubmitSms(int channel, const AdapterAccount& account,
                                   const SmsCall& call) const {
    const auto& s = m_settings;
    const auto& f = m_programFolder;
    switch (channel) {
        case 0: {
            CallResult result;
            if (!m_sdk) return result;
            // The send workflow's priority.
            const char* priority = "3";
            ESAPI_Proxy& sdk = *m_sdk;
            if (call.time.empty())
                result.code = call.ext.empty()
                                  ? sdk.SendSMS(account.name, call.numbers, call.text, priority)
                                  : sdk.SendSMSEx(account.name, call.numbers, call.text, call.ext,
                                                  priority);
            else
                result.code = call.ext.empty()
                                  ? sdk.SendScheSMS(account.name, call.numbers, call.text,
                                                    call.time, priority)
                                  : sdk.SendScheSMSEx(account.name, call.numbers, call.text,
                                                      call.time, call.ext, priority);
            // The library's own "network failure" may follow a request that went out.
            result.outcome = result.code == 1     ? CallOutcome::Accepted
                             : result.code == 101 ? CallOutcome::Unknown
                                                  : CallOutcome::Refused;
            if (result.code != 1) result.error = ESAPI_Proxy::ErrorText(result.code);
            return result;
        }
        case 1: return CallSms<CImobileSMS>(s, f, channel, account, call);
        case 2: return CallSms<CGdhttpSMS>(s, f, channel, account, call);
        case 3: return CallSms<CTengmediahttpSMS>(s, f, channel, account, call);
        case 4: return CallSms<CMdMMS>(s, f, channel, account, call);
        case 5: return CallSms<CHongshuhttp>(s, f, channel, account, call);
        case 7: return CallSms<CZhongshanghttpSMS>(s, f, channel, account, call);
        case 8: return CallSms<CBaixinhttpSMS>(s, f, channel, account, call);
        case 9: return CallSms<CHezhongsizhuanghttpSMS>(s, f, channel, account, call);
        case 10: return CallSms<CHelisizhonghttpSMS>(s, f, channel, account, call);
        case 12: return CallSms<CBojinkejiSMS>(s, f, channel, account, call);
        case 13: return CallSms<CQijitongxunhttpSMS>(s, f, channel, account, call);
        case 14: return CallSms<CYilixiongfengSMS>(s, f, channel, account, call);
        default: return {};
    }
}

CallResult ChannelCalls::SubmitMms(int channel, const AdapterAccount& account,
                                   const MmsCall& call) const {
    switch (channel) {
        case 0: return CallMms<CEmayMMS>(m_settings, m_programFolder, account, call);
        case 1: return CallMms<CImobileMMS>(m_settings, m_programFolder, account, call);
        case 2: return CallMms<CGdhttpSMS>(m_settings, m_programFolder, account, call);
        case 4: return CallMms<CMdMMS>(m_settings, m_programFolder, account, call);
        case 6: return CallMms<CCellhttp>(m_settings, m_programFolder, account, call);
        default: return {};
    }
}

CallResult ChannelCalls::UploadMms(const AdapterAccount& account, const MmsCall& call) const {
    CHongshuhttp adapter(m_settings);
    Load(adapter, account, "", m_programFolder);
    CallResult result;
    ExchangeTrace::Reset();
    result.code = adapter.UploadMMS(call.document, call.time, result.mmsId, result.error);
    result.outcome = Classify(result.code == 0, true);
    return result;
}

CallResult ChannelCalls::DeliverMms(const AdapterAccount& account, const std::string& mmsId,
                                    const std::string& numbers) const {
    CHongshuhttp adapter(m_settings);
    Load(adapter, account, numbers, m_programFolder);
    CallResult result;
    ExchangeTrace::Reset();
    result.code = adapter.SubmitMMSNumbers(mmsId, result.error);
    result.outcome = Classify(result.code == 0, true);
    result.messageId = mmsId;
    return result;
}

bool ChannelCalls::FetchesSmsReplies(int channel) {
    return channel == 0 || channel == 4 || channel == 9 || channel == 13;
}

bool ChannelCalls::FetchesMmsReplies(int channel) { return channel == 2 || channel == 4; }

bool ChannelCalls::FetchReplies(int channel, const AdapterAccount& account,
                                ReceivedBuffer& buffer) const {
    switch (channel) {
        case 0: {
            if (!m_sdk) return false;
            // Every reply the library hands out goes into the poll's buffer, which keeps what
            // this poll does not store for the next one.
            return m_sdk->ReceiveSMS(account.name, buffer) == 1;
        }
        case 2: return FetchWith<CGdhttpSMS>(m_settings, m_programFolder, account, buffer);
        case 4: return FetchWith<CMdMMS>(m_settings, m_programFolder, account, buffer);
        case 9:
            return FetchWith<CHezhongsizhuanghttpSMS>(m_settings, m_programFolder, account,
                                                      buffer);
        case 13:
            return FetchWith<CQijitongxunhttpSMS>(m_settings, m_programFolder, account, buffer);
        default: return false;
    }
}

bool ChannelCalls::FetchReports(const AdapterAccount& account, std::vector<ReportRecord>& reports,
                                int capacity) const {
    CQijitongxunhttpSMS adapter(m_settings);
    Load(adapter, account, "", m_programFolder);
    reports.assign(static_cast<std::size_t>(std::max(capacity, 0)), ReportRecord{});
    ExchangeTrace::Reset();
    const int count = adapter.FetchReports(reports.data(), capacity);
    reports.resize(static_cast<std::size_t>(std::clamp(count, 0, capacity)));
    const ExchangeTrace& trace = ExchangeTrace::Current();
    return trace.exchanges > 0 && trace.lastAnswered && trace.lastStatus == 200;
}

}  // namespace mervane
