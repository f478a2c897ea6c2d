#pragma once

#include <string>

#include "sheets/sheet.h"

namespace mervane::test {

// Texts that break careless spreadsheet writers: apostrophes, commas, quotes, line breaks,
// 300-byte double-byte texts, numbers that must stay digits, a ".0" that must stay, Latin-1.
inline Sheet TrickySheet(const std::string& name = "Sheet1") {
    std::string chinese300;
    while (chinese300.size() < 300) chinese300 += "晚报";
    Sheet sheet;
    sheet.name = name;
    sheet.columns = {"编号", "姓名", "手机", "备注"};
    sheet.rows = {
        {"1", "O'Brien", "13800138000", "V1.0"},
        {"2", "张三, 李四", "013800138000", "say \"hi\""},
        {"3", "line\r\nbreak", "+8613800138000", "tab\there"},
        {"4", "", "", "lf\nonly"},
        {"5", chinese300, "1.5", " spaced "},
        {"6", "'", "''", "a,\"b\",c"},
        {"7", "café", std::string(300, 'a'), "end"},
    };
    return sheet;
}

// Enough distinct long texts (single- and double-byte, of odd lengths) that the shared strings
// run over many 8,224-byte records, with strings split at record ends.
inline Sheet LongTextSheet(const std::string& name = "长文本") {
    Sheet sheet;
    sheet.name = name;
    sheet.columns = {"序号", "单字节", "双字节"};
    for (int i = 0; i < 120; ++i) {
        std::string ascii = std::to_string(i) + ":" + std::string(290 + i % 7, 'a' + i % 26);
        std::string wide = std::to_string(i);
        while (wide.size() < 300u + i % 5) wide += i % 2 ? "彩信" : "手机报";
        sheet.rows.push_back({std::to_string(i), ascii, wide});
    }
    return sheet;
}

}  // namespace mervane::test
