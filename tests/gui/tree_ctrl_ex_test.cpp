#include "gui/tree_ctrl_ex.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>
#include <set>
#include <vector>

#include "shell/tree_model.h"

using namespace mervane;

class TreeCtrlExTest : public QObject {
    Q_OBJECT

private:
    // Two expanded groups: G1 with a, b, c, d and G2 with e, f.
    TreeModel m_model;
    CTreeCtrlEx* m_tree = nullptr;
    TreeItemId g1 = 0, a = 0, b = 0, c = 0, d = 0, g2 = 0, e = 0, f = 0;

    QWidget* Viewport() const { return m_tree->viewport(); }
    QPoint LabelPoint(TreeItemId item) const { return m_tree->LabelRect(item).center(); }
    void Click(TreeItemId item, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, mods, LabelPoint(item));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(m_tree, key, mods); }
    std::vector<TreeItemId> Marked() const { return m_model.SelectedItems(); }
    // The widget must show exactly the model's marks and caret.
    void CheckMirror() const {
        std::set<int> shown;
        for (QTreeWidgetItem* item : m_tree->selectedItems()) shown.insert(CTreeCtrlEx::IdOf(item));
        std::set<int> marked;
        for (TreeItemId id : {g1, a, b, c, d, g2, e, f})
            if (m_model.IsMarked(id)) marked.insert(id);
        QCOMPARE(shown, marked);
        QCOMPARE(CTreeCtrlEx::IdOf(m_tree->currentItem()), m_model.Caret());
    }

private Q_SLOTS:
    void init() {
        m_model = TreeModel();
        g1 = m_model.Insert(kNoItem, "G1");
        a = m_model.Insert(g1, "a");
        b = m_model.Insert(g1, "b");
        c = m_model.Insert(g1, "c");
        d = m_model.Insert(g1, "d");
        g2 = m_model.Insert(kNoItem, "G2");
        e = m_model.Insert(g2, "e");
        f = m_model.Insert(g2, "f");
        m_model.Expand(g1);
        m_model.Expand(g2);

        m_tree = new CTreeCtrlEx;
        // Wired as the main window wires its trees: each gesture goes to the model, then back.
        auto sync = [this] { m_tree->SyncFrom(m_model); };
        connect(m_tree, &CTreeCtrlEx::clickApplied, m_tree,
                [=, this](int item, bool ctrl, bool shift) {
                    m_model.ApplyClick(item, ctrl, shift);
                    sync();
                });
        connect(m_tree, &CTreeCtrlEx::selectOnlyRequested, m_tree, [=, this](int item) {
            m_model.SelectOnly(item);
            sync();
        });
        connect(m_tree, &CTreeCtrlEx::rightPressed, m_tree, [=, this](int item) {
            m_model.RightPress(item);
            sync();
        });
        connect(m_tree, &CTreeCtrlEx::keyPressed, m_tree,
                [=, this](int key, int target, bool shift) {
                    m_model.Key(static_cast<TreeKey>(key), target, shift);
                    sync();
                });
        connect(m_tree, &CTreeCtrlEx::expandToggled, m_tree, [=, this](int item, bool expanded) {
            if (expanded)
                m_model.Expand(item);
            else
                m_model.Collapse(item);
            sync();
        });
        m_tree->resize(240, 320);
        m_tree->SyncFrom(m_model);
        m_tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_tree));
    }

    void cleanup() {
        delete m_tree;
        m_tree = nullptr;
    }

    void tipsFollowTheModel() {
        m_model.Item(b).tip = "[2]:\xD5\xC5-13800000002";  // 张 in GBK
        m_tree->SyncFrom(m_model);
        QCOMPARE(m_tree->ItemOf(b)->toolTip(0), QString::fromUtf8("[2]:张-13800000002"));
        QCOMPARE(m_tree->ItemOf(g1)->toolTip(0), QString());
        m_model.Item(b).tip.clear();
        m_tree->SyncFrom(m_model);
        QCOMPARE(m_tree->ItemOf(b)->toolTip(0), QString());
    }

    void ctrlClickTogglesOnlyTheClickedItem() {
        Click(a, Qt::ControlModifier);
        Click(b, Qt::ControlModifier);
        Click(c, Qt::ControlModifier);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{a, b, c}));
        CheckMirror();

        Click(b, Qt::ControlModifier);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{a, c}));
        CheckMirror();
    }

    void shiftClickMarksExactlyTheVisibleRange() {
        Click(b);
        Click(e, Qt::ShiftModifier);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{b, c, d, g2, e}));
        QCOMPARE(m_model.Caret(), e);
        CheckMirror();

        // Back above the anchor: the range turns around it.
        Click(g1, Qt::ShiftModifier);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{g1, a, b}));
        CheckMirror();
    }

    void pressOnMarkedItemWaitsForTheRelease() {
        for (TreeItemId item : {a, b, c}) Click(item, Qt::ControlModifier);

        QTest::mousePress(Viewport(), Qt::LeftButton, {}, LabelPoint(b));
        QCOMPARE(Marked(), (std::vector<TreeItemId>{a, b, c}));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, LabelPoint(b));
        QCOMPARE(Marked(), (std::vector<TreeItemId>{b}));
        CheckMirror();
    }

    void dragFromMarkedItemKeepsTheSelection_data() {
        QTest::addColumn<bool>("forbidden");
        QTest::newRow("drag allowed") << false;
        QTest::newRow("drag forbidden") << true;
    }
    void dragFromMarkedItemKeepsTheSelection() {
        QFETCH(bool, forbidden);
        m_tree->SetDragForbidden(forbidden);
        for (TreeItemId item : {a, b, c}) Click(item, Qt::ControlModifier);
        QSignalSpy drags(m_tree, &CTreeCtrlEx::beginDrag);

        const QPoint start = LabelPoint(b);
        const int distance = QApplication::startDragDistance();
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(Viewport(), start + QPoint(distance, 0));  // not yet further
        QCOMPARE(drags.count(), 0);
        QTest::mouseMove(Viewport(), start + QPoint(0, distance + 1));
        QTest::mouseMove(Viewport(), start + QPoint(0, distance + 8));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, start + QPoint(0, distance + 8));

        QCOMPARE(Marked(), (std::vector<TreeItemId>{a, b, c}));
        CheckMirror();
        if (forbidden) {
            QCOMPARE(drags.count(), 0);
        } else {
            QCOMPARE(drags.count(), 1);
            QCOMPARE(drags.at(0).at(0).toInt(), b);
            QCOMPARE(drags.at(0).at(1).toPoint(), start);
        }
    }

    void collapsingGroupClearsItsMarkedChildren() {
        for (TreeItemId item : {a, c, e}) Click(item, Qt::ControlModifier);

        // The branch arrow sits in the indentation left of the group's row.
        const QRect row = m_tree->visualItemRect(m_tree->ItemOf(g1));
        QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                          QPoint(row.left() - m_tree->indentation() / 2, row.center().y()));
        QVERIFY(!m_tree->ItemOf(g1)->isExpanded());
        QVERIFY(!m_model.IsMarked(a));
        QVERIFY(!m_model.IsMarked(c));
        QVERIFY(m_model.IsMarked(e));

        QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                          QPoint(row.left() - m_tree->indentation() / 2, row.center().y()));
        QVERIFY(m_tree->ItemOf(g1)->isExpanded());
        QCOMPARE(Marked(), (std::vector<TreeItemId>{e}));
        CheckMirror();
    }

    void clickOnCaretLabelEditsAfterDoubleClickTime() {
        m_tree->SetLabelEditable(true);
        QSignalSpy started(m_tree, &CTreeCtrlEx::labelEditStarted);
        QSignalSpy edited(m_tree, &CTreeCtrlEx::labelEdited);
        Click(a, Qt::ControlModifier);
        Click(b, Qt::ControlModifier);  // b is the caret, two items marked

        Click(b);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{b}));
        QCOMPARE(started.count(), 0);  // not before the double-click time
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, QApplication::doubleClickInterval() * 4);
        QCOMPARE(started.at(0).at(0).toInt(), b);
        QVERIFY(m_tree->IsEditingLabel());

        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "neu");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(edited.count(), 1);  // the editor commits through a queued call
        QCOMPARE(edited.at(0).at(0).toInt(), b);
        QCOMPARE(edited.at(0).at(1).toString(), QString("neu"));
        // The name stands only once the owner takes it into the model.
        QCOMPARE(m_tree->ItemOf(b)->text(0), QString("b"));

        // A cancelled edit gives a null text.
        m_tree->EditLabel(c);
        QVERIFY(m_tree->IsEditingLabel());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(edited.count(), 2);
        QCOMPARE(edited.at(1).at(0).toInt(), c);
        QVERIFY(edited.at(1).at(1).toString().isNull());
    }

    void doubleClickOnCaretLabelDoesNotEdit() {
        m_tree->SetLabelEditable(true);
        QSignalSpy started(m_tree, &CTreeCtrlEx::labelEditStarted);
        QSignalSpy doubleClicks(m_tree, &CTreeCtrlEx::itemDoubleClickedEx);
        Click(b);

        Click(b);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, LabelPoint(b));
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, LabelPoint(b));
        QTest::qWait(QApplication::doubleClickInterval() * 2);
        QCOMPARE(started.count(), 0);
        QVERIFY(!m_tree->IsEditingLabel());
        QCOMPARE(doubleClicks.count(), 1);
        QCOMPARE(doubleClicks.at(0).at(0).toInt(), b);
    }

    void arrowKeysMoveAndExtendFromTheAnchor() {
        Click(b);
        Key(Qt::Key_Down, Qt::ShiftModifier);
        Key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{b, c, d}));
        QCOMPARE(m_model.Caret(), d);
        CheckMirror();

        // Without Shift a multiple selection collapses onto the moved caret.
        Key(Qt::Key_Down);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{g2}));
        Key(Qt::Key_Up);
        QCOMPARE(Marked(), (std::vector<TreeItemId>{d}));
        CheckMirror();
    }
};

int RunTreeCtrlExTests(int argc, char** argv) {
    TreeCtrlExTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tree_ctrl_ex_test.moc"
