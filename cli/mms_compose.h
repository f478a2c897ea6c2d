#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_family.h"

namespace mervane::cli {

// "mms compose --document NAME [--subject S] --frame SPEC [--frame SPEC …]": a document put
// together frame by frame, every part through the MMS page's own preparation and checks, then
// saved. SPEC is comma-separated picture=PATH, text=T, text-file=PATH, sound=PATH, play=S; a
// comma belongs to a text unless one of those keys follows it.
CommandSpec MmsComposeCommand();

// One --frame value as key and value pairs (UTF-8), in order; nullopt when a piece names no
// known key or a key stands twice.
std::optional<std::vector<std::pair<std::string, std::string>>> ParseFrameSpec(const std::string& spec);

}  // namespace mervane::cli
