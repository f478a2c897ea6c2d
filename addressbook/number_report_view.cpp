/*
 * Turns a built NumberReport into the report window's form. It lays out the summary lines, then
 * the carrier and province tallies, then a table of the rows worth attention. Repeated rows get a
 * note listing every row of their number; that list is looked up by number from the report's
 * repeats.
 */
#include "addressbook/number_report_view.h"

#include <string>
#include <unordered_map>

namespace mervane {

namespace {

std::string Count(std::size_t n) { return std::to_string(n); }

// "第3、7行": the 1-based rows of a repeated number.
std::string RowsText(const std::vector<std::size_t>& rows) {
    std::string text = "第";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The separator goes before every entry but the first, and rows are shown from 1.
        if (i) text += "、";
        text += std::to_string(rows[i] + 1);
    }
    return text + "行";
}

}  // namespace

NumberReportForm NumberReportView::MakeForm(const NumberReport& report) {
    NumberReportForm form;
    form.title = "号码体检";
    form.summary = {
        {"号码总数: ", Count(report.rows.size())},   {"有效号码: ", Count(report.valid)},
        {"异常号码: ", Count(report.abnormal)},      {"重复号码: ", Count(report.repeated)},
        {"黑名单号码: ", Count(report.blacklisted)}, {"超过19位的号码: ", Count(report.overLong)},
    };
    // Only where it applies, so reports of books that never had an unsubscribe reply look as
    // they always did.
    if (report.unsubscribed > 0)
        form.summary.insert(form.summary.begin() + 5, {"已退订号码: ", Count(report.unsubscribed)});
    // Both tallies may hold "未知"; say which one is meant.
    for (const auto& [carrier, n] : report.carriers)
        form.summary.push_back({(carrier == "未知" ? "运营商未知" : carrier) + ": ", Count(n)});
    for (const auto& [province, n] : report.provinces)
        form.summary.push_back({(province == "未知" ? "地区未知" : province) + ": ", Count(n)});

    // Each Repeat holds a distinct number, so the map finds the one whose rows go into the note.
    // The pointers are used only while report is alive.
    std::unordered_map<std::string, const NumberReport::Repeat*> repeats;
    for (const NumberReport::Repeat& r : report.repeats) repeats[r.number] = &r;

    form.columns = {"编号", "号码", "检查结果", "运营商", "地区", "说明"};
    // A row that is normal, not blacklisted and not over-long is left out. 编号 is still the row's
    // 1-based position in the whole list.
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const NumberReport::Row& row = report.rows[i];
        if (row.verdict == NumberReport::Verdict::Normal && !row.blacklisted && !row.overLong)
            continue;
        std::string note;
        if (row.verdict == NumberReport::Verdict::Repeated)
            if (auto it = repeats.find(row.number); it != repeats.end())
                note = RowsText(it->second->rows);
        // Notes are joined with a full-width comma, for example "第1、4行，黑名单".
        if (row.blacklisted) note += note.empty() ? "黑名单" : "，黑名单";
        if (row.overLong) note += note.empty() ? "超过19位" : "，超过19位";
        form.rows.push_back({std::to_string(i + 1), row.number,
                             NumberReport::VerdictText(row.verdict), row.carrier, row.region,
                             note});
    }
    return form;
}

}  // namespace mervane
