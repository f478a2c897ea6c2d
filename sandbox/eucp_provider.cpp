/*
 * Implements the server side of the EUCP library exchange. Six POST routes under /eucp each
 * authenticate the form's serial number and key, then answer a plain-text body whose first line is
 * a result code. Send validates numbers, text, extension and schedule before
 * SandboxServer::Accept. Receive lists replies as percent-encoded form lines. Transfer and
 * CancelTransfer keep the forwarding mobile in a per-serial provider setting, which EucpTransfer
 * reads. AddEucpForProgram binds the routes to the port named in providers.ini and registers the
 * demo account.
 */
#include "sandbox/eucp_provider.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "common/base_url.h"
#include "common/digest.h"
#include "common/ini.h"
#include "common/provider_servers.h"

namespace mervane::sandbox {

namespace {

// Result codes of the library that the server decides.
constexpr int kOk = 1;
constexpr int kBadKey = 10;
constexpr int kTransferFailed = 14;
constexpr int kCancelFailed = 16;
constexpr int kSendFailed = 17;
constexpr int kScheduleFailed = 18;
constexpr int kBadSerial = 100;
constexpr int kNoNumbers = 107;
constexpr int kBadText = 110;
constexpr int kLongExtension = 111;
constexpr int kBadScheduleTime = 112;
// 70 double-byte characters.
constexpr std::size_t kMaxTextBytes = 140;
constexpr std::size_t kMaxExtension = 8;

std::string TransferKey(const std::string& serial) { return "Transfer:" + serial; }

// Every answer is HTTP 200 in GBK text, with the result code on the first line and any value after
// the newline.
Answer CodeAnswer(int code, const std::string& more = {}) {
    std::string body = std::to_string(code) + "\n" + more;
    return {200, body, "text/plain; charset=gbk"};
}

std::string Price(const SandboxServer& sandbox) {
    std::string price = sandbox.Setting(kEucpProvider, "Price");
    // With no Price setting, the default 0.10 applies.
    return price.empty() ? kEucpDefaultPrice : price;
}

// The account named by "sn" when the key matches; otherwise the code to answer.
std::optional<Account> Authenticate(const SandboxServer& sandbox, const Call& call, int& code) {
    std::string serial = call.Form("sn");
    // An empty serial is not looked up at all and answers kBadSerial, just like an unknown one.
    auto account = serial.empty() ? std::nullopt : sandbox.FindAccount(kEucpProvider, serial);
    if (!account) {
        code = kBadSerial;
        return std::nullopt;
    }
    if (account->password != call.Form("key")) {
        code = kBadKey;
        return std::nullopt;
    }
    return account;
}

bool AllDigits(const std::string& text) {
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

Answer Amount(SandboxServer& sandbox, const Call& call, bool balance) {
    int code = 0;
    auto account = Authenticate(sandbox, call, code);
    if (!account) return CodeAnswer(code);
    // Amounts are message counts times the price. A balance of 50 at price 0.10 answers 5.00,
    // while the price route answers the price alone.
    double price = std::atof(Price(sandbox).c_str());
    char text[64];
    if (balance) {
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(account->balance) * price);
    } else {
        std::snprintf(text, sizeof text, "%.2f", price);
    }
    return CodeAnswer(kOk, text);
}

Answer Balance(SandboxServer& sandbox, const Call& call) { return Amount(sandbox, call, true); }
Answer GetPrice(SandboxServer& sandbox, const Call& call) { return Amount(sandbox, call, false); }

Answer Send(SandboxServer& sandbox, const Call& call) {
    int code = 0;
    auto account = Authenticate(sandbox, call, code);
    if (!account) return CodeAnswer(code);
    // The presence of the time field, even empty, marks the send as scheduled. That switches the
    // failure code to kScheduleFailed and requires a 14-digit time.
    bool scheduled = call.form.count("time") > 0;
    int failure = scheduled ? kScheduleFailed : kSendFailed;
    // A refusal fault is answered verbatim as the first line, in place of a result code, before
    // any field is checked.
    if (!call.fault.refusal.empty()) return {200, call.fault.refusal + "\n", "text/plain"};
    Submission submission;
    submission.provider = kEucpProvider;
    submission.server = call.server;
    submission.account = account->name;
    submission.numbers = SplitNumbers(call.Form("numbers"));
    submission.text = call.Form("text");
    submission.sendTime = call.Form("time");
    submission.extension = call.Form("ext");
    if (submission.numbers.empty()) return CodeAnswer(kNoNumbers);
    // The limit counts bytes, so 140 single-byte characters pass but 71 double-byte ones do not.
    if (submission.text.empty() || submission.text.size() > kMaxTextBytes)
        return CodeAnswer(kBadText);
    if (submission.extension.size() > kMaxExtension) return CodeAnswer(kLongExtension);
    if (scheduled && (submission.sendTime.size() != 14 || !AllDigits(submission.sendTime)))
        return CodeAnswer(kBadScheduleTime);
    switch (sandbox.Accept(submission)) {
        case SandboxServer::Outcome::Accepted:
            return CodeAnswer(kOk);
        case SandboxServer::Outcome::NoBalance:
        // A shortage of balance and a missing account both end in the generic send or schedule
        // failure.
        case SandboxServer::Outcome::NoAccount:
            break;
    }
    return CodeAnswer(failure);
}

Answer Receive(SandboxServer& sandbox, const Call& call) {
    int code = 0;
    auto account = Authenticate(sandbox, call, code);
    if (!account) return CodeAnswer(code);
    std::string lines;
    // Each reply becomes one line of percent-encoded form fields after the kOk line.
    for (const Reply& reply : sandbox.TakeReplies(kEucpProvider, account->name, 100000)) {
        lines += "mobile=" + PercentEncodeAll(reply.sender) +
                 "&dest=" + PercentEncodeAll(reply.destId) +
                 "&text=" + PercentEncodeAll(reply.text) + "&time=" + PercentEncodeAll(reply.time) +
                 "\n";
    }
    return CodeAnswer(kOk, lines);
}

Answer Transfer(SandboxServer& sandbox, const Call& call) {
    int code = 0;
    auto account = Authenticate(sandbox, call, code);
    if (!account) return CodeAnswer(code);
    // The settings page forwards to up to ten numbers joined by ','.
    std::string mobile = call.Form("mobile");
    std::vector<std::string> numbers = SplitNumbers(mobile);
    if (numbers.empty()) return CodeAnswer(kTransferFailed);
    for (const std::string& number : numbers)
        if (!AllDigits(number)) return CodeAnswer(kTransferFailed);
    // The raw form value, not the split numbers, is stored under Transfer:<serial>, for example
    // Transfer:123 for serial 123.
    sandbox.SetSetting(kEucpProvider, TransferKey(account->name), mobile);
    return CodeAnswer(kOk);
}

Answer CancelTransfer(SandboxServer& sandbox, const Call& call) {
    int code = 0;
    auto account = Authenticate(sandbox, call, code);
    if (!account) return CodeAnswer(code);
    // Cancelling with no forwarding set fails. Clearing stores an empty value, so a second cancel
    // fails too.
    if (EucpTransfer(sandbox, account->name).empty()) return CodeAnswer(kCancelFailed);
    sandbox.SetSetting(kEucpProvider, TransferKey(account->name), "");
    return CodeAnswer(kOk);
}

}  // namespace

void AddEucp(SandboxServer& sandbox) {
    const std::pair<const char*, Handler> routes[] = {
        {"/eucp/balance", Balance},   {"/eucp/price", GetPrice},
        {"/eucp/send", Send},         {"/eucp/receive", Receive},
        {"/eucp/transfer", Transfer}, {"/eucp/canceltransfer", CancelTransfer},
    };
    for (const auto& [path, handler] : routes)
        sandbox.AddRoute({kEucpProvider, kEucpServer, "POST", path, false, handler});
}

std::vector<std::string> AddEucpForProgram(SandboxServer& sandbox,
                                           const std::filesystem::path& iniPath, int portBase,
                                           const std::string& serial, const std::string& key,
                                           std::int64_t balance) {
    std::vector<std::string> notes;
    AddEucp(sandbox);
    std::string name = kEucpProvider + "/" + kEucpServer;
    std::string url =
        IniFile(iniPath).GetString(kEucpProvider, kEucpServer, DefaultServerAddress(kEucpProvider, kEucpServer));
    const int fixedPort = FixedPort(kEucpProvider, kEucpServer);
    int port = fixedPort;
    // An unparsable address keeps the fixed port. A host other than the loopback names disables
    // the server and returns before the demo account is added.
    if (auto base = BaseUrl::Parse(url, fixedPort); !base) {
        notes.push_back(name + ": bad address " + url + ", using port " + std::to_string(port));
    } else if (base->Host() != "127.0.0.1" && base->Host() != "localhost") {
        notes.push_back(name + " points at " + base->Host() + ", not served here");
        sandbox.Disable(kEucpProvider, kEucpServer);
        return notes;
    } else {
        port = base->Port();
    }
    // The chosen port is shifted by portBase, so an address port of 8080 with portBase 10000
    // serves on 18080.
    sandbox.SetPort(kEucpProvider, kEucpServer, port + portBase);
    // The serial becomes the account name and the key its password, which is what Authenticate
    // compares against.
    sandbox.AddAccount(kEucpProvider, {serial, key, "", balance});
    return notes;
}

std::string EucpTransfer(const SandboxServer& sandbox, const std::string& serial) {
    return sandbox.Setting(kEucpProvider, TransferKey(serial));
}

}  // namespace mervane::sandbox
