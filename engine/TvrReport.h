// TvrReport: the report component. It binds the names of expressions and
// scripts to its world while it is built: its dictionary, the system
// variables, script variables, object properties and named constants, and
// routes function calls to the registered function libraries.
#pragma once

#include <functional>

#include "engine/TvrView.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/DateTime.h"

namespace vr {

class TvrBuildContext;
struct TRect;

class TvrReport : public TComponent {
 public:
  VR_CLASS_NAME(TvrReport)
  using TDetailEvent = std::function<void(const AnsiString& parName, Variant& parValue)>;
  using TFunctionEvent = std::function<void(const AnsiString& name, const Variant& p1, const Variant& p2,
                                            const Variant& p3, Variant& val)>;

  using TComponent::TComponent;

  bool FinalPass = false;
  bool Terminated = false;  // set to stop the build at its next test

  // Report info.
  AnsiString ReportComment;
  AnsiString ReportName;
  AnsiString ReportAuthor;
  AnsiString ReportVersionMajor, ReportVersionMinor, ReportVersionRelease, ReportVersionBuild;
  TDateTime ReportCreated = 0;
  TDateTime ReportModified = 0;

  TDetailEvent OnGetValue;
  TFunctionEvent OnUserFunction;

  // The running build's answers (not owned); none outside a build.
  TvrBuildContext* BuildContext = nullptr;

  // The value callback of the global parser during a build.
  void GetVariableValue(const AnsiString& name, Variant& value);
  void GetSystemVariable(const AnsiString& name, Variant& value);
  // The function callback of the global parser during a build.
  void CallReportFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                          Variant& value);
  void CallScriptProcedure(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                           Variant& value);
  // Makes the global parser's callbacks this report's.
  void BindGlobalParser();

  // The dictionary's variables: true when the name is one of them.
  virtual bool GetDictionaryValue(const AnsiString& name, Variant& value) { return false; }
  virtual bool SetDictionaryValue(const AnsiString& name, const Variant& value) { return false; }
  // The report's object of that name, and its template page N (1-based).
  virtual TvrObject* FindObject(const AnsiString& name) { return nullptr; }
  virtual TvrObject* PageObject(int pageNo) { return nullptr; }

  // Evaluates an expression (with an optional " #" format after it) and
  // formats its value by the current view's format word and format text.
  AnsiString CalcFormattedValue(const AnsiString& expression);
  // Before an object prints: a blob-bound view loads its field and the
  // report's before-print event fires. The build and the export step
  // override these when they land.
  virtual void DoBeforePrint(TStringList& evaluatedText, TvrView* view) {}
  virtual bool HasBeforePrintHandler() const { return false; }
  virtual void ExportData(TvrView* view) {}
  virtual void ExportTextLine(const TRect& drawRect, int x, int y, const AnsiString& text, int frameTyp,
                              TvrView* view) {}
};

// Resolves the object-dot-property names of scripts and system variables:
// the object (the current view when the name has no dot) and the property.
void SplitObjectProperty(const AnsiString& name, TvrObject*& object, AnsiString& propName);

}  // namespace vr
