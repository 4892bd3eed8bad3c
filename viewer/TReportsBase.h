// TReportsBase: one report project held in memory by the programs that run
// reports (the viewer control, the batch tool, the report server): the
// project's XML document with its four sections (data sources, reports,
// parameters, functions), the data module that owns the run-time data-source
// components, the report host that keeps the project functions, the error
// dialog's settings and the saved print settings.
//
// It reads the project file that the designer writes and never writes the
// file. Programs that receive packages start from an empty project document
// and merge the sections of every package into it, so reports, data sources,
// parameters and functions of several packages live side by side.
//
// No window: the error dialog goes through the common dialogs' factory, which
// a headless program answers at once.
//
// Names of reports, parameters and functions compare after lower-casing ASCII
// letters; data-source names and component names without regard to case.
#pragma once

#include <functional>
#include <memory>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/TComponent.h"
#include "viewer/TPrinterParam.h"

namespace vr {

class TOstraReportBase;
class TfProgressForm;
class TvrHostControl;
class TVessaParser;
class TxQuery;

// Prefixes of the hidden components of a data source, by FindHiddenComponent's
// Kind (0, 1, 2; any other Kind: the name itself).
inline constexpr const char* kHiddenXQueryPrefix = "OstraHidden__XQuery_";
inline constexpr const char* kHiddenAdapterPrefix = "vessa_";
// The project version of a root without a readable `Ostraversion`, the last
// version with a legacy connection element, and the one WriteProjectHeader sets.
inline constexpr int kUnversionedProject = 10;
inline constexpr int kLastLegacyConnectionVersion = 30;
inline constexpr int kCurrentProjectVersion = 36;
inline constexpr const char* kXmlLegacyConnection = "BaseDataConnection";
inline constexpr const char* kXmlProjectVersion = "Ostraversion";

template <class Rec>
using TMergeEvent = std::function<void(const Rec& rec, bool& exists, bool before)>;
using TReportErrorEvent = std::function<void(const AnsiString& caption, const AnsiString& message,
                                             const AnsiString& detailTitle, bool flag)>;

class TReportsBase : public TComponent, public TPrintSettings {
 public:
  VR_CLASS_NAME(TReportsBase)
  explicit TReportsBase(TComponent* owner = nullptr);
  ~TReportsBase() override;

  uint8_t ProjectVersion = 0;
  int32_t ErrorAutoCloseSeconds = 10;
  AnsiString CurrProjectName;  // full path of the project file
  bool IsNewProject = false;
  TVessaParser* StringParser;  // owned (a child component)
  std::unique_ptr<TOstraXMLParser2> XmlParser;
  TOstraXMLNode2* BaseDataConnection = nullptr;  // projects of version 30 or lower
  TOstraXMLNode2* XmlReportsRoot = nullptr;
  TOstraXMLNode2* XmlDataSourcesRoot = nullptr;
  TOstraXMLNode2* XmlParamsRoot = nullptr;
  TOstraXMLNode2* XmlFunsRoot = nullptr;
  TReportErrorEvent OnReportError;
  bool ShowErrorDialog = true;
  TComponent* CustomerData = nullptr;  // the data module of the run-time data sources; not owned
  TMergeEvent<TXmlDataSourceRecord> OnMergeDataSource;
  TMergeEvent<TXmlReportInfo> OnMergeReport;
  TMergeEvent<TXmlParamInfo> OnMergeParam;
  TMergeEvent<TXmlFunctionsInfo> OnMergeFunction;
  TOstraReportBase* ReportHost = nullptr;  // keeps the project functions; not owned
  TfProgressForm* ProgressForm = nullptr;  // lent to hosts and server requests; not owned
  TvrHostControl* DesignerParent = nullptr;
  TvrHostControl* PreviewParent = nullptr;  // none: a report previews in a window of its own

  // ---- overridable operations ----
  virtual TOstraReportBase* GetReportHost() = 0;
  // Loads CurrProjectName, scrambled first and then plain (only the second
  // failure reaches the caller), reads the header and lets the report host
  // load the project functions.
  virtual void OpenProject();
  virtual void CloseProject();
  virtual void CopyProjectVersion(const TOstraXMLNode2* sourceRoot);
  virtual AnsiString GetCurrReportFileName() { return {}; }
  virtual void LinkMasterDataSource(const TXmlDataSourceRecord&) {}
  virtual void FreeReportDataSources(TOstraReportBase& host);
  virtual void FreeDataSourceObjects(const AnsiString& sourceName);
  virtual AnsiString GetAppPath() { return {}; }
  virtual AnsiString GetReportFileName(const TOstraXMLNode2* reportNode);
  virtual AnsiString GetReportInfoFileName(const TXmlReportInfo& info);
  virtual void ApplyParamTypes(TParameters& params);
  virtual void EditSqlParamValues(const AnsiString&) {}
  virtual void EditParamValues(TParameters&, const AnsiString&) {}
  virtual void ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle,
                               bool flag);
  virtual bool WriteProjectHeader();

  void ReadProjectHeader();
  void SetErrorAutoCloseSeconds(int32_t value);

  // ---- lookups (none when the section or the data module is missing) ----
  TOstraXMLNode2* FindDataSourceNode(const AnsiString& sourceName) const;
  void ReadDataSourceByName(const AnsiString& sourceName, TXmlDataSourceRecord& rec) const;
  TOstraXMLNode2* FindReportNode(const AnsiString& name) const;
  TOstraXMLNode2* FindParamNode(const AnsiString& name) const;
  TOstraXMLNode2* FindFunctionNode(const AnsiString& name) const;
  TComponent* FindHiddenComponent(const AnsiString& name, uint8_t kind) const;
  TComponent* FindDataSourceComponent(const TXmlDataSourceRecord& rec, uint8_t kind) const;

  // ---- writers of elements (appended to their section, which must exist) ----
  TOstraXMLNode2* AddReportNode(const TXmlReportInfo& info);
  TOstraXMLNode2* AddDataSourceNode(const TXmlDataSourceRecord& rec);
  TOstraXMLNode2* AddParamNode(const TXmlParamInfo& info);
  TOstraXMLNode2* AddFunctionNode(const TXmlFunctionsInfo& info);

  // ---- merging the sections of another document ----
  // An entry whose name is present is kept and the arriving one dropped,
  // unless the section's handler clears Exists in its first call; a name
  // repeated inside one source is appended once.
  void MergeDataSources(const TOstraXMLNode2& sourceRoot);
  void MergeReports(const TOstraXMLNode2& sourceRoot);
  void MergeParams(const TOstraXMLNode2& sourceRoot);
  void MergeFunctions(const TOstraXMLNode2& sourceRoot);

  // ---- parameters ----
  // The value of the first parameter of that name (either case); an empty
  // text when there is none.
  Variant GetParamValue(const AnsiString& name) const;
  void SetParamValue(const AnsiString& name, const AnsiString& value);
  // SQL as text, for a caller that hands the text on without binding: each
  // ":name" marker becomes one literal of its parameter's value that no
  // character of the value can end. A name that params lacks raises
  // EDatabaseError; text is assigned and params emptied in every case.
  void ExpandSqlParams(const AnsiString& sql, TParameters& params, AnsiString& text);
  // The same values bound to a query that runs the SQL itself (over SQLite or
  // ODBC): the query gets the SQL with its markers and one parameter per
  // marker name, so no value is ever spliced into the text. Same rows as the
  // text form; same errors; params emptied in every case.
  void BindSqlParams(const AnsiString& sql, TParameters& params, TxQuery& query);

 private:
  template <class Rec, class Read, class Find, class Add>
  void MergeSection(const TOstraXMLNode2& sourceRoot, const char* section, const TMergeEvent<Rec>& event, Read read,
                    Find find, Add add);
  TOstraXMLNode2* FindNamedChild(const TOstraXMLNode2* section, const AnsiString& name) const;
};

// The literal the text form of ExpandSqlParams writes for one parameter.
AnsiString SqlParamLiteral(const TParameter& param);

}  // namespace vr
