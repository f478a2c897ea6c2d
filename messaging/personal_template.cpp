/*
 * Splits a template once into literal pieces and field pieces, then renders by filling each field
 * piece with its value. The constructor scans pairs of '#'. "##" adds a literal '#', while
 * "#name#" ends the current literal run and adds a field piece that indexes m_fields. Render joins
 * the pieces, stops once past kMaxRenderBytes and cuts there with gbk::Cut.
 */
#include "messaging/personal_template.h"

#include "common/gbk.h"

namespace mervane {

// '#' (0x23) is never the trail byte of a GBK character, so the bytes can be searched as they
// are.
PersonalTemplate::PersonalTemplate(std::string_view text) {
    std::string literal;
    // Clearing after the move leaves literal surely empty for the next run.
    const auto flush = [&] {
        if (!literal.empty()) m_pieces.push_back({std::move(literal), -1});
        literal.clear();
    };
    while (!text.empty()) {
        const std::size_t open = text.find('#');
        // With no '#' left, substr takes all the rest.
        literal.append(text.substr(0, open));
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find('#', open + 1);
        if (close == std::string_view::npos) break;  // unclosed: the rest is dropped
        if (close == open + 1) {
            literal.push_back('#');
        } else {
            flush();
            // "Hi #name#, #name#" gives fields {"name", "name"} and pieces "Hi ", field 0, ", ",
            // field 1.
            m_pieces.push_back({{}, static_cast<int>(m_fields.size())});
            m_fields.emplace_back(text.substr(open + 1, close - open - 1));
        }
        text.remove_prefix(close + 1);
    }
    flush();
    for (const Piece& piece : m_pieces) m_literalBytes += piece.literal.size();
}

PersonalTemplate::Rendering PersonalTemplate::Render(
    std::span<const std::string_view> values) const {
    Rendering rendering;
    std::string& out = rendering.text;
    // A guess of 16 bytes for each value.
    out.reserve(m_literalBytes + 16 * values.size());
    for (const Piece& piece : m_pieces) {
        if (piece.field < 0)
            out += piece.literal;
        else if (static_cast<std::size_t>(piece.field) < values.size())
            out += values[piece.field];
        // Stops building once over the limit; the cut below trims the excess.
        if (out.size() > kMaxRenderBytes) break;
    }
    if (out.size() > kMaxRenderBytes) {
        out = gbk::Cut(out, kMaxRenderBytes);
        rendering.cut = true;
    }
    return rendering;
}

}  // namespace mervane
