/*
 * Tests HttpClient against a LocalServer that each test starts itself. Handlers are registered on
 * m_server.Http() before Start(), then m_client requests m_server.Url(...) and the returned
 * HttpResponse is checked field by field. The tests cover request headers that apply to one call
 * only, reuse of one connection, POST bodies sent byte for byte, charset-driven Text() conversion,
 * non-200 and chunked answers, the time-out with the wait hook, and connect failures. The fixture
 * gives each test a fresh server and client.
 */
#include "channels/http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "common/gbk.h"
#include "local_server.h"

using namespace mervane;

namespace {

// m_client is declared after m_server, so the language destroys the client first while the server
// is still up.
class HttpClientTest : public ::testing::Test {
protected:
    LocalServer m_server;
    HttpClient m_client;
};

TEST_F(HttpClientTest, GetSendsHeadersAndReusesTheConnection) {
    std::vector<int> clientPorts;
    // Each request's remote port is recorded, so equal ports on two calls show that the client
    // kept one TCP connection.
    m_server.Http().Get("/balance", [&](const httplib::Request& req, httplib::Response& res) {
        clientPorts.push_back(req.remote_port);
        res.set_content(
            "user=" + req.get_param_value("user") + " token=" + req.get_header_value("X-Token"),
            "text/plain");
    });
    // Handlers go in before Start so that the first request already finds its route.
    m_server.Start();

    HttpResponse first = m_client.Get(m_server.Url("/balance?user=u1"), {"X-Token: abc"});
    // ASSERT rather than EXPECT: with nothing transferred the later checks would be meaningless,
    // and the streamed error text explains the failure.
    ASSERT_TRUE(first.transferred) << first.error;
    EXPECT_TRUE(first.Ok());
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "user=u1 token=abc");
    // The lowercase name still finds the server's "Content-Type", so the test expects Header to
    // match names regardless of case.
    EXPECT_EQ(first.Header("content-type"), "text/plain");
    EXPECT_EQ(first.failure, HttpResponse::Failure::None);

    // Headers of one call do not stick to the next.
    HttpResponse second = m_client.Get(m_server.Url("/balance?user=u2"));
    // An empty token shows that "X-Token" from the first call was not sent again.
    EXPECT_EQ(second.body, "user=u2 token=");
    ASSERT_EQ(clientPorts.size(), 2u);
    // The same client port on both requests means the second call did not open a new connection.
    EXPECT_EQ(clientPorts[0], clientPorts[1]);
}

TEST_F(HttpClientTest, PostSendsTheBodyAsItIs) {
    // The handler copies the whole request here, so its body and headers can be checked after Post
    // returns.
    httplib::Request seen;
    m_server.Http().Post("/send", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.status = 200;
        res.set_content("ok", "text/plain");
    });
    m_server.Start();

    // The body holds a raw '&', blanks and non-ASCII bytes; the client must send it unescaped, and
    // the server must see it exactly as written.
    std::string body = "user=a&text=手机报 & more";  // GBK bytes, unescaped
    HttpResponse response = m_client.Post(m_server.Url("/send"), body,
                                          {"Content-Type: application/x-www-form-urlencoded"});
    ASSERT_TRUE(response.Ok()) << response.error;
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    // The client must not add an Expect header of its own to a POST.
    EXPECT_FALSE(seen.has_header("Expect"));

    // A GET after a POST on the same client is a GET again.
    m_server.Http().Get("/after", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method, "text/plain");
    });
    // The handler echoes the method, so "GET" proves the earlier POST left no method or body
    // behind on the client.
    EXPECT_EQ(m_client.Get(m_server.Url("/after")).body, "GET");
}

TEST_F(HttpClientTest, TextIsDecodedFromTheDeclaredCharset) {
    const std::string gbkText = "余额：100条";
    // The same GBK text is served three ways: as GBK with a declared charset, as UTF-8 with no
    // charset, and as Big5 with a quoted charset.
    m_server.Http().Get("/gbk", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(gbkText, "text/plain; charset=GBK");
    });
    m_server.Http().Get("/utf8", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(gbk::ToUtf8(gbkText), "text/xml");
    });
    m_server.Http().Get("/big5", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("\xA4\xA4\xA4\xE5", "text/plain; charset=\"Big5\"");  // 中文
    });
    m_server.Start();

    HttpResponse gbk = m_client.Get(m_server.Url("/gbk"));
    EXPECT_EQ(gbk.body, gbkText);
    // body stays as received, and Text() returns GBK. With a GBK charset the two are equal.
    EXPECT_EQ(gbk.Text(), gbkText);

    HttpResponse utf8 = m_client.Get(m_server.Url("/utf8"));
    EXPECT_EQ(utf8.body, gbk::ToUtf8(gbkText));
    // With no charset, text/xml is read as UTF-8, so Text() converts it back to the GBK original
    // while body keeps the UTF-8 bytes.
    EXPECT_EQ(utf8.Text(), gbkText);

    // The quotes around "Big5" must be stripped before the charset is looked up.
    EXPECT_EQ(m_client.Get(m_server.Url("/big5")).Text(), "中文");
}

TEST_F(HttpClientTest, OtherStatusesAndChunkedAnswersArrive) {
    m_server.Http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    m_server.Http().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // The provider is called with offset equal to the bytes sent so far. Offset 0 writes 1000
        // 'a', 1000 writes 'b', 2000 writes 'c', and 3000 ends the stream, which gives the
        // 3000-byte body checked below.
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset < 3000) {
                std::string piece(1000, static_cast<char>('a' + offset / 1000));
                sink.write(piece.data(), piece.size());
            } else {
                sink.done();
            }
            return true;
        });
    });
    m_server.Start();

    HttpResponse missing = m_client.Get(m_server.Url("/missing"));
    // A 404 still counts as transferred; only Ok() is false.
    EXPECT_TRUE(missing.transferred);
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "not here");

    HttpResponse chunked = m_client.Get(m_server.Url("/chunked"));
    ASSERT_TRUE(chunked.Ok()) << chunked.error;
    // The Transfer-Encoding header stays visible while the body arrives already reassembled from
    // its chunks.
    EXPECT_EQ(chunked.Header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(chunked.body,
              std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));
}

TEST_F(HttpClientTest, ASlowServerHitsTheTimeOutAndTheWaitHookRuns) {
    m_server.Http().Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // Five seconds is well past the 1000 ms time-out set below.
        m_server.Sleep(5000);
        res.set_content("late", "text/plain");
    });
    m_server.Http().Get("/pause", [&](const httplib::Request&, httplib::Response& res) {
        // 400 ms of waiting at about 50 ms per hook round gives roughly 8 calls; the test asks for
        // at least 4 to leave margin.
        m_server.Sleep(400);
        res.set_content("done", "text/plain");
    });
    m_server.Start();

    int hookCalls = 0;
    m_client.SetWaitHook([&] { ++hookCalls; });
    HttpResponse paused = m_client.Get(m_server.Url("/pause"));
    EXPECT_EQ(paused.body, "done");
    // About one round per 50 ms of waiting.
    EXPECT_GE(hookCalls, 4);

    // The time-out is set only after /pause, so /pause ran under the client's default.
    m_client.SetTimeoutMs(1000);
    long long start = MonotonicMs();
    HttpResponse slow = m_client.Get(m_server.Url("/slow"));
    long long elapsed = MonotonicMs() - start;
    EXPECT_FALSE(slow.transferred);
    EXPECT_TRUE(slow.timedOut);
    // requestSent and timedOut together mean the request went out but no answer came before the
    // limit.
    EXPECT_TRUE(slow.requestSent);
    EXPECT_EQ(slow.failure, HttpResponse::Failure::Timeout);
    EXPECT_FALSE(slow.error.empty());
    // The bounds allow for some slack around the 1000 ms limit while still failing a client that
    // waits for the 5 s answer.
    EXPECT_GE(elapsed, 900);
    EXPECT_LT(elapsed, 2500);
}

TEST_F(HttpClientTest, AClosedPortFailsFast) {
    // A port that was free a moment ago and has no listener now.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With sin_port zero the kernel picks a free port, and getsockname reads it back. After close,
    // nothing listens there.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    int port = ntohs(address.sin_port);
    close(probe);

    long long start = MonotonicMs();
    HttpResponse response = m_client.Get("http://127.0.0.1:" + std::to_string(port) + "/x");
    // A refused connection must come back well inside a second, without waiting for any time-out.
    EXPECT_LT(MonotonicMs() - start, 1000);
    EXPECT_FALSE(response.transferred);
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.failure, HttpResponse::Failure::Connect);
    // No connection was made, so no request can have been sent.
    EXPECT_FALSE(response.requestSent);

    // Names under ".invalid" never resolve, so a lookup failure is also expected as a Connect
    // failure.
    HttpResponse badHost = m_client.Get("http://no-such-host.invalid/x");
    EXPECT_FALSE(badHost.transferred);
    EXPECT_EQ(badHost.failure, HttpResponse::Failure::Connect);
}

}  // namespace
