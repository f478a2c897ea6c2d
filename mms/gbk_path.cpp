/*
 * Splits GBK path strings by scanning byte by byte and stepping over the trail byte after each
 * lead byte. A trail byte equal to '\' or '.' is therefore never taken for a separator or a dot.
 */
#include "mms/gbk_path.h"

#include "common/gbk.h"

namespace mervane::gbkpath {

namespace {

// Position of the last single-byte character for which stop() is true; npos when none.
template <class Stop>
std::size_t LastOf(std::string_view text, Stop stop) {
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no trail byte to skip, so it is tested as a single byte.
        if (gbk::IsLeadByte(c) && i + 1 < text.size())
            ++i;
        else if (stop(c))
            last = i;
    }
    return last;
}

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string_view BareName(std::string_view path) {
    const std::size_t sep =
        LastOf(path, [](unsigned char c) { return IsSeparator(c) || c == ':'; });
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t sep = LastOf(path, IsSeparator);
    return sep == std::string_view::npos ? std::string_view{} : path.substr(0, sep + 1);
}

std::string_view Extension(std::string_view path) {
    const std::string_view bare = BareName(path);
    const std::size_t dot = LastOf(bare, [](unsigned char c) { return c == '.'; });
    return dot == std::string_view::npos ? std::string_view{} : bare.substr(dot);
}

std::string Join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    // A '/' is added only when the folder does not already end in a separator. "a" gives "a/name"
    // and "a\" gives "a\name", while an empty folder gives the name alone.
    if (!out.empty() && FolderOf(out).size() != out.size()) out += '/';
    out += name;
    return out;
}

}  // namespace mervane::gbkpath
