#include "addressbook/name_card.h"

#include "common/gbk.h"

namespace mervane {

namespace {

// A double-byte character starts at i: a lead byte and a trail byte (0x40..0xFE but 0x7F). A
// lead byte before anything else stands alone, so it cannot hide a quote or a line break.
bool IsPairAt(std::string_view text, std::size_t i) {
    if (i + 1 >= text.size() || !gbk::IsLeadByte(static_cast<unsigned char>(text[i]))) return false;
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

}  // namespace

const std::array<const char*, kCardFields> kCardFieldTitles = {
    "姓名", "手机",     "性别",     "称呼",     "运营商", "地区", "短信订阅", "彩信订阅",
    "生日", "单位名称", "办公地址", "办公电话", "传真",   "邮编", "邮件地址"};

const char* const kYes = "是";
const char* const kNo = "否";
const char* const kUnnamed = "未命名";

void NameCard::Set(CardField field, std::string_view value) {
    std::string clean = CleanField(value);
    if (field == CardField::Mobile) clean = DigitsOfMobile(clean);
    At(field) = gbk::Cut(clean, kCardFieldReadBytes[static_cast<std::size_t>(field)]);
}

std::string CleanField(std::string_view value) {
    std::string clean;
    clean.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (IsPairAt(value, i)) {
            clean += c;
            clean += value[++i];
        } else if (c == '\'') {
            clean += "’";
        } else if (c == '\r' || c == '\n' || c == '\t') {
            clean += ' ';
        } else {
            clean += c;
        }
    }
    return clean;
}

std::string DigitsOfMobile(std::string_view number) {
    std::string digits;
    digits.reserve(number.size());
    for (std::size_t i = 0; i < number.size(); ++i) {
        const char c = number[i];
        if (IsPairAt(number, i)) {
            digits += c;
            digits += number[++i];
        } else if (c != ' ' && c != '-' && c != '\t') {
            digits += c;
        }
    }
    return digits;
}

}  // namespace mervane
