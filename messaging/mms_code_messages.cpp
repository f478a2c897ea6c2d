/*
 * Turns an MMS adapter's result into the text shown to the user. On channels 0 and 1, codes index
 * one shared table, and codes outside the range are printed with the number. Every other channel
 * shows the adapter's own error text.
 */
#include "messaging/mms_code_messages.h"

#include <cstdio>

namespace mervane {

namespace {

// Codes 1 to 9 of the package adapters; 0 is success.
const char* const kCodeTexts[] = {
    "",
    "装载文件错！",
    "生成SMIL文件错！",
    "压缩资源文件错！",
    "未找到压缩文件！",
    "内存空间不够！",
    "网络连接错误！",
    "彩信提交失败，失败原因请查看日志！",
    "彩信提交失败，日志生成失败！",
    "您提交的文件超过50K！",
};

std::string Formatted(const char* format, long long value) {
    // Text longer than the buffer is cut short by snprintf rather than overflowing it.
    char text[160];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::string MmsCodeMessages::ListFailure(int channel, const CallResult& result) {
    if (channel != 0 && channel != 1) return result.error;
    // Channel 1 has no code 9 of its own.
    const int last = channel == 0 ? 9 : 8;
    // For example, code 9 on channel 0 gives the table's last entry, while on channel 1 it falls
    // through to "错误码:9".
    if (result.code >= 1 && result.code <= last) return kCodeTexts[result.code];
    return Formatted("彩信提交失败，错误码:%lld", result.code);
}

std::string MmsCodeMessages::RowFailure(int channel, const CallResult& result) {
    if (channel != 0 && channel != 1) return result.error;
    if (result.code >= 1 && result.code <= 6) return kCodeTexts[result.code];
    // Codes 7 and 8 use row wording that differs from the table's entries.
    if (result.code == 7) return "彩信提交失败!失败原因请查看日志。";
    if (result.code == 8) return "彩信提交失败!日志生成失败。";
    // On channel 0, codes 9 and above, and codes below 1, all land here.
    if (channel == 0) return {};
    return Formatted("彩信提交失败,错误码:%lld", result.code);
}

std::string MmsCodeMessages::PartlySubmitted(std::size_t submitted, int code) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "已经成功提交%zu条彩信(详情请查看发送列表记录)，其余提交失败(错误代码:%d)。",
                  submitted, code);
    return text;
}

std::string MmsCodeMessages::PartlyDelivered(std::size_t delivered) {
    return Formatted("网络错误，实际提交:%lld条彩信！", static_cast<long long>(delivered));
}

}  // namespace mervane
