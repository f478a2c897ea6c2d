/*
 * Declares the command line's SendHost. It owns its channel calls and an address book, and refers
 * to an invocation and an account context that callers must keep alive. Book() exposes the same
 * address book that contact-name lookups read.
 */
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "addressbook/address_book.h"
#include "channels/channel_calls.h"
#include "messaging/send_host.h"

namespace mervane::cli {

class AccountContext;
class Invocation;

// The command line's side of the send and receive workflows: the logged-in user's accounts,
// the address book's names, progress on standard error.
class ConsoleSendHost : public SendHost {
public:
    ConsoleSendHost(Invocation& invocation, AccountContext& context);

    AddressBook& Book() { return m_book; }

    Ui& GetUi() override;
    const std::filesystem::path& ProgramFolder() const override;
    const ChannelCalls& Calls() override { return m_calls; }
    std::string AccountName(AccountKind kind) override;
    std::string Extension(AccountKind kind) override;
    std::string BackupAccountName(AccountKind kind) override;
    std::string BackupExtension(AccountKind kind) override;
    std::optional<AdapterAccount> Account(const std::string& name, AccountKind kind) override;
    std::string LookupContactName(const std::string& number) override;
    // A written record needs no follow-up on the command line, so the notice is dropped.
    void RecordWritten(const RecordWriter::Result&) override {}
    bool Progress(std::size_t done, std::size_t total) override;

private:
    Invocation& m_invocation;
    AccountContext& m_context;
    ChannelCalls m_calls;
    AddressBook m_book;
};

}  // namespace mervane::cli
