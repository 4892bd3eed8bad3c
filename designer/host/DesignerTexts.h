// The string-table ids of texts that several of the designer's windows
// show (engine/strings/; the texts are given beside their ids).
#pragma once

namespace vr {

inline constexpr int kTextErrorCaption = 55206;      // "错误": the caption of an error message
inline constexpr int kTextNone = 55076;              // "[无]": the entry that chooses nothing
// "插入表达式": the hint of a button that opens the expression builder.
inline constexpr int kTextExpressionButton = 53575;
inline constexpr int kTextCut = 53091;               // "剪切"
inline constexpr int kTextCopy = 53092;              // "复制"
inline constexpr int kTextPaste = 53093;             // "粘贴"
inline constexpr int kTextInsertDataField = 53450;   // "插入数据字段": the caption of the data field list

}  // namespace vr
