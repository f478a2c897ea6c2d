/*
 * Checks that provider channel adapters send their traffic through the HTTP proxy set on
 * ProviderChannels, including adapters built before that proxy was applied. The fixture builds
 * ProviderChannels over a scratch program folder and a scripted UI. HTTP and SOAP adapters made
 * from its shared settings must pick up later proxy changes, and a SOAP client's own proxy must
 * take precedence. Local RawServer listeners record each raw request, so the tests check the
 * request line and headers that the proxy or the provider actually received.
 */
#include "channels/provider_channels.h"

#include <gtest/gtest.h>

#include "channels/http_sms_exchange.h"
#include "channels/soap_client.h"
#include "channels/soap_mms_proxy.h"
#include "tests/channels/raw_server.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane {
namespace {

// Answers every request with status 200 and body "5", so any reply that reached a listener reads
// back as the answer "5".
RawServer::Answer Five(const std::string&) { return RawServer::Reply(200, "OK", "5"); }

// Keeps only the request line, up to the first CRLF. If there is no CRLF, find returns npos and
// substr keeps the whole request.
std::string FirstLine(const std::string& request) {
    return request.substr(0, request.find("\r\n"));
}

class ProviderChannelsTest : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    test::ScriptedUi ui;
    // Declared after folder and ui because members initialize in declaration order, and the UI
    // reference and folder path must already exist.
    ProviderChannels channels{ui, folder.Path()};
};

TEST_F(ProviderChannelsTest, HttpAdaptersFollowTheProxyAsItChanges) {
    RawServer proxy(Five);
    RawServer provider(Five);
    const std::string base = "http://127.0.0.1:" + std::to_string(provider.Port());
    // Made before the proxy is set, as the window's adapters are.
    const HttpSmsExchange exchange(channels.Settings());
    // Repeats the same GET so the proxied and direct attempts can be compared request for request.
    auto call = [&] {
        return exchange.Call(HttpSmsExchange::Method::Get, base, "/balance?id=1", "", {},
                             HttpSmsExchange::Read::Text);
    };

    ASSERT_TRUE(
        channels.ApplySmsProxy(3, {"127.0.0.1", std::to_string(proxy.Port()), "ops", "pw"}));
    EXPECT_EQ(call().answer, "5");
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // Through a proxy the request line carries the absolute URL (base plus path), while the direct
    // request further down carries only the path.
    EXPECT_EQ(FirstLine(proxy.Requests()[0]), "GET " + base + "/balance?id=1 HTTP/1.1");
    EXPECT_NE(proxy.Requests()[0].find("Proxy-Authorization: Basic b3BzOnB3\r\n"),
              std::string::npos);
    // The proxy listener answers by itself rather than relaying, so the provider must have seen
    // nothing.
    EXPECT_TRUE(provider.Requests().empty());

    // An empty address brings the direct connection back.
    ASSERT_TRUE(channels.ApplyMmsProxy(2, {}));
    // Clearing the proxy from the MMS side also clears it for this SMS adapter, because both read
    // the same settings; the proxy count stays at one.
    EXPECT_EQ(call().answer, "5");
    EXPECT_EQ(proxy.Requests().size(), 1u);
    ASSERT_EQ(provider.Requests().size(), 1u);
    EXPECT_EQ(FirstLine(provider.Requests()[0]), "GET /balance?id=1 HTTP/1.1");
}

TEST_F(ProviderChannelsTest, WhichSidesTakeAProxy) {
    struct Case {
        const char* name;
        bool sms;
        int channel;
        const char* port;
        bool taken;
    };
    // Whether a channel number takes a proxy depends on the side: 0 is accepted for MMS but
    // refused for SMS, and 3 is accepted for SMS but refused for MMS. A port must be numeric and
    // in range, so "31a" and "70000" are refused.
    const Case cases[] = {
        {"sms http channel", true, 3, "3128", true},
        {"sms soap channel", true, 1, "3128", true},
        {"sms channel without adapter", true, 11, "3128", false},
        {"sms sdk without library", true, 0, "3128", false},
        {"port not a number", true, 3, "31a", false},
        {"port out of range", true, 3, "70000", false},
        {"mms http channel", false, 5, "3128", true},
        {"mms soap channel", false, 0, "3128", true},
        {"mms channel without adapter", false, 3, "3128", false},
    };
    for (const Case& c : cases) {
        const ProxySettings proxy{"10.0.0.1", c.port, "", ""};
        const bool taken = c.sms ? channels.ApplySmsProxy(c.channel, proxy)
                                 : channels.ApplyMmsProxy(c.channel, proxy);
        EXPECT_EQ(taken, c.taken) << c.name;
    }
    // A refused port leaves the proxy that was set before.
    ASSERT_TRUE(channels.Settings().Proxy());
    // The port text is stored as a number, so "3128" from the accepted cases reads back as 3128.
    EXPECT_EQ(channels.Settings().Proxy()->port, 3128);
}

TEST_F(ProviderChannelsTest, SoapServicesMadeFromTheSettingsFollowTheProxy) {
    RawServer proxy(Five);
    // Made before the proxy is set, as a send workflow's adapter would be.
    CMMST service(channels.Settings());
    // The proxy is set on a copy, yet the earlier-built service still uses it, so copies share the
    // proxy state.
    ProviderSettings settings = channels.Settings();
    ASSERT_TRUE(settings.SetProxy(HttpProxy{"127.0.0.1", proxy.Port(), "ops", "pw"}));
    std::int64_t count = 0;
    service.GetMMSCount("a", "b", 1, count);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(FirstLine(proxy.Requests()[0]), "POST " + service.Endpoint() + " HTTP/1.1");
    EXPECT_NE(proxy.Requests()[0].find("Proxy-Authorization: Basic b3BzOnB3\r\n"),
              std::string::npos);
    // Its own proxy, when set, comes first.
    ASSERT_TRUE(service.UseProxy("127.0.0.1", 1));
    // The service's own proxy on port 1 takes over, so this call never reaches the recording
    // listener; the count result is ignored because only the routing is checked.
    service.GetMMSCount("a", "b", 1, count);
    EXPECT_EQ(proxy.Requests().size(), 1u);
}

TEST(SoapClientProxy, SendsTheProxyCredentials) {
    RawServer proxy([](const std::string&) {
        return RawServer::Reply(200, "OK",
                                "<?xml version=\"1.0\"?><soap:Envelope "
                                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/"
                                "\"><soap:Body/></soap:Envelope>");
    });
    // The endpoint host is never contacted directly, since every request goes to the proxy.
    SoapClient client("http://provider.example:8080/MMS.asmx", "http://tempuri.org/");
    // An empty proxy host is refused even with a valid port.
    ASSERT_FALSE(client.UseProxy(HttpProxy{"", 3128, "u", "p"}));
    ASSERT_TRUE(client.UseProxy(HttpProxy{"127.0.0.1", proxy.Port(), "u", "p"}));
    client.Call("GetMMSCount", {});
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(FirstLine(proxy.Requests()[0]),
              "POST http://provider.example:8080/MMS.asmx HTTP/1.1");
    EXPECT_NE(proxy.Requests()[0].find("Proxy-Authorization: Basic dTpw\r\n"), std::string::npos);
}

}  // namespace
}  // namespace mervane
