#include "cli/channel_probe.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <type_traits>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/cellhttp.h"
#include "channels/channel_balance.h"
#include "channels/emay_mms.h"
#include "channels/esapi_proxy.h"
#include "channels/gdhttp_sms.h"
#include "channels/helisizhong_http_sms.h"
#include "channels/hezhongsizhuang_http_sms.h"
#include "channels/hongshuhttp.h"
#include "channels/imobile_mms.h"
#include "channels/imobile_sms.h"
#include "channels/md_mms.h"
#include "channels/qijitongxun_http_sms.h"
#include "channels/received_buffer.h"
#include "channels/report_record.h"
#include "channels/tengmedia_http_sms.h"
#include "channels/yilixiongfeng_sms.h"
#include "channels/zhongshang_http_sms.h"
#include "cli/console_ui.h"
#include "common/gbk.h"

namespace mervane::cli {

namespace {

template <class T>
concept FetchesReplies = requires(T adapter, ReceivedBuffer& buffer) {
    adapter.FetchReplies(buffer);
};
template <class T>
concept FetchesReports = requires(T adapter, ReportRecord* records) {
    adapter.FetchReports(records, 1);
};

// Message-id buffers are caller-zeroed and may be filled to the last byte without a
// terminator.
template <std::size_t N>
std::string IdText(const char (&buffer)[N]) {
    return std::string(buffer, strnlen(buffer, N));
}

void AddUtf8(ProbeResult& result, const char* key, const std::string& gbkText) {
    if (!gbkText.empty()) result.Add(key, gbk::ToUtf8(gbkText));
}

// The send time, text and extension code as the adapters take them (GBK).
struct Submission {
    std::string time;
    std::string text;
    std::string ext;
};

// One overload per adapter: its own SubmitSMS argument list, and what it hands back besides
// the code. The code is returned; message ids and provider texts go to the result.
int Submit(CBaixinhttpSMS& adapter, const Submission& s, ProbeResult&) {
    return adapter.SubmitSMS(s.time, s.text, s.ext, "");
}

int Submit(CBojinkejiSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "");
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CHelisizhonghttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[20] = {};
    std::string failed;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", failed);
    AddUtf8(result, "message-id", IdText(id));
    // The adapter presets a network-error text there; numbers come only with a refusal (-13).
    if (code == -13) AddUtf8(result, "failed-numbers", failed);
    return code;
}

int Submit(CHezhongsizhuanghttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[20] = {};
    std::string error;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", error);
    AddUtf8(result, "message-id", IdText(id));
    // The adapter presets its error text, so it means something only on a failure.
    if (code != 0) AddUtf8(result, "error", error);
    return code;
}

int Submit(CQijitongxunhttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CTengmediahttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CZhongshanghttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[64] = {};
    std::string error;
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext, "", error);
    AddUtf8(result, "message-id", IdText(id));
    AddUtf8(result, "error", error);
    return code;
}

int Submit(CYilixiongfengSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    // A refusal leaves the provider's reason where the id would go.
    AddUtf8(result, code == 1001 ? "error" : "message-id", IdText(id));
    return code;
}

int Submit(CImobileSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.text, id);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CGdhttpSMS& adapter, const Submission& s, ProbeResult& result) {
    char id[20] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, "", s.ext);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CMdMMS& adapter, const Submission& s, ProbeResult& result) {
    char id[64] = {};
    int code = adapter.SubmitSMS(s.time, s.text, id, s.ext);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int Submit(CHongshuhttp& adapter, const Submission& s, ProbeResult&) {
    return adapter.SubmitSMS(s.time, s.text, s.ext);
}

template <class T>
concept SubmitsSms = requires(T& adapter, const Submission& s, ProbeResult& result) {
    Submit(adapter, s, result);
};

// The MMS submissions: the snapshot's document file, and what each adapter hands back.
// The platform is given the scheduled minute, "%Y%m%d%H%M", as the MMS workflow gives it.
int SubmitMms(CEmayMMS& adapter, const ChannelRequest& request, ProbeResult&) {
    return adapter.SubmitMMS(request.sendType, request.document, request.time.substr(0, 12));
}

int SubmitMms(CImobileMMS& adapter, const ChannelRequest& request, ProbeResult& result) {
    char id[64] = {};
    int code = adapter.SubmitMMS(request.document, id);
    AddUtf8(result, "message-id", IdText(id));
    return code;
}

int SubmitMms(CGdhttpSMS& adapter, const ChannelRequest& request, ProbeResult& result) {
    char id[20] = {};
    std::string error;
    int code = adapter.SubmitMMS(request.document, request.ext, id, error);
    AddUtf8(result, "message-id", IdText(id));
    if (code != 0) AddUtf8(result, "error", error);
    return code;
}

int SubmitMms(CMdMMS& adapter, const ChannelRequest& request, ProbeResult& result) {
    char id[64] = {};
    std::string error;
    int code = adapter.SubmitMMS(request.document, request.time, id, error);
    AddUtf8(result, "message-id", IdText(id));
    if (code != 0) AddUtf8(result, "error", error);
    return code;
}

int SubmitMms(CCellhttp& adapter, const ChannelRequest& request, ProbeResult& result) {
    std::string error;
    int code = adapter.SubmitMMS(request.document, request.time, error);
    if (code != 0) AddUtf8(result, "error", error);
    return code;
}

// Upload once, then the numbers against the MMS id, at most 100 per request as the provider
// takes them.
int SubmitMms(CHongshuhttp& adapter, const ChannelRequest& request, ProbeResult& result) {
    std::string mmsId;
    std::string error;
    int code = adapter.UploadMMS(request.document, request.time, mmsId, error);
    AddUtf8(result, "mms-id", mmsId);
    std::vector<std::string> numbers;
    for (std::size_t start = 0; start <= request.to.size();) {
        std::size_t comma = std::min(request.to.find(',', start), request.to.size());
        numbers.push_back(request.to.substr(start, comma - start));
        start = comma + 1;
    }
    for (std::size_t i = 0; code == 0 && i < numbers.size(); i += 100) {
        std::string part;
        for (std::size_t j = i; j < std::min(i + 100, numbers.size()); ++j)
            part += (part.empty() ? "" : ",") + numbers[j];
        adapter.m_strMobiles = part;
        code = adapter.SubmitMMSNumbers(mmsId, error);
    }
    if (code != 0) AddUtf8(result, "error", error);
    return code;
}

std::filesystem::path Home(const ChannelRequest& request) {
    return request.home ? std::filesystem::path(*request.home) : std::filesystem::path(".");
}

// The account as the adapters take it (GBK); for channel 1 the extra field is
// "corporation id,product id".
AdapterAccount AccountOf(const ChannelRequest& request) {
    AdapterAccount account{gbk::FromUtf8(request.account), gbk::FromUtf8(request.password),
                           gbk::FromUtf8(request.extra), "", ""};
    const std::size_t comma = account.serviceId.find(',');
    account.corpId = account.serviceId.substr(0, comma);
    account.prdId = comma == std::string::npos ? "" : account.serviceId.substr(comma + 1);
    return account;
}

template <class T>
void LoadAccount(T& adapter, const ChannelRequest& request) {
    LoadAdapterAccount(adapter, AccountOf(request));
    adapter.m_strMobiles = request.to;
    if constexpr (requires { adapter.m_nMobileCount; }) {
        adapter.m_nMobileCount =
            request.to.empty() ? 0
                               : static_cast<std::int32_t>(
                                     std::count(request.to.begin(), request.to.end(), ',') + 1);
    }
    if constexpr (requires { adapter.PrepareFolders(Home(request)); })
        adapter.PrepareFolders(Home(request));
}

// The adapters hand back no reason for a failed query.
bool AddBalance(ProbeResult& result, std::optional<std::int64_t> count) {
    result.Add(count ? "balance" : "error",
               count ? std::to_string(*count) : std::string("balance query failed"));
    return count.has_value();
}

// GBK fields as one UTF-8 value, separated by tabs.
std::string Fields(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (&field != fields.begin()) line += '\t';
        line += EscapeValue(gbk::ToUtf8(field));
    }
    return line;
}

void AddReplies(ProbeResult& result, const ReceivedBuffer& buffer) {
    result.Add("count", std::to_string(buffer.Count()));
    for (const ReceivedMessage& m : buffer.Entries())
        result.AddEscaped("reply", Fields({m.time, m.mobile, m.destId, m.content}));
}

template <class T>
ChannelAdapterEntry::Operation RepliesOf() {
    if constexpr (!FetchesReplies<T>) {
        return {};
    } else {
        return [](const ChannelRequest& request, const ProviderSettings& settings,
                  ProbeResult& result) {
            T adapter(settings);
            LoadAccount(adapter, request);
            ReceivedBuffer buffer;
            bool ok = true;
            // Some adapters report no failure of a poll; an empty answer is then no replies.
            if constexpr (std::is_same_v<decltype(adapter.FetchReplies(buffer)), bool>)
                ok = adapter.FetchReplies(buffer);
            else
                adapter.FetchReplies(buffer);
            AddReplies(result, buffer);
            if (!ok) result.Add("error", "replies query failed");
            return ok;
        };
    }
}

// The entry of an HTTP SMS adapter; successCode is the channel's code of an accepted
// submission.
template <class T>
ChannelAdapterEntry HttpSms(int channel, const char* name, int successCode) {
    ChannelAdapterEntry entry{channel, ChannelKind::Sms, name, {}, {}, {}, {}, {}};
    entry.balance = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                              ProbeResult& result) {
        return AddBalance(result, channel_balance::Sms(channel, AccountOf(request), settings));
    };
    if constexpr (SubmitsSms<T>) {
        entry.sendSms = [successCode](const ChannelRequest& request,
                                      const ProviderSettings& settings, ProbeResult& result) {
            T adapter(settings);
            LoadAccount(adapter, request);
            ProbeResult details;
            int code =
                Submit(adapter, {request.time, gbk::FromUtf8(request.text), request.ext}, details);
            result.Add("result", std::to_string(code));
            for (auto& line : details.lines) {
                // After a refusal the id buffer holds the provider's reason, not an id.
                if (code != successCode && line.first == "message-id") line.first = "error";
                result.lines.push_back(std::move(line));
            }
            return code == successCode;
        };
    }
    entry.replies = RepliesOf<T>();
    if constexpr (FetchesReports<T>) {
        entry.reports = [](const ChannelRequest& request, const ProviderSettings& settings,
                           ProbeResult& result) {
            T adapter(settings);
            LoadAccount(adapter, request);
            std::vector<ReportRecord> records(100);
            int count = adapter.FetchReports(records.data(), static_cast<int>(records.size()));
            result.Add("count", std::to_string(count));
            for (int i = 0; i < count; ++i) {
                const ReportRecord& r = records[i];
                result.AddEscaped("report", Fields({r.sourceId, r.content2, r.content1, r.submitTime,
                                             r.doneTime, r.userCode}));
            }
            return true;
        };
    }
    return entry;
}

// The entry of an MMS adapter; successCode is the channel's code of an accepted submission.
template <class T>
ChannelAdapterEntry Mms(int channel, const char* name, int successCode) {
    ChannelAdapterEntry entry{channel, ChannelKind::Mms, name, {}, {}, {}, {}, {}};
    entry.balance = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                              ProbeResult& result) {
        return AddBalance(
            result, channel_balance::Mms(channel, request.sendType, AccountOf(request), settings));
    };
    entry.sendMms = [successCode](const ChannelRequest& request, const ProviderSettings& settings,
                                  ProbeResult& result) {
        T adapter(settings);
        LoadAccount(adapter, request);
        ProbeResult details;
        int code = SubmitMms(adapter, request, details);
        result.Add("result", std::to_string(code));
        for (auto& line : details.lines) result.lines.push_back(std::move(line));
        return code == successCode;
    };
    entry.replies = RepliesOf<T>();
    return entry;
}

// SMS channel 0 goes through the SDK library in the program folder; its codes are 1 for
// success, anything else is shown as the library's message box.
class SdkCall {
public:
    SdkCall(const ChannelRequest& request, ProbeResult& result)
        : m_proxy(m_ui, m_buffer, Home(request)), m_result(result) {}
    ~SdkCall() {
        for (const std::string& message : m_ui.Messages()) m_result.Add("error", message);
    }

    // Loads the key (the password); false when the library is missing or refuses it.
    bool Ready(const ChannelRequest& request) {
        if (!m_proxy.Loaded()) return false;
        return Done(m_proxy.SetKey(gbk::FromUtf8(request.password)));
    }
    bool Done(int code) {
        m_result.Add("result", std::to_string(code));
        if (code != 1) m_proxy.ShowError(code);
        return code == 1;
    }
    ESAPI_Proxy& Proxy() { return m_proxy; }
    const ReceivedBuffer& Buffer() const { return m_buffer; }

private:
    ConsoleUi m_ui;
    ReceivedBuffer m_buffer;
    ESAPI_Proxy m_proxy;
    ProbeResult& m_result;
};

ChannelAdapterEntry Sdk(int channel, const char* name) {
    ChannelAdapterEntry entry{channel, ChannelKind::Sms, name, {}, {}, {}, {}, {}};
    // The library answers amounts; the balance is counted in messages like every other
    // channel's.
    entry.balance = [](const ChannelRequest& request, const ProviderSettings&,
                       ProbeResult& result) {
        SdkCall call(request, result);
        if (!call.Ready(request)) return false;
        result.lines.clear();
        const channel_balance::SdkAnswer answer =
            channel_balance::Sdk(call.Proxy(), gbk::FromUtf8(request.account));
        if (answer.code != 1) return call.Done(answer.code);
        return AddBalance(result, answer.count);
    };
    entry.sendSms = [](const ChannelRequest& request, const ProviderSettings&,
                       ProbeResult& result) {
        SdkCall call(request, result);
        if (!call.Ready(request)) return false;
        result.lines.clear();
        const std::string serial = gbk::FromUtf8(request.account);
        const std::string text = gbk::FromUtf8(request.text);
        ESAPI_Proxy& proxy = call.Proxy();
        // The send workflow's priority.
        const char* priority = "3";
        int code;
        if (request.time.empty())
            code = request.ext.empty()
                       ? proxy.SendSMS(serial, request.to, text, priority)
                       : proxy.SendSMSEx(serial, request.to, text, request.ext, priority);
        else
            code = request.ext.empty()
                       ? proxy.SendScheSMS(serial, request.to, text, request.time, priority)
                       : proxy.SendScheSMSEx(serial, request.to, text, request.time, request.ext,
                                             priority);
        return call.Done(code);
    };
    entry.replies = [](const ChannelRequest& request, const ProviderSettings&,
                       ProbeResult& result) {
        SdkCall call(request, result);
        if (!call.Ready(request)) return false;
        result.lines.clear();
        bool ok = call.Done(call.Proxy().ReceiveSMS(gbk::FromUtf8(request.account)));
        AddReplies(result, call.Buffer());
        return ok;
    };
    return entry;
}

// The adapters of the channel table, by channel number.
const char* const kSmsAdapters[15] = {
    "ESAPI_Proxy",
    "CImobileSMS",
    "CGdhttpSMS",
    "CTengmediahttpSMS",
    "CMdMMS",
    "CHongshuhttp",
    "CCellhttp",
    "CZhongshanghttpSMS",
    "CBaixinhttpSMS",
    "CHezhongsizhuanghttpSMS",
    "CHelisizhonghttpSMS",
    "",
    "CBojinkejiSMS",
    "CQijitongxunhttpSMS",
    "CYilixiongfengSMS",
};
const char* const kMmsAdapters[15] = {
    "CEmayMMS",   "CImobileMMS",
    "CGdhttpSMS", "",
    "CMdMMS",     "CHongshuhttp",
    "CCellhttp",  "",
    "",           "",
    "",           "",
    "",           "",
    "",
};

const char* OperationName(ChannelOperation operation) {
    switch (operation) {
        case ChannelOperation::Balance:
            return "balance";
        case ChannelOperation::SendSms:
            return "send-sms";
        case ChannelOperation::SendMms:
            return "send-mms";
        case ChannelOperation::Replies:
            return "replies";
        case ChannelOperation::Reports:
            return "reports";
    }
    return "";
}

const ChannelAdapterEntry::Operation& OperationOf(const ChannelAdapterEntry& entry,
                                                  ChannelOperation operation) {
    switch (operation) {
        case ChannelOperation::Balance:
            return entry.balance;
        case ChannelOperation::SendSms:
            return entry.sendSms;
        case ChannelOperation::SendMms:
            return entry.sendMms;
        case ChannelOperation::Replies:
            return entry.replies;
        case ChannelOperation::Reports:
            break;
    }
    return entry.reports;
}

ProbeResult Unavailable(std::string why) {
    ProbeResult result;
    result.Add("error", std::move(why));
    result.exitCode = kExitUnavailable;
    return result;
}

}  // namespace

const std::vector<ChannelAdapterEntry>& ChannelAdapters() {
    // Wiring another adapter is one line here (and its Submit overload above).
    static const std::vector<ChannelAdapterEntry> adapters = {
        Sdk(0, "ESAPI_Proxy"),
        Mms<CEmayMMS>(0, "CEmayMMS", 0),
        HttpSms<CImobileSMS>(1, "CImobileSMS", 0),
        Mms<CImobileMMS>(1, "CImobileMMS", 0),
        HttpSms<CGdhttpSMS>(2, "CGdhttpSMS", 0),
        Mms<CGdhttpSMS>(2, "CGdhttpSMS", 0),
        HttpSms<CMdMMS>(4, "CMdMMS", 1),
        Mms<CMdMMS>(4, "CMdMMS", 0),
        HttpSms<CHongshuhttp>(5, "CHongshuhttp", 1),
        Mms<CHongshuhttp>(5, "CHongshuhttp", 0),
        HttpSms<CCellhttp>(6, "CCellhttp", 0),
        Mms<CCellhttp>(6, "CCellhttp", 0),
        HttpSms<CTengmediahttpSMS>(3, "CTengmediahttpSMS", 1),
        HttpSms<CZhongshanghttpSMS>(7, "CZhongshanghttpSMS", 1),
        HttpSms<CBaixinhttpSMS>(8, "CBaixinhttpSMS", 1),
        HttpSms<CHezhongsizhuanghttpSMS>(9, "CHezhongsizhuanghttpSMS", 0),
        HttpSms<CHelisizhonghttpSMS>(10, "CHelisizhonghttpSMS", 1),
        HttpSms<CBojinkejiSMS>(12, "CBojinkejiSMS", 0),
        HttpSms<CQijitongxunhttpSMS>(13, "CQijitongxunhttpSMS", 1000),
        HttpSms<CYilixiongfengSMS>(14, "CYilixiongfengSMS", 1000),
    };
    return adapters;
}

std::string AdapterNameFor(int channel, ChannelKind kind) {
    if (channel < 0 || channel > 14) return "";
    return kind == ChannelKind::Sms ? kSmsAdapters[channel] : kMmsAdapters[channel];
}

ProbeResult RunChannelProbe(const ChannelRequest& request, const ProviderSettings& settings) {
    const char* kindName = request.kind == ChannelKind::Sms ? "SMS" : "MMS";
    const std::string channelName = "channel " + std::to_string(request.channel);
    const std::string adapterName = AdapterNameFor(request.channel, request.kind);
    if (adapterName.empty()) return Unavailable(channelName + " has no " + kindName + " adapter");

    for (const ChannelAdapterEntry& entry : ChannelAdapters()) {
        if (entry.channel != request.channel || entry.kind != request.kind) continue;
        const auto& operation = OperationOf(entry, request.operation);
        if (!operation) {
            return Unavailable(std::string(OperationName(request.operation)) +
                               " is not offered by " + channelName + " " + kindName + " (" +
                               entry.adapter + ")");
        }
        ProbeResult result;
        result.exitCode = operation(request, settings, result) ? kExitSucceeded : kExitFailed;
        return result;
    }
    return Unavailable(channelName + " " + kindName + " (" + adapterName +
                       ") is not available in this build yet");
}

}  // namespace mervane::cli
