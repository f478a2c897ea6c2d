#include "sheets/csv_encoder.h"

namespace mervane {

namespace {

void AppendField(std::string& out, const std::string& field) {
    // GBK trail bytes are 0x40 and above, so these bytes are always characters of their own.
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendLine(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        AppendField(out, fields[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string EncodeCsv(const std::vector<SheetSlice>& slices) {
    std::string out;
    if (slices.empty()) return out;
    AppendLine(out, slices.front().sheet->columns);
    for (const SheetSlice& slice : slices)
        for (std::size_t r = 0; r < slice.rowCount; ++r)
            AppendLine(out, slice.sheet->rows[slice.firstRow + r]);
    return out;
}

}  // namespace mervane
