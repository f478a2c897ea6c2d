/*
 * Simulates the Gdhttp gateway. SMS balance and sending use GET query strings on two SMS servers;
 * MMS balance, sending and reply polling use XML POST bodies on the MMS server. SMS requests
 * authenticate by OperID and OperPass and may be confined to one server by the HomeServer setting.
 * MMS requests authenticate through MmsAccount's digest check. Gdmms hex-decodes and unzips the
 * package, requires mms.smil and a 20-character sequence number, and records the parts in
 * LastPackage once SandboxServer::Accept accepts.
 */
#include <zip.h>

#include "common/digest.h"
#include "common/gbk.h"
#include "common/numbers.h"
#include "common/timestamp.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"

// Gdhttp: SMS by query strings on two ports (an account lives on one of them), MMS as a ZIP in
// hexadecimal inside a small XML document, its password the upper-case MD5 of account and
// password.
namespace mervane::sandbox {

namespace {

const std::string kProvider = "CGdhttpSMS";

// This Between always searches from the start and reports no next position. A missing marker gives
// an empty string.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    std::size_t a = text.find(open);
    if (a == std::string::npos) return {};
    a += open.size();
    std::size_t b = text.find(close, a);
    return b == std::string::npos ? std::string() : text.substr(a, b - a);
}

Answer Xml(const std::string& body) {
    return detail::TextAnswer("<?xml version=\"1.0\" encoding=\"GBK\"?>" + body,
                              "text/xml; charset=gbk");
}

// The SMS account, unless it lives on the other port.
std::optional<Account> SmsAccount(const SandboxServer& sandbox, const Call& call) {
    std::string home = sandbox.Setting(kProvider, "HomeServer");
    // When HomeServer is set, an account is only found on that server. The other port answers as
    // if the account did not exist: -1 from Surplus and code 4 from Firewall.
    if (!home.empty() && home != call.server) return std::nullopt;
    return detail::Authenticate(sandbox, kProvider, call.Query("OperID"), call.Query("OperPass"),
                                "");
}

Answer Surplus(SandboxServer& sandbox, const Call& call) {
    auto account = SmsAccount(sandbox, call);
    std::int64_t count = account ? account->balance : -1;
    return Xml("<resRoot><rcode>" + std::to_string(count) + "</rcode></resRoot>");
}

Answer SmsResponse(int code, const std::string& id) {
    std::string body = "<response><code>" + std::to_string(code) + "</code>";
    // The message element, with an empty desmobile, is only added when an id is given, which
    // happens only on acceptance.
    if (!id.empty()) body += "<message><desmobile></desmobile><msgid>" + id + "</msgid></message>";
    return Xml(body + "</response>");
}

Answer Firewall(SandboxServer& sandbox, const Call& call) {
    auto account = SmsAccount(sandbox, call);
    if (!account) return SmsResponse(4, "");
    // The refusal fault's leading number becomes the response code, and it is checked before any
    // field is read.
    if (!call.fault.refusal.empty()) return SmsResponse(LeadingInt(call.fault.refusal), "");
    std::string type = call.Query("ContentType");
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Query("DesMobile"));
    submission.text = call.Query("Content");
    submission.sendTime = call.Query("SendTime");
    submission.extension = call.Query("AppendID");
    // Long texts (more than 70 characters) must announce type 8, short ones type 15. Counted
    // as Unicode characters (UTF-8 lead bytes), apart from the client's own GBK counting.
    std::size_t characters = 0;
    // Every byte that is not a UTF-8 continuation byte starts a character. A text of 71 Chinese
    // characters therefore counts 71 and needs type 8, while 70 needs type 15.
    for (char c : gbk::ToUtf8(submission.text)) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    std::string wanted = characters > 70 ? "8" : "15";
    // Empty numbers and a mismatched ContentType both get code 2.
    if (submission.numbers.empty() || type != wanted) return SmsResponse(2, "");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return SmsResponse(0, submission.messageId);
        case SandboxServer::Outcome::NoBalance:
            return SmsResponse(6, "");  // 5 is a wrong password
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return SmsResponse(4, "");
}

// The MMS account of an XML request, when the digest is right.
std::optional<Account> MmsAccount(const SandboxServer& sandbox, const std::string& body) {
    auto account = sandbox.FindAccount(kProvider, Between(body, "<username>", "</username>"));
    if (!account) return std::nullopt;
    // The digest of the name followed by the password must equal the <password> field exactly, so
    // letter case matters.
    if (Md5Hex(account->name + account->password) != Between(body, "<password>", "</password>")) {
        return std::nullopt;
    }
    return account;
}

Answer MmsBalance(SandboxServer& sandbox, const Call& call) {
    auto account = MmsAccount(sandbox, call.body);
    if (!account) return Xml("<result><code>-1</code></result>");
    return Xml("<result><code>0</code><balance>" + std::to_string(account->balance) +
               "</balance></result>");
}

Answer MmsResult(int code, const std::string& id, const std::string& detail) {
    return Xml("<result><MMID>" + id + "</MMID><code>" + std::to_string(code) + "</code><detail>" +
               detail + "</detail></result>");
}

// Every entry of the archive, read whole (libzip checks each entry's CRC as it reads).
std::optional<std::vector<std::pair<std::string, std::string>>> Unzip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source is created with freep 0, so it reads the bytes in place without owning them. The
    // archive is closed before Unzip returns.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) return std::nullopt;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // When opening fails, the source is still the caller's to free. On success the archive
        // owns it, and zip_close releases it.
        zip_source_free(source);
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> parts;
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(file = zip_fopen_index(archive, i, 0))) {
            ok = false;
            break;
        }
        // Each entry is read whole into memory at its stated size. A short read or any failed
        // entry makes the whole archive fail.
        std::string data(st.size, '\0');
        ok = zip_fread(file, data.data(), st.size) == static_cast<zip_int64_t>(st.size);
        char extra;
        ok = ok && zip_fread(file, &extra, 1) == 0;  // end reached: CRC checked
        zip_fclose(file);
        parts.emplace_back(st.name, data);
    }
    zip_close(archive);
    if (!ok) return std::nullopt;
    return parts;
}

Answer Gdmms(SandboxServer& sandbox, const Call& call) {
    auto account = MmsAccount(sandbox, call.body);
    if (!account) return MmsResult(1001, "", "用户名或密码错误");
    if (!call.fault.refusal.empty()) {
        return MmsResult(LeadingInt(call.fault.refusal), "", "拒绝发送");
    }
    std::string seq = Between(call.body, "<seqNum>", "</seqNum>");
    auto zipBytes = HexDecode(Between(call.body, "<mmsPkg>", "</mmsPkg>"));
    // A failed hex decode skips unzipping and leaves parts empty, which leads to the package error
    // below.
    auto parts = zipBytes ? Unzip(*zipBytes) : std::nullopt;
    bool hasSmil = false;
    std::string title;
    if (parts) {
        for (const auto& [name, data] : *parts) {
            if (name == "mms.smil") hasSmil = true;
            // If the archive holds title.txt more than once, the later entry wins, and its content
            // becomes the submission text.
            if (name == "title.txt") title = data;
        }
    }
    // The package checks come before the number check, so a bad package with no numbers answers
    // 1002, not 1003.
    if (seq.size() != 20 || !parts || !hasSmil) return MmsResult(1002, "", "彩信包错误");
    Submission submission;
    submission.provider = kProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(Between(call.body, "<mobiles>", "</mobiles>"));
    submission.extension = Between(call.body, "<extendNo>", "</extendNo>");
    submission.text = title;
    if (submission.numbers.empty()) return MmsResult(1003, "", "号码为空");
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            // LastPackage is only updated when the submission is accepted.
            sandbox.SetSetting(kProvider, "LastPackage", detail::PackageSummary(*parts));
            return MmsResult(0, submission.messageId, "提交成功");
        case SandboxServer::Outcome::NoBalance:
            return MmsResult(1004, "", "余额不足");
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return MmsResult(1001, "", "用户名或密码错误");
}

Answer SmsMo(SandboxServer& sandbox, const Call& call) {
    auto account = MmsAccount(sandbox, call.body);
    if (!account) return Xml("<result><code>-1</code></result>");
    std::string body = "<result><code>0</code><SmsMo>";
    // At most 100 replies go into one answer, and each time is reformatted by FormatWireTime for
    // recvtime.
    for (const Reply& reply : sandbox.TakeReplies(kProvider, account->name, 100)) {
        body += "<mo><mobile>" + reply.sender + "</mobile><content>" + reply.text +
                "</content><recvtime>" + timestamp::FormatWireTime(reply.time) + "</recvtime></mo>";
    }
    return Xml(body + "</SmsMo></result>");
}

}  // namespace

void AddGdhttp(SandboxServer& sandbox) {
    // Both SMS servers get identical routes. Which one holds an account is decided by HomeServer
    // in SmsAccount.
    for (const char* server : {"SmsServer9000", "SmsServer9002"}) {
        sandbox.AddRoute({kProvider, server, "GET", "/QxtSms/surplus", false, Surplus});
        sandbox.AddRoute({kProvider, server, "GET", "/QxtSms/QxtFirewall", false, Firewall});
    }
    sandbox.AddRoute({kProvider, "MmsServer", "POST", "/httpmms/balance", false, MmsBalance});
    sandbox.AddRoute({kProvider, "MmsServer", "POST", "/httpmms/gdmms", false, Gdmms});
    sandbox.AddRoute({kProvider, "MmsServer", "POST", "/httpmms/smsMo", false, SmsMo});
}

}  // namespace mervane::sandbox
