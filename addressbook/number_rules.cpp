/*
 * Maps scan statuses to the card list's words and decides validity by length or prefix alone.
 */
#include "addressbook/number_rules.h"

namespace mervane {

const char* StatusText(NumberStatus status) {
    switch (status) {
        case NumberStatus::Normal:
            return "正常";
        case NumberStatus::Abnormal:
            return "异常";
        case NumberStatus::Repeated:
            return "重号";
        case NumberStatus::None:
            break;
    }
    return "";
}

bool IsValidNumber(std::string_view number) {
    // An 11-character string passes even if it contains non-digits.
    return number.size() == 11 || number.starts_with("106") || number.starts_with("100");
}

}  // namespace mervane
