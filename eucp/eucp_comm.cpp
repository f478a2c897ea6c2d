/*
 * Implements the exported SMS functions, each as a single HTTP form exchange through libcurl.
 * Every exported call first checks its pointers with Check. Call then builds the body from the
 * serial number, the key stored by SetKey and the call's own fields, posts it to the server that
 * Settings reads afresh each time, and turns the answer's first line into the returned code.
 * SetKey and SetProxy fill the shared State under its mutex, and only exchanges started after them
 * use the new values. Value copies out the first answer line, and ReceiveSMS hands each answer
 * line to the caller's callback.
 */
#include "eucp/eucp_comm.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/base_url.h"
#include "common/digest.h"
#include "common/ini.h"
#include "common/provider_servers.h"

// The exchange with the server is a form POST to <server>/eucp/<op>; the answer's first line
// is the code, the lines after it the value. Time-outs keep a dead server from hanging the
// caller's window.
namespace {

// Codes returned to the client. kNetwork means no exchange completed: no server address, libcurl
// unusable, a transfer failure or an HTTP status other than 200. kNoAnswer means the first answer
// line is not an integer, or a value line is absent.
constexpr int kOk = 1;
constexpr int kBadSerial = 100;
constexpr int kNetwork = 101;
constexpr int kNullArgument = 105;
constexpr int kNoAnswer = 126;
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTimeoutMs = 30000;
// Size assumed for the caller's GetBalance and GetPrice buffer: at most kValueBytes - 1 bytes plus
// the terminator are written.
constexpr std::size_t kValueBytes = 200;

// Settings shared by every call. The mutex guards all the strings, which the exported setters
// replace and Call copies.
struct State {
    std::mutex mutex;
    std::string key;
    std::string proxyHost;
    std::string proxyPort;
    std::string proxyUser;
    std::string proxyPassword;
};

// A function-local static, so the State is built on first use, and C++ makes that construction
// thread-safe.
State& Library() {
    static State state;
    return state;
}

struct Where {
    std::string base;  // empty when the setting is not an address
    long connectTimeoutMs = kConnectTimeoutMs;
    long timeoutMs = kTimeoutMs;
};

// Read at every call, as the profile functions would: Parameter/providers.ini in the library's
// own folder (the program folder) names the server, [ESAPI_Proxy] Server, and the time-outs
// of all providers, [HTTP] ConnectTimeout and Timeout in seconds. MERVANE_EUCP_SERVER
// overrides the server.
Where Settings() {
    Where where;
    // dladdr on one of this library's own functions yields the path of the loaded .so. If it
    // fails, no INI is read and the built-in default address stands.
    Dl_info info{};
    std::filesystem::path ini;
    if (dladdr(reinterpret_cast<void*>(&SetKey), &info) && info.dli_fname)
        ini = std::filesystem::path(info.dli_fname).parent_path() / "Parameter" / "providers.ini";
    std::string url = "http://127.0.0.1";
    if (!ini.empty()) {
        mervane::IniFile file(ini);
        url = file.GetString("ESAPI_Proxy", "Server", url);
        // An absent or non-positive time-out keeps the default of 10 s or 30 s; a value of 15
        // becomes 15000 ms.
        if (int seconds = file.GetInt("HTTP", "ConnectTimeout", 0); seconds > 0)
            where.connectTimeoutMs = seconds * 1000L;
        if (int seconds = file.GetInt("HTTP", "Timeout", 0); seconds > 0)
            where.timeoutMs = seconds * 1000L;
    }
    // Only a non-empty variable overrides the address taken from the INI.
    if (const char* env = std::getenv("MERVANE_EUCP_SERVER"); env && *env) url = env;
    const int fixedPort = mervane::FixedPort("ESAPI_Proxy", "Server");
    // An address BaseUrl cannot parse leaves base empty, which makes every Call return kNetwork
    // without contacting anything.
    if (auto base = mervane::BaseUrl::Parse(url, fixedPort)) where.base = base->ToString();
    return where;
}


// Value of one hexadecimal digit, or -1, so that Unescape can reject a malformed escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Form decoding: %XX becomes the byte XX and '+' becomes a space. A '%' not followed by two hex
// digits is kept literally, so "%4G" stays as it is and "a+%41" becomes "a A".
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Splits a name=value&... line into decoded fields. A piece without '=' is skipped, and a repeated
// name keeps its last value.
std::map<std::string, std::string> ParseLine(std::string_view line) {
    std::map<std::string, std::string> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t end = line.find('&', pos);
        if (end == std::string_view::npos) end = line.size();
        std::string_view piece = line.substr(pos, end - pos);
        std::size_t eq = piece.find('=');
        if (eq != std::string_view::npos)
            fields[Unescape(piece.substr(0, eq))] = Unescape(piece.substr(eq + 1));
        pos = end + 1;
    }
    return fields;
}

// libcurl write callback: appends each received chunk to the std::string given as WRITEDATA and
// reports every byte as taken, since returning less would abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// code starts as kNetwork, so every early return from Call reports a failed exchange.
struct Answer {
    int code = kNetwork;
    std::vector<std::string> lines;  // after the code line
};

// One exchange. fields are (name, GBK value) pairs; the serial number and key go first.
Answer Call(const char* op, const std::string& serial,
            const std::vector<std::pair<const char*, std::string>>& fields) {
    // Initialised once, on the first call; a failed init makes every later Call return kNetwork.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Answer answer;
    const Where where = Settings();
    if (!initialised || where.base.empty()) return answer;

    State& state = Library();
    std::string body;
    std::string proxy;
    std::string proxyAuth;
    {
        // The key and proxy are copied under the lock, so the transfer runs without holding it and
        // a concurrent SetKey cannot change them mid-exchange.
        std::lock_guard lock(state.mutex);
        body = "sn=" + mervane::PercentEncodeAll(serial) + "&key=" + mervane::PercentEncodeAll(state.key);
        if (!state.proxyHost.empty()) {
            // The port is appended only when given: host "proxy" with port "8080" gives
            // "proxy:8080".
            proxy = state.proxyHost + (state.proxyPort.empty() ? "" : ":" + state.proxyPort);
            if (!state.proxyUser.empty()) proxyAuth = state.proxyUser + ":" + state.proxyPassword;
        }
    }
    // The caller's fields follow sn and key in their given order, each value percent-encoded.
    for (const auto& [name, value] : fields) body += std::string("&") + name + "=" + mervane::PercentEncodeAll(value);

    CURL* curl = curl_easy_init();
    if (!curl) return answer;
    std::string url = where.base + "/eucp/" + op;
    std::string received;
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, where.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, where.timeoutMs);
    // Keeps libcurl from using signals for its time-outs, which is required when calls can come
    // from several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // No proxy unless SetProxy named one; the environment's proxy variables do not apply.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    if (!proxyAuth.empty()) curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, proxyAuth.c_str());
    CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Both failures leave code at kNetwork. The status is read after the transfer and stays 0 when
    // no response arrived.
    if (result != CURLE_OK || status != 200) return answer;

    // Splits on LF and drops one trailing CR per line. A final newline adds no empty line, so
    // "1\r\nabc\r\n" gives "1" and "abc".
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < received.size()) {
        std::size_t end = received.find('\n', pos);
        if (end == std::string::npos) end = received.size();
        std::string line = received.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = end + 1;
    }
    const std::string first = lines.empty() ? std::string() : lines.front();
    // One leading '-' is allowed before the digits, so "-3" yields code -3, while "", "-" or "1a"
    // yield kNoAnswer.
    std::size_t digits = first.size() > 1 && first[0] == '-' ? 1 : 0;
    if (digits == first.size()) {
        answer.code = kNoAnswer;
        return answer;
    }
    for (std::size_t i = digits; i < first.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(first[i]))) {
            answer.code = kNoAnswer;
            return answer;
        }
    }
    answer.code = std::atoi(first.c_str());
    // Only the lines after the code line are kept as the value.
    answer.lines.assign(lines.begin() + 1, lines.end());
    return answer;
}

// The common checks before any exchange: every argument given, the serial number not empty.
int Check(const char* serial, std::initializer_list<const char*> arguments) {
    // Null pointers are tested before the serial number's content, so a null argument reports
    // kNullArgument even when serial is also empty.
    for (const char* argument : arguments)
        if (!argument) return kNullArgument;
    if (!serial) return kNullArgument;
    return *serial ? kOk : kBadSerial;
}

// Shared body of GetBalance and GetPrice. The answer's first value line, cut to kValueBytes - 1
// bytes, is copied into out with its terminator. out is left untouched on any failure.
int Value(const char* op, char* serial, char* out) {
    if (int code = Check(serial, {out}); code != kOk) return code;
    Answer answer = Call(op, serial, {});
    if (answer.code != kOk) return answer.code;
    if (answer.lines.empty()) return kNoAnswer;
    std::string value = answer.lines.front().substr(0, kValueBytes - 1);
    std::memcpy(out, value.c_str(), value.size() + 1);
    return kOk;
}

// time and extension are optional here: a null one sends no field at all, and the exported
// wrappers decide which of them must be present.
int Send(char* serial, char* mobiles, char* content, char* time, char* extension, char* priority) {
    if (int code = Check(serial, {mobiles, content, priority}); code != kOk) return code;
    std::vector<std::pair<const char*, std::string>> fields = {
        {"numbers", mobiles}, {"text", content}, {"priority", priority}};
    if (time) fields.push_back({"time", time});
    if (extension) fields.push_back({"ext", extension});
    return Call("send", serial, fields).code;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SetProxy(char* host, char* port, char* user,
                                                    char* password) {
    // All four strings are required but may be empty. An empty host turns the proxy off for later
    // calls.
    if (!host || !port || !user || !password) return kNullArgument;
    State& state = Library();
    std::lock_guard lock(state.mutex);
    state.proxyHost = host;
    state.proxyPort = port;
    state.proxyUser = user;
    state.proxyPassword = password;
    return kOk;
}

__attribute__((visibility("default"))) int SetKey(char* key) {
    if (!key) return kNullArgument;
    State& state = Library();
    std::lock_guard lock(state.mutex);
    // Replaces the key sent with every later exchange; until the first call here the key is the
    // empty string.
    state.key = key;
    return kOk;
}

__attribute__((visibility("default"))) int CancelTransfer(char* serial) {
    if (int code = Check(serial, {}); code != kOk) return code;
    return Call("canceltransfer", serial, {}).code;
}

__attribute__((visibility("default"))) int RegistryTransfer(char* serial, char* mobile) {
    if (int code = Check(serial, {mobile}); code != kOk) return code;
    return Call("transfer", serial, {{"mobile", mobile}}).code;
}

__attribute__((visibility("default"))) int GetBalance(char* serial, char* balance) {
    return Value("balance", serial, balance);
}

__attribute__((visibility("default"))) int GetPrice(char* serial, char* price) {
    return Value("price", serial, price);
}

__attribute__((visibility("default"))) int SendSMS(char* serial, char* mobiles, char* content,
                                                   char* priority) {
    return Send(serial, mobiles, content, nullptr, nullptr, priority);
}

__attribute__((visibility("default"))) int SendSMSEx(char* serial, char* mobiles, char* content,
                                                     char* extension, char* priority) {
    // The Ex and Sche variants differ from SendSMS only in which optional fields must be given and
    // are sent.
    if (!extension) return kNullArgument;
    return Send(serial, mobiles, content, nullptr, extension, priority);
}

__attribute__((visibility("default"))) int SendScheSMS(char* serial, char* mobiles, char* content,
                                                       char* time, char* priority) {
    if (!time) return kNullArgument;
    return Send(serial, mobiles, content, time, nullptr, priority);
}

__attribute__((visibility("default"))) int SendScheSMSEx(char* serial, char* mobiles, char* content,
                                                         char* time, char* extension,
                                                         char* priority) {
    if (!time || !extension) return kNullArgument;
    return Send(serial, mobiles, content, time, extension, priority);
}

__attribute__((visibility("default"))) int ReceiveSMS(char* serial, EucpReplyCallback callback) {
    // The callback is checked before the serial number.
    if (!callback) return kNullArgument;
    if (int code = Check(serial, {}); code != kOk) return code;
    Answer answer = Call("receive", serial, {});
    if (answer.code != kOk) return answer.code;
    // Each non-empty line is one message. Fields a line lacks reach the callback as empty strings,
    // because operator[] inserts them.
    for (const std::string& line : answer.lines) {
        if (line.empty()) continue;
        auto fields = ParseLine(line);
        std::string mobile = fields["mobile"];
        std::string dest = fields["dest"];
        std::string reserved;
        std::string content = fields["text"];
        std::string time = fields["time"];
        // flag starts at 1 for each message, and whatever the callback leaves in it is not read.
        int flag = 1;
        callback(mobile.data(), dest.data(), reserved.data(), content.data(), time.data(), &flag);
    }
    return kOk;
}
}
