// The string-table ids of the viewer control's window (texts in
// engine/strings/viewer-control.inc).
#pragma once

namespace vr {

inline constexpr int kTextControlCaption = 1970;      // the form: "数据分析"
inline constexpr int kTextViewerPanel = 1971;         // Panel5: "报表浏览器"
inline constexpr int kTextClose = 1972;               // ExitB
inline constexpr int kTextFilter = 1973;              // ControlDataBtn
inline constexpr int kTextPrintReports = 1974;        // BitBtn1 (first caption)
inline constexpr int kTextZoomFirst = 1975;           // the ten zoom items, 1975 .. 1984
inline constexpr int kTextDeleteView = 1985;          // PopDelViewPage
inline constexpr int kTextRebuildView = 1986;         // PopDeviewPage
inline constexpr int kTextReleasingReports = 1987;    // the progress window while the engine closes
inline constexpr int kTextFilterErrorCaption = 1988;
inline constexpr int kTextFilterErrorMessage = 1989;
inline constexpr int kTextPrintReportsAgain = 2084;   // BitBtn1 (second caption)
inline constexpr int kTextSubmitData = 2085;          // SubmitDataBtn
inline constexpr int kTextMenuPrint = 2088;
inline constexpr int kTextMenuPrintSetup = 2089;
inline constexpr int kTextMenuShowDialog = 2090;
inline constexpr int kTextMenuAutoLoad = 2091;
inline constexpr int kTextMenuSaveDefault = 2092;
inline constexpr int kTextMenuSaveAs = 2093;
inline constexpr int kTextMenuLoad = 2094;
inline constexpr int kTextDefaultPrintSetting = 2095;  // the first saved setting's item
inline constexpr int kTextMenuClear = 2096;
inline constexpr int kTextPrintSettingName = 2097;     // caption and prompt of the name box
inline constexpr int kTextHide = 2217;                 // the progress window's button

}  // namespace vr
