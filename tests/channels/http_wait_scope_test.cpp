#include "common/http_wait_scope.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "channels/http_client.h"
#include "local_server.h"

using namespace mervane;

namespace {

// A server whose answer takes 300 ms: about six turns of the client's wait.
class HttpWaitScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Http().Get("/pause", [&](const httplib::Request&, httplib::Response& res) {
            m_server.Sleep(300);
            res.set_content("done", "text/plain");
        });
        m_server.Start();
    }
    std::string Fetch() {
        HttpClient client;  // made deep inside a call, as the adapters make theirs
        return client.Get(m_server.Url("/pause")).body;
    }

    LocalServer m_server;
};

TEST_F(HttpWaitScopeTest, ACallOfTheThreadRunsTheScopesHookUntilTheScopeEnds) {
    int calls = 0;
    {
        HttpWaitScope scope([&] { ++calls; });
        EXPECT_EQ(Fetch(), "done");
        EXPECT_GE(calls, 3);
    }
    const int afterScope = calls;
    EXPECT_EQ(Fetch(), "done");
    EXPECT_EQ(calls, afterScope);
}

TEST_F(HttpWaitScopeTest, AnInnerScopeHidesTheOuterOneAndItsEndBringsItBack) {
    int outer = 0, inner = 0;
    HttpWaitScope outerScope([&] { ++outer; });
    {
        HttpWaitScope innerScope([&] { ++inner; });
        Fetch();
        EXPECT_EQ(outer, 0);
        EXPECT_GE(inner, 3);
    }
    const int innerCalls = inner;
    Fetch();
    EXPECT_GE(outer, 3);
    EXPECT_EQ(inner, innerCalls);
}

TEST_F(HttpWaitScopeTest, AClientsOwnHookTakesThePlaceOfTheScopes) {
    int ambient = 0, own = 0;
    HttpWaitScope scope([&] { ++ambient; });
    HttpClient client;
    client.SetWaitHook([&] { ++own; });
    EXPECT_EQ(client.Get(m_server.Url("/pause")).body, "done");
    EXPECT_GE(own, 3);
    EXPECT_EQ(ambient, 0);
}

// A hook that itself makes a call (it should not, but a window's events might): the inner
// call waits without the hook instead of running it within itself.
TEST_F(HttpWaitScopeTest, ACallMadeFromTheHookDoesNotRunTheHookAgain) {
    int depth = 0, deepest = 0, calls = 0;
    HttpWaitScope scope([&] {
        ++calls;
        ++depth;
        deepest = std::max(deepest, depth);
        if (calls == 1) Fetch();
        --depth;
    });
    EXPECT_EQ(Fetch(), "done");
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(calls, 1);
}

TEST_F(HttpWaitScopeTest, APauseRunsTheHookAsItWaits) {
    int calls = 0;
    HttpWaitScope scope([&] { ++calls; });
    const long long start = MonotonicMs();
    HttpWaitScope::Pause(260);
    EXPECT_GE(MonotonicMs() - start, 250);
    EXPECT_GE(calls, 4);
}

}  // namespace
