#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "records/record.h"

namespace mervane {

// What a send workflow hands over for one accepted submission.
struct SendRecord {
    RecordKind kind = RecordKind::Sms;  // Mms or Sms
    std::string time14;                 // send or scheduled time; empty: the clock's time
    std::int64_t mmsSizeTenthsKb = 0;   // MMS: the document's total size
    int count = 0;                      // recipients covered by the record
    std::string names;                  // contact names joined by "," (empty places kept)
    std::string numbers;                // numbers joined by ","
    std::string text;                   // MMS subject or SMS text
    std::optional<std::string> msgid;   // the provider's message id, for channels that give one
    std::string extension;              // MmsAddr or SmsAddr
};

// What the reply poll hands over for one received message.
struct ReceivedRecord {
    std::string number;
    std::string text;
    std::string time14;  // as the provider reported it
    std::string channel;
};

// The sender's contact name of a number, or empty: the address book's lookup.
using NameLookup = std::function<std::string(const std::string& number)>;

// Writes send and received-message records into their folders below the program folder (the
// folders must exist). The files are GBK with CR LF, named by the clock's time of writing.
class RecordWriter {
public:
    struct Result {
        bool ok = false;
        std::filesystem::path file;
        std::string fileName;  // GBK, without folder
        Record record;         // the fields as the file holds them (for the received list's row)
        std::string error;     // GBK, when !ok
    };
    using Clock = std::function<std::string()>;  // the time as 14 digits

    explicit RecordWriter(std::filesystem::path programFolder, Clock clock = {});

    Result WriteSendRecord(const SendRecord& record) const;
    Result WriteReceivedRecord(const ReceivedRecord& record, const NameLookup& lookup) const;

    // The bytes of the files. time14 is the time to write when the record carries none.
    static std::string SendBytes(const SendRecord& record, const std::string& time14);
    static std::string ReceivedBytes(const ReceivedRecord& record, const std::string& name,
                                     const std::string& time14);
    // The size fields: whole K rounded up, and bytes of a text.
    static std::string MmsSize(std::int64_t tenthsKb);
    static std::string TextSize(const std::string& text);

private:
    // The fields as stored.
    static Record SendFields(const SendRecord& record, const std::string& time14);
    static Record ReceivedFields(const ReceivedRecord& record, const std::string& name,
                                 const std::string& time14);
    Result Write(RecordKind kind, const std::string& stamp14, const std::string& bytes,
                 Record fields) const;
    std::string Now() const;

    std::filesystem::path m_programFolder;
    Clock m_clock;
};

}  // namespace mervane
