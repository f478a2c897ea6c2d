#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/record.h"
#include "records/record_writer.h"

namespace mervane {

// One recipient of a send; a personalised row carries its own text.
struct SendEntry {
    std::string number;
    std::string name;  // contact name, may be empty
    std::string text;  // personalised rows only; empty: the plan's text
};

// The half-open range [first, end) of plan entries that one provider call covers.
struct BatchRange {
    std::size_t first = 0;
    std::size_t end = 0;
    std::size_t Count() const { return end - first; }
};

// Everything a send needs to be carried out again after a crash: what goes to whom, through
// which channel and account. Secrets are not part of it; the account's password comes from the
// user's record when the send resumes. All texts GBK.
struct SendPlan {
    enum class Type { Sms, PersonalSms, Mms, PersonalMms };
    Type type = Type::Sms;
    int channel = 0;          // the account's channel number
    std::string account;      // the account name as the user gave it (prefix and all)
    std::string text;         // SMS text, or the MMS subject for the records
    std::string document;     // MMS: the plan's own copy of the document (a GBK path)
    int frame = -1;           // personalised MMS: the frame that takes each row's text
    std::string time;         // scheduled send time, 14 digits; empty: now
    std::string ext;          // the extension number (SmsAddr / MmsAddr)
    int sendType = 1;         // MMS channel 0: 1 gateway, 2 point card
    std::string recordTime;   // the time the records carry, 14 digits; empty: the time of writing
    bool recordsMsgid = true; // the records carry the provider's message id ("[MSGID]")
    std::int64_t mmsSizeTenthsKb = 0;  // MMS: the document's total size, for the records
    std::size_t batchSize = 1;
    std::vector<SendEntry> entries;

    bool IsMms() const { return type == Type::Mms || type == Type::PersonalMms; }
    RecordKind Kind() const { return IsMms() ? RecordKind::Mms : RecordKind::Sms; }
    // The entries cut into batches of batchSize, in order (the last holds the rest).
    std::vector<BatchRange> Batches() const;
    // Numbers and names of a range joined by "," (an empty name keeps its place; a "," inside
    // a name becomes "，" so the record's columns stay apart).
    std::string Numbers(BatchRange range) const;
    std::string Names(BatchRange range) const;
    // The send record of an accepted range.
    SendRecord RecordOf(BatchRange range, const std::string& messageId) const;
};

}  // namespace mervane
