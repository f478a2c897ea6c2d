#pragma once

#include <string>
#include <string_view>

// Pieces of GBK path strings. A separator is '\' or '/' standing as a character of its own;
// the trail byte 0x5C of a double-byte character is not one.
namespace mervane::gbkpath {

// The text after the last separator (or after a drive colon); the whole path when none.
std::string_view BareName(std::string_view path);
// The folder part up to and including the last separator; empty when none.
std::string_view FolderOf(std::string_view path);
// The bare name's extension from its last '.', with the dot; empty when it has none.
std::string_view Extension(std::string_view path);
// folder + '/' + name ('/' left out when folder already ends in a separator).
std::string Join(std::string_view folder, std::string_view name);

}  // namespace mervane::gbkpath
