/*
 * Keeps, for each provider message id, a text file of the reports and replies that came back for
 * it. AddReport and AddReply both go through Append, which adds one tab-joined line to "<id>.txt".
 * Of reads the lines back in file order as SendLink values. The first field of a line tells a
 * report from a reply, and lines with any other first field are skipped.
 */
#include "messaging/send_links.h"

#include <fstream>
#include <optional>

#include "common/file_names.h"
#include "common/files.h"

namespace mervane {

namespace {

constexpr const char* kReport = "report";
constexpr const char* kReply = "reply";

// A provider's value never breaks a line or a field.
std::string Field(const std::string& value) {
    std::string field = value;
    for (char& c : field)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return field;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        parts.push_back(line.substr(start, tab - start));
    parts.push_back(line.substr(start));
    return parts;
}

}  // namespace

std::filesystem::path SendLinks::Folder(const std::filesystem::path& programFolder) {
    return programFolder / "SendLinks";
}

bool SendLinks::AddReport(const ReportRecord& report) const {
    // content1 names the file. The line stores sourceId, content2, submitTime and doneTime.
    return Append(report.content1,
                  {kReport, report.sourceId, report.content2, report.submitTime, report.doneTime});
}

bool SendLinks::AddReply(const std::string& messageId, const std::string& recordFileName) const {
    return Append(messageId, {kReply, recordFileName});
}

bool SendLinks::Append(const std::string& messageId, const std::vector<std::string>& fields) const {
    // The id names the file: a provider's text that is no plain name is not followed.
    if (!files::IsSafeName(messageId)) return false;
    if (!files::DirExists(m_folder) && !files::MakeDir(m_folder)) return false;
    std::string line;
    // The kind word is the first field; each later field is joined with a tab.
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + Field(fields[i]);
    std::ofstream out(m_folder / (files::FsPath(messageId).string() + ".txt"),
                      std::ios::binary | std::ios::app);
    out << line << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}

std::vector<SendLink> SendLinks::Of(const std::string& messageId) const {
    std::vector<SendLink> links;
    if (!files::IsSafeName(messageId)) return links;
    const std::optional<std::string> text =
        files::ReadFile(m_folder / (files::FsPath(messageId).string() + ".txt"));
    if (!text) return links;
    std::size_t start = 0;
    // Only lines ending in CR LF are read, so a trailing partial line is ignored. Split always
    // yields at least one part, so parts[0] exists.
    for (std::size_t end; (end = text->find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::vector<std::string> parts = Split(text->substr(start, end - start));
        const bool report = parts[0] == kReport;
        if (!report && parts[0] != kReply) continue;
        SendLink link;
        link.kind = report ? SendLink::Kind::Report : SendLink::Kind::Reply;
        // The kind word is dropped; the remaining fields are kept in order.
        link.fields.assign(parts.begin() + 1, parts.end());
        links.push_back(std::move(link));
    }
    return links;
}

}  // namespace mervane
