#pragma once

// The SMS page's own words that the command line repeats (GBK).
namespace mervane::compose_texts {

inline constexpr const char* kForbidden = "您编辑的短信有敏感文字，敬请删除，谢谢。";
inline constexpr const char* kCompileFailed = "编译失败，请检查代码与起始行、终止行、表名称设置!";

}  // namespace mervane::compose_texts
