#pragma once

#include <functional>
#include <string>

namespace mervane {

class Ui;

// "【%s】组的内容已经被修改，需要保存该数据吗？", asked before a modified group of contacts or
// phrases is left (another group, a label edit, the close of the window): Yes saves it, No drops
// the changes, Cancel keeps it. True when the group may be left; a failed save keeps it too.
bool SettleModifiedGroup(Ui& ui, const std::string& group, const std::function<bool()>& save);

}  // namespace mervane
