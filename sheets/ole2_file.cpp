#include "sheets/ole2_file.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

namespace mervane {

std::optional<std::string> Ole2FileWithStream(const char* streamName, std::string_view stream) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    GsfOutput* sink = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = ole ? gsf_outfile_new_child(ole, streamName, FALSE) : nullptr;
    bool ok = child != nullptr;
    // gsf_output_write takes a size_t count; write in pieces so no single call is huge.
    constexpr std::size_t kPiece = 1u << 20;
    for (std::size_t at = 0; ok && at < stream.size(); at += kPiece) {
        std::size_t n = std::min(kPiece, stream.size() - at);
        ok = gsf_output_write(child, n, reinterpret_cast<const guint8*>(stream.data() + at));
    }
    if (child) {
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    if (ole) {
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    std::optional<std::string> bytes;
    if (ok) {
        const guint8* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
        const auto size = static_cast<std::size_t>(gsf_output_size(sink));
        bytes.emplace(reinterpret_cast<const char*>(data), size);
    }
    // Closing the OLE2 writer closes its sink too; only a writer that never started leaves it open.
    if (!gsf_output_is_closed(sink)) gsf_output_close(sink);
    g_object_unref(sink);
    return bytes;
}

}  // namespace mervane
