#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "channels/channel_calls.h"
#include "channels/esapi_proxy.h"
#include "channels/received_buffer.h"
#include "messaging/send_host.h"
#include "sandbox/eucp_provider.h"
#include "sandbox/http_mms_providers.h"
#include "sandbox/http_sms_providers.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/soap_services.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_ui.h"

namespace mervane::test {

// A host for the send workflows: the scripted Ui, a program folder, the accounts given by
// name, and what the workflows reported back.
class TestSendHost : public SendHost {
public:
    TestSendHost(ScriptedUi& ui, const std::filesystem::path& folder, ESAPI_Proxy* sdk)
        : m_ui(ui),
          m_folder(folder),
          m_calls(ProviderSettings::InProgramFolder(folder), folder, sdk) {}

    // Accounts by their full name; passwords and extension numbers as the user set them.
    std::map<AccountKind, std::string> accountNames;
    std::map<std::string, std::string> passwords;
    std::map<AccountKind, std::string> extensions;
    std::map<AccountKind, std::string> backupNames;
    std::map<AccountKind, std::string> backupExtensions;
    std::map<std::string, std::string> contactNames;  // number -> name
    std::vector<RecordWriter::Result> records;
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    // Asks to stop once this many recipients are done (0: never).
    std::size_t stopAfter = 0;

    Ui& GetUi() override { return m_ui; }
    const std::filesystem::path& ProgramFolder() const override { return m_folder; }
    const ChannelCalls& Calls() override { return m_calls; }
    std::string AccountName(AccountKind kind) override { return accountNames[kind]; }
    std::string Extension(AccountKind kind) override { return extensions[kind]; }
    std::string BackupAccountName(AccountKind kind) override { return backupNames[kind]; }
    std::string BackupExtension(AccountKind kind) override { return backupExtensions[kind]; }
    std::optional<AdapterAccount> Account(const std::string& name, AccountKind kind) override {
        auto found = passwords.find(name);
        if (found == passwords.end()) return std::nullopt;
        const ChannelAccount parsed = ParseChannelAccount(name, kind);
        return AdapterAccount{parsed.bareName, found->second, parsed.extraField, "", ""};
    }
    std::string LookupContactName(const std::string& number) override {
        auto found = contactNames.find(number);
        return found == contactNames.end() ? "" : found->second;
    }
    void RecordWritten(const RecordWriter::Result& record) override { records.push_back(record); }
    bool Progress(std::size_t done, std::size_t total) override {
        progress.emplace_back(done, total);
        return stopAfter == 0 || done < stopAfter;
    }

private:
    ScriptedUi& m_ui;
    std::filesystem::path m_folder;
    ChannelCalls m_calls;
};

// Every provider of the sandbox on free ports, one account "acct"/"secret" with a balance at
// each, providers.ini of a program folder pointing at them, and a host over that folder. The
// SDK channel (SMS channel 0) is there when the library was built.
class SendFixture : public ::testing::Test {
protected:
    static constexpr const char* kAccount = "acct";
    static constexpr const char* kPassword = "secret";
    static constexpr long long kBalance = 100000;

    void SetUp() override {
        sandbox::AddSoapServices(m_sandbox);
        sandbox::AddHttpSmsProviders(m_sandbox);
        sandbox::AddHttpMmsProviders(m_sandbox);
        sandbox::AddEucp(m_sandbox);
        for (const auto& [provider, server] : m_sandbox.Servers())
            m_sandbox.AddAccount(provider, {kAccount, kPassword, "", kBalance});
        ASSERT_TRUE(m_sandbox.Start());
        folder.Write("Parameter/providers.ini", m_sandbox.ProvidersIni());
        host = std::make_unique<TestSendHost>(ui, folder.Path(), nullptr);
    }
    void TearDown() override { m_sandbox.Stop(); }

    // The user's account of a kind on a channel ("C%02d-acct"; channel 0 has no prefix).
    void UseAccount(AccountKind kind, int channel) {
        char prefix[8] = {};
        if (channel > 0) std::snprintf(prefix, sizeof prefix, "C%02d-", channel + 1);
        const std::string name = std::string(prefix) + kAccount;
        host->accountNames[kind] = name;
        host->passwords[name] = kPassword;
    }

    sandbox::SandboxServer m_sandbox;
    ProgramFolder folder;
    ScriptedUi ui;
    std::unique_ptr<TestSendHost> host;
};

}  // namespace mervane::test
