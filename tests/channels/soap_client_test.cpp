/*
 * Tests SoapClient against RawServer, which records the exact bytes of each request and answers
 * with bytes the test builds. The checks cover the request line, headers and envelope body, and
 * the decoding of the result text. They also cover how HTTP status and transport failures map to
 * SoapStatus and SafeToRepeat, connection reuse across calls, chunked and cut-off answers, the
 * time-out, and the absolute request URI sent through a proxy. The helpers wrap a body in a SOAP
 * envelope, build loopback URLs and cut the body out of a recorded request.
 */
#include "channels/soap_client.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "channels/soap_envelope.h"
#include "common/gbk.h"
#include "local_server.h"
#include "raw_server.h"

using namespace mervane;

namespace {

const char* kNs = "http://tempuri.org/";

std::string Envelope(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

std::string Url(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

// Everything after the first blank line; RawServer records a request only once it has one.
std::string BodyOf(const std::string& request) {
    return request.substr(request.find("\r\n\r\n") + 4);
}

TEST(SoapClient, RequestGoesOutAsWrittenAndTheResultComesBack) {
    RawServer server([](const std::string&) {
        // The answer carries the text after gbk::ToUtf8, and result.text must equal the
        // unconverted literal, so the client converts the result back.
        return RawServer::Reply(
            200, "OK",
            Envelope("<SendMMSResponse xmlns=\"http://tempuri.org/\"><SendMMSResult>" +
                     gbk::ToUtf8("提交成功") + "</SendMMSResult></SendMMSResponse>"));
    });
    SoapClient client(Url(server.Port(), "/MMSCenterInterface/MMS.asmx"), kNs);
    // Markup characters, a quote, CRLF and non-ASCII text test the escaping and the round trip
    // through the XML body.
    const std::string text = "a<b & \"c\"\r\n手机报";
    std::vector<SoapParam> params = {
        SoapParam::String("userName", text), SoapParam::String("password", ""),
        SoapParam::Bytes("MMSContent", "zip"), SoapParam::Int("sendType", 1)};
    SoapResult result = client.Call("SendMMS", params);
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.text, "提交成功");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // Built by SoapEnvelope::Build from the same params, so the client must send exactly these
    // bytes, and Content-Length must equal their size.
    const std::string body = SoapEnvelope::Build(kNs, "SendMMS", params);
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "POST /MMSCenterInterface/MMS.asmx HTTP/1.1");
    for (const std::string& header :
         {"Host: 127.0.0.1:" + std::to_string(server.Port()),
          "Content-Length: " + std::to_string(body.size()),
          std::string("Content-Type: text/xml; charset=utf-8"),
          std::string("SOAPAction: \"http://tempuri.org/SendMMS\""),
          std::string("Accept: text/xml"), std::string("User-Agent: Mervane-SOAP/1.0")}) {
        // Surrounding each header with CRLF makes it match a whole header line rather than part of
        // one.
        EXPECT_NE(request.find("\r\n" + header + "\r\n"), std::string::npos) << header;
    }
    EXPECT_EQ(BodyOf(request), body);

    // The provider reads back exactly the text that was given, CR and all.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(BodyOf(request).c_str()));
    pugi::xml_node call = document.child("soap:Envelope").child("soap:Body").child("SendMMS");
    EXPECT_EQ(std::string(call.attribute("xmlns").value()), kNs);
    // Converting the element text back with gbk::FromUtf8 must give the original string, CR
    // included.
    EXPECT_EQ(gbk::FromUtf8(call.child("userName").text().get()), text);
    // An empty string parameter still appears as an element.
    EXPECT_TRUE(call.child("password"));
    EXPECT_EQ(std::string(call.child("MMSContent").text().get()), "emlw");
}

TEST(SoapClient, HostHeaderLeavesOutPort80) {
    SoapClient client("http://mms.example.com/MMSCenterInterface/MMS.asmx", kNs);
    // Host is the first header. The port is left out only for the default 80, and an IPv6 host
    // keeps its brackets.
    EXPECT_EQ(client.RequestHeaders("GetMMSCount")[0], "Host: mms.example.com");
    client.SetEndpoint("http://mms.example.com:6003/submitdata/Service.asmx");
    EXPECT_EQ(client.RequestHeaders("g_Submit")[0], "Host: mms.example.com:6003");
    client.SetEndpoint("http://[::1]:8060/webservice.asmx");
    EXPECT_EQ(client.RequestHeaders("mo")[0], "Host: [::1]:8060");
}

TEST(SoapClient, AcceptedFaultAndServerErrorAnswers) {
    std::atomic<int> call{0};
    RawServer server([&](const std::string&) {
        // Atomic because the handler runs on a RawServer worker thread.
        switch (++call) {
            case 1:
                return RawServer::Reply(202, "Accepted", "");
            case 2:
                return RawServer::Reply(
                    500, "Internal Server Error",
                    Envelope("<soap:Fault><faultcode>soap:Client</faultcode>"
                             "<faultstring>Server was unable to read request.</faultstring>"
                             "</soap:Fault>"));
            default:
                return RawServer::Reply(503, "Service Unavailable", "busy");
        }
    });
    SoapClient client(Url(server.Port(), "/MMSCenterInterface/MMS.asmx"), kNs);
    SoapResult accepted = client.Call("SendMMS", {});
    EXPECT_TRUE(accepted.Ok());
    // A 202 with an empty body counts as Ok but has no result, and its text is empty.
    EXPECT_FALSE(accepted.hasResult);
    EXPECT_EQ(accepted.text, "");

    SoapResult fault = client.Call("SendMMS", {});
    EXPECT_EQ(fault.status, SoapStatus::Fault);
    EXPECT_EQ(fault.faultString, "Server was unable to read request.");
    EXPECT_FALSE(fault.SafeToRepeat()) << "the service read the request and decided";

    SoapResult busy = client.Call("SendMMS", {});
    EXPECT_EQ(busy.status, SoapStatus::ServerError);
    EXPECT_EQ(busy.httpStatus, 503);
    EXPECT_TRUE(busy.SafeToRepeat()) << "unavailable: nothing was taken";
    // All three on one connection.
    EXPECT_EQ(server.Connections(), 1);
}

TEST(SoapClient, ChunkedAnswersAndConnectionClose) {
    const std::string envelope =
        Envelope("<moResponse><moResult>13900000000,hi</moResult></moResponse>");
    RawServer server([&](const std::string&) {
        std::string bytes =
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n"
            "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // The envelope is cut into 40-byte chunks, each preceded by its size in hex, so a full
        // chunk's size line reads 28.
        for (std::size_t at = 0; at < envelope.size(); at += 40) {
            std::string piece = envelope.substr(at, 40);
            char size[16];
            snprintf(size, sizeof size, "%zx\r\n", piece.size());
            bytes += size + piece + "\r\n";
        }
        bytes += "0\r\n\r\n";
        // close is set, so RawServer closes the connection after every answer.
        return RawServer::Answer{bytes, true, false};
    });
    SoapClient client(Url(server.Port(), "/webservice.asmx"), kNs);
    for (int i = 0; i < 2; ++i) {
        SoapResult result = client.Call("mo", {SoapParam::String("sn", "SN-1")});
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(result.text, "13900000000,hi");
    }
    // The server closed after each answer, so the second call needed a new connection.
    EXPECT_EQ(server.Connections(), 2);
}

TEST(SoapClient, CutOffAnswersAndSilentServersFail) {
    RawServer cut([](const std::string&) {
        // Content-Length promises 500 bytes, but far fewer are sent before the close, so the body
        // can never be complete.
        return RawServer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<soap:Envelope",
                                 true, false};
    });
    SoapClient client(Url(cut.Port(), "/webservice.asmx"), kNs);
    SoapResult cutOff = client.Call("balance", {});
    EXPECT_EQ(cutOff.status, SoapStatus::ReadFailure);
    EXPECT_FALSE(cutOff.hasResult);
    EXPECT_FALSE(cutOff.SafeToRepeat());

    // The request is read, but no answer comes until the client gives up.
    RawServer silent([](const std::string&) { return RawServer::Answer{"", false, true}; });
    client.SetEndpoint(Url(silent.Port(), "/webservice.asmx"));
    client.SetTimeoutSeconds(1);
    long long start = MonotonicMs();
    SoapResult timedOut = client.Call("balance", {});
    long long elapsed = MonotonicMs() - start;
    EXPECT_FALSE(timedOut.Ok());
    // The request went out: the service may have acted on it although no answer came.
    EXPECT_EQ(timedOut.status, SoapStatus::ReadFailure);
    EXPECT_FALSE(timedOut.SafeToRepeat());
    // With a 1 s time-out, an elapsed time between 900 and 3000 ms shows the call waited about the
    // time-out and no longer.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(client.TimeoutSeconds(), 1);

    // Nobody listening: the request never left.
    int closedPort = 0;
    {
        // The server is destroyed at the end of the block, closing its listener, so a connection
        // to its port is refused.
        RawServer gone([](const std::string&) { return RawServer::Answer{}; });
        closedPort = gone.Port();
    }
    client.SetEndpoint(Url(closedPort, "/webservice.asmx"));
    SoapResult refused = client.Call("balance", {});
    EXPECT_EQ(refused.status, SoapStatus::ConnectFailure);
    EXPECT_TRUE(refused.SafeToRepeat());
}

TEST(SoapClient, ProxyGetsTheAbsoluteRequestUri) {
    RawServer proxy([](const std::string&) {
        return RawServer::Reply(
            200, "OK",
            Envelope("<Sm_GetRemainResponse><Sm_GetRemainResult><State>0</State>"
                     "<Remain>88</Remain></Sm_GetRemainResult></Sm_GetRemainResponse>"));
    });
    SoapClient client("http://sms.example.invalid:6003/submitdata/Service.asmx", kNs);
    // UseProxy rejects an empty host and port 0; only a full host and port are accepted.
    EXPECT_FALSE(client.UseProxy("", proxy.Port()));
    EXPECT_FALSE(client.UseProxy("127.0.0.1", 0));
    ASSERT_TRUE(client.UseProxy("127.0.0.1", proxy.Port()));
    SoapResult result = client.Call("Sm_GetRemain", {SoapParam::String("sname", "u")});
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.Field("Remain"), "88");

    auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Through a proxy the request line carries the full endpoint URL, while Host still names the
    // endpoint rather than the proxy.
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "POST http://sms.example.invalid:6003/submitdata/Service.asmx HTTP/1.1");
    EXPECT_NE(requests[0].find("\r\nHost: sms.example.invalid:6003\r\n"), std::string::npos);

    // Without the proxy the call goes to the endpoint itself, which does not exist.
    client.ClearProxy();
    EXPECT_EQ(client.Call("Sm_GetRemain", {}).status, SoapStatus::ConnectFailure);
}

}  // namespace
