#pragma once

#include <string>
#include <string_view>

#include "mms/mms_document.h"

namespace mervane {

// The MMS page's status line: the action done, then the current frame's number, picture,
// sound (with its length) or attachment, text and the document's total size.
std::string MmsStatusLine(std::string_view action, const MMSDocument& document);

}  // namespace mervane
