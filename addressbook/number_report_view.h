#pragma once

#include "addressbook/number_report.h"
#include "common/ui.h"

namespace mervane {

// The clean-up report as the report window shows it ("号码体检"): the totals, the counts per
// carrier and per province, and one table row for each number that is abnormal, repeated (with
// the rows that hold it), blacklisted or longer than 19 digits.
class NumberReportView {
public:
    static NumberReportForm MakeForm(const NumberReport& report);
};

}  // namespace mervane
