/*
 * A tree view that mirrors an owner's TreeModel and never changes the selection or caret itself.
 * SyncFrom compares flattened (id, parent) lists, rebuilds on any difference, then copies text,
 * tips, icons, expansion, marks and caret. Mouse and key input become signals (clickApplied,
 * keyPressed, beginDrag, expandToggled) that the owner answers with the next SyncFrom. Label
 * editing starts after a delayed second click on the current label or through EditLabel, and ends
 * in labelEdited. Each item stores its model id in Qt::UserRole, and m_itemsById maps ids back to
 * items.
 */
#include "gui/tree_ctrl_ex.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "common/gbk.h"
#include "gui/text.h"

namespace mervane {

namespace {

// The label editor: a line edit that refuses more GBK bytes than the owner's names hold.
class LabelDelegate : public QStyledItemDelegate {
public:
    // maxBytes is read on every edit, so the owner's current m_labelMaxBytes applies even to an
    // editor already open.
    LabelDelegate(std::function<std::size_t()> maxBytes, QObject* parent)
        : QStyledItemDelegate(parent), m_maxBytes(std::move(maxBytes)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            // Only user edits fire textEdited, so the setText below does not re-enter this
            // handler. A limit of zero means no limit. Cutting the GBK bytes and converting back
            // keeps whole characters.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, max = m_maxBytes] {
                const std::size_t limit = max();
                if (limit == 0) return;
                const std::string gbk = ToGbk(edit->text());
                if (gbk.size() > limit) edit->setText(FromGbk(gbk::Cut(gbk, limit)));
            });
        }
        return editor;
    }

private:
    std::function<std::size_t()> m_maxBytes;
};

// Every item in display order regardless of expansion, with its parent.
void Flatten(const TreeModel& model, TreeItemId parent, std::vector<std::pair<int, int>>& out) {
    // Each pair is (id, parent id); top-level items get kNoItem as their parent.
    for (TreeItemId id : model.Children(parent)) {
        out.emplace_back(id, parent);
        Flatten(model, id, out);
    }
}

// Lists the shown items in the same order from their stored ids, so the two lists are equal only
// when structure and order match.
void Flatten(const QTreeWidgetItem* item, std::vector<std::pair<int, int>>& out) {
    for (int i = 0; i < item->childCount(); ++i) {
        out.emplace_back(CTreeCtrlEx::IdOf(item->child(i)), CTreeCtrlEx::IdOf(item));
        Flatten(item->child(i), out);
    }
}

}  // namespace

// Built-in edit triggers and double-click expansion are switched off so that editing and expanding
// go only through the handlers below.
CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setDragEnabled(false);
    setItemDelegate(new LabelDelegate([this] { return m_labelMaxBytes; }, this));

    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { OnExpansion(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { OnExpansion(item, false); });

    // A new press or a double click clears m_editArmed, so a pending timeout then does nothing.
    m_editTimer.setSingleShot(true);
    connect(&m_editTimer, &QTimer::timeout, this, &CTreeCtrlEx::OnEditTimer);
}

int CTreeCtrlEx::IdOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toInt() : kNoItem;
}

QTreeWidgetItem* CTreeCtrlEx::ItemOf(int item) const {
    auto it = m_itemsById.find(item);
    return it == m_itemsById.end() ? nullptr : it->second;
}

// Estimates where the label is drawn. Example: a row starting at x=40 with a 16-pixel icon and
// text 50 wide gives left 60 and width 58, clipped to the row's right edge.
QRect CTreeCtrlEx::LabelRect(int id) const {
    const QTreeWidgetItem* item = ItemOf(id);
    if (!item) return {};
    const QRect row = visualItemRect(item);
    int left = row.left();
    if (!item->icon(0).isNull()) {
        const QSize icon = iconSize().isValid() ? iconSize() : QSize(16, 16);
        left += icon.width() + 4;
    }
    // The delegate pads the text by a few pixels on each side.
    const int width = fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return QRect(left, row.top(), std::min(width, row.right() - left + 1), row.height());
}

// The branch arrow is taken to be the indentation-wide strip just left of the row; items without
// children have none.
bool CTreeCtrlEx::OnBranchArrow(QTreeWidgetItem* item, const QPoint& pos) const {
    const QRect row = visualItemRect(item);
    return item->childCount() > 0 && pos.x() < row.left() && pos.x() >= row.left() - indentation();
}

// Signals are blocked and m_syncing is set so that expansion changes made here are not reported
// back as user toggles.
void CTreeCtrlEx::SyncFrom(const TreeModel& model) {
    const QSignalBlocker blocker(this);
    m_syncing = true;

    std::vector<std::pair<int, int>> wanted, shown;
    Flatten(model, kNoItem, wanted);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        shown.emplace_back(IdOf(topLevelItem(i)), kNoItem);
        Flatten(topLevelItem(i), shown);
    }
    // Any change of structure or order recreates every item; otherwise the existing items and the
    // view's state for them are kept.
    if (wanted != shown) Rebuild(model);

    QItemSelection marks;
    for (const auto& [id, parent] : wanted) {
        const TreeItem& source = model.Item(id);
        QTreeWidgetItem* item = ItemOf(id);
        const QString text = FromGbk(source.text);
        if (item->text(0) != text) item->setText(0, text);
        const QString tip = FromGbk(source.tip);
        if (item->toolTip(0) != tip) item->setToolTip(0, tip);
        // An out-of-range image index leaves the current icon unchanged.
        if (source.image >= 0 && source.image < m_images.size())
            item->setIcon(0, m_images.at(source.image));
        // Expanding a child of a collapsed item is remembered by the view for later.
        if (item->isExpanded() != source.expanded) item->setExpanded(source.expanded);
        if (source.marked) {
            const QModelIndex index = indexFromItem(item);
            marks.select(index, index);
        }
    }
    // ClearAndSelect makes the selection exactly the marked items; NoUpdate sets the caret without
    // altering that selection.
    selectionModel()->select(marks, QItemSelectionModel::ClearAndSelect);
    QTreeWidgetItem* caret = ItemOf(model.Caret());
    selectionModel()->setCurrentIndex(caret ? indexFromItem(caret) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    m_syncing = false;
}

// Recreates the items depth-first, registering each in m_itemsById. Items are not editable until
// EditLabel adds the flag.
void CTreeCtrlEx::Rebuild(const TreeModel& model) {
    clear();
    m_itemsById.clear();
    std::function<void(TreeItemId, QTreeWidgetItem*)> add = [&](TreeItemId parent,
                                                                QTreeWidgetItem* into) {
        for (TreeItemId id : model.Children(parent)) {
            auto* item = into ? new QTreeWidgetItem(into) : new QTreeWidgetItem(this);
            item->setData(0, Qt::UserRole, id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_itemsById[id] = item;
            add(id, item);
        }
    };
    add(kNoItem, nullptr);
}

void CTreeCtrlEx::OnExpansion(QTreeWidgetItem* item, bool expanded) {
    if (m_syncing) return;
    Q_EMIT expandToggled(IdOf(item), expanded);
}

// The base class is never called, so the view neither selects nor starts its own drag.
void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* hit = itemAt(pos);
    const int id = IdOf(hit);
    event->accept();
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        // The context menu follows through the ordinary context-menu event.
        if (hit) Q_EMIT rightPressed(id);
        return;
    }
    if (event->button() != Qt::LeftButton) return;

    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_pressedItem = kNoItem;
    m_clickDeferred = false;
    m_editArmed = false;
    setFocus(Qt::MouseFocusReason);
    if (!hit) return;
    if (OnBranchArrow(hit, pos)) {
        hit->setExpanded(!hit->isExpanded());
        return;
    }
    const QRect label = LabelRect(id);
    // A plain click on the current item's label narrows the selection to it and arms a label edit.
    // The edit starts once the double-click interval passes without a double click.
    if (!ctrl && !shift && m_labelEditable && label.contains(pos) && currentItem() == hit) {
        Q_EMIT selectOnlyRequested(id);
        m_editArmed = true;
        m_editTimer.start(QApplication::doubleClickInterval());
        return;
    }
    // Only the icon and the label are the item; the rest of the row is empty space.
    if (pos.x() < visualItemRect(hit).left() || pos.x() > label.right()) return;
    m_pressedItem = id;
    m_pressPoint = pos;
    // A press on a marked item may start a drag of the whole selection: decide at the release.
    if (hit->isSelected())
        m_clickDeferred = true;
    else
        Q_EMIT clickApplied(id, ctrl, shift);
}

// A held press turns into a drag once the pointer leaves the startDragDistance square around the
// press point. The pending click is then dropped, and beginDrag is emitted unless m_dragForbidden
// is set.
void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeWidget::mouseMoveEvent(event);  // hover only
        return;
    }
    event->accept();
    if (m_pressedItem == kNoItem) return;
    const QPoint moved = event->position().toPoint() - m_pressPoint;
    const int distance = QApplication::startDragDistance();
    if (std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance) return;
    const int item = std::exchange(m_pressedItem, kNoItem);
    m_clickDeferred = false;
    if (!m_dragForbidden) Q_EMIT beginDrag(item, m_pressPoint);
}

// No drag started, so a deferred click is applied now with the release's modifiers.
void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    const int item = std::exchange(m_pressedItem, kNoItem);
    if (std::exchange(m_clickDeferred, false) && item != kNoItem)
        Q_EMIT clickApplied(item, event->modifiers() & Qt::ControlModifier,
                            event->modifiers() & Qt::ShiftModifier);
}

// A double click on a branch arrow toggles it directly. Elsewhere the owner is asked first, and an
// item with children is toggled only if the owner left handled false.
void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    m_editArmed = false;
    m_editTimer.stop();
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* hit = itemAt(pos);
    if (!hit) return;
    if (OnBranchArrow(hit, pos)) {
        hit->setExpanded(!hit->isExpanded());
        return;
    }
    const int id = IdOf(hit);
    bool handled = false;
    Q_EMIT itemDoubleClickedEx(id, &handled);
    // The owner may have refilled the tree meanwhile.
    hit = ItemOf(id);
    if (!handled && hit && hit->childCount() > 0) hit->setExpanded(!hit->isExpanded());
}

// moveCursor only computes the target index; the caret stays put.
int CTreeCtrlEx::PageTarget(bool down) {
    if (!currentItem()) return IdOf(topLevelItem(0));
    const QModelIndex target = moveCursor(down ? MovePageDown : MovePageUp, Qt::NoModifier);
    return IdOf(itemFromIndex(target));
}

// Up and Down report the neighbouring visible item, which is kNoItem past either end, or the first
// top-level item when there is no caret.
void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QTreeWidgetItem* caret = currentItem();
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const bool up = event->key() == Qt::Key_Up;
            QTreeWidgetItem* target =
                caret ? (up ? itemAbove(caret) : itemBelow(caret)) : topLevelItem(0);
            Q_EMIT keyPressed(static_cast<int>(up ? TreeKey::Up : TreeKey::Down), IdOf(target),
                              shift);
            break;
        }
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const bool down = event->key() == Qt::Key_PageDown;
            Q_EMIT keyPressed(static_cast<int>(down ? TreeKey::PageDown : TreeKey::PageUp),
                              PageTarget(down), shift);
            break;
        }
        // Left and Right open and close branches; the caret stays where the owner put it.
        case Qt::Key_Left:
            if (caret && caret->isExpanded()) caret->setExpanded(false);
            break;
        case Qt::Key_Right:
            if (caret && caret->childCount() > 0 && !caret->isExpanded()) caret->setExpanded(true);
            break;
        default:
            // Other keys would move the caret behind the owner's back: leave them to the parent.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event) {
    QTreeWidget::focusInEvent(event);
    viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event) {
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

// Type-to-search would move the caret, so it does nothing.
void CTreeCtrlEx::keyboardSearch(const QString&) {}

// NoUpdate keeps the view's own handling from changing the selection; only SyncFrom sets it.
QItemSelectionModel::SelectionFlags CTreeCtrlEx::selectionCommand(const QModelIndex&,
                                                                  const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void CTreeCtrlEx::OnEditTimer() {
    if (!std::exchange(m_editArmed, false)) return;
    EditLabel(IdOf(currentItem()));
}

// The owner can refuse by setting m_editRefused during labelEditStarted, or can refill the tree,
// so the item is looked up again. If editItem does not reach EditingState, m_editItem is reset so
// that closeEditor reports nothing.
void CTreeCtrlEx::EditLabel(int id) {
    if (!ItemOf(id) || IsEditingLabel()) return;
    m_editRefused = false;
    Q_EMIT labelEditStarted(id);
    QTreeWidgetItem* item = ItemOf(id);
    if (std::exchange(m_editRefused, false) || !item) return;
    scrollToItem(item);
    {
        const QSignalBlocker blocker(this);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_editItem = id;
    m_editCommitted = false;
    m_editText.clear();
    editItem(item, 0);
    if (state() != EditingState) m_editItem = kNoItem;
}

void CTreeCtrlEx::commitData(QWidget* editor) {
    // The owner decides whether the new name stands; the item changes at its next SyncFrom.
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A null text becomes an empty non-null string. This keeps a committed empty name apart
        // from an uncommitted edit, which reports a null QString.
        m_editText = edit->text().isNull() ? QString::fromUtf8("") : edit->text();
        m_editCommitted = true;
    }
}

// Each edit that EditLabel opened is reported exactly once. The editable flag is removed again,
// and the text is null when nothing was committed.
void CTreeCtrlEx::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint) {
    // No hint passed on: Tab must not open the next item's editor.
    QTreeWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int id = std::exchange(m_editItem, kNoItem);
    if (id == kNoItem) return;
    if (QTreeWidgetItem* item = ItemOf(id)) {
        const QSignalBlocker blocker(this);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    const QString text = std::exchange(m_editCommitted, false) ? m_editText : QString();
    Q_EMIT labelEdited(id, text);
}

}  // namespace mervane
