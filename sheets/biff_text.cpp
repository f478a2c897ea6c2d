#include "sheets/biff_text.h"

#include <iconv.h>

#include <array>
#include <memory>

#include "common/gbk.h"

namespace mervane {

namespace {

using CharTable = std::array<char16_t, 0x10000>;

// The UTF-16 unit of every GBK character: a double-byte one at (lead byte << 8 | trail byte), a
// single byte above 0x7F (0x80 is the euro sign) at its own value; 0 where there is none. Made
// once from the system's converter, so it says what gbk::ToUtf8 says, and spares an iconv call
// per cell when a workbook of 800,000 cells is written.
const CharTable& GbkChars() {
    static const std::unique_ptr<CharTable> table = [] {
        auto chars = std::make_unique<CharTable>();
        chars->fill(0);
        iconv_t cd = iconv_open("UTF-16LE", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1)) return chars;
        auto convert = [&](std::string_view gbk, unsigned at) {
            char in[2] = {gbk[0], gbk.size() > 1 ? gbk[1] : '\0'};
            unsigned char out[4] = {};
            char* src = in;
            char* dst = reinterpret_cast<char*>(out);
            std::size_t inLeft = gbk.size(), outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) &&
                inLeft == 0 && outLeft == 2)
                (*chars)[at] = static_cast<char16_t>(out[0] | out[1] << 8);
        };
        for (unsigned c = 0x80; c <= 0xFF; ++c) {
            const char single = static_cast<char>(c);
            convert(std::string_view(&single, 1), c);
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                convert(std::string_view(pair, 2), lead << 8 | trail);
            }
        }
        iconv_close(cd);
        return chars;
    }();
    return *table;
}

}  // namespace

BiffText BiffTextOfGbk(std::string_view gbk) {
    BiffText text;
    bool ascii = true;
    for (char c : gbk) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        text.bytes.assign(gbk);
        text.chars = gbk.size();
        return text;
    }
    const CharTable& table = GbkChars();
    std::u16string units;
    units.reserve(gbk.size());
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        auto c = static_cast<unsigned char>(gbk[i]);
        char16_t unit = c;
        if (c >= 0x80) {
            unit = 0;
            if (gbk::IsLeadByte(c) && i + 1 < gbk.size()) {
                unit = table[c << 8 | static_cast<unsigned char>(gbk[i + 1])];
                if (unit) ++i;
            }
            if (!unit) unit = table[c];
            if (!unit) unit = u'\uFFFD';  // a byte that is no GBK character, as gbk::ToUtf8 says
        }
        units.push_back(unit);
        text.wide = text.wide || unit >= 0x100;
    }
    text.chars = units.size();
    text.bytes.reserve(units.size() * (text.wide ? 2 : 1));
    for (char16_t unit : units) {
        text.bytes += static_cast<char>(unit & 0xFF);
        if (text.wide) text.bytes += static_cast<char>(unit >> 8);
    }
    return text;
}

}  // namespace mervane
