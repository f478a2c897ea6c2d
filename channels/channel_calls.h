#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "channels/adapter_account.h"
#include "channels/provider_settings.h"
#include "channels/received_buffer.h"
#include "channels/report_record.h"

namespace mervane {

class ESAPI_Proxy;

// What became of one provider call, as far as the program can know it.
enum class CallOutcome {
    Accepted,   // the channel's success code
    Refused,    // the provider answered, and said no
    Unreached,  // nothing reached the provider: no connection, no server setting, or a
                // 503 that asks to come back later
    Unknown,    // the request went out and no complete answer came back: it may have been taken
};

struct CallResult {
    int code = 0;
    CallOutcome outcome = CallOutcome::Unreached;
    std::string messageId;      // GBK; the provider's id of an accepted submission
    std::string providerText;   // GBK; what the provider put where the id goes after a refusal
    std::string error;          // GBK; the adapter's error text, when it gives one
    std::string failedNumbers;  // GBK; numbers the provider named as refused (channel 10, -13)
    std::string mmsId;          // channel 5's upload: the provider's id of the uploaded MMS
    bool Accepted() const { return outcome == CallOutcome::Accepted; }
};

// One submission of a text to a list of numbers (joined by ",").
struct SmsCall {
    std::string numbers;
    std::string text;  // GBK
    std::string time;  // "%Y%m%d%H%M%S"; empty: now
    std::string ext;   // extension code (SmsAddr)
};

// One submission of an MMS snapshot.
struct MmsCall {
    std::string document;  // the snapshot's .ini, as a GBK path
    std::string numbers;   // joined by ","
    std::string time;      // "%Y%m%d%H%M%S"; empty: now (channel 0 takes the minute)
    int sendType = 1;      // channel 0: 1 gateway, 2 point card
    std::string ext;       // MmsAddr
};

// The adapter calls of every channel: one place that knows each adapter's argument list, its
// success code and what it hands back. Adapters are made afresh per call from the settings, so
// they follow the proxy and time-outs; SMS channel 0 goes through the SDK channel given here
// (whose key the caller has set).
class ChannelCalls {
public:
    ChannelCalls(ProviderSettings settings, std::filesystem::path programFolder,
                 ESAPI_Proxy* sdk);

    static bool SendsSms(int channel);
    static bool SendsMms(int channel);
    // The code of an accepted SMS submission on the channel.
    static int SmsSuccessCode(int channel);
    // Whether a scheduled time may be passed on the channel.
    static bool SchedulesSms(int channel);
    static bool SchedulesMms(int channel);
    // The adapter class that serves the channel for a kind ("" for none); it names the
    // channel's section of providers.ini.
    static const char* AdapterName(int channel, bool mms);
    // The calls a second the provider of the channel takes ("Rate" of its section; 0: no
    // limit, also for a value that is not a positive number).
    double Rate(int channel, bool mms) const;

    // A refusal that another account could cure: the account's balance is exhausted, or the
    // provider refused the account or its password.
    static bool CuredByAnotherAccount(int channel, bool mms, const CallResult& result);

    CallResult SubmitSms(int channel, const AdapterAccount& account, const SmsCall& call) const;
    // Channels 0, 1, 2, 4, 6 (channel 5 takes the two steps below).
    CallResult SubmitMms(int channel, const AdapterAccount& account, const MmsCall& call) const;
    // Channel 5: the upload gives the MMS id, each delivery sends it to a batch of numbers.
    CallResult UploadMms(const AdapterAccount& account, const MmsCall& call) const;
    CallResult DeliverMms(const AdapterAccount& account, const std::string& mmsId,
                          const std::string& numbers) const;

    // Appends the replies that the adapter of the channel holds for the account (0: the SDK
    // channel; 2, 4, 9, 13: their HTTP adapters); false when the fetch failed.
    bool FetchReplies(int channel, const AdapterAccount& account, ReceivedBuffer& buffer) const;
    // The reply poll's rule: which channels of an SMS or an MMS account it asks.
    static bool FetchesSmsReplies(int channel);
    static bool FetchesMmsReplies(int channel);
    // Channel 13's delivery reports, at most capacity; false when the provider was not reached
    // or did not answer (an answer without reports is true with none).
    bool FetchReports(const AdapterAccount& account, std::vector<ReportRecord>& reports,
                      int capacity) const;

    const ProviderSettings& Settings() const { return m_settings; }

private:
    ProviderSettings m_settings;
    std::filesystem::path m_programFolder;
    ESAPI_Proxy* m_sdk;
};

}  // namespace mervane
