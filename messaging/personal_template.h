#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mervane {

// A personalised SMS template: text with #field# placeholders. "##" stands for one "#", and an
// unclosed "#" drops what follows it. A field may stand several times; each place is filled
// with its field's value.
class PersonalTemplate {
public:
    // A rendering holds at most this many bytes.
    static constexpr std::size_t kMaxRenderBytes = 1399;

    explicit PersonalTemplate(std::string_view text);

    // The field names in the order they stand (a repeated field is listed each time).
    const std::vector<std::string>& Fields() const { return m_fields; }

    struct Rendering {
        std::string text;
        bool cut = false;  // longer than kMaxRenderBytes: cut there, never inside a character
    };
    // values[i] fills the place of Fields()[i]; missing values are empty.
    Rendering Render(std::span<const std::string_view> values) const;

private:
    struct Piece {
        std::string literal;
        int field = -1;  // index into m_fields, or -1 for literal text
    };
    std::vector<Piece> m_pieces;
    std::vector<std::string> m_fields;
    std::size_t m_literalBytes = 0;
};

}  // namespace mervane
