// The number report: however many summary lines a list gives (one per province), the dialog
// keeps its size and fits inside the 800 x 600 main window.
#include "gui/number_report_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>

#include "gui/list_ctrl_view.h"
#include "gui/text.h"

namespace mervane {
namespace {

TEST(NumberReportDialog, ManySummaryLinesStayInsideTheWindow) {
    NumberReportForm form;
    form.title = ToGbk(QString::fromUtf8("号码体检"));
    for (int i = 0; i < 40; ++i)
        form.summary.push_back({ToGbk(QString::fromUtf8("省份%1: ").arg(i)), std::to_string(i)});
    form.columns = {"a", "b"};
    form.rows = {{"1", "12345"}, {"2", "13800000001"}};
    CNumberReport dialog(form);
    dialog.show();

    EXPECT_LE(dialog.width(), 800);
    EXPECT_LE(dialog.height(), 600);
    EXPECT_LE(dialog.Summary()->height(), dialog.height() / 3);
    EXPECT_GT(dialog.Table()->height(), dialog.height() / 3);
    ASSERT_EQ(dialog.SummaryLines().size(), 40u);
    EXPECT_EQ(dialog.SummaryLines()[39]->text(), QString::fromUtf8("省份39: 39"));
}

}  // namespace
}  // namespace mervane
