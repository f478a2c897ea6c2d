#pragma once

#include "cli/command_family.h"

namespace mervane::cli {

// "picture": preparing a picture for a frame as the MMS page does (scaled to the picture
// settings and written as JPEG, or used unchanged).
CommandFamily PictureFamily();

}  // namespace mervane::cli
