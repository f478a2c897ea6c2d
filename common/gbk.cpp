#include "common/gbk.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace mervane::gbk {

namespace {

// One converter per direction and thread: iconv_open costs far more than a short conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Valid()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    void Reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as possible; returns the errno of the stop (0 when all was converted).
    int Run(const char*& in, std::size_t& inLeft, std::string& out) {
        char buffer[4096];
        while (inLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t rc = iconv(m_cd, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
            out.append(buffer, dst);
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
        }
        return 0;
    }

private:
    iconv_t m_cd;
};

// One UTF-8 sequence: its length (0 when it is malformed) and its code point.
struct Sequence {
    std::size_t length = 0;
    char32_t cp = 0;
};

Sequence DecodeUtf8(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char c = byte(pos);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) return {1, c};
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return {};
    }
    if (pos + len > text.size()) return {};
    for (std::size_t i = 1; i < len; ++i) {
        unsigned char t = byte(pos + i);
        if ((t & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (t & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {len, cp};
}

// Bytes written straight into a string sized for the expected length, grown when a text needs
// more: a byte at a time through push_back cost more than the table lookups on long texts.
// Finish gives the string its length.
class TextWriter {
public:
    TextWriter(std::string& out, std::size_t expected) : m_out(out) {
        m_out.resize(expected < 3 ? 3 : expected);
        m_data = m_out.data();
    }
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Room for the next character (at most 3 bytes) must be made before its bytes are put.
    void MakeRoom() {
        if (m_out.size() - m_used >= 3) return;
        m_out.resize(m_out.size() * 2);
        m_data = m_out.data();
    }
    void Put(char c) { m_data[m_used++] = c; }
    void Finish() { m_out.resize(m_used); }

private:
    std::string& m_out;
    char* m_data = nullptr;
    std::size_t m_used = 0;
};

// GBK code of every character of the first plane: 0 none, below 0x100 one byte, else lead and
// trail byte. Made once from the system's converter, so the table says what iconv says; the
// conversion itself then never restarts iconv, whose every restart after a character without a
// code re-read a whole buffer of the rest of the text.
using EncodeTable = std::array<std::uint16_t, 0x10000>;

const EncodeTable& TheEncodeTable() {
    static const EncodeTable table = [] {
        EncodeTable t{};
        Converter conv("GBK", "UTF-8");
        if (!conv.Valid()) return t;
        std::string out;
        for (char32_t cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            char in[3];
            std::size_t n = 0;
            if (cp < 0x800) {
                in[n++] = static_cast<char>(0xC0 | (cp >> 6));
            } else {
                in[n++] = static_cast<char>(0xE0 | (cp >> 12));
                in[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            }
            in[n++] = static_cast<char>(0x80 | (cp & 0x3F));
            const char* at = in;
            std::size_t left = n;
            out.clear();
            conv.Reset();
            if (conv.Run(at, left, out) != 0 || out.empty() || out.size() > 2) continue;
            const auto first = static_cast<unsigned char>(out[0]);
            t[cp] =
                out.size() == 1
                    ? first
                    : static_cast<std::uint16_t>((first << 8) | static_cast<unsigned char>(out[1]));
        }
        return t;
    }();
    return table;
}

}  // namespace

std::string FromUtf8(std::string_view utf8) {
    // The table is made at the first character beyond ASCII: plain texts never wait for it.
    const EncodeTable* table = nullptr;
    std::string out;
    TextWriter writer(out, utf8.size());  // never more bytes than the UTF-8 had
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        writer.MakeRoom();
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        if (lead < 0x80) {
            writer.Put(static_cast<char>(lead));
            ++pos;
            continue;
        }
        const Sequence seq = DecodeUtf8(utf8, pos);
        if (seq.length == 0) {
            ++pos;  // malformed: dropped
            continue;
        }
        const char32_t cp = seq.cp;
        pos += seq.length;
        if (cp >= 0x10000) {
            // GBK holds no character beyond the first plane; language tags carry none at all.
            if (cp < 0xE0000 || cp > 0xE007F) writer.Put('?');
            continue;
        }
        if (!table) table = &TheEncodeTable();
        const std::uint16_t code = (*table)[cp];
        if (code == 0) {
            writer.Put('?');  // a character GBK has no code for
        } else if (code < 0x100) {
            writer.Put(static_cast<char>(code));
        } else {
            writer.Put(static_cast<char>(code >> 8));
            writer.Put(static_cast<char>(code & 0xFF));
        }
    }
    writer.Finish();
    return out;
}

namespace {

// The character of every GBK code, from the same converter: index lead * 256 + trail for the
// double-byte codes, the byte itself for single bytes above 0x7F; 0 where there is none.
using DecodeTable = std::array<char16_t, 0x10000>;

const DecodeTable& TheDecodeTable() {
    static const DecodeTable table = [] {
        DecodeTable t{};
        Converter conv("UTF-16LE", "GBK");
        if (!conv.Valid()) return t;
        std::string out;
        auto decode = [&](const char* in, std::size_t n) -> char16_t {
            const char* at = in;
            std::size_t left = n;
            out.clear();
            conv.Reset();
            if (conv.Run(at, left, out) != 0 || out.size() != 2) return 0;
            return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                         (static_cast<unsigned char>(out[1]) << 8));
        };
        for (int single = 0x80; single <= 0xFF; ++single) {
            const char in[1] = {static_cast<char>(single)};
            t[single] = decode(in, 1);
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                t[lead * 256 + trail] = decode(in, 2);
            }
        return t;
    }();
    return table;
}

void PutUtf8(TextWriter& out, char16_t cp) {
    if (cp < 0x80) {
        out.Put(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.Put(static_cast<char>(0xC0 | (cp >> 6)));
        out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.Put(static_cast<char>(0xE0 | (cp >> 12)));
        out.Put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.Put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string ToUtf8(std::string_view gbk) {
    const DecodeTable* table = nullptr;  // made at the first byte beyond ASCII, as above
    std::string out;
    TextWriter writer(out, gbk.size() * 3 / 2);
    std::size_t pos = 0;
    while (pos < gbk.size()) {
        writer.MakeRoom();
        const auto c = static_cast<unsigned char>(gbk[pos]);
        if (c < 0x80) {
            writer.Put(static_cast<char>(c));
            ++pos;
            continue;
        }
        if (!table) table = &TheDecodeTable();
        if (IsLeadByte(c) && pos + 1 < gbk.size()) {
            const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
            if (const char16_t cp = (*table)[c * 256 + trail]; cp != 0) {
                PutUtf8(writer, cp);
                pos += 2;
                continue;
            }
        }
        if (const char16_t cp = (*table)[c]; cp != 0) {  // a single byte such as 0x80
            PutUtf8(writer, cp);
            ++pos;
            continue;
        }
        // Not a character: one replacement per byte; half a character at the end is the last.
        writer.Put('\xEF');
        writer.Put('\xBF');
        writer.Put('\xBD');
        if (IsLeadByte(c) && pos + 1 == gbk.size()) break;
        ++pos;
    }
    writer.Finish();
    return out;
}

std::string_view CutBytes(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t i = 0;
    while (i < maxBytes) {
        std::size_t step = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        if (i + step > maxBytes) break;
        i += step;
    }
    return text.substr(0, i);
}

std::string Cut(std::string_view text, std::size_t maxBytes) {
    return std::string(CutBytes(text, maxBytes));
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

std::string_view TrimLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    return text.substr(i);
}

std::string_view TrimRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return text.substr(0, n);
}

std::string_view Trim(std::string_view text) { return TrimRight(TrimLeft(text)); }

std::size_t CountChars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count)
        i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    return count;
}

namespace {
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// Trail bytes of double-byte characters may fall in the ASCII letter range; they must compare
// exactly, as the profile functions compare whole characters.
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

std::string FoldCaseAscii(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size())
            ++i;
        else
            out[i] = LowerAscii(out[i]);
    }
    return out;
}

}  // namespace mervane::gbk
