#pragma once

#include <functional>
#include <optional>
#include <string>

#include "channels/channel_calls.h"
#include "messaging/send_host.h"
#include "shell/backup_accounts.h"

namespace mervane {

class CTarvexDlg;
class ProviderChannels;

// The desktop client's side of the send and receive workflows: the main window's Ui and
// session, the adapters of ProviderChannels (its proxy, its SDK channel), the address book's
// names and the record pages.
class DialogSendHost : public SendHost {
public:
    DialogSendHost(CTarvexDlg& dlg, ProviderChannels& channels);

    void SetContactLookup(std::function<std::string(const std::string&)> lookup) {
        m_lookup = std::move(lookup);
    }
    void SetRecordSink(std::function<void(const RecordWriter::Result&)> sink) {
        m_sink = std::move(sink);
    }

    Ui& GetUi() override;
    const std::filesystem::path& ProgramFolder() const override;
    const ChannelCalls& Calls() override;
    std::string AccountName(AccountKind kind) override;
    std::string Extension(AccountKind kind) override;
    std::string BackupAccountName(AccountKind kind) override;
    std::string BackupExtension(AccountKind kind) override;
    std::optional<AdapterAccount> Account(const std::string& accountName,
                                          AccountKind kind) override;
    std::string LookupContactName(const std::string& number) override;
    void RecordWritten(const RecordWriter::Result& record) override;
    bool Progress(std::size_t done, std::size_t total) override;

private:
    std::string Password(AccountKind kind);
    // The backup account of a kind; an empty one before the login.
    BackupAccount Backup(AccountKind kind);

    CTarvexDlg& m_dlg;
    ProviderChannels& m_channels;
    // Made at the first call: the window learns its program folder only when it starts.
    std::optional<ChannelCalls> m_calls;
    std::function<std::string(const std::string&)> m_lookup;
    std::function<void(const RecordWriter::Result&)> m_sink;
};

}  // namespace mervane
