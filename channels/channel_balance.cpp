/*
 * Reports what is left on an account for one channel. Sms and Mms map a channel number to an
 * adapter type. Ask then builds a short-lived adapter from the settings, loads the account into it
 * with LoadAdapterAccount and runs that adapter's balance query. A failed query, or a channel with
 * no case, gives nullopt. Sdk serves the SDK channel through ESAPI_Proxy and divides a money
 * balance by the price per message. Each query builds a fresh adapter, so no adapter state carries
 * over between calls.
 */
#include "channels/channel_balance.h"

#include <cstdlib>

#include "channels/baixin_http_sms.h"
#include "channels/bojinkeji_sms.h"
#include "channels/cellhttp.h"
#include "channels/emay_mms.h"
#include "channels/esapi_proxy.h"
#include "channels/gdhttp_sms.h"
#include "channels/helisizhong_http_sms.h"
#include "channels/hezhongsizhuang_http_sms.h"
#include "channels/hongshuhttp.h"
#include "channels/imobile_sms.h"
#include "channels/md_mms.h"
#include "channels/qijitongxun_http_sms.h"
#include "channels/tengmedia_http_sms.h"
#include "channels/yilixiongfeng_sms.h"
#include "channels/zhongshang_http_sms.h"

namespace mervane::channel_balance {

namespace {

// query(adapter, count) is the adapter's balance operation.
template <class T, class Query>
std::optional<std::int64_t> Ask(const AdapterAccount& account, const ProviderSettings& settings,
                                Query query) {
    // The adapter exists only for this one query and is destroyed on return.
    T adapter(settings);
    LoadAdapterAccount(adapter, account);
    std::int64_t count = 0;
    // count is used only when the query succeeded, so a failed query never shows up as a balance
    // of 0.
    if (!query(adapter, count)) return std::nullopt;
    return count;
}

template <class T>
std::optional<std::int64_t> SmsOf(const AdapterAccount& account, const ProviderSettings& settings) {
    return Ask<T>(account, settings,
                  [](T& a, std::int64_t& count) { return a.GetSMSBalance(count); });
}

template <class T>
std::optional<std::int64_t> MmsOf(const AdapterAccount& account, const ProviderSettings& settings) {
    return Ask<T>(account, settings,
                  [](T& a, std::int64_t& count) { return a.GetMMSBalance(count); });
}

}  // namespace

std::optional<std::int64_t> Sms(int channel, const AdapterAccount& account,
                                const ProviderSettings& settings) {
    switch (channel) {
        case 1:
            return SmsOf<CImobileSMS>(account, settings);
        case 2:
            return SmsOf<CGdhttpSMS>(account, settings);
        case 3:
            return SmsOf<CTengmediahttpSMS>(account, settings);
        case 4:
            return SmsOf<CMdMMS>(account, settings);
        case 5:
            return SmsOf<CHongshuhttp>(account, settings);
        case 6:
            return SmsOf<CCellhttp>(account, settings);
        case 7:
            return SmsOf<CZhongshanghttpSMS>(account, settings);
        case 8:
            return SmsOf<CBaixinhttpSMS>(account, settings);
        case 9:
            return SmsOf<CHezhongsizhuanghttpSMS>(account, settings);
        case 10:
            return SmsOf<CHelisizhonghttpSMS>(account, settings);
        case 12:
            return SmsOf<CBojinkejiSMS>(account, settings);
        case 13:
            return SmsOf<CQijitongxunhttpSMS>(account, settings);
        case 14:
            return SmsOf<CYilixiongfengSMS>(account, settings);
        // Channels 0 and 11, and any outside 1 to 14, have no SMS balance here.
        default:
            return std::nullopt;
    }
}

std::optional<std::int64_t> Mms(int channel, int sendType, const AdapterAccount& account,
                                const ProviderSettings& settings) {
    switch (channel) {
        case 0:
            // Channel 0's query also needs the send type, so it gets its own lambda that captures
            // sendType.
            return Ask<CEmayMMS>(account, settings, [sendType](CEmayMMS& a, std::int64_t& count) {
                return a.GetMMSBalance(sendType, count);
            });
        case 1:
            // Channel 1 answers an MMS request with its SMS balance query.
            return SmsOf<CImobileSMS>(account, settings);
        case 2:
            return MmsOf<CGdhttpSMS>(account, settings);
        case 4:
            return SmsOf<CMdMMS>(account, settings);  // one balance for both kinds
        case 5:
            return MmsOf<CHongshuhttp>(account, settings);
        case 6:
            return MmsOf<CCellhttp>(account, settings);
        // Only channels 0, 1, 2, 4, 5 and 6 have an MMS balance.
        default:
            return std::nullopt;
    }
}

SdkAnswer Sdk(ESAPI_Proxy& sdk, const std::string& serial) {
    // The price first: a failed call or a price of 0 ends the query.
    std::string price;
    // 1 means success, as the AccountChannels codes define it; any other code is passed back with
    // no count.
    if (const int code = sdk.GetPrice(serial, price); code != 1) return {code, std::nullopt};
    const double fee = std::strtod(price.c_str(), nullptr);
    // strtod gives 0 for text that is not a number, so such a price also ends here with a default
    // SdkAnswer, and the balance is never asked.
    if (fee == 0) return {};
    std::string amount;
    if (const int code = sdk.GetBalance(serial, amount); code != 1) return {code, std::nullopt};
    // Rounded to the nearest message: 0.70 / 0.07 is just under 10 in binary.
    const double count = std::strtod(amount.c_str(), nullptr) / fee + 0.5;
    return {1, static_cast<std::int64_t>(count)};
}

}  // namespace mervane::channel_balance
