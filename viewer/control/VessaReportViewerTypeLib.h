// The identities of the report viewer control, as pages and scripting hosts
// know it: the library, interface, event-interface and class ids, their help
// texts and versions, the class's registration settings, and the dispatch
// id of every property, method and event of IVessaReportFormX.
//
// Pages compiled against the control call it by these numbers; they are
// defined here once and never change. (The names sit in their own namespace
// because the report server's library numbers its own members with the same
// kind of names.)
#pragma once

#include <cstdint>

namespace vr::formx {

// ---- library ----
inline constexpr const char* kLibraryName = "VessaReportViewer";
inline constexpr const char* kLibraryId = "{DEDFC879-5EA8-4B8C-ADBF-541B01B54DB8}";
inline constexpr int kLibraryMajorVersion = 1;
inline constexpr int kLibraryMinorVersion = 0;

// The file version the library states (GetVessaVersion answers its digits
// as one number, kVessaViewerVersion of the control).
inline constexpr int kFileVersion[4] = {2, 1, 9, 1};

// ---- interfaces and class ----
inline constexpr const char* kInterfaceName = "IVessaReportFormX";
inline constexpr const char* kInterfaceId = "{E2D06E1D-9243-4DB5-A088-370DA00EAFB8}";
inline constexpr const char* kInterfaceHelp = "VessaReportFormX Control";
inline constexpr const char* kEventsName = "IVessaReportFormXEvents";
inline constexpr const char* kEventsId = "{373D4BDF-243E-488B-B137-6542FEE67451}";
inline constexpr const char* kEventsHelp = "VessaReportFormX Control";
inline constexpr const char* kClassName = "VessaReportFormX";
inline constexpr const char* kClassId = "{0E0F9E58-9524-4509-B71C-A06DE56A6D0B}";
inline constexpr const char* kClassHelp = "VessaReportViewer Control";

// ---- the class's registration settings ----
inline constexpr int kToolboxBitmap = 2;
inline constexpr uint32_t kMiscStatusSimpleFrame = 0x10000;  // holds other controls as a frame
inline constexpr uint32_t kMiscStatusActsLikeLabel = 0x2000;  // takes no focus of its own
inline constexpr uint32_t kMiscStatus = kMiscStatusSimpleFrame | kMiscStatusActsLikeLabel;  // 0x12000
inline constexpr const char* kThreadingModel = "Apartment";

// ---- dispatch ids of the properties ----
inline constexpr int32_t kDispVisible = 201;
inline constexpr int32_t kDispAutoScroll = 202;
inline constexpr int32_t kDispAutoSize = 203;
inline constexpr int32_t kDispAxBorderStyle = 204;
inline constexpr int32_t kDispCaption = -518;  // the standard caption id
inline constexpr int32_t kDispColor = -501;    // the standard back-colour id
inline constexpr int32_t kDispFont = -512;     // the standard font id
inline constexpr int32_t kDispKeyPreview = 205;
inline constexpr int32_t kDispPixelsPerInch = 206;
inline constexpr int32_t kDispPrintScale = 207;
inline constexpr int32_t kDispScaled = 208;
inline constexpr int32_t kDispActive = 209;  // read-only
inline constexpr int32_t kDispDropTarget = 210;
inline constexpr int32_t kDispHelpFile = 211;
inline constexpr int32_t kDispScreenSnap = 212;
inline constexpr int32_t kDispSnapBuffer = 213;
inline constexpr int32_t kDispDoubleBuffered = 214;
inline constexpr int32_t kDispAlignDisabled = 215;           // read-only
inline constexpr int32_t kDispVisibleDockClientCount = 216;  // read-only
inline constexpr int32_t kDispEnabled = -514;  // the standard enabled id

// ---- dispatch ids of the methods ----
inline constexpr int32_t kDispReportInit = 217;
inline constexpr int32_t kDispRePreviewReport = 218;
inline constexpr int32_t kDispGetParamValue = 219;
inline constexpr int32_t kDispInitApplication = 220;
inline constexpr int32_t kDispSetParamValue = 221;
inline constexpr int32_t kDispPrintOstraReport = 222;
inline constexpr int32_t kDispCloseApplicaion = 223;
inline constexpr int32_t kDispVessaReportViewerType = 224;
inline constexpr int32_t kDispInitVessaReportViewerEngine = 225;
inline constexpr int32_t kDispInsertReport = 226;
inline constexpr int32_t kDispPutReportParam = 227;
inline constexpr int32_t kDispLocal_LoadReportProject = 228;
inline constexpr int32_t kDispShowVessaReportForm = 229;
inline constexpr int32_t kDispInitReportEngineParams = 230;
inline constexpr int32_t kDispSubmitReportData = 231;
inline constexpr int32_t kDispCloseErrorFormNum = 232;
inline constexpr int32_t kDispExportToFile = 233;
inline constexpr int32_t kDispGetPageCount = 234;
inline constexpr int32_t kDispsetPrinter = 235;
inline constexpr int32_t kDispGetVessaVersion = 236;

// ---- dispatch ids of the events ----
inline constexpr int32_t kEventOnActivate = 201;
inline constexpr int32_t kEventOnClick = 202;
inline constexpr int32_t kEventOnCreate = 203;
inline constexpr int32_t kEventOnDblClick = 204;
inline constexpr int32_t kEventOnDestroy = 205;
inline constexpr int32_t kEventOnDeactivate = 206;
inline constexpr int32_t kEventOnKeyPress = 207;  // Key: 16-bit integer, in and out
inline constexpr int32_t kEventOnPaint = 208;

}  // namespace vr::formx
