/*
 * Builds the text a failed SMS submission shows from the channel number and the call's result.
 * TableText picks the base text by channel. Channel 0 goes to ESAPI_Proxy, channels 7 and 9 use
 * the call's own error string, and most other channels look the code up in their table, falling
 * back to a format that carries the bare code. SmsFailureMessage then adds the provider's text on
 * a new line for the channels that want it.
 */
#include "messaging/sms_failure_messages.h"

#include <cstdio>
#include <span>

#include "channels/esapi_proxy.h"

namespace mervane {

namespace {

// One code and its text; tables are scanned in order and the first row with an equal code wins, so
// kBaixin lists each code under both signs.
struct CodeText {
    int code;
    const char* text;
};

// One row per code, as the providers document them.
// clang-format off
constexpr CodeText kGdhttp[] = {
    {4, "用户名错误！"},
    {5, "密码错误！"},
    {6, "账户余额不足！"},
    {7, "信息内容中含有限制词(违禁词)！"},
    {8, "信息内容为黑内容！"},
    {9, "该内容受限制(同天内内容不能重复发)！"},
    {10, "批量下限不足！"},
    {97, "短信参数有误！"},
    {98, "防火墙无法处理这种短信！"},
    {-1, "网络数据传输错误！"},
};

constexpr CodeText kTengmedia[] = {
    {-1, "访问数据库写入数据错误！"},
    {-4, "内容包含不合法文字！"},
    {-5, "登录账户错误！"},
    {-9, "手机号码不合法黑名单！"},
    {-10, "提交号码太多！"},
    {-11, "内容太长！"},
    {-13, "账户余额不足！"},
    {-14, "扩展号不正确！"},
    {-999, "参数不全！"},
};

constexpr CodeText kMd[] = {
    {-1, "重复注册！"},
    {-2, "帐号/密码不正确！"},
    {-4, "余额不足！"},
    {-5, "数据格式错误！"},
    {-6, "参数有误！"},
    {-7, "权限受限！"},
    {-8, "流量控制错误！"},
    {-9, "扩展码权限错误！"},
    {-10, "内容长度超长！"},
    {-11, "内部数据库错误！"},
    {-12, "序列号状态错误！"},
    {-13, "没有提交增值内容！"},
    {-14, "服务器写文件失败！"},
    {-15, "文件内容base64编码错误！"},
    {-16, "返回报告库参数错误！"},
    {-17, "没有权限！"},
    {-18, "上次提交没有等待返回不能继续提交！"},
    {-19, "禁止同时使用多个接口地址！"},
    {-20, "相同手机号，相同内容重复提交！"},
    {-22, "Ip鉴权失败！"},
};

constexpr CodeText kHongshu[] = {
    {100, "余额不足！"},
    {101, "账号关闭！"},
    {102, "短信内容超过500字或为空或内容编码格式不正确！"},
    {103, "手机号码超过50个或合法的手机号码为空！"},
    {104, "用户访问时间间隔低于50毫秒！"},
    {105, "用户访问方式不是post方式！"},
    {106, "用户名不存在！"},
    {107, "密码错误！"},
    {108, "指定访问ip错误！"},
    {109, "业务不存在！"},
    {110, "小号不合法！"},
    {111, "短信内容内有敏感词！"},
};

// The provider answers a code with or without its sign.
constexpr CodeText kBaixin[] = {
    {-1, "账号或密码错误！"},
    {-2, "还没开通短信通道，充值即可开通！"},
    {2, "还没开通短信通道，充值即可开通！"},
    {-3, "短信内容含有敏感字符！"},
    {3, "短信内容含有敏感字符！"},
    {-4, "短信内容字数超过了限值！"},
    {4, "短信内容字数超过了限值！"},
    {-5, "手机号码有错误！"},
    {5, "手机号码有错误！"},
    {-6, "账户余额不足！"},
    {6, "账户余额不足！"},
};

constexpr CodeText kHelisizhong[] = {
    {-1, "发送失败！"},
    {-5, "发送短信内容为空！"},
    {-6, "短信内容过长！"},
    {-7, "发送号码为空！"},
    {-8, "余额不足！"},
    {-9, "接收数据失败！"},
    {-10, "号码错误！"},
    {-100, "客户端获取状态失败！"},
};

constexpr CodeText kQijitongxun[] = {
    {2001, "Digest鉴权失败！"},
    {2002, "IP不合法！"},
    {2003, "XML格式不合法！"},
    {2004, "系统内部错误！"},
};

// clang-format on

constexpr const char* kNetworkDefault = "网络错误，错误码:%d";
constexpr const char* kSubmitDefault = "短信提交失败，错误码:%d";

// The format must take exactly one int through %d. snprintf cuts a longer result at the 128-byte
// buffer rather than overrunning it; with kNetworkDefault, code -3 gives "网络错误，错误码:-3".
std::string WithCode(const char* format, int code) {
    char text[128];
    std::snprintf(text, sizeof text, format, code);
    return text;
}

// A linear scan of the table; a code in no row falls back to the format with the code, e.g. code
// 11 on channel 2 gives kSubmitDefault with 11.
std::string FromTable(std::span<const CodeText> table, int code, const char* fallback) {
    for (const CodeText& entry : table)
        if (entry.code == code) return entry.text;
    return WithCode(fallback, code);
}

// Channels 6, 11, 12 and any other unlisted number reach the default and show only the code.
std::string TableText(int channel, const CallResult& result) {
    const int code = result.code;
    switch (channel) {
        case 0:
            return ESAPI_Proxy::ErrorText(code);
        case 1:
            return WithCode("短信提交失败,错误码:%d", code);
        case 2:
            return FromTable(kGdhttp, code, kSubmitDefault);
        case 3:
            return FromTable(kTengmedia, code, kNetworkDefault);
        case 4:
            return FromTable(kMd, code, kNetworkDefault);
        case 5:
            return FromTable(kHongshu, code, kNetworkDefault);
        case 7:
        case 9:
            return result.error;
        case 8:
            return FromTable(kBaixin, code, kNetworkDefault);
        case 10:
            // Code -13 on channel 10 is in no table: its text names the failed numbers on the next
            // line, and the provider's text is still added after that.
            if (code == -13) return "内容信息含关键字:\r\n" + result.failedNumbers;
            return FromTable(kHelisizhong, code, kNetworkDefault);
        case 13:
            return FromTable(kQijitongxun, code, kSubmitDefault);
        case 14:
            // On channel 14, code 1001 returns the provider's text unchanged; any other code shows
            // the code only.
            if (code == 1001) return result.providerText;
            return WithCode(kSubmitDefault, code);
        default:
            return WithCode(kSubmitDefault, code);  // channel 12
    }
}

}  // namespace

std::string SmsFailureMessage(int channel, const CallResult& result) {
    std::string text = TableText(channel, result);
    // Channels 7 and 9 are left out, so their error string stands alone.
    const bool addsProviderText =
        channel == 3 || channel == 4 || channel == 5 || channel == 8 || channel == 10;
    // The line break and the provider text are added only when the provider sent text.
    if (addsProviderText && !result.providerText.empty()) text += "\r\n" + result.providerText;
    return text;
}

}  // namespace mervane
