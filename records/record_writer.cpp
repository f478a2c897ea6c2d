/*
 * Turns a send or received record into the text of a record file and writes it into that kind's
 * folder. SendFields and ReceivedFields first fix each field: they format the time, compute the
 * size and replace line breaks in one-line fields. The layouts then write a header line followed
 * by titled sections, each title on its own CR LF line with its value below it. Write hands the
 * bytes to RecordNamer, which names the file after the 14-digit stamp. SendBytes and ReceivedBytes
 * build the same bytes without writing anything.
 */
#include "records/record_writer.h"

#include "common/file_names.h"
#include "common/timestamp.h"
#include "records/record_namer.h"

namespace mervane {

namespace {

// A one-line field with a line break in it would move every later field down a line when read
// back by position.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// The value is left unterminated. The next Section, or the layout's final CR LF, ends its line.
void Section(std::string& out, const char* name, const std::string& value) {
    out.append("\r\n").append(name).append("\r\n").append(value);
}

std::string SendLayout(RecordKind kind, const Record& f, bool withMsgId) {
    std::string out;
    out.reserve(256 + f.names.size() + f.numbers.size() + f.text.size());
    out.append(records::Header(kind)).append("\r\n[发送时间]\r\n").append(f.time);
    Section(out, "[信息大小]", f.size);
    Section(out, "[提交人数]", f.count);
    Section(out, "[接收人]", f.names);
    Section(out, "[接收手机]", f.numbers);
    // The section title follows the kind. The text is copied unchanged from the record by
    // SendFields, so it keeps any line breaks.
    Section(out, kind == RecordKind::Mms ? "[彩信标题]" : "[短信内容]", f.text);
    // The MSGID section is written only when the record carries an id, so files of channels
    // without one have one section fewer.
    if (withMsgId) Section(out, "[MSGID]", f.msgid);
    Section(out, "[发送通道]", f.channel);
    out.append("\r\n");
    return out;
}

std::string ReceivedLayout(const Record& f) {
    std::string out;
    out.reserve(192 + f.names.size() + f.text.size());
    out.append(records::Header(RecordKind::Received)).append("\r\n[接收时间]\r\n").append(f.time);
    Section(out, "[信息大小]", f.size);
    Section(out, "[发送人]", f.names);
    Section(out, "[发送手机]", f.numbers);
    Section(out, "[短信内容]", f.text);
    Section(out, "[接收通道]", f.channel);
    out.append("\r\n");
    return out;
}

}  // namespace

RecordWriter::RecordWriter(std::filesystem::path programFolder, Clock clock)
    : m_programFolder(std::move(programFolder)), m_clock(std::move(clock)) {}

// An empty clock falls back to the system time. A set clock fixes both the written time and the
// file-name stamp.
std::string RecordWriter::Now() const { return m_clock ? m_clock() : timestamp::Now14(); }

std::string RecordWriter::MmsSize(std::int64_t tenthsKb) {
    // Rounds up to whole K. For example, 25 tenths give 2 + 1 = "3K", 20 give "2K" and 0 gives
    // "0K".
    return std::to_string(tenthsKb / 10 + (tenthsKb % 10 != 0 ? 1 : 0)) + "K";
}

std::string RecordWriter::TextSize(const std::string& text) {
    // Counts bytes, not characters, so a multi-byte character adds more than one.
    return std::to_string(text.size()) + "B";
}

Record RecordWriter::SendFields(const SendRecord& r, const std::string& time14) {
    Record f;
    // The record's own time wins. Only an empty one takes the passed time.
    f.time = timestamp::FormatWireTime(r.time14.empty() ? time14 : r.time14);
    f.size = r.kind == RecordKind::Mms ? MmsSize(r.mmsSizeTenthsKb) : TextSize(r.text);
    f.count = std::to_string(r.count);
    f.names = OneLine(r.names);
    f.numbers = OneLine(r.numbers);
    f.text = r.text;
    // Without an id the field stays empty, and the layout leaves the section out.
    if (r.msgid) f.msgid = OneLine(*r.msgid);
    f.channel = OneLine(r.extension);
    return f;
}

Record RecordWriter::ReceivedFields(const ReceivedRecord& r, const std::string& name,
                                    const std::string& time14) {
    Record f;
    f.time = timestamp::FormatWireTime(r.time14.empty() ? time14 : r.time14);
    f.size = TextSize(r.text);
    f.names = OneLine(name);
    f.numbers = OneLine(r.number);
    f.text = r.text;
    f.channel = OneLine(r.channel);
    return f;
}

std::string RecordWriter::SendBytes(const SendRecord& r, const std::string& time14) {
    return SendLayout(r.kind, SendFields(r, time14), r.msgid.has_value());
}

std::string RecordWriter::ReceivedBytes(const ReceivedRecord& r, const std::string& name,
                                        const std::string& time14) {
    return ReceivedLayout(ReceivedFields(r, name, time14));
}

RecordWriter::Result RecordWriter::WriteSendRecord(const SendRecord& record) const {
    // A single clock reading serves as both the default time and the file-name stamp, so they
    // agree when the record carries no time.
    const std::string now = Now();
    Record fields = SendFields(record, now);
    const std::string bytes = SendLayout(record.kind, fields, record.msgid.has_value());
    return Write(record.kind, now, bytes, std::move(fields));
}

RecordWriter::Result RecordWriter::WriteReceivedRecord(const ReceivedRecord& record,
                                                       const NameLookup& lookup) const {
    const std::string now = Now();
    // Without a lookup the sender's name is written empty.
    Record fields = ReceivedFields(record, lookup ? lookup(record.number) : std::string(), now);
    const std::string bytes = ReceivedLayout(fields);
    return Write(RecordKind::Received, now, bytes, std::move(fields));
}

RecordWriter::Result RecordWriter::Write(RecordKind kind, const std::string& stamp14,
                                         const std::string& bytes, Record fields) const {
    const RecordNamer::Result named =
        RecordNamer::Create(records::Folder(m_programFolder, kind), stamp14, bytes);
    Result result;
    result.ok = named.ok;
    result.error = named.error;
    // On failure only ok and error are filled. The file, name and record stay default.
    if (named.ok) {
        result.file = named.file;
        // The name is converted to GBK for the list's file column.
        result.fileName = files::GbkName(named.file.filename());
        result.record = std::move(fields);
    }
    return result;
}

}  // namespace mervane
