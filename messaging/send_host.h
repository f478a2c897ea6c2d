#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "channels/adapter_account.h"
#include "records/record_writer.h"
#include "shell/channel_account.h"

namespace mervane {

class ChannelCalls;
class Ui;

// What the send and receive workflows need of their surroundings: the window for the desktop
// client, the console for the command line. Everything else they compute themselves, so both
// run one code path.
class SendHost {
public:
    virtual ~SendHost() = default;

    // Messages, questions and the busy window (GBK texts).
    virtual Ui& GetUi() = 0;
    virtual const std::filesystem::path& ProgramFolder() const = 0;
    // The adapters, with the network settings and the SDK channel of this session.
    virtual const ChannelCalls& Calls() = 0;
    // The logged-in user's account name of a kind (prefix and all) and its extension number
    // (SmsAddr / MmsAddr); empty when none is set.
    virtual std::string AccountName(AccountKind kind) = 0;
    virtual std::string Extension(AccountKind kind) = 0;
    // The adapter account (bare name, password, extra field, platform ids) of an account name
    // the user holds; nullopt for a name that is not one of the user's accounts.
    virtual std::optional<AdapterAccount> Account(const std::string& accountName,
                                                  AccountKind kind) = 0;
    // The user's backup account of a kind (taking over when the main account's balance, account
    // or provider fails during a send) and its extension number; empty when none is set.
    // Account() resolves it like the main account.
    virtual std::string BackupAccountName(AccountKind /*kind*/) { return {}; }
    virtual std::string BackupExtension(AccountKind /*kind*/) { return {}; }
    // The address book's contact name of a number, or empty.
    virtual std::string LookupContactName(const std::string& number) = 0;
    // A record was written (the records page and the received list show it).
    virtual void RecordWritten(const RecordWriter::Result& record) = 0;
    // Between batches of a send: the progress so far; false when the user asked to stop.
    virtual bool Progress(std::size_t done, std::size_t total) = 0;
};

}  // namespace mervane
