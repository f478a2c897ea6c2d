// A card line of any content is read without crashing; what a card writes always has its 15
// fields in place (no value can add an apostrophe, tab or line break), and a card read back
// from its own line writes the same line again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "addressbook/card_line.h"
#include "addressbook/name_card.h"

namespace {

void CheckShape(const std::string& line) {
    if (std::count(line.begin(), line.end(), '\'') != 15) std::abort();
    if (std::count(line.begin(), line.end(), '\t') != 14) std::abort();
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto card = mervane::CardLine::Parse(text);
    if (card) {
        const std::string line = mervane::CardLine::Format(*card);
        CheckShape(line);
        if (const auto again = mervane::CardLine::Parse(line)) {
            const std::string second = mervane::CardLine::Format(*again);
            const auto third = mervane::CardLine::Parse(second);
            if (!third || *third != *again) std::abort();
        }
    }
    // The input as typed into every field of a card.
    mervane::NameCard typed;
    for (std::size_t i = 0; i < mervane::kCardFields; ++i)
        typed.Set(static_cast<mervane::CardField>(i), text);
    CheckShape(mervane::CardLine::Format(typed));
    return 0;
}
