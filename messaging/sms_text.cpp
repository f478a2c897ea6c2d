#include "messaging/sms_text.h"

#include "common/gbk.h"

namespace mervane::sms_text {

Measure IsDoubleByteText(std::string_view text) {
    Measure measure;
    for (std::size_t i = 0; i < text.size(); ++i, ++measure.characters) {
        // A lead byte at the very end has no partner: it is one (broken) character.
        if (gbk::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            measure.doubleByte = true;
            ++i;
        }
    }
    return measure;
}

std::size_t LimitChars(bool doubleByte) { return doubleByte ? 500 : 1000; }

std::size_t CountSMSSegments66(std::string_view text) {
    const std::size_t n = IsDoubleByteText(text).characters;
    const std::size_t size = n <= 70 ? 70 : 66;
    return (n + size - 1) / size;
}

}  // namespace mervane::sms_text
