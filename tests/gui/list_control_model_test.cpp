// The list control over the core's list model: a big list fills without copying, and a row
// changed in place is announced alone, never by resetting the model.
#include "gui/list_control_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <algorithm>

#include "gui/list_ctrl_view.h"
#include "shell/controls.h"

namespace mervane {
namespace {

// Id under which the list control is added to the ControlSet and looked up by every step of the
// fixture.
constexpr int kList = 1035;
// Row r holds the name "n" followed by r and the number 13800000000 + r, so row 49999 reads
// 13800049999.
constexpr int kRows = 50000;

class ListControlModelTest : public ::testing::Test {
protected:
    // Builds a two-column list with rows 3 and 40000 selected, then mirrors it into the view once,
    // so each test starts from a synced model.
    void SetUp() override {
        controls.Add(kList, ControlKind::List);
        ListModel& list = controls.List(kList);
        list.columns = {{"name", 80}, {"number", 100}};
        list.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r)
            list.rows.push_back({{"n" + std::to_string(r), std::to_string(13800000000LL + r)}});
        list.rows[3].selected = true;
        list.rows[40000].selected = true;
        Sync();
    }
    // Passes the view the list state together with the change recorded since it was taken; the
    // tests below check that row edits become dataChanged and other changes a reset.
    void Sync() { view.SyncFrom(controls.Get(kList).list, controls.TakeListChange(kList)); }
    QString Cell(int row, int column) {
        return view.Model()->data(view.Model()->index(row, column)).toString();
    }
    // Selected rows as the view's selection model reports them, sorted so they compare as a set.
    std::vector<int> ShownSelection() {
        std::vector<int> rows;
        for (const QModelIndex& i : view.selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    ControlSet controls;
    ListCtrlView view;
};

TEST_F(ListControlModelTest, FiftyThousandRowsFillWithTheirCellsAndSelection) {
    // The tester checks the model's invariants while it is used and reports problems as warnings
    // rather than failing the case.
    QAbstractItemModelTester tester(view.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(view.Model()->rowCount(), kRows);
    EXPECT_EQ(view.Model()->columnCount(), 2);
    EXPECT_EQ(Cell(49999, 1), "13800049999");
    EXPECT_EQ(view.Model()->headerData(1, Qt::Horizontal).toString(), "number");
    EXPECT_EQ(ShownSelection(), (std::vector<int>{3, 40000}));
}

TEST_F(ListControlModelTest, CellsFollowTheirColumnsAlignment) {
    controls.List(kList).columns[1].align = ColumnAlign::Right;
    Sync();
    const auto alignment = [&](int column) {
        return view.Model()->data(view.Model()->index(0, column), Qt::TextAlignmentRole)
            .value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(0) & Qt::AlignLeft);
    EXPECT_TRUE(alignment(1) & Qt::AlignRight);
}

// Rows 20000 and 3 are edited through EditListRow, so the sync emits one dataChanged per row over
// columns 0 to 1, in row order, and no reset.
TEST_F(ListControlModelTest, OneRowChangedInPlaceDoesNotResetTheModel) {
    QSignalSpy resets(view.Model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(view.Model(), &QAbstractItemModel::dataChanged);
    QSignalSpy userSelection(&view, &ListCtrlView::rowsSelected);

    ListRow& row = controls.EditListRow(kList, 20000);
    row.cells[0] = "edited";
    row.selected = true;
    controls.EditListRow(kList, 3).selected = false;
    Sync();

    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 2);
    std::vector<int> rows;
    for (const QList<QVariant>& args : changed) {
        const auto from = args[0].toModelIndex(), to = args[1].toModelIndex();
        EXPECT_EQ(from.row(), to.row());
        EXPECT_EQ(to.column(), 1);
        rows.push_back(from.row());
    }
    EXPECT_EQ(rows, (std::vector<int>{3, 20000}));
    EXPECT_EQ(Cell(20000, 0), "edited");
    EXPECT_EQ(ShownSelection(), (std::vector<int>{20000, 40000}));
    EXPECT_EQ(userSelection.count(), 0);  // mirroring is not the user's doing

    // Anything else is a change of the whole list.
    controls.List(kList).rows.pop_back();
    Sync();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(view.Model()->rowCount(), kRows - 1);
}

// A selection of rows 7 to 9 over both columns is reported once per row, and a header click
// reports its section number.
TEST_F(ListControlModelTest, UserSelectionAndHeaderClicksAreReported) {
    QSignalSpy selected(&view, &ListCtrlView::rowsSelected);
    QSignalSpy columns(&view, &ListCtrlView::columnClicked);
    view.selectionModel()->select(
        QItemSelection(view.Model()->index(7, 0), view.Model()->index(9, 1)),
        QItemSelectionModel::ClearAndSelect);
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.last()[0].value<std::vector<int>>(), (std::vector<int>{7, 8, 9}));

    Q_EMIT view.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(columns.count(), 1);
    EXPECT_EQ(columns[0][0].toInt(), 1);
}

// The view keeps its old row count until the next sync, but a cell whose row the core no longer
// holds reads as empty.
TEST_F(ListControlModelTest, CellsTheCoreNoLongerHoldsReadEmptyUntilTheNextSync) {
    controls.List(kList).rows.clear();  // not yet mirrored
    EXPECT_EQ(view.Model()->rowCount(), kRows);
    EXPECT_EQ(Cell(10, 0), "");
    Sync();
    EXPECT_EQ(view.Model()->rowCount(), 0);
}

}  // namespace
}  // namespace mervane
