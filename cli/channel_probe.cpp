#include "cli/channel_probe.h"

#include <cstring>
#include <ostream>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/helisizhong_http_sms.h"
#include "channels/hezhongsizhuang_http_sms.h"
#include "channels/qijitongxun_http_sms.h"
#include "channels/received_buffer.h"
#include "channels/report_record.h"
#include "channels/tengmedia_http_sms.h"
#include "channels/yilixiongfeng_sms.h"
#include "channels/zhongshang_http_sms.h"
#include "common/gbk.h"
#include "shell/working_folders.h"

namespace mervane::cli {

namespace {

template <class T>
concept HasServiceId = requires(T adapter) {
    adapter.m_strServiceId;
};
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
    AddUtf8(result, "failed-numbers", failed);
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

template <class T>
void LoadAccount(T& adapter, const ChannelRequest& request) {
    adapter.m_strAccount = gbk::FromUtf8(request.account);
    adapter.m_strPassword = gbk::FromUtf8(request.password);
    adapter.m_strMobiles = request.to;
    if constexpr (HasServiceId<T>) adapter.m_strServiceId = gbk::FromUtf8(request.extra);
}

// The entry of an HTTP SMS adapter; successCode is the channel's code of an accepted
// submission.
template <class T>
ChannelAdapterEntry HttpSms(int channel, const char* name, int successCode) {
    ChannelAdapterEntry entry{channel, ChannelKind::Sms, name, {}, {}, {}, {}, {}};
    entry.balance = [](const ChannelRequest& request, const ProviderSettings& settings,
                       ProbeResult& result) {
        T adapter(settings);
        LoadAccount(adapter, request);
        std::int64_t count = 0;
        bool ok = adapter.GetSMSBalance(count);
        // The adapters hand back no reason for a failed query.
        result.Add(ok ? "balance" : "error",
                   ok ? std::to_string(count) : std::string("balance query failed"));
        return ok;
    };
    entry.sendSms = [successCode](const ChannelRequest& request, const ProviderSettings& settings,
                                  ProbeResult& result) {
        T adapter(settings);
        LoadAccount(adapter, request);
        ProbeResult details;
        int code =
            Submit(adapter, {request.time, gbk::FromUtf8(request.text), request.ext}, details);
        result.Add("result", std::to_string(code));
        for (auto& line : details.lines) result.lines.push_back(std::move(line));
        return code == successCode;
    };
    if constexpr (FetchesReplies<T>) {
        // The adapter reports no failure of a poll; an empty answer is simply no replies.
        entry.replies = [](const ChannelRequest& request, const ProviderSettings& settings,
                           ProbeResult& result) {
            T adapter(settings);
            LoadAccount(adapter, request);
            ReceivedBuffer buffer;
            adapter.FetchReplies(buffer);
            result.Add("count", std::to_string(buffer.Count()));
            for (const ReceivedMessage& m : buffer.Entries()) {
                result.Add("reply", gbk::ToUtf8(m.time + "\t" + m.mobile + "\t" + m.destId + "\t" +
                                                m.content));
            }
            return true;
        };
    }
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
                result.Add("report",
                           gbk::ToUtf8(r.sourceId + "\t" + r.content2 + "\t" + r.content1 + "\t" +
                                       r.submitTime + "\t" + r.doneTime + "\t" + r.userCode));
            }
            return true;
        };
    }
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

int RunCommandLine(const std::vector<std::string>& args, const std::filesystem::path& defaultHome,
                   std::ostream& out, std::ostream& err) {
    ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.request) {
        err << "mervane-cli: " << parsed.error << "\n";
        return kExitUnavailable;
    }
    const ChannelRequest& request = *parsed.request;
    const std::filesystem::path home =
        request.home ? std::filesystem::path(*request.home) : defaultHome;
    if (!CreateWorkingFolders(home)) {
        err << "mervane-cli: cannot create the working folders under " << home.string() << "\n";
        return kExitFailed;
    }
    ProbeResult result = RunChannelProbe(request, ProviderSettings::InProgramFolder(home));
    for (const auto& [key, value] : result.lines) out << key << ": " << value << "\n";
    if (result.exitCode == kExitUnavailable) {
        // The reason is already on the error line of the output; say it on stderr as well
        // so scripts that only watch stderr see why nothing was called.
        err << "mervane-cli: " << result.lines.front().second << "\n";
    }
    return result.exitCode;
}

}  // namespace mervane::cli
