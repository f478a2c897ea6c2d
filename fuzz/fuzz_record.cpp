// Bytes of any content read as a record of each kind without crashing; and a record written by
// the program reads back field for field whatever its message text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/record_reader.h"
#include "records/record_writer.h"

namespace {

using mervane::RecordKind;

// The input cut at NUL bytes into the fields of a record.
std::vector<std::string> Pieces(const std::string& bytes, std::size_t count) {
    std::vector<std::string> pieces(count);
    std::size_t i = 0;
    for (char c : bytes) {
        if (c == '\0' && i + 1 < count)
            ++i;
        else
            pieces[i] += c;
    }
    return pieces;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// A line feed without its carriage return reads back as CR LF: such texts are not compared.
bool LineEndsAreCrLf(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (RecordKind kind : {RecordKind::Sms, RecordKind::Mms, RecordKind::Received})
        (void)mervane::RecordReader::Parse(bytes, kind);

    const std::vector<std::string> p = Pieces(bytes, 5);
    if (!LineEndsAreCrLf(p[2])) return 0;

    // With a message id the closing sections are the record's own, whatever the text says.
    mervane::SendRecord send;
    send.names = p[0];
    send.numbers = p[1];
    send.text = p[2];
    send.msgid = p[3];
    send.extension = p[4];
    const auto back = mervane::RecordReader::Parse(
        mervane::RecordWriter::SendBytes(send, "20240102030405"), RecordKind::Sms);
    if (!back || back->names != OneLine(p[0]) || back->numbers != OneLine(p[1]) ||
        back->text != p[2] || back->msgid != OneLine(p[3]) || back->channel != OneLine(p[4]))
        std::abort();

    const mervane::ReceivedRecord received{p[1], p[2], "20240102030405", p[4]};
    const auto got = mervane::RecordReader::Parse(
        mervane::RecordWriter::ReceivedBytes(received, p[0], "20240102030405"),
        RecordKind::Received);
    if (!got || got->names != OneLine(p[0]) || got->numbers != OneLine(p[1]) || got->text != p[2] ||
        got->channel != OneLine(p[4]))
        std::abort();
    return 0;
}
