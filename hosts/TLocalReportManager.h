// TLocalReportManager: the viewer control's two ways of getting a report
// package. In URL mode it keeps the address and the query of the request to
// the server page; in local project mode it reads a project file from the
// local disk and builds the project part of a package itself, report by
// report, so that reports can be shown without a server. Templates and data
// packets are not copied: the engine reads them where they lie (the
// project's `reports` folder and the data-source folder).
//
// The package text is built by concatenation. Every attribute value goes
// through one writer that keeps the text readable by the package parser:
// a value holding a double quote is delimited with apostrophes, and a name
// or value that no delimiter could protect is refused (the fragment is not
// added). Names that become file names are checked before a path is built
// from them; an unusable name answers no path, as a missing file would.
//
// One instance per engine context (LocalReportManager()).
#pragma once

#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TOstraXMLParser2;
class TOstraXMLNode2;

// The declaration every package text starts with.
inline constexpr const char* kLocalPackageDecl = "<?xml version=\"1.0\" encoding=\"GB2312\" ?>";
// The display name and type of a parameter the page hands to local mode.
inline constexpr const char* kLocalParamDisplayName = "LocalViewerParam";
inline constexpr const char* kLocalParamType = "2";
// Project version assumed when the file names none (or no number).
inline constexpr int kLocalDefaultProjectVersion = 10;
// Extension of the project file, and the folder of its templates.
inline constexpr const char* kLocalProjectExt = ".ldr";
inline constexpr const char* kLocalReportsFolder = "reports";
// Control parameters that set the local project's paths.
inline constexpr const char* kLocalParamProjectPath = "Local_ReportProjectPath";
inline constexpr const char* kLocalParamProjectName = "Local_ReportProjectName";
inline constexpr const char* kLocalParamDataSourcePath = "Local_ReportDataSourcePath";
// The query name of the report in URL mode.
inline constexpr const char* kUrlReportNameKey = "Ostra_ReportName";

class TLocalReportManager {
 public:
  TLocalReportManager();
  ~TLocalReportManager();
  TLocalReportManager(const TLocalReportManager&) = delete;
  TLocalReportManager& operator=(const TLocalReportManager&) = delete;

  TStringList ParamItems;       // fragments of the Params section, one per parameter
  TStringList ReportItems;      // fragments of the Reports section, one per report
  TStringList DataSourceItems;  // fragments of DataSourceSets, one per source per report
  TStringList FunctionItems;    // fragments of Functions, one per report (all its functions)
  int ProjectVersion = kLocalDefaultProjectVersion;  // the loaded project's Ostraversion (a byte)
  std::unique_ptr<TOstraXMLParser2> XmlParser;       // the loaded project; owned
  // Sections of the loaded project (none when missing); owned by XmlParser.
  TOstraXMLNode2* XmlReportsRoot = nullptr;
  TOstraXMLNode2* XmlDataSourcesRoot = nullptr;
  TOstraXMLNode2* XmlParamsRoot = nullptr;
  TOstraXMLNode2* XmlFunsRoot = nullptr;
  // Package header values.
  AnsiString HosAddress;
  AnsiString Port = "80";
  AnsiString ContextPath;
  AnsiString PageType = "0";  // 0 JSP, 1 ASP, 2 ASP.NET
  AnsiString ProjectPath;     // folder of the project file, ending with a separator
  AnsiString ProjectName;     // project file name without its extension
  AnsiString DataSourcePath;  // folder of the data files, ending with a separator
  AnsiString PageUrl;         // URL mode: the page that returns packages
  AnsiString QueryText;       // URL mode: name=value pairs joined by "&"
  bool UrlMode = true;

  // Loads ProjectPath + ProjectName + ".ldr", scrambled and then plain (the
  // error of the second load reaches the caller); nothing when ProjectPath
  // is empty.
  void LoadProject();
  // Empties the four fragment lists; the project stays loaded.
  void Clear();
  // Appends the fragments of one report of the loaded project, its data
  // sources and its functions. Unknown names add nothing; so does a report
  // whose names cannot be written into a package.
  void AddReport(const AnsiString& reportName);
  // Appends a string parameter; false (nothing added) for a name holding
  // '"', '<' or '>', or a value holding both quote characters.
  bool AddLocalParam(const AnsiString& name, const AnsiString& value);
  // A fresh 7-character id from the clock and a random number.
  AnsiString NewInstanceID();
  // The package text: header, Reports, DataSourceSets, Params, Functions.
  AnsiString BuildPackageXml();

  // Lookups in the loaded project: data sources by SourceName without
  // regard to case; reports and functions by Name after lower-casing.
  TOstraXMLNode2* FindDataSourceNode(const AnsiString& sourceName) const;
  TOstraXMLNode2* FindReportNode(const AnsiString& name) const;
  TOstraXMLNode2* FindFunctionNode(const AnsiString& name) const;

  // Where the engine reads a report's template or prepared pages (ext
  // ".lrf" or ".lhp") and a data source's packet (".xml") in local mode;
  // empty, as for a missing file, when the name is not a plain file name.
  AnsiString ReportFile(const AnsiString& reportName, const AnsiString& ext) const;
  AnsiString DataSourceFile(const AnsiString& sourceName) const;

  static AnsiString JoinLines(const TStringList& list);
};

// The current engine context's manager.
TLocalReportManager& LocalReportManager();


// One attribute as the package writer puts it: a space, the name, "=" and
// the value delimited by double quotes (apostrophes when the value holds a
// double quote). False, with out unchanged, when the name holds '"', '<',
// '>', '\'', '=' or a blank, or the value holds both quote characters.
bool AppendPackageAttribute(AnsiString& out, const AnsiString& name, const AnsiString& value);

}  // namespace vr
