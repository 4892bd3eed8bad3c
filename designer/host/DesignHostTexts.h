// The texts the design-time report host and its data sets show in the main
// window's error dialog (code page 936 bytes), and the ids of its string
// table texts.
#pragma once

namespace vr {

inline constexpr const char* kSqlErrorCaption = "SQL\xD3\xEF\xBE\xE4\xB4\xED\xCE\xF3";  // SQL语句错误
inline constexpr const char* kSqlTextLabel = "SQL\xD3\xEF\xBE\xE4\xA3\xBA";            // SQL语句：
inline constexpr const char* kErrorLabel = "\xB4\xED\xCE\xF3\xA3\xBA";                  // 错误：
inline constexpr const char* kStoredProcCaption = "\xB4\xE6\xB4\xA2\xB9\xFD\xB3\xCC";   // 存储过程
// 存储过程错误：\n无法找到数据源定义！
inline constexpr const char* kNoProcSourceText =
    "\xB4\xE6\xB4\xA2\xB9\xFD\xB3\xCC\xB4\xED\xCE\xF3\xA3\xBA\n\xCE\xDE\xB7\xA8\xD5\xD2\xB5\xBD\xCA\xFD\xBE\xDD\xD4"
    "\xB4\xB6\xA8\xD2\xE5\xA3\xA1";
inline constexpr const char* kDataSourceCaption = "\xCA\xFD\xBE\xDD\xD4\xB4";  // 数据源
// 无法找到指定的结构：
inline constexpr const char* kNoStructureText = "\xCE\xDE\xB7\xA8\xD5\xD2\xB5\xBD\xD6\xB8\xB6\xA8\xB5\xC4\xBD\xE1\xB9\xB9\xA3\xBA";
// 数据源循环引用，无法建立： (a source over other sources that reaches itself)
inline constexpr const char* kSourceCycleText =
    "\xCA\xFD\xBE\xDD\xD4\xB4\xD1\xAD\xBB\xB7\xD2\xFD\xD3\xC3\xA3\xAC\xCE\xDE\xB7\xA8\xBD\xA8\xC1\xA2\xA3\xBA";
inline constexpr const char* kFreeErrorCaption = "\xD7\xCA\xD4\xB4\xCA\xCD\xB7\xC5\xB4\xED\xCE\xF3";  // 资源释放错误
// 请直接关闭窗口，并记录错误信息！
inline constexpr const char* kFreeErrorAdvice =
    "\xC7\xEB\xD6\xB1\xBD\xD3\xB9\xD8\xB1\xD5\xB4\xB0\xBF\xDA\xA3\xAC\xB2\xA2\xBC\xC7\xC2\xBC\xB4\xED\xCE\xF3\xD0\xC5"
    "\xCF\xA2\xA3\xA1";
// The category of variables an older designer put into reports ( Tamsin系统参数).
inline constexpr const char* kSystemParamsCategory = " Tamsin\xCF\xB5\xCD\xB3\xB2\xCE\xCA\xFD";

// String-table texts: the data window's caption and button, the category of
// the project's parameters among a report's variables (" 报表项目参数").
inline constexpr int kViewDataCaptionText = 1480;
inline constexpr int kViewDataButtonText = 1481;
inline constexpr int kProjectParamsCategoryText = 2220;
// A report link clicked in the designer's preview: "运行错误" / "设计状态无法
// 使用本功能，请在运行状态下使用！".
inline constexpr int kRunErrorCaptionText = 2221;
inline constexpr int kLinkWhileDesigningText = 2222;

// Name prefix of a procedure parameter that carries its own literal value.
inline constexpr const char* kProcedureParamValuePrefix = "LUMO_ProcedureParamValue_";

}  // namespace vr
