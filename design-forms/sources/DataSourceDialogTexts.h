// Text ids and limits of the design forms' data-source dialogs, defined once
// for the dialogs and their tests.
#pragma once

#include <cstddef>

namespace vr {

// Captions of the dialogs.
inline constexpr int kEditDataSourceCaptionText = 1180;
inline constexpr int kShowSQLCaptionText = 1450;
inline constexpr int kEditParamCaptionText = 1511;
inline constexpr int kMastDataSourceCaptionText = 1540;
inline constexpr int kSelectMastFieldCaptionText = 1550;
inline constexpr int kCustDataCaptionText = 1600;
inline constexpr int kProcedureCaptionText = 1670;
// A new structure line's name.
inline constexpr int kNewStructFieldText = 1608;
// Messages and their captions (a name that is no identifier: the main
// window's kInvalidNameText).
inline constexpr int kFillEveryFieldText = 2176;       // every field must be filled
inline constexpr int kAlreadyExistsText = 2232;        // "... already exists"
inline constexpr int kSourceExistsCaptionText = 2230;
inline constexpr int kSourceWordText = 2231;
inline constexpr int kParamExistsCaptionText = 2236;
inline constexpr int kParamWordText = 2237;
inline constexpr int kFunctionExistsCaptionText = 2238;
inline constexpr int kFunctionWordText = 2239;
inline constexpr int kNameFirstText = 2242;            // the structure button without a name
inline constexpr int kErrorPrefixText = 2215;          // "错误：", also a caption
inline constexpr int kWidthNotNumberText = 2243;
inline constexpr int kLinkErrorText = 1549;
inline constexpr int kLinkCaptionText = 2194;
inline constexpr int kStructFolderErrorText = 2199;
inline constexpr int kProcedureWordText = 2189;        // caption of the procedure editor's messages
inline constexpr int kProcedureChoiceErrorText = 1689;
inline constexpr int kParamPrefixText = 1687;
inline constexpr int kUndeclaredParamText = 1688;
inline constexpr int kLoadingProceduresText = 2245;
inline constexpr int kHideText = 2217;                 // the progress window's button
inline constexpr int kDefaultDatabaseText = 1665;
inline constexpr int kOtherDatabaseText = 1666;
inline constexpr int kTooManyProcParamsText = 56476;

// The most parameters a data source keeps.
inline constexpr size_t kMaxDataSourceParams = 101;
// The name prefix of a fixed procedure parameter value.
inline constexpr const char* kProcFixedValueName = "LUMO_ProcedureParamValue_";
// The name of a procedure's unnamed return value.
inline constexpr const char* kReturnCursorName = "Return_CURSOR";

}  // namespace vr
