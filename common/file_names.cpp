/*
 * Converts paths between the core's GBK strings and UTF-8 file system paths, and checks names and
 * stored paths before use. IsSafeName walks GBK characters so that trail bytes are not mistaken
 * for separators. ResolveInside canonicalises both the folder and the path before comparing their
 * components.
 */
#include "common/file_names.h"

#include <algorithm>
#include <system_error>

#include "common/gbk.h"

namespace mervane::files {

namespace fs = std::filesystem;

fs::path FsPath(std::string_view gbkPath) {
    std::string utf8 = gbk::ToUtf8(gbkPath);
    // The replacement runs after conversion to UTF-8, where no multi-byte character contains the
    // byte 0x5C.
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return fs::path(utf8);
}

std::string GbkName(const fs::path& path) { return gbk::FromUtf8(path.string()); }

bool IsSafeName(std::string_view gbkName) {
    if (gbkName.empty() || gbkName.front() == '.') return false;
    for (std::size_t i = 0; i < gbkName.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbkName[i]);
        if (gbk::IsLeadByte(c) && i + 1 < gbkName.size()) {
            ++i;  // the trail byte may be 0x5C or 0x7C: it belongs to the character
            continue;
        }
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

std::optional<fs::path> ResolveInside(const fs::path& folder, std::string_view gbkPath) {
    if (gbkPath.empty() || gbkPath.find('\0') != std::string_view::npos) return std::nullopt;
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    if (ec) return std::nullopt;
    // Drops the empty last component that a trailing separator leaves, so the comparison below
    // uses real components only.
    if (base.filename().empty()) base = base.parent_path();
    const fs::path named = FsPath(gbkPath);
    const fs::path full = fs::weakly_canonical(named.is_absolute() ? named : base / named, ec);
    if (ec) return std::nullopt;
    // Inside means every component of the folder leads the resolved path.
    auto [folderEnd, fullAt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // A path that resolves to the folder itself has no component left after the folder, so it is
    // refused.
    if (folderEnd != base.end() || fullAt == full.end()) return std::nullopt;
    return full;
}

}  // namespace mervane::files
