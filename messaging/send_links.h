#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "channels/report_record.h"

namespace mervane {

// One thing that came back for a send.
struct SendLink {
    enum class Kind { Report, Reply };
    Kind kind = Kind::Report;
    // Report: number, delivery state, submit time, done time. Reply: the file name of the
    // received-message record.
    std::vector<std::string> fields;
};

// What came back for each send, by the message id the provider gave the submission (the
// "[MSGID]" of its send record): delivery reports carry it as their sequence number, and the
// replies of providers that name the task they answer carry it as their destination. One file
// per message id in "SendLinks" below the program folder, a line per report or reply (GBK, tab
// separated, CR LF), appended as they arrive.
class SendLinks {
public:
    explicit SendLinks(std::filesystem::path programFolder) : m_folder(Folder(programFolder)) {}

    static std::filesystem::path Folder(const std::filesystem::path& programFolder);

    // False when the report names no usable message id or the line could not be written.
    bool AddReport(const ReportRecord& report) const;
    bool AddReply(const std::string& messageId, const std::string& recordFileName) const;
    // In the order they arrived; none for an id nothing came back for.
    std::vector<SendLink> Of(const std::string& messageId) const;

private:
    bool Append(const std::string& messageId, const std::vector<std::string>& fields) const;

    std::filesystem::path m_folder;
};

}  // namespace mervane
