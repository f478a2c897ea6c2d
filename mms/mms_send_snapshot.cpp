/*
 * Writes, removes and measures the per-batch send snapshots. Write picks the first free numbered
 * folder under SendMMSFile and writes a copy of the document there with the batch's numbers
 * through MMSDocumentWriter. It reports the .ini path, its GBK form and the number read back from
 * the folder name. Remove deletes the folder holding a snapshot's .ini, and the static helpers
 * check size limits and build per-recipient copies.
 */
#include "mms/mms_send_snapshot.h"

#include <algorithm>

#include "common/file_names.h"
#include "common/files.h"
#include "mms/mms_document_folder.h"
#include "mms/mms_document_writer.h"

namespace mervane {

namespace {
constexpr int kSnapshotLimit = 30000;  // numbers 1 to 29999
constexpr int kMinLimitKB = 1;
constexpr int kMaxLimitKB = 100;
}  // namespace

MMSSendSnapshot::MMSSendSnapshot(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)) {}

MMSSendSnapshot::Result MMSSendSnapshot::Write(const MMSDocument& document,
                                               const std::vector<std::string>& numbers) const {
    Result result;
    const MMSDocumentFolder folder(m_programFolder / "SendMMSFile");
    const auto name = folder.FirstFreeName("SendMMSFile-", kSnapshotLimit);
    if (!name) return result;
    // The writer gets a copy, so nothing it changes reaches the caller's document.
    MMSDocument copy = document;
    const auto written = MMSDocumentWriter().Write(copy, folder.Folder(), *name, numbers);
    if (!written.ok()) {
        // A half-written snapshot must not be found and sent by anyone.
        files::DeleteTree(folder.Folder() / files::FsPath(*name));
        return result;
    }
    result.ok = true;
    result.documentFile = written.documentFile;
    result.gbkPath = files::GbkName(written.documentFile);
    // The number is what follows the prefix: "SendMMSFile-12" gives 12.
    result.number = std::stoi(name->substr(std::string_view("SendMMSFile-").size()));
    return result;
}

bool MMSSendSnapshot::Remove(const Result& snapshot) {
    // A failed Write leaves nothing behind, so there is nothing to remove and that counts as
    // success.
    if (!snapshot.ok) return true;
    return files::DeleteTree(snapshot.documentFile.parent_path());
}

std::int64_t MMSSendSnapshot::TotalSize(const MMSDocument& document) {
    std::int64_t total = 0;
    for (const MMSFrame& frame : document.frames) total += frame.Size();
    return total;
}

bool MMSSendSnapshot::WithinLimit(const MMSDocument& document, int limitKB) {
    // Sizes are in tenths of KB, so the KB limit is multiplied by 10: a limit of 50 allows a total
    // of 500, and limits of 0 or 200 are treated as 1 or 100.
    return TotalSize(document) <= std::int64_t{std::clamp(limitKB, kMinLimitKB, kMaxLimitKB)} * 10;
}

MMSDocument MMSSendSnapshot::WithFrameText(const MMSDocument& document, int frame,
                                           std::string text) {
    MMSDocument copy = document;
    // An out-of-range frame index returns the copy unchanged.
    if (frame < 0 || frame >= MMSDocument::kFrameCount) return copy;
    MMSFrame& slot = copy.frames[frame];
    slot.Text = std::move(text);
    slot.TxtFileSize = SizeInTenthsKB(slot.Text.size());
    // Non-empty text clears the placeholder mark; empty text leaves the mark as it was.
    if (slot.HasText()) slot.TextIsPlaceholder = 0;
    copy.RecomputeTotals();
    return copy;
}

}  // namespace mervane
