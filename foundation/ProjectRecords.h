// The project file's elements and the records they are read into.
//
// A project file (N.ldr, an encoded XML document) lists the project's data
// sources, reports, parameters and script functions. One element of each
// list is read into a record, edited there (in the designer's dialogs) and
// written back. Reader and writer of each element sit side by side here so
// that a round trip is easy to follow:
//
//   Read...Node     initialise the record, then fill it from the element;
//   New...Node      build a fresh element from a record;
//   Update...Node   rewrite an existing element from a record, keeping the
//                   children the record does not describe.
//
// Every attribute is always written, empty or not. Readers take attributes
// by name without regard to case, and never require anything but the
// integer `Type` of reports and parameters.
//
// Lists inside a record (used sources, report parameters and functions, the
// data-source parameters) hold every child the element has: older builds
// stopped at 101 entries and dropped the rest without a word, so the next
// save lost them. Nothing here caps a list.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TOstraXMLNode2;

// Element and attribute names of the project file.
inline constexpr const char* kXmlProjectRoot = "OstraReports";
inline constexpr const char* kXmlDataSourceSets = "DataSourceSets";
inline constexpr const char* kXmlReports = "Reports";
inline constexpr const char* kXmlParams = "Params";
inline constexpr const char* kXmlFunctions = "Functions";
inline constexpr const char* kXmlReport = "Report";
inline constexpr const char* kXmlDataSource = "DataSource";
inline constexpr const char* kXmlParam = "Param";
inline constexpr const char* kXmlFunction = "Function";

// Name prefixes of the hidden components of one data source in the data
// module that holds the project's run-time data (by FindHiddenComponent's
// kind, below), and of the engine data set over it.
inline constexpr const char* kHiddenRealPrefix = "OstraHidden__Real_";
inline constexpr const char* kHiddenDataSourcePrefix = "OstraHidden__DataSource_";
inline constexpr const char* kHiddenXQueryPrefix = "OstraHidden__XQuery_";
inline constexpr const char* kHiddenAdapterPrefix = "vessa_";

// The kinds of hidden component FindHiddenComponent and
// FindDataSourceComponent look up: which prefix goes before the name.
enum THiddenKind : uint8_t {
  hkRawDataSet = 0,     // kHiddenRealPrefix: the data set that runs the source's SQL
  hkDataSource = 1,     // kHiddenDataSourcePrefix: the data source over the client data set
  hkXQuery = 2,         // kHiddenXQueryPrefix: the hidden query
  hkClientDataSet = 3,  // no prefix: the client data set named as the source (any other name as is)
};

// The connection a data source uses when it names none.
inline constexpr const char* kDefaultDataBaseName = "default";

// Types that mark a record not read from an element (the initial values).
inline constexpr uint8_t kReportTypeUnread = 2;
inline constexpr uint8_t kDataSourceTypeUnread = 4;
inline constexpr uint8_t kParamTypeUnread = 5;
inline constexpr uint8_t kFunctionResultTypeUnread = 4;

// Report types (a report element's Type, and a report host's ReportType).
inline constexpr uint8_t kDesignedReport = 0;   // a designed template (N.lrf)
inline constexpr uint8_t kAutomaticReport = 1;  // a table built from the first used data source
// AutoRunType of a report shown from a pre-built pages file (N.lhp).
inline constexpr uint8_t kAutoRunPrepared = 2;

// Data-source types (a data-source element's Type).
enum TDataSourceType : int32_t {
  dstSql = 0,              // SQL over the named connection
  dstStoredProc = 1,       // a stored procedure, named by the SQL text
  dstCustomStructure = 2,  // a data packet file under reports/datastructure/
  dstOverSources = 3,      // SQL over the data sources ParentSourceName lists
};

// Parameter types. The reader yields only string and any type (the
// designer's two choices); the others are what older files may name and
// what the parameters' data types are set from.
inline constexpr uint8_t kParamTypeInteger = 0;
inline constexpr uint8_t kParamTypeFloat = 1;
inline constexpr uint8_t kParamTypeString = 2;
inline constexpr uint8_t kParamTypeDate = 3;
inline constexpr uint8_t kParamTypeAny = 4;
// Result type of a function element that names none.
inline constexpr uint8_t kFunctionResultTypeDefault = 2;

struct TXmlReportParams {
  AnsiString Name;
};

struct TXmlFunctions {
  AnsiString Name;
};

// A report element. Type: 0 designed template, 1 automatic table report;
// AutoRunType 2 marks a report shown from a pre-built pages file. The
// scheduling values (AutoRun, AlreadyRun, the run-time operation) are carried
// unchanged.
struct TXmlReportInfo {
  AnsiString Name;
  AnsiString Path;         // the designer tree's folder captions joined by "."
  AnsiString DisplayName;
  uint8_t Type = kReportTypeUnread;
  AnsiString ProjectName;  // the project a report of a package comes from (run-time programs)
  std::vector<AnsiString> UseSources;           // data-source names
  std::vector<TXmlReportParams> ReportParams;   // project parameter names
  std::vector<TXmlFunctions> ReportFunctions;   // project function names
  uint8_t AutoRun = 0;
  bool AlreadyRun = false;
  int32_t TimeType = 0;
  int32_t weekNum = 1;
  int32_t dayNum = 1;
  int32_t hourNum = 1;
  int32_t minuteNum = 1;
  uint8_t AutoRunType = 0;

  int32_t UseSourceCount() const { return static_cast<int32_t>(UseSources.size()); }
  int32_t ReportParamCount() const { return static_cast<int32_t>(ReportParams.size()); }
  int32_t ReportFunctionCount() const { return static_cast<int32_t>(ReportFunctions.size()); }
};

struct TXmlDataParams {
  AnsiString Name;
  AnsiString Value;
  AnsiString Type;
};

struct TXmlDataSourceMastSourceInfo {
  AnsiString MastSourceName;
  AnsiString MastIndexName;
  AnsiString DetailIndexName;
};

// A data-source element. Type: 0 SQL over a named connection, 1 stored
// procedure, 2 custom data structure, 3 SQL over the sources that
// ParentSourceName lists (comma-separated). SourceDesc and DesignSourceDesc
// are base64 texts that the data-source forms and data sets encode; they are
// stored here as they are.
struct TXmlDataSourceRecord {
  AnsiString SourceName;
  AnsiString SourceInstanceName;
  AnsiString DisplayName;
  AnsiString ParentSourceName;
  AnsiString UseDataBase;
  uint8_t Type = kDataSourceTypeUnread;
  AnsiString SourceDesc;
  TXmlDataSourceMastSourceInfo MastSource;
  AnsiString Path;
  AnsiString ExpandClass;
  bool VisibleSQL = false;
  bool Active = false;
  std::vector<TXmlDataParams> DataParams;
  AnsiString DesignSourceDesc;

  int32_t DataParamCount() const { return static_cast<int32_t>(DataParams.size()); }
};

// A project parameter: Type 2 string, 4 any type. Value is stored as the
// base64 text of its text form.
struct TXmlParamInfo {
  AnsiString Name;
  AnsiString DisplayName;
  uint8_t Type = kParamTypeUnread;
  Variant Value;
};

// A script function: FunMessage is its description, FunDescInfo its body.
struct TXmlFunctionsInfo {
  AnsiString Name;
  AnsiString DisplayName;
  AnsiString FunMessage;
  AnsiString FunDescInfo;
  uint8_t ResultType = kFunctionResultTypeUnread;
};

// Initial values. InitParamInfo leaves Value as it was.
void InitReportInfo(TXmlReportInfo& info);
void InitDataSourceRecord(TXmlDataSourceRecord& rec);
void InitParamInfo(TXmlParamInfo& info);
void InitFunctionsInfo(TXmlFunctionsInfo& info);
// The initial record of the data source `name`: its source, instance and
// display names all `name`.
void InitDataSourceRecord(TXmlDataSourceRecord& rec, const AnsiString& name);

// Readers: initialise, then fill from node when one is given. The report and
// parameter readers raise EConvertError when `Type` is missing or not an
// integer of 0..255. ReadDataSourceNode writes "default" into an element
// whose UseDataBase is empty.
void ReadReportNode(const TOstraXMLNode2* node, TXmlReportInfo& info);
void ReadDataSourceNode(TOstraXMLNode2* node, TXmlDataSourceRecord& rec);
void ReadParamNode(const TOstraXMLNode2* node, TXmlParamInfo& info);
void ReadFunctionNode(const TOstraXMLNode2* node, TXmlFunctionsInfo& info);

// Writers of fresh elements, attributes and children in the file's order.
std::unique_ptr<TOstraXMLNode2> NewReportNode(const TXmlReportInfo& info);
std::unique_ptr<TOstraXMLNode2> NewDataSourceNode(const TXmlDataSourceRecord& rec);
std::unique_ptr<TOstraXMLNode2> NewParamNode(const TXmlParamInfo& info);
std::unique_ptr<TOstraXMLNode2> NewFunctionNode(const TXmlFunctionsInfo& info);

// Rewriting an element in place.
// Report: attributes; the four list children are removed and appended anew
// (UseSources, ReportParams, ReportFunctions, RunTimeOperation).
void UpdateReportNode(const TXmlReportInfo& info, TOstraXMLNode2& node);
// Data source: attributes; SourceDesc and DesignSourceDesc texts (appended
// when missing); DataParams removed and appended anew; MastSource in place
// (appended when missing).
void UpdateDataSourceNode(const TXmlDataSourceRecord& rec, TOstraXMLNode2& node);
// Parameter: attributes and value text; the legacy `Value` attribute goes.
void UpdateParamNode(const TXmlParamInfo& info, TOstraXMLNode2& node);
// Function: attributes and the texts of FunMessage and FunDescInfo
// (appended when missing).
void UpdateFunctionNode(const TXmlFunctionsInfo& info, TOstraXMLNode2& node);

// Matches a data source's parameters with the project's: DataParams gets one
// entry per parameter name, keeping the entries it had at those positions;
// an entry whose parameter has a project parameter (findParamNode gives its
// element, or none) takes that parameter's Name. Value and Type stay.
using TFindParamNode = std::function<const TOstraXMLNode2*(const AnsiString& name)>;
void FillDataParamNames(TXmlDataSourceRecord& rec, const std::vector<AnsiString>& paramNames,
                        const TFindParamNode& findParamNode);

// Booleans of the project file: "True"/"False" without regard to case, or a
// number (0 false, any other true); def for anything else.
bool ReadXmlBoolean(std::string_view text, bool def);

}  // namespace vr
