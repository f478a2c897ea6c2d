/*
 * Runs each SOAP proxy class against a local RawServer. The server's handler chooses a reply by
 * searching the raw request text, and Requests() later hands back every request in arrival order.
 * Params parses a captured request to check parameter names, values and wire order. The tests
 * cover how result texts are read as numbers or records, that out parameters are left alone when a
 * call fails, what LastResult keeps, the timeout setting, and how endpoints are built from
 * ProviderSettings.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "channels/provider_settings.h"
#include "channels/soap_md_web_service_proxy.h"
#include "channels/soap_mms_proxy.h"
#include "channels/soap_mms_web_interface_proxy.h"
#include "channels/soap_service1_proxy.h"
#include "common/gbk.h"
#include "common/ini.h"
#include "raw_server.h"

using namespace mervane;

namespace {

// The trailing '/' matters because SOAPAction is the namespace followed directly by the operation.
const std::string kNs = "http://tempuri.org/";

std::string Envelope(const std::string& inner) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

// The value is inserted unescaped, so a caller can pass child elements to build a record result.
RawServer::Answer Result(const std::string& operation, const std::string& value) {
    return RawServer::Reply(
        200, "OK",
        Envelope("<" + operation + "Response xmlns=\"" + kNs + "\"><" + operation + "Result>" +
                 value + "</" + operation + "Result></" + operation + "Response>"));
}

// The parameter names and texts of a request's call element, in wire order.
std::vector<std::pair<std::string, std::string>> Params(const std::string& request) {
    // Params relies on the call element being the first child of the first child of the document's
    // first child (Envelope, then Body, then the call). If the body does not parse, the list comes
    // back empty.
    pugi::xml_document document;
    // The XML body starts after the first blank line that ends the HTTP headers.
    std::string body = request.substr(request.find("\r\n\r\n") + 4);
    std::vector<std::pair<std::string, std::string>> params;
    if (!document.load_string(body.c_str())) return params;
    pugi::xml_node call = document.first_child().first_child().first_child();
    for (pugi::xml_node param : call.children())
        params.emplace_back(param.name(), gbk::FromUtf8(param.text().get()));
    return params;
}

std::string Url(const RawServer& server, std::string_view path) {
    // The proxies' kPath constants supply the path; only the port varies between runs.
    return "http://127.0.0.1:" + std::to_string(server.Port()) + std::string(path);
}

TEST(SoapProxies, ParseNumbersAsXmlSchemaReadsThem) {
    // ParseInt64 allows surrounding whitespace and a leading '+'. It rejects an empty string, a
    // lone sign, a value one past INT64_MAX, trailing letters, inner spaces and hex.
    EXPECT_EQ(SoapProxy::ParseInt64(" 9223372036854775807\n"), 9223372036854775807LL);
    EXPECT_EQ(SoapProxy::ParseInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(SoapProxy::ParseInt64("+12"), 12);
    for (const char* bad : {"", "-", "9223372036854775808", "12a", "1 2", "0x10"})
        EXPECT_EQ(SoapProxy::ParseInt64(bad), std::nullopt) << bad;
    EXPECT_EQ(SoapProxy::ParseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(SoapProxy::ParseInt32("2147483648"), std::nullopt);
}

TEST(SoapProxies, EmayMmsService) {
    // The reply depends on the request count. Request 1 reads a count above 32 bits, request 2
    // reads "many", request 3 (SendMMS) gets a bare 202, request 4 is SendMMSEx, and request 5
    // (SendMMS) gets a 500 Fault.
    std::atomic<int> calls{0};
    RawServer server([&](const std::string& request) {
        ++calls;
        if (request.find("SOAPAction: \"http://tempuri.org/GetMMSCount\"") != std::string::npos)
            return Result("GetMMSCount", calls == 1 ? "5000000000" : "many");
        if (request.find("/SendMMSEx\"") != std::string::npos) return Result("SendMMSEx", "1");
        if (calls == 3) return RawServer::Reply(202, "Accepted", "");
        return RawServer::Reply(
            500, "Internal Server Error",
            Envelope("<soap:Fault><faultstring>bad</faultstring></soap:Fault>"));
    });
    CMMST proxy(Url(server, CMMST::kPath), kNs);

    std::int64_t count = -1;
    EXPECT_EQ(proxy.GetMMSCount("user", "pw", 2, count), SoapStatus::Ok);
    EXPECT_EQ(count, 5000000000LL);
    // A count that is no number is a failed call and leaves the out value alone.
    EXPECT_EQ(proxy.GetMMSCount("user", "pw", 2, count), SoapStatus::ReadFailure);
    EXPECT_EQ(count, 5000000000LL);

    std::string result;
    // A 202 gives Ok with an empty result, and LastResult shows no result was read.
    EXPECT_EQ(proxy.SendMMS("user", "pw", "标题", "13900000000", "PK\x03\x04", 1, result),
              SoapStatus::Ok);
    EXPECT_EQ(result, "");
    EXPECT_FALSE(proxy.LastResult().hasResult);

    EXPECT_EQ(proxy.SendMMSEx("user", "pw", "标题", "13900000000", "PK", "", 1, result),
              SoapStatus::Ok);
    EXPECT_EQ(result, "1");

    result = "unchanged";
    // On a Fault the out string keeps its old value, and the fault text is reachable only through
    // LastResult.
    EXPECT_EQ(proxy.SendMMS("user", "pw", "t", "n", "", 1, result), SoapStatus::Fault);
    EXPECT_EQ(result, "unchanged");
    EXPECT_EQ(proxy.LastResult().faultString, "bad");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    using P = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Params(requests[0]),
              (P{{"userName", "user"}, {"password", "pw"}, {"sendType", "2"}}));
    // sendType goes out as decimal, and the content "PK\x03\x04" goes out as base64 UEsDBA==.
    EXPECT_EQ(Params(requests[2]), (P{{"userName", "user"},
                                      {"password", "pw"},
                                      {"title", "标题"},
                                      {"userNumbers", "13900000000"},
                                      {"MMSContent", "UEsDBA=="},
                                      {"sendType", "1"}}));
    // The empty send time is an element of its own between the content and the send type.
    EXPECT_EQ(Params(requests[3])[5], (std::pair<std::string, std::string>{"sendtime", ""}));
    EXPECT_EQ(Params(requests[3])[6].first, "sendType");
}

TEST(SoapProxies, ImobileServicesReadTheirRecords) {
    // Sm_GetRemain returns Remain before State, and g_Submit returns State first, so the record
    // fields are filled by name. SubmitMms answers a State that is not a number.
    RawServer server([&](const std::string& request) {
        if (request.find("Sm_GetRemain\"") != std::string::npos)
            return Result("Sm_GetRemain", "<Remain>321</Remain><State>0</State>");
        if (request.find("g_Submit\"") != std::string::npos)
            return Result("g_Submit", "<State>0</State><MsgID>M1</MsgID><MsgState>" +
                                          gbk::ToUtf8("成功") + "</MsgState><Reserve>2</Reserve>");
        return Result("SubmitMms", "<State>x</State>");
    });
    CService1T sms(Url(server, CService1T::kPath), kNs);
    CRemain remain;
    EXPECT_EQ(sms.Sm_GetRemain("u", "p", "c", "prd", remain), SoapStatus::Ok);
    EXPECT_EQ(remain.Remain, 321);
    EXPECT_EQ(remain.State, 0);

    CSubmitState state;
    EXPECT_EQ(sms.g_Submit("u", "p", "c", "prd", "13900000000", "短信&<内容>", state),
              SoapStatus::Ok);
    EXPECT_EQ(state.MsgID, "M1");
    EXPECT_EQ(state.MsgState, "成功");
    EXPECT_EQ(state.Reserve, 2);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The message with & and < comes back intact, so the proxy escapes it on the way out.
    EXPECT_EQ(Params(requests[1]).back(),
              (std::pair<std::string, std::string>{"smsg", "短信&<内容>"}));

    // A namespace other than kNs shows that both the SOAPAction and the call element use the one
    // given to the constructor.
    CMmsWebInterfaceT mms(Url(server, CMmsWebInterfaceT::kPath), "urn:b/");
    CSubmitState kept;
    kept.MsgID = "before";
    // The non-numeric State makes the call fail, and the struct passed in keeps its MsgID.
    EXPECT_EQ(mms.SubmitMms("u", "p", "c", "prd", "139", "subj", "tms", kept),
              SoapStatus::ReadFailure);
    EXPECT_EQ(kept.MsgID, "before");
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].substr(0, requests[2].find("\r\n")),
              "POST /submitdata/MmsWebInterface.asmx HTTP/1.1");
    EXPECT_NE(requests[2].find("\r\nSOAPAction: \"urn:b/SubmitMms\"\r\n"), std::string::npos);
    // TmsBuffer is sent as base64: "tms" becomes dG1z.
    EXPECT_EQ(Params(requests[2]).back(),
              (std::pair<std::string, std::string>{"TmsBuffer", "dG1z"}));
}

TEST(SoapProxies, MdServiceSendsTheRegistrationInOrderAndKeepsItsTimeOut) {
    RawServer server([&](const std::string&) { return Result("Register", "0"); });
    CMdWebServiceT proxy(Url(server, CMdWebServiceT::kPath), kNs);
    // The default timeout is 10 seconds, and the value set survives a call.
    EXPECT_EQ(proxy.TimeoutSeconds(), 10);
    proxy.SetTimeoutSeconds(120);
    // The Registration fields are listed in wire order, so params[2] is the province and
    // params[11] is the address.
    CMdWebServiceT::Registration details{"广东", "深圳", "IT",  "公司", "张三",   "0755",
                                         "139",  "a@b",  "fax", "路",   "518000", "sig"};
    std::string result;
    EXPECT_EQ(proxy.Register("SN", "PW", details, result), SoapStatus::Ok);
    EXPECT_EQ(result, "0");
    EXPECT_EQ(proxy.TimeoutSeconds(), 120);
    auto params = Params(server.Requests().at(0));
    std::vector<std::string> names;
    for (const auto& [name, value] : params) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"sn", "pwd", "province", "city", "trade", "entname",
                                               "linkman", "phone", "mobile", "email", "fax",
                                               "address", "postcode", "sign"}));
    EXPECT_EQ(params[2].second, "广东");
    EXPECT_EQ(params[11].second, "路");
}

TEST(SoapProxies, EndpointsComeFromTheProviderSettings) {
    // A fresh folder is named by process id so parallel runs do not share providers.ini.
    auto folder = std::filesystem::temp_directory_path() /
                  ("mervane_channels_proxies_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ProviderSettings settings(folder / "providers.ini");
    // With no ini entries, the defaults point at the loopback address with each proxy's own port
    // and path.
    EXPECT_EQ(CMMST(settings).Endpoint(), "http://127.0.0.1:8000/MMSCenterInterface/MMS.asmx");
    EXPECT_EQ(CService1T(settings).Endpoint(), "http://127.0.0.1:6003/submitdata/Service.asmx");
    IniFile ini(settings.Path());
    ini.WriteString("CMdMMS", "Server", "https://md.example.com");
    ini.WriteString("CImobileMMS", "Server", "http://mms.example.com:7000");
    // A Server value without a port gets the proxy's default port of 8060 added, while one with a
    // port keeps it. Either way the proxy's path is appended.
    EXPECT_EQ(CMdWebServiceT(settings).Endpoint(), "https://md.example.com:8060/webservice.asmx");
    EXPECT_EQ(CMmsWebInterfaceT(settings).Endpoint(),
              "http://mms.example.com:7000/submitdata/MmsWebInterface.asmx");
    std::filesystem::remove_all(folder);
}

}  // namespace
