/*
 * Simulates another provider's two HTTP endpoints in the sandbox: a balance query on
 * "BalanceServer" answering UTF-8 JSON, and a submission on "SendServer" answering GBK JSON. Each
 * handler checks, in order, the application key, the ec_method value and the credentials. Submit
 * then checks the injected refusal, the phone numbers and the content before calling
 * sandbox.Accept. Every failure goes through Refused with "success":false and code 1.
 */
#include "sandbox/http_sms_providers.h"

// Zhongshang answers JSON-like text: the balance in UTF-8 on one server, submissions in GBK
// on the other. The application key is checked when one is configured ("AppKey").
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CZhongshanghttpSMS";

constexpr const char* kGbkJson = "application/json; charset=gbk";
constexpr const char* kUtf8Json = "application/json; charset=utf-8";

// An empty configured AppKey accepts any request, with or without ec_app_key; otherwise the two
// must match exactly.
bool KeyOk(const SandboxServer& sandbox, const Call& call) {
    std::string key = sandbox.Setting(kProvider, "AppKey");
    return key.empty() || key == call.Query("ec_app_key");
}

// A refusal; msg is GBK and goes out in the answer's charset.
Answer Refused(const std::string& msg, bool utf8) {
    // The message is converted with detail::Utf8 only for UTF-8 answers. Balance always passes
    // true and Submit always false, so each answer matches its declared charset.
    std::string text = utf8 ? detail::Utf8(msg) : msg;
    return detail::TextAnswer("{\"success\":false,\"code\":1,\"msg\":\"" + text + "\"}",
                              utf8 ? kUtf8Json : kGbkJson);
}

Answer Balance(SandboxServer& sandbox, const Call& call) {
    if (!KeyOk(sandbox, call)) return Refused("应用密钥错误", true);
    if (call.Query("ec_method") != "ec.sms.seebalance") return Refused("方法不存在", true);
    // The balance query reads the product as "productNo", while Submit reads it as "product_id".
    auto account = detail::Authenticate(sandbox, kProvider, call.Query("ec_user_id"),
                                        call.Query("ec_password"), call.Query("productNo"));
    if (!account) return Refused("用户名或密码错误", true);
    return detail::TextAnswer("{\"success\":true,\"msg\":\"" + detail::Utf8("余额还剩") +
                                  std::to_string(account->balance) + detail::Utf8("条") + "\"}",
                              kUtf8Json);
}

Answer Submit(SandboxServer& sandbox, const Call& call) {
    if (!KeyOk(sandbox, call)) return Refused("应用密钥错误", false);
    if (call.Query("ec_method") != "ec.sms.send") return Refused("方法不存在", false);
    // The requested user id is kept so that the submission records the name as sent.
    std::string name = call.Query("ec_user_id");
    auto account = detail::Authenticate(sandbox, kProvider, name, call.Query("ec_password"),
                                        call.Query("product_id"));
    if (!account) return Refused("用户名或密码错误", false);
    if (!call.fault.refusal.empty()) return Refused(call.fault.refusal, false);
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = name;
    // The phone numbers come from the form body, while every other field here comes from the query
    // string.
    submission.numbers = SplitNumbers(call.Form("phone"));
    submission.text = call.Query("content");
    submission.sendTime = call.Query("sendtime");
    // Empty numbers are reported before empty content. Both checks come after the injected
    // refusal, so a configured fault wins over them.
    if (submission.numbers.empty()) return Refused("手机号码为空", false);
    if (submission.text.empty()) return Refused("短信内容为空", false);
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // The success message goes out unconverted, matching the GBK content type.
            return detail::TextAnswer("{\"success\":true,\"sendId\":" + submission.messageId +
                                          ",\"msg\":\"" + std::string("提交成功") + "\"}",
                                      kGbkJson);
        case SandboxServer::Outcome::NoBalance:
            return Refused("余额不足", false);
        case SandboxServer::Outcome::NoAccount:
            // An account the sandbox no longer knows falls through to the same refusal as bad
            // credentials.
            break;
    }
    return Refused("用户名或密码错误", false);
}

}  // namespace

void AddZhongshang(SandboxServer& sandbox) {
    sandbox.AddRoute({kProvider, "BalanceServer", "GET", "/sms/api", false, Balance});
    sandbox.AddRoute({kProvider, "SendServer", "POST", "/smsgbk/api", false, Submit});
}

}  // namespace mervane::sandbox
