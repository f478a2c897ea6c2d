#pragma once

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <cstddef>
#include <unordered_map>

#include "shell/tree_model.h"

namespace mervane {

// The multi-selection tree. It shows a TreeModel (marks as selected items, the caret as current
// item) and turns the user's gestures into signals; it never changes the selection itself. The
// owner applies each signal to the model (ApplyClick, RightPress, Key, Expand/Collapse,
// SelectOnly) and calls SyncFrom again.
class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // Mirrors the model: items (data Qt::UserRole = TreeItemId), texts, icons, expansion, marks
    // and caret. Emits nothing.
    void SyncFrom(const TreeModel& model);

    // Label editing on a click of the caret's label, and the editor's limit in GBK bytes.
    void SetLabelEditable(bool editable) { m_labelEditable = editable; }
    bool LabelEditable() const { return m_labelEditable; }
    void SetLabelMaxBytes(std::size_t maxBytes) { m_labelMaxBytes = maxBytes; }
    void SetDragForbidden(bool forbidden) { m_dragForbidden = forbidden; }
    // Icons by TreeItem::image.
    void SetImages(const QList<QIcon>& images) { m_images = images; }

    // Starts editing an item's label (a new group, for example); labelEditStarted comes first.
    void EditLabel(int item);
    // Called from a labelEditStarted slot: the editor is not opened.
    void RefuseLabelEdit() { m_editRefused = true; }
    bool IsEditingLabel() const { return m_editItem != kNoItem; }

    QTreeWidgetItem* ItemOf(int item) const;
    static int IdOf(const QTreeWidgetItem* item);
    // The label of an item in viewport coordinates: its text, not the rest of the row.
    QRect LabelRect(int item) const;

Q_SIGNALS:
    // A left click to apply with TreeModel::ApplyClick: at the press on an unmarked item, at the
    // release on a marked one (so that a drag keeps the selection), never when a drag started.
    void clickApplied(int item, bool ctrl, bool shift);
    // A press on the caret's label that arms label editing: the item becomes the only marked
    // one (TreeModel::SelectOnly); the anchor stays.
    void selectOnlyRequested(int item);
    void rightPressed(int item);
    // Up, Down, Page Up, Page Down (TreeKey) with the item the caret moves to, or kNoItem.
    void keyPressed(int key, int targetItem, bool shift);
    void beginDrag(int item, QPoint point);
    void labelEditStarted(int item);
    // The edit ended; a cancelled edit gives a null text.
    void labelEdited(int item, QString text);
    void expandToggled(int item, bool expanded);
    // A double click on an item. A slot that sets *handled keeps the tree from toggling it.
    void itemDoubleClickedEx(int item, bool* handled);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool OnBranchArrow(QTreeWidgetItem* item, const QPoint& pos) const;
    int PageTarget(bool down);
    void OnEditTimer();
    void OnExpansion(QTreeWidgetItem* item, bool expanded);
    void Rebuild(const TreeModel& model);

    std::unordered_map<int, QTreeWidgetItem*> m_itemsById;
    QList<QIcon> m_images;
    bool m_syncing = false;
    bool m_labelEditable = false;
    bool m_dragForbidden = false;
    std::size_t m_labelMaxBytes = 0;

    // The pending click of the left button.
    int m_pressedItem = kNoItem;
    bool m_clickDeferred = false;
    QPoint m_pressPoint;

    // Label editing: armed by a click on the caret's label, started by the timer.
    bool m_editArmed = false;
    QTimer m_editTimer;
    bool m_editRefused = false;
    int m_editItem = kNoItem;
    QString m_editText;
    bool m_editCommitted = false;
};

}  // namespace mervane
