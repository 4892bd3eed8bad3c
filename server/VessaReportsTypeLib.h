// The identities of the report server's classes, as web applications and
// scripting hosts know them: library, interface and class ids, the dispatch
// ids of every method, the help strings, and the status codes that the C
// interface of libVessaReports.so answers in place of error results.
//
// These values are what callers compiled against the server rely on; they
// are defined here once and never change.
#pragma once

#include <cstdint>

namespace vr {

// ---- library ----
inline constexpr const char* kTlbLibraryName = "VessaReports";
inline constexpr const char* kTlbLibraryId = "{345AB7E8-34A1-4A37-9BA5-85E4658CAF6C}";
inline constexpr int kTlbLibraryMajorVersion = 1;
inline constexpr int kTlbLibraryMinorVersion = 0;
inline constexpr const char* kTlbLibraryHelp = "VessaReports Library";

// ---- interfaces and classes ----
inline constexpr const char* kIEngineId = "{4D841599-B7CA-4E0A-868D-64B69638D57B}";
inline constexpr const char* kIVessaReportsGlobalId = "{A87101E3-4508-463D-8103-F06EDFB14F6B}";
inline constexpr const char* kIDataEngineId = "{AFFD3DF6-1CB1-4437-B320-B3D2CAD71C98}";
inline constexpr const char* kEngineClassId = "{1F79F3BC-E084-4EF6-8C13-17B4D9F76E8C}";
inline constexpr const char* kDataEngineClassId = "{41623EF0-4CD9-4A1F-B4DD-9BE41872DF54}";
inline constexpr const char* kVessaReportsGlobalClassId = "{7D7D0E9C-E2DB-4BE9-8038-3D39A617ADDE}";

inline constexpr const char* kIEngineHelp = "Dispatch interface for Engine Object";
inline constexpr const char* kEngineHelp = "Engine Object";
inline constexpr const char* kIDataEngineHelp = "Interface for DataEngine Object";
inline constexpr const char* kDataEngineHelp = "DataEngine";
inline constexpr const char* kIVessaReportsGlobalHelp = "Dispatch interface for VessaReportsGlobal Object";
inline constexpr const char* kVessaReportsGlobalHelp = "VessaReportsGlobal Object";

// The class id of the viewer control that the page fragment's object tag names.
inline constexpr const char* kViewerControlClassId = "0E0F9E58-9524-4509-B71C-A06DE56A6D0B";

// The name under which a web application declares its project holder.
inline constexpr const char* kHolderStaticObjectName = "VessaReportsGlobal";

// ---- dispatch ids of IEngine ----
inline constexpr int32_t kDispOnStartPage = 201;
inline constexpr int32_t kDispOnEndPage = 202;
inline constexpr int32_t kDispCreateReportViewer = 204;
inline constexpr int32_t kDispInsertReport = 205;
inline constexpr int32_t kDispBindReports = 207;
inline constexpr int32_t kDispToStringBuffer = 208;
inline constexpr int32_t kDispSetReportParam = 210;
inline constexpr int32_t kDispGetDataEngine = 211;

// ---- dispatch ids of IVessaReportsGlobal ----
inline constexpr int32_t kDispSetReportProject = 201;
inline constexpr int32_t kDispSetIISName = 202;
inline constexpr int32_t kDispSetViewerVer = 203;
inline constexpr int32_t kDispGetIISName = 204;
inline constexpr int32_t kDispGetInstance = 205;
inline constexpr int32_t kDispGetInstanc = 206;
inline constexpr int32_t kDispSetDataBasePath = 207;
inline constexpr int32_t kDispLoadReportConfig = 208;
inline constexpr int32_t kDispSetServerPath = 209;

// ---- dispatch id of IDataEngine ----
inline constexpr int32_t kDispCreateNewDataEngine = 101;

}  // namespace vr
