/*
 * Turns a send plan into what a send works with. Batches cuts the entries into consecutive ranges,
 * Numbers and Names join one range's fields with commas, and RecordOf builds the record of an
 * accepted range from those joins and the plan's own fields.
 */
#include "messaging/send_plan.h"

#include <algorithm>

namespace mervane {

namespace {

// A name must not split the record's column of names.
std::string WithoutSeparator(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        // A byte from 0x81 to 0xFE and the byte after it are copied as a pair, so a trail byte is
        // never taken for a comma. A lead byte at the very end has no partner and falls through to
        // the single-byte cases.
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < name.size()) {
            out += name[i];
            out += name[++i];  // a trail byte is never a separator
        } else if (name[i] == ',') {
            out += "，";
        } else {
            out += name[i];
        }
    }
    return out;
}

template <typename Field>
std::string Joined(const std::vector<SendEntry>& entries, BatchRange range, Field field) {
    std::string joined;
    // The entries.size() bound stops a range that runs past the end from reading out of bounds. A
    // comma goes before every entry but the first, so an empty field keeps its place: "A", "", "B"
    // give "A,,B".
    for (std::size_t i = range.first; i < range.end && i < entries.size(); ++i) {
        if (i != range.first) joined += ',';
        joined += field(entries[i]);
    }
    return joined;
}

}  // namespace

std::vector<BatchRange> SendPlan::Batches() const {
    std::vector<BatchRange> batches;
    // A batchSize of 0 is treated as 1 so the loop always advances. For example, 5 entries with
    // size 2 give [0,2), [2,4) and [4,5), and no entries give no batches.
    const std::size_t size = std::max<std::size_t>(batchSize, 1);
    for (std::size_t first = 0; first < entries.size(); first += size)
        batches.push_back({first, std::min(first + size, entries.size())});
    return batches;
}

std::string SendPlan::Numbers(BatchRange range) const {
    return Joined(entries, range, [](const SendEntry& e) { return e.number; });
}

std::string SendPlan::Names(BatchRange range) const {
    return Joined(entries, range, [](const SendEntry& e) { return WithoutSeparator(e.name); });
}

SendRecord SendPlan::RecordOf(BatchRange range, const std::string& messageId) const {
    SendRecord record;
    record.kind = Kind();
    record.time14 = recordTime;
    record.mmsSizeTenthsKb = mmsSizeTenthsKb;
    record.count = static_cast<int>(range.Count());
    record.names = Names(range);
    record.numbers = Numbers(range);
    // A personalised SMS row records its own text; an MMS its subject.
    const bool ownText = type == Type::PersonalSms && range.Count() == 1 &&
                         range.first < entries.size() && !entries[range.first].text.empty();
    record.text = ownText ? entries[range.first].text : text;
    if (recordsMsgid) record.msgid = messageId;
    record.extension = ext;
    return record;
}

}  // namespace mervane
