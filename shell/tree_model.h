#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace mervane {

using TreeItemId = int;
inline constexpr TreeItemId kNoItem = 0;

struct TreeItem {
    std::string text;  // GBK
    std::int64_t data = 0;
    int image = 0;
    std::string tip;  // GBK; the tool-tip shown over the item, none when empty
    TreeItemId parent = kNoItem;
    std::vector<TreeItemId> children;
    bool expanded = false;
    bool marked = false;  // the selected mark; several items may carry it
};

// What a selection operation tells the tree's owner, in order.
enum class TreeNotifyCode { SelChanging, SelChanged, BeginDrag, KeyDown };
struct TreeNotify {
    TreeNotifyCode code;
    TreeItemId item = kNoItem;
    int key = 0;
};

enum class TreeKey { Up, Down, PageUp, PageDown };

// The items of a multi-selection tree and its selection: marks, the caret (the one item with the
// keyboard focus) and the anchor from which a Shift range extends. The gestures that lead here
// (deferred clicks, drag distance, label-edit arming) belong to the widget.
class TreeModel {
public:
    TreeItemId Insert(TreeItemId parent, std::string text, std::int64_t data = 0, int image = 0);
    void Remove(TreeItemId item);  // with its descendants
    void Clear();                  // the anchor survives a refill, as it does in the widget

    bool Contains(TreeItemId item) const { return m_items.count(item) != 0; }
    const TreeItem& Item(TreeItemId item) const { return m_items.at(item); }
    TreeItem& Item(TreeItemId item) { return m_items.at(item); }
    const std::vector<TreeItemId>& Roots() const { return m_roots; }
    const std::vector<TreeItemId>& Children(TreeItemId item) const;

    // Visible items in display order: the roots and, below every expanded item, its children.
    std::vector<TreeItemId> VisibleItems() const;
    TreeItemId NextVisible(TreeItemId item) const;
    TreeItemId PrevVisible(TreeItemId item) const;

    void Expand(TreeItemId item);
    // Collapsing removes the marks of all descendants, so that no mark hides in a collapsed
    // branch.
    void Collapse(TreeItemId item);

    TreeItemId Caret() const { return m_caret; }
    TreeItemId Anchor() const { return m_anchor; }
    void SetCaret(TreeItemId item) { m_caret = item; }
    bool IsMarked(TreeItemId item) const;
    void SetMark(TreeItemId item, bool marked);

    // Selection queries over the visible items.
    int SelectedCount() const;
    TreeItemId FirstSelected() const;
    TreeItemId NextSelected(TreeItemId item) const;
    std::vector<TreeItemId> SelectedItems() const;

    void ClearSelection();
    // The item becomes the caret; every visible item from anchor to item (either direction,
    // both included) is marked and every other visible one unmarked. Nothing happens when
    // neither end is visible.
    void SelectRange(TreeItemId anchor, TreeItemId item);
    // Makes item the caret and the only marked item.
    void SelectOnly(TreeItemId item);

    // A click with the left button, applied now or at the button's release.
    std::vector<TreeNotify> ApplyClick(TreeItemId item, bool ctrl, bool shift);
    // A right button press on an item.
    void RightPress(TreeItemId item);
    // Up, Down, Page Up and Page Down; target is the item the caret moves to (the widget knows
    // how far a page reaches), kNoItem when there is none.
    std::vector<TreeNotify> Key(TreeKey key, TreeItemId target, bool shift);

private:
    std::unordered_map<TreeItemId, TreeItem> m_items;
    std::vector<TreeItemId> m_roots;
    TreeItemId m_nextId = 1;
    TreeItemId m_caret = kNoItem;
    TreeItemId m_anchor = kNoItem;
};

}  // namespace mervane
