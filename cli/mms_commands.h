#pragma once

#include <optional>
#include <vector>

#include "cli/command_family.h"
#include "mms/mms_document.h"
#include "mms/mms_document_store.h"

namespace mervane::cli {

// "mms": the stored MMS documents (list, show, delete) and send snapshots.
CommandFamily MmsFamily();

// The stored document of --document; nullopt (with the error printed and exit set) when there
// is none. dropped, when given, receives the parts that could not be taken.
std::optional<MMSDocument> OpenDocument(Invocation& invocation, std::vector<DroppedPart>* dropped,
                                        int* exit);

}  // namespace mervane::cli
