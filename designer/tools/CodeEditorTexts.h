// The string-table ids of the code editors' texts (engine/strings/
// code-editors.inc and the shared button texts; texts other windows show
// too are in DesignerTexts.h).
#pragma once

#include "designer/host/DesignerTexts.h"
#include "engine/CaptionTexts.h"  // the OK and Cancel texts

namespace vr {

inline constexpr int kTextEditorCaption = 53060;   // the text editor's caption
inline constexpr int kTextInsertExpression = 53061;
inline constexpr int kTextInsertDBField = 53062;
inline constexpr int kTextWordWrap = 53063;
inline constexpr int kTextShowScript = 53064;
inline constexpr int kTextExprCaption = 53700;     // the expression builder
inline constexpr int kTextExprGroup = 53701;
inline constexpr int kTextInsertGroup = 53702;
inline constexpr int kTextExprFields = 53703;
inline constexpr int kTextExprVariables = 53704;
inline constexpr int kTextExprFunctions = 53705;
inline constexpr int kTextFieldsHint = 55740;      // the field picker (captioned kTextInsertDataField)
inline constexpr int kTextVariablesCaption = 53440;
inline constexpr int kTextSystemVariables = 55075;  // the system category of the variable picker
inline constexpr int kTextFunctionsCaption = 53720;
inline constexpr int kTextAllFunctions = 55348;     // the root of the function tree
inline constexpr int kTextArgumentsCaption = 53730;
inline constexpr int kTextArgument = 53731;         // followed by " &1", " &2", " &3"

}  // namespace vr
