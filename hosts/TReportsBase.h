// TReportsBase: one report project held in memory by the programs that run
// reports (the viewer control, the batch tool, the report server): the
// project's XML document with its four sections (data sources, reports,
// parameters, functions), the data module that owns the run-time data-source
// components, the report host that keeps the project functions, the error
// dialog's settings and the saved print settings.
//
// It is the project document of foundation/TProjectDocument.h with what only
// the run-time programs do. It reads the project file that the designer
// writes and never writes the file. Programs that receive packages start
// from an empty project document and merge the sections of every package
// into it, so reports, data sources, parameters and functions of several
// packages live side by side.
//
// No window: the error dialog goes through the common dialogs' factory, which
// a headless program answers at once.
//
// Names of reports, parameters and functions compare after lower-casing ASCII
// letters; data-source names and component names without regard to case.
#pragma once

#include <functional>
#include <memory>

#include "foundation/TProjectDocument.h"
#include "platform/data/TParameters.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TPrintSettings.h"

namespace vr {

class TDataSet;
class TDataSource;
class TfProgressForm;
class TvrHostControl;
class TxQuery;

template <class Rec>
using TMergeEvent = std::function<void(const Rec& rec, bool& exists, bool before)>;

class TReportsBase : public TProjectDocument, public TPrintSettings {
 public:
  VR_CLASS_NAME(TReportsBase)
  explicit TReportsBase(TComponent* owner = nullptr);
  ~TReportsBase() override;

  TMergeEvent<TXmlDataSourceRecord> OnMergeDataSource;
  TMergeEvent<TXmlReportInfo> OnMergeReport;
  TMergeEvent<TXmlParamInfo> OnMergeParam;
  TMergeEvent<TXmlFunctionsInfo> OnMergeFunction;
  TOstraReportBase* ReportHost = nullptr;  // keeps the project functions; not owned
  TfProgressForm* ProgressForm = nullptr;  // lent to hosts and server requests; not owned
  TvrHostControl* DesignerParent = nullptr;
  TvrHostControl* PreviewParent = nullptr;  // none: a report previews in a window of its own

  // ---- overridable operations ----
  TOstraReportBase* GetReportHost() override = 0;
  // Loads CurrProjectName, scrambled first and then plain (only the second
  // failure reaches the caller, with no project left open), reads the header
  // and lets the report host load the project functions.
  void OpenProject() override;
  // The run-time form of a report element: the project it came from and its
  // used sources.
  TOstraXMLNode2* AddReportNode(const TXmlReportInfo& info) override;

  // ---- merging the sections of another document ----
  // An entry whose name is present is kept and the arriving one dropped,
  // unless the section's handler clears Exists in its first call; a name
  // repeated inside one source is appended once.
  void MergeDataSources(const TOstraXMLNode2& sourceRoot);
  void MergeReports(const TOstraXMLNode2& sourceRoot);
  void MergeParams(const TOstraXMLNode2& sourceRoot);
  void MergeFunctions(const TOstraXMLNode2& sourceRoot);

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

 protected:
  TProjectHostLink* FunctionsHost() override { return ReportHost; }

 private:
  template <class Rec, class Read, class Find, class Add>
  void MergeSection(const TOstraXMLNode2& sourceRoot, const char* section, const TMergeEvent<Rec>& event, Read read,
                    Find find, Add add);
};

// The literal the text form of ExpandSqlParams writes for one parameter.
AnsiString SqlParamLiteral(const TParameter& param);

// The master data source component of a master's record, built when the
// caller builds data sources on demand; nil when there is none.
using TMasterSourceLookup = std::function<TDataSource*(const TXmlDataSourceRecord& master)>;

// Links the detail data set of the data source rec to the master its
// MastSource names, as the designer and every run-time project do: the
// master's data source, the master fields rec.MastIndexName, and an index
// named rec.SourceName + "_IndexDef" over the fields of rec.DetailIndexName
// (ParseDetailIndex) that replaces one of that name and becomes the detail's
// index. Nothing happens without the detail, a master that the document
// holds, or the master's data source.
void LinkMasterDataSource(const TProjectDocument& document, TDataSet* detail, const TXmlDataSourceRecord& rec,
                          const TMasterSourceLookup& masterSource);

}  // namespace vr
