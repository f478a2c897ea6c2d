// Any bytes handed to the .xls reader (FreeXL, given an in-memory file) are refused or read
// sheet by sheet without crashing. FreeXL itself is the system's library, not instrumented;
// what this finds in it shows as a crash inside libfreexl.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/memory_file.h"
#include "sheets/xls_book.h"

// FreeXL keeps 512 bytes of some damaged files after freexl_close (a plain open and close
// shows it too); that is the library's leak, not ours, and would hide everything else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfreexl.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::MemoryFile file(data, size);
    if (!file.Ok()) return 0;
    std::string error;
    auto book = mervane::XlsBook::Open(file.Path(), error);
    if (!book) return 0;
    for (std::size_t i = 0; i < book->SheetNames().size(); ++i) {
        mervane::CellGrid grid;
        book->ReadGrid(i, grid, error);
    }
    return 0;
}
