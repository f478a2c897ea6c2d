/*
 * Keeps the tree's items in a hash map keyed by ids that only grow, with the child order held in
 * each parent's vector and the root order in m_roots; the selection is a mark on each item plus
 * the caret and anchor ids. Every selection query and range walks VisibleItems, a depth-first list
 * rebuilt on each call, so a mark under a collapsed parent is not counted, which Collapse prevents
 * by clearing such marks. ApplyClick and Key turn gestures into mark changes and return, in order,
 * the notifications the owner should raise.
 */
#include "shell/tree_model.h"

#include <algorithm>

namespace mervane {

namespace {
// Returned by reference for an unknown id, so Children can hand back a const reference without
// building a vector; it must outlive the call, which a local would not.
const std::vector<TreeItemId> kNoChildren;
}

TreeItemId TreeModel::Insert(TreeItemId parent, std::string text, std::int64_t data, int image) {
    // Ids start at 1, so kNoItem (0) never names an item, and Clear leaves m_nextId as it is, so
    // no id is handed out twice.
    const TreeItemId id = m_nextId++;
    TreeItem item;
    item.text = std::move(text);
    item.data = data;
    item.image = image;
    item.parent = parent;
    m_items.emplace(id, std::move(item));
    (parent == kNoItem ? m_roots : m_items.at(parent).children).push_back(id);
    return id;
}

void TreeModel::Remove(TreeItemId id) {
    auto it = m_items.find(id);
    if (it == m_items.end()) return;
    // Iterates a copy because each recursive Remove erases that child from this very vector; `it`
    // stays valid, since erasing other elements of an unordered_map leaves it untouched.
    for (TreeItemId child : std::vector<TreeItemId>(it->second.children)) Remove(child);
    auto& siblings = it->second.parent == kNoItem ? m_roots : m_items.at(it->second.parent).children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    m_items.erase(id);
    // The anchor is left as it is; ApplyClick and Key test it with Contains before use.
    if (m_caret == id) m_caret = kNoItem;
}

void TreeModel::Clear() {
    m_items.clear();
    m_roots.clear();
    m_caret = kNoItem;
}

const std::vector<TreeItemId>& TreeModel::Children(TreeItemId id) const {
    if (id == kNoItem) return m_roots;
    auto it = m_items.find(id);
    return it == m_items.end() ? kNoChildren : it->second.children;
}

std::vector<TreeItemId> TreeModel::VisibleItems() const {
    std::vector<TreeItemId> out;
    // Pushed in reverse so the first root is popped first: roots [A, B] with A expanded over [C,
    // D] give A, C, D, B.
    std::vector<TreeItemId> stack(m_roots.rbegin(), m_roots.rend());
    while (!stack.empty()) {
        const TreeItemId id = stack.back();
        stack.pop_back();
        out.push_back(id);
        const TreeItem& item = m_items.at(id);
        // A collapsed item's children are skipped, and so are all their descendants, whatever
        // their own expanded flags.
        if (item.expanded) stack.insert(stack.end(), item.children.rbegin(), item.children.rend());
    }
    return out;
}

TreeItemId TreeModel::NextVisible(TreeItemId id) const {
    // Gives kNoItem for an unknown or hidden id and for the last visible item; each call rebuilds
    // the whole visible list.
    const auto visible = VisibleItems();
    auto it = std::find(visible.begin(), visible.end(), id);
    return it == visible.end() || it + 1 == visible.end() ? kNoItem : *(it + 1);
}

TreeItemId TreeModel::PrevVisible(TreeItemId id) const {
    const auto visible = VisibleItems();
    auto it = std::find(visible.begin(), visible.end(), id);
    return it == visible.end() || it == visible.begin() ? kNoItem : *(it - 1);
}

void TreeModel::Expand(TreeItemId id) {
    if (Contains(id)) m_items.at(id).expanded = true;
}

void TreeModel::Collapse(TreeItemId id) {
    if (!Contains(id)) return;
    m_items.at(id).expanded = false;
    // Clears the marks of every descendant, also below nested expanded items, but keeps their
    // expanded flags, so expanding again reopens the same branches.
    std::vector<TreeItemId> stack(m_items.at(id).children);
    while (!stack.empty()) {
        TreeItem& item = m_items.at(stack.back());
        stack.pop_back();
        item.marked = false;
        stack.insert(stack.end(), item.children.begin(), item.children.end());
    }
}

bool TreeModel::IsMarked(TreeItemId id) const {
    auto it = m_items.find(id);
    return it != m_items.end() && it->second.marked;
}

void TreeModel::SetMark(TreeItemId id, bool marked) {
    if (Contains(id)) m_items.at(id).marked = marked;
}

int TreeModel::SelectedCount() const {
    int n = 0;
    for (TreeItemId id : VisibleItems()) n += m_items.at(id).marked ? 1 : 0;
    return n;
}

TreeItemId TreeModel::FirstSelected() const {
    for (TreeItemId id : VisibleItems())
        if (m_items.at(id).marked) return id;
    return kNoItem;
}

TreeItemId TreeModel::NextSelected(TreeItemId after) const {
    const auto visible = VisibleItems();
    auto it = std::find(visible.begin(), visible.end(), after);
    if (it == visible.end()) return kNoItem;
    for (++it; it != visible.end(); ++it)
        if (m_items.at(*it).marked) return *it;
    return kNoItem;
}

std::vector<TreeItemId> TreeModel::SelectedItems() const {
    std::vector<TreeItemId> out;
    for (TreeItemId id : VisibleItems())
        if (m_items.at(id).marked) out.push_back(id);
    return out;
}

void TreeModel::ClearSelection() {
    for (TreeItemId id : VisibleItems()) m_items.at(id).marked = false;
}

void TreeModel::SelectRange(TreeItemId anchor, TreeItemId item) {
    const auto visible = VisibleItems();
    const auto a = std::find(visible.begin(), visible.end(), anchor);
    const auto b = std::find(visible.begin(), visible.end(), item);
    // When neither end is visible, the caret and the marks stay unchanged.
    if (a == visible.end() && b == visible.end()) return;
    m_caret = item;
    // With one end not visible the range runs from the visible end to the last visible item,
    // as walking the visible chain from the found end never meets the other.
    auto first = std::min(a, b);
    // Visible [A, B, C, D], anchor C, item A: first is A and last is C, so A, B and C are marked
    // and D is unmarked.
    auto last = (a == visible.end() || b == visible.end()) ? visible.end() - 1 : std::max(a, b);
    for (auto it = visible.begin(); it != visible.end(); ++it)
        m_items.at(*it).marked = it >= first && it <= last;
}

void TreeModel::SelectOnly(TreeItemId item) {
    ClearSelection();
    m_caret = item;
    SetMark(item, true);
}

std::vector<TreeNotify> TreeModel::ApplyClick(TreeItemId item, bool ctrl, bool shift) {
    std::vector<TreeNotify> out;
    if (!Contains(item)) return out;
    if (ctrl) {
        out.push_back({TreeNotifyCode::SelChanging, item});
        if (!IsMarked(item)) {
            m_caret = item;
            SetMark(item, true);
        } else {
            SetMark(item, false);
        }
        // Ctrl-clicking sets the anchor only when there is no valid one, so a later Shift-click
        // still extends from the earlier anchor; unmarking leaves the caret where it was.
        if (m_anchor == kNoItem || !Contains(m_anchor)) m_anchor = item;
    } else if (shift) {
        // When the caret is kNoItem as well, the anchor is not visible, so SelectRange marks from
        // the clicked item down to the last visible one.
        if (m_anchor == kNoItem || !Contains(m_anchor)) m_anchor = m_caret;
        SelectRange(m_anchor, item);
    } else {
        SelectOnly(item);
        m_anchor = item;
    }
    out.push_back({TreeNotifyCode::SelChanged, item});
    return out;
}

void TreeModel::RightPress(TreeItemId item) {
    // A right press keeps a selection of two or more items; with none or one selected, it moves
    // the selection to the pressed item.
    if (Contains(item) && SelectedCount() < 2) SelectOnly(item);
}

std::vector<TreeNotify> TreeModel::Key(TreeKey key, TreeItemId target, bool shift) {
    std::vector<TreeNotify> out;
    const bool upDown = key == TreeKey::Up || key == TreeKey::Down;
    if (!Contains(target)) target = kNoItem;
    if (!shift) {
        // An unshifted move first drops a multiple selection, then moves the single mark from the
        // old caret to the target.
        if (SelectedCount() > 1) ClearSelection();
        if (target != kNoItem) {
            // The ordinary move: the mark follows the caret.
            SetMark(m_caret, false);
            m_caret = target;
            SetMark(target, true);
        }
    } else if (target != kNoItem) {
        // Read before the caret moves. Page keys always recompute the range; Up or Down leave the
        // marks untouched when both the old caret and the target are already marked.
        const bool bothMarked = IsMarked(target) && IsMarked(m_caret);
        if (m_anchor == kNoItem || !Contains(m_anchor)) m_anchor = m_caret;
        m_caret = target;
        if (!upDown || !bothMarked) SelectRange(m_anchor, target);
        out.push_back({TreeNotifyCode::SelChanged, target});
    }
    // KeyDown is reported for Up and Down even when there is no target, with the key value chosen
    // by direction; Page keys report none.
    if (upDown) out.push_back({TreeNotifyCode::KeyDown, target, key == TreeKey::Up ? 0x26 : 0x28});
    return out;
}

}  // namespace mervane
