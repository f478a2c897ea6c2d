/*
 * Emulates four SOAP 1.1 web services over the sandbox. Each POST route hands the call to Serve,
 * which checks the content type, parses the envelope, matches the wrapper's xmlns against the
 * configured namespace, looks up the operation in the Service table and checks the parameter order
 * before running it. Operations read GBK parameters from a Request, check them against the
 * sandbox's accounts, journal submissions through Accept and return escaped Result XML, which
 * Serve wraps in a Response envelope. The table is rebuilt for every request, so operations that
 * need the call's Fault reach it through a bound pointer. Accepted MMS packages are stored as
 * provider settings keyed by message id, and SoapPackage reads them back.
 */
#include "sandbox/soap_services.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <pugixml.hpp>

#include "common/base_url.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/ini.h"
#include "common/provider_servers.h"

namespace mervane::sandbox {

namespace {

constexpr const char* kDefaultNamespaceA = "http://tempuri.org/";
constexpr const char* kDefaultNamespaceB = "http://tempuri.org/MmsWebInterface/";
constexpr const char* kXmlType = "text/xml; charset=utf-8";

// Drops a prefix up to the first colon, so "soap:Body" gives "Body" and an unprefixed name comes
// back whole; the view points into the node's own name.
std::string_view LocalName(const char* name) {
    std::string_view view(name);
    std::size_t colon = view.find(':');
    return colon == std::string_view::npos ? view : view.substr(colon + 1);
}

// Matches on the name without its prefix, so whatever prefix the client chose for the envelope
// namespace is accepted; returns a null node when nothing matches.
pugi::xml_node ChildByLocalName(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) return child;
    }
    return {};
}

// Escapes only the three characters that matter in element content and lets quotes through, so the
// result belongs inside elements, not in attribute values.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Envelope(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

// Faults always go out as HTTP 500. The code gets the soap: prefix ("Client" becomes
// "soap:Client"), and the message is converted from GBK to UTF-8 and escaped.
Answer SoapFault(const std::string& code, const std::string& text) {
    return {500,
            Envelope("<soap:Fault><faultcode>soap:" + code + "</faultcode><faultstring>" +
                     Escape(gbk::ToUtf8(text)) + "</faultstring></soap:Fault>"),
            kXmlType};
}

// The operation's parameters (GBK) as the request carried them.
struct Request {
    std::string operation;
    std::map<std::string, std::string> params;
    // A parameter the request left out reads as empty.
    std::string Param(const std::string& name) const {
        auto it = params.find(name);
        return it == params.end() ? std::string() : it->second;
    }
};

// resultXml is the content of the Result element, already escaped (UTF-8).
using Operation = std::function<std::string(SandboxServer&, const Request&)>;

// One endpoint: the provider it journals under, its POST path, which namespace setting its wrapper
// must carry, and its operations keyed by the wrapper element's local name.
struct Service {
    std::string provider;
    std::string path;
    std::string namespaceKey;  // "NamespaceA" or "NamespaceB"
    std::map<std::string, Operation> operations;
};

// Uses the [SOAP] setting for this key when it is set, otherwise the built-in default; every key
// except "NamespaceB" falls back to the A default.
std::string Namespace(const SandboxServer& sandbox, const std::string& key) {
    std::string value = sandbox.Setting("SOAP", key);
    if (!value.empty()) return value;
    return key == "NamespaceB" ? kDefaultNamespaceB : kDefaultNamespaceA;
}

// The parameters of each operation in wire order. Like the real services, a parameter left
// out reads as empty, but one out of its order or unknown is not read: refused here, so that a
// client sending them otherwise is caught.
const std::vector<std::string>& WireOrder(const std::string& operation) {
    static const std::map<std::string, std::vector<std::string>> orders = {
        {"GetMMSCount", {"userName", "password", "sendType"}},
        {"SendMMS", {"userName", "password", "title", "userNumbers", "MMSContent", "sendType"}},
        {"SendMMSEx",
         {"userName", "password", "title", "userNumbers", "MMSContent", "sendtime", "sendType"}},
        {"SubmitMms",
         {"UserID", "Password", "CorpID", "PrdID", "DstID", "MmsSubject", "TmsBuffer"}},
        {"g_Submit", {"sname", "spwd", "scorpid", "sprdid", "sdst", "smsg"}},
        {"Sm_GetRemain", {"sname", "spwd", "scorpid", "sprdid"}},
        {"balance", {"sn", "pwd"}},
        {"mdSmsSend", {"sn", "pwd", "mobile", "content", "ext", "stime", "rrid"}},
        {"mdMmsSend", {"sn", "pwd", "title", "mobile", "content", "stime"}},
        {"mo", {"sn", "pwd"}},
        {"Register",
         {"sn", "pwd", "province", "city", "trade", "entname", "linkman", "phone", "mobile",
          "email", "fax", "address", "postcode", "sign"}},
        {"UnRegister", {"sn", "pwd"}},
    };
    // Every operation in the Services table has an entry above; for any other name this empty list
    // would refuse every parameter.
    static const std::vector<std::string> none;
    auto found = orders.find(operation);
    return found == orders.end() ? none : found->second;
}

// Checks run in a fixed order and the first failure wins: content type (415, plain text), XML
// parse, Envelope, operation wrapper, namespace, operation name, then parameter order. Each check
// after the content type fails with a Client fault.
Answer Serve(const Service& service, SandboxServer& sandbox, const Call& call) {
    // rfind at position 0 is a prefix test, so "text/xml; charset=utf-8" passes and
    // "application/soap+xml" is refused.
    if (call.contentType.rfind("text/xml", 0) != 0)
        return {415, "SOAP 1.1 requests are text/xml", "text/plain; charset=utf-8"};
    pugi::xml_document document;
    if (!document.load_buffer(call.body.data(), call.body.size()))
        return SoapFault("Client", "请求不是XML");
    pugi::xml_node envelope = document.first_child();
    while (envelope && envelope.type() != pugi::node_element) envelope = envelope.next_sibling();
    if (!envelope || LocalName(envelope.name()) != "Envelope")
        return SoapFault("Client", "缺少Envelope");
    pugi::xml_node body = ChildByLocalName(envelope, "Body");
    // A missing Body gives a null node whose first child is also null, so the request ends in the
    // missing-operation fault below.
    pugi::xml_node wrapper = body.first_child();
    while (wrapper && wrapper.type() != pugi::node_element) wrapper = wrapper.next_sibling();
    if (!wrapper) return SoapFault("Client", "缺少操作");
    std::string ns = Namespace(sandbox, service.namespaceKey);
    // Only a literal xmlns attribute on the wrapper counts; a wrapper that gets its namespace
    // through a prefix has no xmlns of its own, which reads as empty and is refused.
    if (wrapper.attribute("xmlns").as_string() != ns)
        return SoapFault("Client",
                         "命名空间不符: " + std::string(wrapper.attribute("xmlns").as_string()));
    Request request;
    request.operation = std::string(LocalName(wrapper.name()));
    auto operation = service.operations.find(request.operation);
    if (operation == service.operations.end())
        return SoapFault("Client", "未知操作 " + request.operation);
    // Names are kept in arrival order for the check below, while params keeps the last value given
    // for each name. Values are converted from UTF-8 to GBK, so every operation works in GBK.
    std::vector<std::string> names;
    for (pugi::xml_node param : wrapper.children()) {
        if (param.type() != pugi::node_element) continue;
        names.emplace_back(LocalName(param.name()));
        request.params[names.back()] = gbk::FromUtf8(param.text().as_string());
    }
    const std::vector<std::string>& order = WireOrder(request.operation);
    auto next = order.begin();
    // Each name is searched for only after the place of the previous one. For SendMMS, the order
    // userName, title, password finds userName at 0 and title at 2, then looks for password only
    // from 3 and faults. A repeated name fails the same way, while names left out are simply
    // skipped.
    for (const std::string& name : names) {
        next = std::find(next, order.end(), name);
        if (next == order.end()) return SoapFault("Client", "参数不符 " + name);
        ++next;
    }
    // The result is inserted unescaped, so each operation escapes its own text.
    std::string result = operation->second(sandbox, request);
    const std::string& op = request.operation;
    return {200,
            Envelope("<" + op + "Response xmlns=\"" + ns + "\"><" + op + "Result>" + result + "</" +
                     op + "Result></" + op + "Response>"),
            kXmlType};
}

// Turns GBK text into escaped UTF-8, the form every returned text must take.
std::string Text(const std::string& text) { return Escape(gbk::ToUtf8(text)); }

void KeepPackage(SandboxServer& sandbox, const std::string& provider, const std::string& id,
                 std::string bytes) {
    // Stored under the provider with the key "Package:" plus the message id, which is where
    // SoapPackage reads it back.
    sandbox.SetSetting(provider, "Package:" + id, std::move(bytes));
}

std::optional<Account> Login(const SandboxServer& sandbox, const std::string& provider,
                             const std::string& name, const std::string& password) {
    auto account = sandbox.FindAccount(provider, name);
    // Returns the account only when it exists for this provider and the password matches exactly.
    if (!account || account->password != password) return std::nullopt;
    return account;
}

// --- MMS (Emay) --------------------------------------------------------------------------

std::string GetMMSCount(SandboxServer& sandbox, const Request& request) {
    auto account = Login(sandbox, kSoapEmay, request.Param("userName"), request.Param("password"));
    std::string type = request.Param("sendType");
    // "-1" stands for both a failed login and a sendType other than "1" or "2"; otherwise the
    // answer is the balance in decimal.
    if (!account || (type != "1" && type != "2")) return "-1";
    return std::to_string(account->balance);
}

std::string SendMMS(SandboxServer& sandbox, const Request& request, const Call& fault) {
    // Serves both SendMMS and SendMMSEx. The refusal fault is checked before the login, so even a
    // wrong password gets the refusal text.
    if (!fault.fault.refusal.empty()) return Text(fault.fault.refusal);
    auto account = Login(sandbox, kSoapEmay, request.Param("userName"), request.Param("password"));
    if (!account) return Text("error:用户名或密码错误");
    auto zip = Base64Decode(request.Param("MMSContent"));
    // The decoded package must begin with the ZIP local-header signature. Bad Base64, a buffer
    // under four bytes or any other start all give the same format error, and the size limit is
    // checked only after this.
    if (!zip || zip->size() < 4 || zip->compare(0, 4, "PK\x03\x04") != 0)
        return Text("error:彩信包格式错误");
    if (zip->size() > kSoapMaxPackage) return Text("error:资源文件大于300K");
    Submission submission;
    submission.provider = kSoapEmay;
    submission.server = kSoapServer;
    submission.account = account->name;
    submission.numbers = SplitNumbers(request.Param("userNumbers"));
    submission.text = request.Param("title");
    // Read for both operations; SendMMS does not list sendtime, so for it the value stays empty.
    submission.sendTime = request.Param("sendtime");
    if (submission.numbers.empty()) return Text("error:号码为空");
    // Any outcome other than Accepted, including an unknown account, is reported as insufficient
    // balance.
    if (sandbox.Accept(submission) != SandboxServer::Outcome::Accepted)
        return Text("error:余额不足");
    // The package is kept only after acceptance, under the submission's message id, so the id in
    // the answer finds it through SoapPackage.
    KeepPackage(sandbox, kSoapEmay, submission.messageId, std::move(*zip));
    return Text("ok:彩信保存成功," + submission.messageId);
}

// --- MmsWebInterface and Service1 (Imobile) ------------------------------------------------

std::string SubmitState(int state, const std::string& id) {
    // State 0 reads "submitted" and any other state "refused"; the id is escaped because it goes
    // into element content.
    return "<State>" + std::to_string(state) + "</State><MsgID>" + Text(id) + "</MsgID><MsgState>" +
           (state == 0 ? "submitted" : "refused") + "</MsgState><Reserve>0</Reserve>";
}

// The refusal fault as a State: a number, or 99 for any other text.
int RefusalState(const Fault& fault) {
    int value = std::atoi(fault.refusal.c_str());
    // For example, refusal "7" gives 7 and "busy" gives 99. "0" also gives 99, so a refusal never
    // shows the success state.
    return value != 0 ? value : 99;
}

// The four account fields of Imobile; an account's service id is its corporation id.
std::optional<Account> ImobileLogin(const SandboxServer& sandbox, const std::string& provider,
                                    const Request& request, const std::string& user,
                                    const std::string& password, const std::string& corp) {
    auto account = Login(sandbox, provider, request.Param(user), request.Param(password));
    if (!account) return std::nullopt;
    // An empty serviceId accepts any corporation id; otherwise it must match exactly. A failure of
    // either check looks the same to the caller.
    if (!account->serviceId.empty() && account->serviceId != request.Param(corp))
        return std::nullopt;
    return account;
}

// Name, zero byte, 32-bit little-endian length, bytes; one part must be the SMIL.
bool ValidContainer(const std::string& bytes) {
    std::size_t pos = 0;
    bool smil = false;
    // Take "a.smil", a zero byte, the bytes 03 00 00 00 and "xyz". The zero is at 6 and the name
    // ends in ".smil"; the length bytes, read from the last to the first, give 3. pos becomes 11,
    // the 3 bytes left are enough, and pos reaching 14 ends the loop with true. An empty buffer
    // returns false.
    while (pos < bytes.size()) {
        std::size_t zero = bytes.find('\0', pos);
        // Refuses a name with no terminator, an empty name, and a header that lacks its four
        // length bytes.
        if (zero == std::string::npos || zero == pos || zero + 5 > bytes.size()) return false;
        std::string name = bytes.substr(pos, zero - pos);
        // The name must be longer than ".smil", so a part named just ".smil" does not count.
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".smil") == 0) smil = true;
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i)
            length = (length << 8) | static_cast<unsigned char>(bytes[zero + 1 + i]);
        pos = zero + 5;
        // The length is compared with the bytes left instead of being added to pos first, so a
        // huge length cannot wrap around.
        if (length > bytes.size() - pos) return false;
        pos += length;
    }
    return smil;
}

std::string SubmitMms(SandboxServer& sandbox, const Request& request, const Call& call) {
    auto account = ImobileLogin(sandbox, kSoapImobileMms, request, "UserID", "Password", "CorpID");
    // Unlike SendMMS, the login comes before the refusal fault, so bad credentials still give
    // State 1.
    if (!account) return SubmitState(1, "");
    if (!call.fault.refusal.empty()) return SubmitState(RefusalState(call.fault), "");
    auto container = Base64Decode(request.Param("TmsBuffer"));
    // State codes in check order: 1 login, the refusal code, 4 bad Base64 or container, 5 over the
    // size limit, 2 no numbers, 3 not accepted.
    if (!container || !ValidContainer(*container)) return SubmitState(4, "");
    if (container->size() > kSoapMaxPackage) return SubmitState(5, "");
    Submission submission;
    submission.provider = kSoapImobileMms;
    submission.server = kSoapServer;
    submission.account = account->name;
    submission.numbers = SplitNumbers(request.Param("DstID"));
    submission.text = request.Param("MmsSubject");
    if (submission.numbers.empty()) return SubmitState(2, "");
    if (sandbox.Accept(submission) != SandboxServer::Outcome::Accepted) return SubmitState(3, "");
    KeepPackage(sandbox, kSoapImobileMms, submission.messageId, std::move(*container));
    return SubmitState(0, submission.messageId);
}

std::string GSubmit(SandboxServer& sandbox, const Request& request, const Call& call) {
    auto account = ImobileLogin(sandbox, kSoapImobileSms, request, "sname", "spwd", "scorpid");
    if (!account) return SubmitState(1, "");
    if (!call.fault.refusal.empty()) return SubmitState(RefusalState(call.fault), "");
    Submission submission;
    submission.provider = kSoapImobileSms;
    submission.server = kSoapServer;
    submission.account = account->name;
    submission.numbers = SplitNumbers(request.Param("sdst"));
    submission.text = request.Param("smsg");
    // Unlike SubmitMms, an empty message text is refused here too, with the same State 2.
    if (submission.numbers.empty() || submission.text.empty()) return SubmitState(2, "");
    if (sandbox.Accept(submission) != SandboxServer::Outcome::Accepted) return SubmitState(3, "");
    return SubmitState(0, submission.messageId);
}

std::string SmGetRemain(SandboxServer& sandbox, const Request& request) {
    auto account = ImobileLogin(sandbox, kSoapImobileSms, request, "sname", "spwd", "scorpid");
    if (!account) return "<State>1</State><Remain>0</Remain>";
    return "<State>0</State><Remain>" + std::to_string(account->balance) + "</Remain>";
}

// --- MdWebService -----------------------------------------------------------------------

// The account when pwd is the upper-case MD5 of name and password (or, digested is false,
// the password itself).
std::optional<Account> MdLogin(const SandboxServer& sandbox, const Request& request,
                               bool digested) {
    auto account = sandbox.FindAccount(kSoapMd, request.Param("sn"));
    if (!account) return std::nullopt;
    // For example, name "a" and password "b" expect Md5Hex("ab"). The comparison is exact, so the
    // case of the hex digits matters.
    std::string expected = digested ? Md5Hex(account->name + account->password) : account->password;
    if (request.Param("pwd") != expected) return std::nullopt;
    return account;
}

std::string MdBalance(SandboxServer& sandbox, const Request& request) {
    auto account = MdLogin(sandbox, request, true);
    return account ? std::to_string(account->balance) : "-2";
}

// One body serves mdSmsSend and mdMmsSend. The answers are -2 for a failed login, the refusal
// text, -6 for no numbers or no content, -5 for a bad part list, -15 for SMS content over 500
// bytes and -4 when not accepted; on success the answer is the bare message id.
std::string MdSend(SandboxServer& sandbox, const Request& request, const Call& call, bool mms) {
    auto account = MdLogin(sandbox, request, true);
    if (!account) return "-2";
    if (!call.fault.refusal.empty()) return Text(call.fault.refusal);
    Submission submission;
    submission.provider = kSoapMd;
    submission.server = kSoapServer;
    submission.account = account->name;
    submission.numbers = SplitNumbers(request.Param("mobile"));
    submission.sendTime = request.Param("stime");
    std::string content = request.Param("content");
    if (submission.numbers.empty() || content.empty()) return "-6";
    if (mms) {
        submission.text = request.Param("title");
        // "name,base64" items joined by ';'.
        std::size_t start = 0;
        // For "a.jpg,QUJD;b.png,QUJD", the first item runs up to the ';', start moves past it, and
        // the last item takes the rest. A trailing ';' leaves an empty item with no comma and
        // fails with -5, as do an empty name and bad Base64.
        while (start <= content.size()) {
            std::size_t end = content.find(';', start);
            std::string item = content.substr(start, end == std::string::npos ? end : end - start);
            std::size_t comma = item.find(',');
            if (comma == std::string::npos || comma == 0 || !Base64Decode(item.substr(comma + 1)))
                return "-5";
            if (end == std::string::npos) break;
            start = end + 1;
        }
    } else {
        submission.text = content;
        submission.extension = request.Param("ext");
        // Counted in GBK bytes, since the parameters were converted when parsed; this limit
        // applies only to SMS.
        if (content.size() > 500) return "-15";
    }
    if (sandbox.Accept(submission) != SandboxServer::Outcome::Accepted) return "-4";
    // The part list is stored as it came, not the decoded files.
    if (mms) KeepPackage(sandbox, kSoapMd, submission.messageId, content);
    return submission.messageId;
}

std::string WireTime(const std::string& time14) {
    // YYYYMMDDHHMMSS becomes "YYYY-MM-DD HH:MM:SS"; a time of any other length passes through
    // unchanged.
    if (time14.size() != 14) return time14;
    return time14.substr(0, 4) + "-" + time14.substr(4, 2) + "-" + time14.substr(6, 2) + " " +
           time14.substr(8, 2) + ":" + time14.substr(10, 2) + ":" + time14.substr(12, 2);
}

// The platform URL-encodes reply texts: spaces as '+', every other byte but letters and
// digits as "%XX".
std::string UrlEncode(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // Each run between spaces goes through PercentEncodeAll and the runs are joined by '+'. "a b"
    // gives the encoding of "a", then "+", then the encoding of "b"; two spaces in a row give "++"
    // around an empty run.
    for (std::size_t space = text.find(' '); space != std::string_view::npos;
         space = text.find(' ', start)) {
        out += PercentEncodeAll(text.substr(start, space - start)) + "+";
        start = space + 1;
    }
    return out + PercentEncodeAll(text.substr(start));
}

std::string MdMo(SandboxServer& sandbox, const Request& request) {
    auto account = MdLogin(sandbox, request, true);
    if (!account) return "-2";
    std::string lines;
    // Each reply becomes "1,destId,sender,text,time" followed by a newline, for at most 100000
    // replies. The whole block is escaped once, and no replies give an empty Result.
    for (const Reply& reply : sandbox.TakeReplies(kSoapMd, account->name, 100000)) {
        lines += "1," + reply.destId + "," + reply.sender + "," + UrlEncode(reply.text) + "," +
                 WireTime(reply.time) + "\n";
    }
    return Text(lines);
}

std::string RegisteredKey(const std::string& sn) { return "Registered:" + sn; }

std::string MdRegister(SandboxServer& sandbox, const Request& request) {
    // Register and UnRegister take the plain password, not its digest.
    auto account = MdLogin(sandbox, request, false);
    if (!account) return "-2";
    // "-1" when the account is already registered, judged by a non-empty setting.
    if (!sandbox.Setting(kSoapMd, RegisteredKey(account->name)).empty()) return "-1";
    // The appended \x01 keeps the stored value non-empty even for an empty sign, so a second
    // Register still sees the account as registered.
    sandbox.SetSetting(kSoapMd, RegisteredKey(account->name), request.Param("sign") + "\x01");
    return "0";
}

std::string MdUnRegister(SandboxServer& sandbox, const Request& request) {
    auto account = MdLogin(sandbox, request, false);
    if (!account) return "-2";
    // Clearing the setting lets Register succeed again; unregistering an account that was never
    // registered also answers "0".
    sandbox.SetSetting(kSoapMd, RegisteredKey(account->name), "");
    return "0";
}

// The services; operations that need the call's fault get it through the bound call.
std::vector<Service> Services(const Call* call) {
    // Binds the call pointer so that a three-argument operation fits the two-argument Operation.
    // The pointer is dereferenced only when the operation runs, so a table built with nullptr may
    // be read for its shape, but its bound operations must not be called.
    auto withCall = [call](auto function) {
        return
            [call, function](SandboxServer& s, const Request& r) { return function(s, r, *call); };
    };
    // AddSoapServices indexes these four entries by position, so their order matters; SendMMSEx
    // shares SendMMS.
    return {
        {kSoapEmay,
         "/MMSCenterInterface/MMS.asmx",
         "NamespaceA",
         {{"GetMMSCount", GetMMSCount},
          {"SendMMS", withCall(SendMMS)},
          {"SendMMSEx", withCall(SendMMS)}}},
        {kSoapImobileMms,
         "/submitdata/MmsWebInterface.asmx",
         "NamespaceB",
         {{"SubmitMms", withCall(SubmitMms)}}},
        {kSoapImobileSms,
         "/submitdata/Service.asmx",
         "NamespaceA",
         {{"g_Submit", withCall(GSubmit)}, {"Sm_GetRemain", SmGetRemain}}},
        {kSoapMd,
         "/webservice.asmx",
         "NamespaceA",
         {{"balance", MdBalance},
          {"mdSmsSend",
           [call](SandboxServer& s, const Request& r) { return MdSend(s, r, *call, false); }},
          {"mdMmsSend",
           [call](SandboxServer& s, const Request& r) { return MdSend(s, r, *call, true); }},
          {"mo", MdMo},
          {"Register", MdRegister},
          {"UnRegister", MdUnRegister}}},
    };
}

}  // namespace

void AddSoapServices(SandboxServer& sandbox) {
    // The count 4 must match the table size. Each route captures only the index and rebuilds the
    // table from the live call on every request, so bound operations see that call's fault.
    for (std::size_t i = 0; i < 4; ++i) {
        // Copied, because the temporary table is destroyed at the end of the statement.
        const Service shape = Services(nullptr)[i];
        sandbox.AddRoute({shape.provider, kSoapServer, "POST", shape.path, false,
                          [i](SandboxServer& s, const Call& call) {
                              return Serve(Services(&call)[i], s, call);
                          }});
    }
}

std::vector<std::string> AddSoapServicesForProgram(SandboxServer& sandbox,
                                                   const std::filesystem::path& iniPath,
                                                   int portBase, const std::string& account,
                                                   const std::string& password,
                                                   std::int64_t balance) {
    std::vector<std::string> notes;
    AddSoapServices(sandbox);
    IniFile ini(iniPath);
    // Only non-empty [SOAP] values override, so an absent one leaves Namespace's built-in default.
    for (const char* key : {"NamespaceA", "NamespaceB"}) {
        std::string value = ini.GetString("SOAP", key, "");
        if (!value.empty()) sandbox.SetSetting("SOAP", key, value);
    }
    for (const std::string& provider : {kSoapEmay, kSoapImobileMms, kSoapImobileSms, kSoapMd}) {
        std::string name = provider + "/" + kSoapServer;
        // Reads the address from the provider's section under the Server key, using
        // DefaultServerAddress when it is absent; the fixed port is the default when parsing.
        std::string url = ini.GetString(provider, kSoapServer, DefaultServerAddress(provider, kSoapServer));
        const int fixedPort = FixedPort(provider, kSoapServer);
        int port = fixedPort;
        if (auto base = BaseUrl::Parse(url, fixedPort); !base) {
            notes.push_back(name + ": bad address " + url + ", using port " + std::to_string(port));
        } else if (base->Host() != "127.0.0.1" && base->Host() != "localhost") {
            notes.push_back(name + " points at " + base->Host() + ", not served here");
            sandbox.Disable(provider, kSoapServer);
            continue;
        } else {
            port = base->Port();
        }
        // For example, a local URL on port 8080 with portBase 1000 is served on 9080.
        sandbox.SetPort(provider, kSoapServer, port + portBase);
        // The demo account has an empty service id, so the corporation-id check accepts any value.
        sandbox.AddAccount(provider, {account, password, "", balance});
    }
    return notes;
}

std::string SoapPackage(const SandboxServer& sandbox, const std::string& provider,
                        const std::string& messageId) {
    return sandbox.Setting(provider, "Package:" + messageId);
}

}  // namespace mervane::sandbox
