/*
 * Drives one provider's SMS and MMS interfaces over HTTP, with each endpoint read from the
 * "CHongshuhttp" settings section under its own key. The balance queries and SMS sending are
 * single requests that parse short text answers. An MMS takes two calls in order. UploadMMS loads
 * the document into m_package, checks each medium's file size and posts the package's form fields;
 * its non-negative numeric answer becomes the mmsId that SubmitMMSNumbers then sends with the
 * recipient list. Negative answer codes become error text through per-step tables, which share the
 * codes -1 to -4 and differ from -5 on.
 */
#include "channels/hongshuhttp.h"

#include <optional>
#include <string_view>
#include <system_error>

#include "channels/answer_text.h"
#include "common/digest.h"
#include "common/file_names.h"
#include "common/numbers.h"

namespace mervane {

namespace {

constexpr const char* kSection = "CHongshuhttp";

// The codes both MMS steps share.
const char* LoginError(int code) {
    switch (code) {
        case -1:
            return "传递参数错误！";
        case -2:
            return "用户名或者密码错误！";
        case -3:
            return "非法ip访问！";
        case -4:
            return "账号状态异常！";
        default:
            return nullptr;
    }
}

// Codes -5 and below mean different things after an upload than after a numbers submission, so
// each step has its own table that falls back to the shared login codes.
const char* UploadError(int code) {
    switch (code) {
        case -5:
            return "未上传彩信文件！";
        case -6:
            return "系统异常，未保存彩信文件，需要重新提交！";
        case -7:
            return "某帧有该文件类型，但未上传该类型文件！";
        default:
            return LoginError(code);
    }
}

const char* NumbersError(int code) {
    switch (code) {
        case -5:
            return "mms_id非法！";
        case -6:
            return "业务代码不正确或为空！";
        case -7:
            return "mms_id不存在！";
        case -8:
            return "该mms_id对应的彩信已经被驳回！";
        case -9:
            return "号码为空！";
        case -10:
            return "一次上传的号码大于100个！";
        case -11:
            return "余额不足！";
        case -12:
            return "本次提交没有合法的终端号码！";
        case -13:
            return "本次计费失败！";
        case -14:
            return "扩展小号不合法(1-4位数字)！";
        default:
            return LoginError(code);
    }
}

// The value written after the "=" that follows marker; nullopt when either is missing.
std::optional<int> CarrierValue(std::string_view text, std::string_view marker) {
    // For "&CM:=120", the marker is found, then the "=" after it, and the result is what
    // LeadingInt reads from "120".
    int at = answer::Find(text, marker);
    if (at < 0) return std::nullopt;
    int equals = answer::Find(text, "=", static_cast<std::size_t>(at) + marker.size());
    if (equals < 0) return std::nullopt;
    return LeadingInt(text.substr(static_cast<std::size_t>(equals) + 1));
}

}  // namespace

CHongshuhttp::CHongshuhttp(ProviderSettings settings) : m_exchange(std::move(settings)) {}

void CHongshuhttp::PrepareFolders(const std::filesystem::path& programFolder) {
    // Folder setup belongs to the MMS package; this only forwards the program folder.
    m_package.PrepareFolders(programFolder);
}

bool CHongshuhttp::GetSMSBalance(std::int64_t& count) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "SmsBalanceServer"),
        "/get_balance.do?corp_id=" + PercentEncodeAll(m_strAccount) + "&user_id=" +
            PercentEncodeAll(m_strAccount) + "&pwd=" + PercentEncodeAll(m_strPassword),
        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    // An HTTP 200 answer without "ok:" still counts as failure. The offset at + 3 skips exactly
    // that marker.
    int at = answer::Find(result.answer, "ok:");
    if (at < 0) return false;
    count = answer::ReadBalance(std::string_view(result.answer).substr(at + 3));
    return true;
}

bool CHongshuhttp::GetMMSBalance(std::int64_t& count) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "MmsBalanceServer"),
        "/mmsServer2/queryBalance?user_id=" + PercentEncodeAll(m_strAccount) +
            "&user_pwd=" + PercentEncodeAll(m_strPassword),
        {}, {}, HttpSmsExchange::Read::Text);
    if (!result.Ok()) return false;
    // All three carrier values must be present. The first positive one among CM, UN and CDMA, in
    // that order, is used; otherwise CDMA's value is used even when it is zero or negative. For
    // example, CM=0, UN=50, CDMA=70 gives 50.
    auto cm = CarrierValue(result.answer, "&CM:");
    auto un = CarrierValue(result.answer, "&UN:");
    auto cdma = CarrierValue(result.answer, "&CDMA:");
    if (!cm || !un || !cdma) return false;
    count = *cm > 0 ? *cm : *un > 0 ? *un : *cdma;
    return true;
}

int CHongshuhttp::SubmitSMS(const std::string&, const std::string& text,
                            const std::string& extensionCode) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Get, m_exchange.Server(kSection, "SmsServer"),
        "/sms_send2.do?corp_id=" + PercentEncodeAll(m_strAccount) + "&corp_pwd=" +
            PercentEncodeAll(m_strPassword) + "&corp_service=" + PercentEncodeAll(m_strServiceId) +
            "&mobile=" + PercentEncodeAll(m_strMobiles) + "&msg_content=" + PercentEncodeAll(text) +
            "&corp_msg_id=&ext=" + PercentEncodeAll(extensionCode),
        {}, {}, HttpSmsExchange::Read::Bytes);
    // The codes 97 and 98 keep transport failures apart from the provider's own codes.
    if (result.kind == HttpSmsExchange::Result::Kind::Failed) return 97;
    if (result.kind == HttpSmsExchange::Result::Kind::BadStatus) return 98;
    std::string_view answerText = result.answer;
    // v holds the provider's leading code, which is returned as is whenever the answer has no
    // "0#".
    int v = LeadingInt(answerText);
    // The "0#" test searches the whole answer, but the count is read from byte 2 onward. "0#3"
    // gives 3 and returns 1, while "0#0" returns 99.
    if (answer::Find(answerText, "0#") >= 0) {
        int accepted = answerText.size() > 2 ? LeadingInt(answerText.substr(2)) : 0;
        return accepted >= 1 ? 1 : 99;
    }
    return v;
}

int CHongshuhttp::UploadMMS(const std::string& documentPath, const std::string&, std::string& mmsId,
                            std::string& errorText) {
    // A document that fails to load stops the upload before any network traffic.
    if (!m_package.LoadMMSDocument(documentPath)) {
        errorText = "装载文件错！";
        return 1;
    }
    // The provider's working buffer holds one medium of at most kMaxMediaBytes.
    for (int i = 0; i < m_package.FrameCount() && i < MMSPackage::kMaxFrames; ++i) {
        const PackageFrame& frame = m_package.Frame(i);
        for (const std::string* path : {&frame.imagePath, &frame.textPath, &frame.soundPath}) {
            std::error_code error;
            // A file whose size cannot be read (error set) is not rejected by this check.
            if (!path->empty() && std::filesystem::file_size(files::FsPath(*path), error) > kMaxMediaBytes &&
                !error) {
                errorText = "内存空间不够！";
                return 1;
            }
        }
    }
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "MmsServer"),
        "/mmsServer/sendMms", m_package.FormFields(m_strAccount, m_strPassword),
        {"Content-Type: application/x-www-form-urlencoded"}, HttpSmsExchange::Read::Bytes);
    if (!result.Ok()) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    // A number that is not negative is the new MMS id. A negative number is an error code looked
    // up in UploadError.
    auto code = answer::LeadingNumber(result.answer);
    if (!code) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    if (*code >= 0) {
        mmsId = std::to_string(*code);
        return 0;
    }
    // An unknown negative code leaves errorText as the caller passed it.
    if (const char* message = UploadError(*code)) errorText = message;
    return 1;
}

int CHongshuhttp::SubmitMMSNumbers(const std::string& mmsId, std::string& errorText) {
    auto result = m_exchange.Call(
        HttpSmsExchange::Method::Post, m_exchange.Server(kSection, "MmsServer"),
        "/mmsServer/sendMobile?&id=" + PercentEncodeAll(m_strAccount) +
            "&pwd=" + PercentEncodeAll(m_strPassword) + "&yw=" + PercentEncodeAll(m_strServiceId) +
            "&mobile=" + PercentEncodeAll(m_strMobiles) + "&mms_id=" + PercentEncodeAll(mmsId),
        {}, {}, HttpSmsExchange::Read::Bytes);
    if (!result.Ok()) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    auto code = answer::LeadingNumber(result.answer);
    if (!code) {
        errorText = http_sms::kNetworkError;
        return 1;
    }
    // Any answer that is not negative counts as accepted, and its value is not kept.
    if (*code >= 0) return 0;
    if (const char* message = NumbersError(*code)) errorText = message;
    return 1;
}

}  // namespace mervane
