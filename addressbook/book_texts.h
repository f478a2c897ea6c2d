#pragma once

// The address book's questions and messages (GBK), as the page and the command line show them.
namespace mervane::book_texts {

// Asked before another group becomes current or a label edit starts; %s: the group.
extern const char* const kSaveGroupQuestion;  // "【%s】组的内容已经被修改，需要保存该数据吗？"
extern const char* const kDeleteGroupsQuestion;  // "您确定要删除当前数据吗?"
extern const char* const kDeleteCardsQuestion;   // "确定要删除选定的名单吗?"
extern const char* const kMoveCardsQuestion;     // "确定要移动选定的名单吗?"
extern const char* const kRestoreQuestion;  // "还原名片会覆盖当前名片列表，您确定要还原吗？"
extern const char* const kMoveFailed;    // "移动名单失败！"
extern const char* const kFindPrompt;    // "请输入客户姓名"
extern const char* const kNotFound;      // "未找到该用户！"
extern const char* const kNewCardName;   // "新名单": the row a new card starts as
extern const char* const kBackupFilter;  // "名片文件(*.cmp)|*.cmp|所有文件(*.*)|*.*||"
extern const char* const kExcelFilter;   // "Excel文件(*.xls)|*.xls|所有文件(*.*)|*.*||"
// Our own, where the program used to fail silently.
extern const char* const kSaveFailed;        // "保存名片失败！"
extern const char* const kBackupFailed;      // "备份名片失败！"
extern const char* const kRestoreFailed;     // "名片文件已损坏，未做任何还原！"
extern const char* const kGroupNameRefused;  // "组名不能包含/\\等特殊字符！"

}  // namespace mervane::book_texts
