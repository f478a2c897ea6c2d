/*
 * Shared fixture for sandbox tests. SetUp registers the HTTP SMS providers, gives each one the
 * same account with balance kStartBalance, and starts the server, which TearDown stops. ClientFor
 * then opens a loopback client on the port that a named provider server is bound to.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"

namespace mervane::sandbox::test {

inline constexpr const char* kAccount = "acct";
inline constexpr const char* kPassword = "secret";
inline constexpr long long kStartBalance = 10;

// The eight providers on free ports with one account each.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddHttpSmsProviders(m_sandbox);
        for (const auto& provider : HttpSmsProviders()) {
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", kStartBalance});
        }
        ASSERT_TRUE(m_sandbox.Start());
    }

    void TearDown() override { m_sandbox.Stop(); }

    std::unique_ptr<httplib::Client> ClientFor(const std::string& provider,
                                               const std::string& server) {
        int port = m_sandbox.Port(provider, server);
        // Port reports 0 for a server that is not bound, so this check names the server that
        // failed.
        EXPECT_GT(port, 0) << provider << "/" << server;
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        // Requests are composed already encoded, as the adapters compose them.
        client->set_url_encode(false);
        client->set_read_timeout(5, 0);
        return client;
    }

    SandboxServer m_sandbox;
};

}  // namespace mervane::sandbox::test
