/*
 * Maps each channel number and kind to an adapter entry whose operations call the provider
 * adapters, and runs the one a request names. Three factories build the entries. HTTP SMS and MMS
 * entries go through ChannelCalls with the request's fields converted to GBK, while SMS channel 0
 * goes through the SDK proxy, which must accept the password as its key first. Each operation
 * appends UTF-8 "key: value" lines to a ProbeResult and returns whether the channel accepted the
 * call. RunChannelProbe turns that into the exit status, or reports a missing adapter or operation
 * with kExitUnavailable.
 */
#include "cli/channel_probe.h"

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <type_traits>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/cellhttp.h"
#include "channels/channel_balance.h"
#include "channels/channel_calls.h"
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

// Holds when the adapter class has a FetchReplies taking a ReceivedBuffer; RepliesOf leaves the
// replies operation empty otherwise.
template <class T>
concept FetchesReplies = requires(T adapter, ReceivedBuffer& buffer) {
    adapter.FetchReplies(buffer);
};
// Holds when the adapter class has FetchReports(records, count); only then does HttpSms set a
// reports operation.
template <class T>
concept FetchesReports = requires(T adapter, ReportRecord* records) {
    adapter.FetchReports(records, 1);
};

// An empty GBK text adds no line, so optional fields of a call result stay out of the output.
void AddUtf8(ProbeResult& result, const char* key, const std::string& gbkText) {
    if (!gbkText.empty()) result.Add(key, gbk::ToUtf8(gbkText));
}

// Falls back to the current folder when the request has no program folder; ChannelRequestFrom sets
// one from the invocation.
std::filesystem::path Home(const ChannelRequest& request) {
    return request.home ? std::filesystem::path(*request.home) : std::filesystem::path(".");
}

// The account as the adapters take it (GBK); for channel 1 the extra field is
// "corporation id,product id".
AdapterAccount AccountOf(const ChannelRequest& request) {
    AdapterAccount account{gbk::FromUtf8(request.account), gbk::FromUtf8(request.password),
                           gbk::FromUtf8(request.extra), "", ""};
    // Example: extra "12345,67" gives corpId "12345" and prdId "67"; with no comma, substr(0,
    // npos) makes corpId the whole field and prdId stays empty.
    const std::size_t comma = account.serviceId.find(',');
    account.corpId = account.serviceId.substr(0, comma);
    account.prdId = comma == std::string::npos ? "" : account.serviceId.substr(comma + 1);
    return account;
}

// The adapter calls with the settings of providers.ini and the program folder of the request.
ChannelCalls Calls(const ChannelRequest& request, const ProviderSettings& settings,
                   ESAPI_Proxy* sdk) {
    return ChannelCalls(settings, Home(request), sdk);
}

// The adapters hand back no reason for a failed query.
bool AddBalance(ProbeResult& result, std::optional<std::int64_t> count) {
    // A missing count prints an error line in place of the balance and makes the operation report
    // failure.
    result.Add(count ? "balance" : "error",
               count ? std::to_string(*count) : std::string("balance query failed"));
    return count.has_value();
}

// GBK fields as one UTF-8 value, separated by tabs.
std::string Fields(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        // A tab goes before every field but the first; the address test works because the loop
        // binds references into the list. Each field is escaped on its own, so a tab inside a
        // field becomes \t and cannot split the line.
        if (&field != fields.begin()) line += '\t';
        line += EscapeValue(gbk::ToUtf8(field));
    }
    return line;
}

void AddReplies(ProbeResult& result, const ReceivedBuffer& buffer) {
    // The count line comes first, then one reply line per received message: time, mobile,
    // destination id, content.
    result.Add("count", std::to_string(buffer.Count()));
    for (const ReceivedMessage& m : buffer.Entries())
        result.AddEscaped("reply", Fields({m.time, m.mobile, m.destId, m.content}));
}

template <class T>
ChannelAdapterEntry::Operation RepliesOf(int channel) {
    // An empty operation is what RunChannelProbe reports as "not offered".
    if constexpr (!FetchesReplies<T>) {
        return {};
    } else {
        return [channel](const ChannelRequest& request, const ProviderSettings& settings,
                         ProbeResult& result) {
            ReceivedBuffer buffer;
            // No SDK proxy is passed, because only the channel 0 SMS entry uses one. Whatever the
            // buffer holds is printed even when the query fails, and the error line follows it.
            const bool ok = Calls(request, settings, nullptr)
                                .FetchReplies(channel, AccountOf(request), buffer);
            AddReplies(result, buffer);
            if (!ok) result.Add("error", "replies query failed");
            return ok;
        };
    }
}

// What a submission handed back besides its code: the id of an accepted one, the provider's
// reason and the adapter's error text of a refused one.
void AddCallResult(ProbeResult& result, const CallResult& call) {
    result.Add("result", std::to_string(call.code));
    AddUtf8(result, "mms-id", call.mmsId);
    // The message id is shown only when there is no MMS id, so a result has at most one id line.
    if (call.mmsId.empty()) AddUtf8(result, "message-id", call.messageId);
    // The provider's text becomes an error line whether or not the call was accepted; the
    // adapter's own error text is added only for a refused call.
    AddUtf8(result, "error", call.providerText);
    AddUtf8(result, "failed-numbers", call.failedNumbers);
    if (!call.Accepted()) AddUtf8(result, "error", call.error);
}

// The entry of an HTTP SMS adapter.
template <class T>
ChannelAdapterEntry HttpSms(int channel, const char* name) {
    // Every operation starts empty. Balance is always set, sendSms only when ChannelCalls says the
    // channel sends SMS, and replies and reports only when the class provides them.
    ChannelAdapterEntry entry{channel, ChannelKind::Sms, name, {}, {}, {}, {}, {}};
    entry.balance = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                              ProbeResult& result) {
        return AddBalance(result, channel_balance::Sms(channel, AccountOf(request), settings));
    };
    if (ChannelCalls::SendsSms(channel)) {
        entry.sendSms = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                                  ProbeResult& result) {
            const CallResult call = Calls(request, settings, nullptr).SubmitSms(
                channel, AccountOf(request),
                {request.to, gbk::FromUtf8(request.text), request.time, request.ext});
            AddCallResult(result, call);
            return call.Accepted();
        };
    }
    entry.replies = RepliesOf<T>(channel);
    if constexpr (FetchesReports<T>) {
        entry.reports = [](const ChannelRequest& request, const ProviderSettings& settings,
                           ProbeResult& result) {
            std::vector<ReportRecord> records;
            // At most 100 records are asked for. The operation returns true whatever the query
            // gives, so an empty answer prints "count: 0".
            Calls(request, settings, nullptr).FetchReports(AccountOf(request), records, 100);
            result.Add("count", std::to_string(records.size()));
            for (const ReportRecord& r : records) {
                result.AddEscaped("report", Fields({r.sourceId, r.content2, r.content1, r.submitTime,
                                             r.doneTime, r.userCode}));
            }
            return true;
        };
    }
    return entry;
}

// The entry of an MMS adapter.
template <class T>
ChannelAdapterEntry Mms(int channel, const char* name) {
    ChannelAdapterEntry entry{channel, ChannelKind::Mms, name, {}, {}, {}, {}, {}};
    entry.balance = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                              ProbeResult& result) {
        // The send type of the request chooses among MMS balances as well as being sent with
        // submissions.
        return AddBalance(
            result, channel_balance::Mms(channel, request.sendType, AccountOf(request), settings));
    };
    entry.sendMms = [channel](const ChannelRequest& request, const ProviderSettings& settings,
                              ProbeResult& result) {
        const ChannelCalls calls = Calls(request, settings, nullptr);
        const AdapterAccount account = AccountOf(request);
        const MmsCall mms{request.document, request.to, request.time, request.sendType, request.ext};
        // Every MMS channel except 5 submits the document and the numbers in one call.
        if (channel != 5) {
            const CallResult call = calls.SubmitMms(channel, account, mms);
            AddCallResult(result, call);
            return call.Accepted();
        }
        // Upload once, then the numbers against the MMS id, at most 100 per request as the
        // provider takes them.
        CallResult call = calls.UploadMms(account, mms);
        const std::string mmsId = call.mmsId;
        std::vector<std::string> numbers;
        // Example: "138,139" gives "138" (comma at 3), then find returns npos, min turns it into
        // 7, "139" is taken and start becomes 8, which ends the loop. A refused upload ends it at
        // once.
        for (std::size_t start = 0; call.Accepted() && start <= request.to.size();) {
            const std::size_t comma = std::min(request.to.find(',', start), request.to.size());
            numbers.push_back(request.to.substr(start, comma - start));
            start = comma + 1;
        }
        // Example: 250 numbers go in batches at i = 0, 100 and 200 of 100, 100 and 50. The first
        // refused delivery stops the loop, and call keeps that refusal.
        for (std::size_t i = 0; call.Accepted() && i < numbers.size(); i += 100) {
            std::string part;
            for (std::size_t j = i; j < std::min(i + 100, numbers.size()); ++j)
                part += (part.empty() ? "" : ",") + numbers[j];
            call = calls.DeliverMms(account, mmsId, part);
        }
        // The upload's id is put back so the output shows it whatever the last delivery returned.
        call.mmsId = mmsId;
        AddCallResult(result, call);
        return call.Accepted();
    };
    entry.replies = RepliesOf<T>(channel);
    return entry;
}

// SMS channel 0 goes through the SDK library in the program folder; its codes are 1 for
// success, anything else is shown as the library's message box.
class SdkCall {
public:
    SdkCall(const ChannelRequest& request, ProbeResult& result)
        : m_proxy(m_ui, m_buffer, Home(request)), m_result(result) {}
    // Messages gathered by the console UI become error lines when the call ends, after whatever
    // the operation added.
    ~SdkCall() {
        for (const std::string& message : m_ui.Messages()) m_result.Add("error", message);
    }

    // Loads the key (the password); false when the library is missing or refuses it.
    bool Ready(const ChannelRequest& request) {
        if (!m_proxy.Loaded()) return false;
        // The key step's code is printed through Done, and only 1 counts as accepted.
        return Done(m_proxy.SetKey(gbk::FromUtf8(request.password)));
    }
    bool Done(int code) {
        m_result.Add("result", std::to_string(code));
        // Any code but 1 is a failure, and ShowError is asked to show the library's message for
        // it.
        if (code != 1) m_proxy.ShowError(code);
        return code == 1;
    }
    ESAPI_Proxy& Proxy() { return m_proxy; }
    const ReceivedBuffer& Buffer() const { return m_buffer; }

private:
    // m_ui and m_buffer are declared before m_proxy, so both exist when the proxy is constructed
    // with them.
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
        // Drops the key step's result line so that only the query's lines remain; the destructor
        // still appends collected messages afterwards.
        result.lines.clear();
        const channel_balance::SdkAnswer answer =
            channel_balance::Sdk(call.Proxy(), gbk::FromUtf8(request.account));
        // A refused query prints its code and message; an accepted one prints only the count.
        if (answer.code != 1) return call.Done(answer.code);
        return AddBalance(result, answer.count);
    };
    entry.sendSms = [](const ChannelRequest& request, const ProviderSettings& settings,
                       ProbeResult& result) {
        SdkCall call(request, result);
        if (!call.Ready(request)) return false;
        result.lines.clear();
        // The loaded proxy is passed, so the channel 0 submission goes through the library whose
        // key was just set.
        const CallResult submitted =
            Calls(request, settings, &call.Proxy())
                .SubmitSms(0, AccountOf(request),
                           {request.to, gbk::FromUtf8(request.text), request.time, request.ext});
        return call.Done(submitted.code);
    };
    entry.replies = [](const ChannelRequest& request, const ProviderSettings&,
                       ProbeResult& result) {
        SdkCall call(request, result);
        if (!call.Ready(request)) return false;
        result.lines.clear();
        // The replies are read from the buffer the proxy was built with, and they are printed even
        // when the code is a failure.
        bool ok = call.Done(call.Proxy().ReceiveSMS(gbk::FromUtf8(request.account)));
        AddReplies(result, call.Buffer());
        return ok;
    };
    return entry;
}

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
    // Reached only for a value outside the enumerators.
    return "";
}

// The returned reference points into the static adapter table, so it stays valid after the call;
// Reports and any other value both give entry.reports.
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

// The single error line is what RunChannel repeats on stderr for this exit status.
ProbeResult Unavailable(std::string why) {
    ProbeResult result;
    result.Add("error", std::move(why));
    result.exitCode = kExitUnavailable;
    return result;
}

}  // namespace

// The table is built once, on the first call. Each channel and kind pair appears once, and lookups
// take the first match.
const std::vector<ChannelAdapterEntry>& ChannelAdapters() {
    // Wiring another adapter is one line here (and its Submit overload above).
    static const std::vector<ChannelAdapterEntry> adapters = {
        Sdk(0, "ESAPI_Proxy"),
        Mms<CEmayMMS>(0, "CEmayMMS"),
        HttpSms<CImobileSMS>(1, "CImobileSMS"),
        Mms<CImobileMMS>(1, "CImobileMMS"),
        HttpSms<CGdhttpSMS>(2, "CGdhttpSMS"),
        Mms<CGdhttpSMS>(2, "CGdhttpSMS"),
        HttpSms<CMdMMS>(4, "CMdMMS"),
        Mms<CMdMMS>(4, "CMdMMS"),
        HttpSms<CHongshuhttp>(5, "CHongshuhttp"),
        Mms<CHongshuhttp>(5, "CHongshuhttp"),
        HttpSms<CCellhttp>(6, "CCellhttp"),
        Mms<CCellhttp>(6, "CCellhttp"),
        HttpSms<CTengmediahttpSMS>(3, "CTengmediahttpSMS"),
        HttpSms<CZhongshanghttpSMS>(7, "CZhongshanghttpSMS"),
        HttpSms<CBaixinhttpSMS>(8, "CBaixinhttpSMS"),
        HttpSms<CHezhongsizhuanghttpSMS>(9, "CHezhongsizhuanghttpSMS"),
        HttpSms<CHelisizhonghttpSMS>(10, "CHelisizhonghttpSMS"),
        HttpSms<CBojinkejiSMS>(12, "CBojinkejiSMS"),
        HttpSms<CQijitongxunhttpSMS>(13, "CQijitongxunhttpSMS"),
        HttpSms<CYilixiongfengSMS>(14, "CYilixiongfengSMS"),
    };
    return adapters;
}

std::string AdapterNameFor(int channel, ChannelKind kind) {
    return ChannelCalls::AdapterName(channel, kind == ChannelKind::Mms);
}

ProbeResult RunChannelProbe(const ChannelRequest& request, const ProviderSettings& settings) {
    const char* kindName = request.kind == ChannelKind::Sms ? "SMS" : "MMS";
    const std::string channelName = "channel " + std::to_string(request.channel);
    const std::string adapterName = AdapterNameFor(request.channel, request.kind);
    // The channel table is consulted first, so a channel it names no adapter for is refused before
    // the entries are searched.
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
        // The operation fills the result it is handed, and its boolean picks between success and
        // failure.
        result.exitCode = operation(request, settings, result) ? kExitSucceeded : kExitFailed;
        return result;
    }
    // Reached when the channel table names an adapter class but no entry wires it.
    return Unavailable(channelName + " " + kindName + " (" + adapterName +
                       ") is not available in this build yet");
}

}  // namespace mervane::cli
