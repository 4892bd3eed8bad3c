// TvrReportLink: the report (TvrReport) as the engine's lower parts see it:
// the object base and the object kinds, the prepared pages, the name
// resolver, the data helpers, the export filters and the progress window.
// They reach the report that is designed, built, printed or drawn (the
// engine state's CurReport and MasterReport) through this link, so that they
// never include the report itself. The report is its one implementer.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;
class TStringList;
class TvrBuildContext;
class TvrDataset;
class TvrEMFPages;
class TvrObject;
class TvrReport;
class TvrView;
class Variant;
struct TRect;

class TvrReportLink {
 public:
  virtual ~TvrReportLink() = default;

  // The report as a component: its name, its owner.
  virtual TComponent& Component() = 0;
  // The report info's name.
  virtual const AnsiString& ReportInfoName() const = 0;
  // The report's data set (none: nullptr).
  virtual TvrDataset* ReportDataset() const = 0;
  // The running build's answers; none outside a build.
  virtual TvrBuildContext* RunningBuild() const = 0;
  // Whether the prepared pages keep their text objects' typed values.
  virtual bool KeepsTypedValues() const = 0;
  // The stop of the build, the print loop or the export at its next test.
  virtual bool IsTerminated() const = 0;
  virtual void Terminate() = 0;

  // The dictionary's variables: true when the name is one of them.
  virtual bool GetDictionaryValue(const AnsiString& name, Variant& value) = 0;
  virtual bool SetDictionaryValue(const AnsiString& name, const Variant& value) = 0;
  // The report's object of that name, and its template page N (1-based).
  virtual TvrObject* FindObject(const AnsiString& name) = 0;
  virtual TvrObject* PageObject(int pageNo) = 0;
  // Evaluates an expression (with an optional " #" format after it) and
  // formats its value by the current view's format word and format text.
  virtual AnsiString CalcFormattedValue(const AnsiString& expression) = 0;
  // Before an object prints; whether the report has a before-print handler.
  virtual void DoBeforePrint(TStringList& evaluatedText, TvrView* view) = 0;
  virtual bool HasBeforePrintHandler() const = 0;
  // During an export, an object's data and its text lines for the running
  // filter.
  virtual void ExportData(TvrView* view) = 0;
  virtual void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                              TvrView* view) = 0;
  // Wires prepared pages built by another report (a preview handed over)
  // to this report, as its own are.
  virtual void AdoptPreparedPages(TvrEMFPages& pages) = 0;
};

// The link of a report (nullptr for none); defined with the report.
TvrReportLink* ReportLinkOf(TvrReport* report);

}  // namespace vr
