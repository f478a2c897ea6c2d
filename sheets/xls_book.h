#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sheets/workbook.h"

namespace mervane {

// An Excel 97-2003 workbook read through FreeXL (BIFF8, and the older BIFF versions FreeXL
// knows).
class XlsBook : public Workbook {
public:
    // nullptr, with error set, when FreeXL cannot open the file.
    static std::unique_ptr<XlsBook> Open(const std::filesystem::path& file, std::string& error);
    ~XlsBook() override;

    std::vector<std::string> SheetNames() const override { return m_names; }
    bool ReadGrid(std::size_t index, CellGrid& grid, std::string& error) override;

private:
    explicit XlsBook(const void* handle) : m_handle(handle) {}

    const void* m_handle;
    std::vector<std::string> m_names;
};

}  // namespace mervane
