// The working report host and the project-function library.
#include "engine/DataSetHelpers.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/Registries.h"
#include "engine/ReportNames.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrInterpretator.h"
#include "engine/TOstraUserControlClass.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrParser.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "foundation/OstraInputString.h"
#include "foundation/TOstraXMLNode2.h"
#include "output/TvrPrintTable.h"
#include "platform/data/TDataSet.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/TPrintSettings.h"
#include "hosts/TReportsBase.h"

namespace vr {

namespace {

// The longest proposed export name kept after the "Server_" prefix.
constexpr size_t kMaxServerExportName = 255;
// An export name starting with this prefix makes BeforeExportPrepared switch off folder browsing
// and propose the name without the prefix.
constexpr const char* kServerExportPrefix = "Server_";

}  // namespace

// Reads the element anew on each call, so the record follows changes in the project document and a
// caller that needs several fields should keep the result.
TXmlReportInfo TOstraReportBase::ReportXmlInfo() const {
  TXmlReportInfo info;
  ReadReportNode(ReportXmlData, info);
  return info;
}

// ---- construction ----

TOstraReportImplBase::TOstraReportImplBase(TOstraXMLNode2* node, TReportsBase* parent) {
  OstraParent = parent;
  Project = parent;
  // Creates just the report object that the element's type calls for, and none for a null node.
  // Virtual calls made during construction stop at this class, so an override in a derived host is
  // not reached from here.
  SetReportXmlData(node);
}

// ReportType keeps its default, the designed report, so TypedReport answers BaseReport until an
// element is set or the type is changed.
TOstraReportImplBase::TOstraReportImplBase(TReportsBase* parent) {
  OstraParent = parent;
  Project = parent;
  CreateBaseReport();
  CreateAutoReport();
}

// The event handlers capture this host, whose derived part is already gone at this point. They and
// the preview links are therefore cut before each report object is deleted, so that its
// destruction cannot call back into the host.
TOstraReportImplBase::~TOstraReportImplBase() {
  if (BaseReport) {
    UnbindReportEvents(*BaseReport);
    BaseReport->Preview = nullptr;
    delete BaseReport;
  }
  if (AutoReport) {
    // The table carries document events and a preview of its own besides those of its inner
    // report, so both levels are cleared.
    AutoReport->OnBeginDoc = nullptr;
    AutoReport->OnEndDoc = nullptr;
    UnbindReportEvents(AutoReport->InnerReport());
    AutoReport->InnerReport().Preview = nullptr;
    AutoReport->Preview = nullptr;
    delete AutoReport;
  }
}

// The handlers call the virtual Do... methods, so a derived host changes the behaviour by
// overriding them and need not bind again. ShowProgress is only copied here; later changes reach
// the report through SetShowProgress.
void TOstraReportImplBase::BindReportEvents(TvrReport& r, bool links) {
  r.ShowProgress = ShowProgress;
  r.OnGetValue = [this](const AnsiString& name, Variant& value) { DoGetValue(name, value); };
  r.OnUserFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                            Variant& value) { DoUserFunction(name, p1, p2, p3, value); };
  r.OnBeginDoc = [this] { DoBeginDoc(); };
  r.OnEndDoc = [this] { DoEndDoc(); };
  r.OnProgress = [this](int n) { DoProgress(n); };
  r.OnBeforeExportPreparedReport = [this](const AnsiString& name, bool& canExport, AnsiString& fileName, int& index,
                                          bool& showDialog, AnsiString& options) {
    BeforeExportPrepared(name, canExport, fileName, index, showDialog, options);
  };
  r.OnAfterExportPreparedReport = [this](const AnsiString& fileName, bool ok) { AfterExportPrepared(fileName, ok); };
  // Only the designed report asks for these two; the automatic table's inner report is bound
  // without link handling.
  if (links) {
    r.OnClickReportLink = [this](const TOstraReportLink& link) { DoClickReportLink(link); };
    r.OnMouseOverObject = [](TvrView*&, int&) {};
  }
}

// Clears every event BindReportEvents can set, whether or not links were asked for. An event added
// there must be added here too, or it would outlive the host.
void TOstraReportImplBase::UnbindReportEvents(TvrReport& r) {
  r.OnGetValue = nullptr;
  r.OnUserFunction = nullptr;
  r.OnBeginDoc = nullptr;
  r.OnEndDoc = nullptr;
  r.OnProgress = nullptr;
  r.OnBeforeExportPreparedReport = nullptr;
  r.OnAfterExportPreparedReport = nullptr;
  r.OnClickReportLink = nullptr;
  r.OnMouseOverObject = nullptr;
}

// Does nothing when the report exists, so SetReportXmlData can call it for every element and the
// events stay bound once.
void TOstraReportImplBase::CreateBaseReport() {
  if (BaseReport) return;
  BaseReport = new TvrReport(this);
  BindReportEvents(*BaseReport, true);
}

void TOstraReportImplBase::CreateAutoReport() {
  if (AutoReport) return;
  AutoReport = new TvrPrintTable(this);
  BindReportEvents(AutoReport->InnerReport(), false);
  // The table hands its own document events to its report at each build.
  AutoReport->OnBeginDoc = [this] { DoBeginDoc(); };
  AutoReport->OnEndDoc = [this] { DoEndDoc(); };
}

// Callers must be ready for null: the object of the current type may not have been created, and
// other types have none.
TvrReport* TOstraReportImplBase::TypedReport() const {
  if (ReportType == kDesignedReport) return BaseReport;
  if (ReportType == kAutomaticReport && AutoReport) return &AutoReport->InnerReport();
  return nullptr;
}

// A null node only detaches the element; the type and the report objects stay. Moving to an
// element of the other type creates the second object and keeps the first, and ReportType then
// decides which one is used.
void TOstraReportImplBase::SetReportXmlData(TOstraXMLNode2* node) {
  ReportXmlData = node;
  if (!node) return;
  const TXmlReportInfo info = ReportXmlInfo();
  // Set before the name is checked, so the element and the type are already the new ones if the
  // check below throws.
  ReportType = info.Type;
  // Report names become component names.
  if ((info.Type == kDesignedReport || info.Type == kAutomaticReport) && !IsValidComponentName(info.Name))
    throw EComponentError("'" + info.Name + "' is not a valid component name");
  if (info.Type == kDesignedReport) {
    CreateBaseReport();
    // A report called Sales becomes component ReportSales, or AutoReportSales in the automatic
    // branch. The check above looks at the bare name, without this prefix.
    const AnsiString name = kReportNamePrefix + info.Name;
    if (BaseReport->Name() != name) BaseReport->SetName(name);
  } else if (info.Type == kAutomaticReport) {
    CreateAutoReport();
    const AnsiString name = kAutoReportNamePrefix + info.Name;
    if (AutoReport->Name() != name) AutoReport->SetName(name);
  }
}

// Only the report object of the current type is updated. An object created later takes the value
// from the host when its events are bound.
void TOstraReportImplBase::SetShowProgress(bool value) {
  ShowProgress = value;
  if (TvrReport* r = TypedReport()) r->ShowProgress = value;
}

// The panel is remembered even when no report object can take it yet. For an automatic report it
// goes to the table, not to the table's inner report.
void TOstraReportImplBase::SetOstraPreview(TvrPreview* preview) {
  OstraPreview = preview;
  if (ReportType == kDesignedReport && BaseReport) BaseReport->Preview = preview;
  else if (ReportType == kAutomaticReport && AutoReport) AutoReport->Preview = preview;
}

bool TOstraReportImplBase::GetShowPrintDialog() {
  TvrReport* r = TypedReport();
  // Without a report object the dialog counts as wanted.
  return r ? r->ShowPrintDialog : true;
}

void TOstraReportImplBase::SetShowPrintDialog(bool value) {
  if (TvrReport* r = TypedReport()) r->ShowPrintDialog = value;
}

void TOstraReportImplBase::GetPrinterParam(TPrinterParam& param) const {
  const TvrReport* r = TypedReport();
  // Leaves param as the caller filled it when there is no report object.
  if (!r) return;
  param.PrinterName = r->PrinterName;
  param.PagesNumbers = r->PrintPageList;
  // A page list gives 2 and an empty one gives 0, so the type always agrees with PagesNumbers.
  param.PagesType = r->PrintPageList.empty() ? 0 : 2;
  param.Copys = r->PrintCopies;
  param.Collate = r->PrintDriverCopies;
  param.PrintPage = r->PrintPageParity;
}

// ---- the engine's events ----

void TOstraReportImplBase::DoGetValue(const AnsiString& name, Variant& value) {
  // Automatic reports take no parameter values from here. A name that is no project parameter also
  // returns with value untouched.
  if (ReportType == kAutomaticReport || !Project) return;
  const TOstraXMLNode2* node = Project->FindParamNode(name);
  if (!node) return;
  TXmlParamInfo info;
  ReadParamNode(node, info);
  // The host's event goes first, and the project's stored value is used only if value is still
  // null or empty. A handler therefore cannot force an empty value while the project holds
  // another.
  if (OnHostGetValue) OnHostGetValue(name, value, ReportType);
  if (value.IsNullOrEmpty()) value = Project->GetParamValue(name);
}

void TOstraReportImplBase::DoUserFunction(const AnsiString& name, const Variant& p1, const Variant& p2,
                                          const Variant& p3, Variant& value) {
  // A call from an automatic report, or one with no handler set, leaves value as it came in.
  if (ReportType == kDesignedReport && OnHostUserFunction) OnHostUserFunction(name, p1, p2, p3, value, ReportType);
}

void TOstraReportImplBase::DoBeginDoc() {
  if (OnHostBeginDoc) OnHostBeginDoc(ReportType);
}

void TOstraReportImplBase::DoEndDoc() {
  if (OnHostEndDoc) OnHostEndDoc(ReportType);
}

void TOstraReportImplBase::DoProgress(int progress) {
  if (OnHostProgress) OnHostProgress(progress, 0);
}

void TOstraReportImplBase::DoClickReportLink(const TOstraReportLink& link) {
  if (OnHostClickReportLink) OnHostClickReportLink(link, ReportType);
}

void TOstraReportImplBase::DoFunctionResult(const TXmlFunctionsInfo& info, const Variant& value) {
  if (OnHostFunctionResult) OnHostFunctionResult(info, value, ReportType);
}

// Runs the export dialog itself and hands the choice back through exportFileName and exportIndex.
// Once the dialog has been run canExport is false whatever the user chose, so callers must look at
// exportIndex, where -1 means that nothing was chosen.
void TOstraReportImplBase::BeforeExportPrepared(const AnsiString& reportName, bool& canExport,
                                                AnsiString& exportFileName, int& exportIndex, bool&, AnsiString&) {
  // An export already refused shows no dialog and leaves the other arguments alone.
  if (!canExport) return;
  std::unique_ptr<TFExportForm> form = CreateExportForm();
  AnsiString proposed = exportFileName;
  if (StartsWithText(kServerExportPrefix, proposed)) {
    // Server_Sales is proposed as Sales. The rest is cut at a character boundary within the limit,
    // so that a multi-byte character is not split.
    form->BrowseFolder = false;
    proposed = proposed.substr(std::char_traits<char>::length(kServerExportPrefix));
    proposed.resize(CharBoundaryLength(proposed, kMaxServerExportName));
  }
  // The dialog proposes the report's name when the edit names a folder only.
  TvrReport* report = TypedReport();
  const AnsiString savedName = report ? report->ReportName : AnsiString();
  // The name is replaced only while the dialog runs. It is put back on the normal path and in the
  // catch block, so an error in the dialog cannot leave the report renamed.
  if (report) report->ReportName = reportName;
  TvrExportFilter* filter = nullptr;
  AnsiString chosen = proposed;
  exportIndex = -1;
  bool executed = false;
  try {
    executed = form->Execute(report, filter, chosen);
  } catch (...) {
    if (report) report->ReportName = savedName;
    throw;
  }
  if (report) report->ReportName = savedName;
  if (executed) {
    // The dialog answers a filter pointer, while the caller expects its position in the registry.
    // A filter not found there leaves the index at -1 and the file name unchanged.
    const auto& filters = Registries().ExportFilters;
    for (size_t i = 0; i < filters.size(); ++i)
      if (filters[i].Filter == filter) exportIndex = static_cast<int>(i);
    if (exportIndex >= 0) exportFileName = chosen;
  }
  canExport = false;
}

// ---- showing, printing, preparing ----

bool TOstraReportImplBase::IsDesigning() { return Engine().CurDesigner != nullptr; }

bool TOstraReportImplBase::PrepareReport() {
  // Set before any of the checks, so it tells that preparing was attempted; the return value tells
  // whether it succeeded.
  Prepared = true;
  const TXmlReportInfo info = ReportXmlInfo();
  // Nothing is built for a report of this run type, and ShowReport then shows nothing. Its pages
  // are shown through ShowPreparedReport, which does not come through here.
  if (info.AutoRunType == kAutoRunPrepared) return false;
  if (ReportType == kDesignedReport) return BaseReport && BaseReport->PrepareReport();
  if (ReportType != kAutomaticReport || !AutoReport || !Project) return false;
  TXmlDataSourceRecord rec;
  // Only the first source the report uses feeds the table; further ones are ignored.
  if (!info.UseSources.empty()) Project->ReadDataSourceByName(info.UseSources.front(), rec);
  // The data set is found by source name plus the host's InstanceID: Orders with id 1234567 is
  // looked up as Orders1234567. A component of another class counts as missing.
  auto* data = rec.SourceName.empty()
                   ? nullptr
                   : dynamic_cast<TDataSet*>(Project->FindHiddenComponent(rec.SourceName + InstanceID, hkRawDataSet));
  // Assigned even when null, so the table does not keep the data set of an earlier run.
  AutoReport->DataSet = data;
  if (!data) {
    Project->ShowReportError(LoadLocaleStr(kDataSourceErrorText), LoadLocaleStr(kNoDataSourceText), AnsiString(),
                             true);
    return false;
  }
  // Closing first makes Open fetch the rows again when the data set was left open.
  data->Close();
  data->Open();
  return true;
}

void TOstraReportImplBase::ShowPrepared() {
  if (ReportType == kDesignedReport && BaseReport)
    BaseReport->ShowPreparedReport(Project ? Project->PreviewParent : nullptr);
  else if (ReportType == kAutomaticReport && AutoReport) {
    // PrepareReport has only opened the table's data; the table report itself is built and shown
    // by this call.
    AutoReport->ShowSelectFields = true;
    AutoReport->ShowReport();
  }
}

void TOstraReportImplBase::ShowReport() {
  // Busy goes back to its former value on every exit, exceptions included. The function library
  // reads it to decide whether a call belongs to a running report and its events should be raised.
  TRestore<bool> busy(Busy, true);
  // A template that does not read has said why: nothing is shown of it.
  if (!IsDesigning() && !LoadFromHost()) return;
  // While a designer is open, loading is skipped and the report is prepared from the template as
  // it stands in memory.
  if (PrepareReport()) ShowPrepared();
}

void TOstraReportImplBase::ShowPreparedReport() {
  {
    // The inner block ends the busy state before the scroll position is restored, which must wait
    // until the pages are shown.
    TRestore<bool> busy(Busy, true);
    if (!IsDesigning()) LoadFromHost();
    ShowPrepared();
  }
  if (OstraPreview) OstraPreview->RestoreScrollPos(SavedScrollPos.Horizontal, SavedScrollPos.Vertical);
}

void TOstraReportImplBase::DisconnectPreview() {
  // OstraPreview is not cleared, so the host still knows its panel afterwards.
  if (OstraPreview) OstraPreview->GiveBack();
}

void TOstraReportImplBase::SavePreparedFile(const AnsiString& fileName) {
  if (TvrReport* r = TypedReport()) r->SavePreparedReport(fileName);
}

bool TOstraReportImplBase::DesignReport() {
  // An automatic report has no template to design, which counts as success. Otherwise the result
  // tells whether the template loaded, and the designer opens only if it did.
  if (ReportType == kAutomaticReport) return true;
  TRestore<bool> busy(Busy, true);
  const bool loaded = LoadFromHost();
  if (loaded && BaseReport) {
    if (Project && Project->DesignerParent) BaseReport->DesignReportInControl(*Project->DesignerParent);
    else BaseReport->DesignReport();
  }
  return loaded;
}

// This and the following stream, file and page methods act on the designed report only; for an
// automatic report they silently do nothing.
void TOstraReportImplBase::LoadReportFromStream(TStream& stream) {
  if (ReportType == kDesignedReport && BaseReport) BaseReport->LoadFromStream(stream);
}

void TOstraReportImplBase::LoadPreparedFromStream(TStream& stream) {
  if (ReportType == kDesignedReport && BaseReport) BaseReport->LoadPreparedReport(stream);
}

void TOstraReportImplBase::LoadTemplateFile(const AnsiString& fileName) {
  if (ReportType == kDesignedReport && BaseReport) BaseReport->LoadFromFile(fileName);
}

void TOstraReportImplBase::SaveTemplateFile(const AnsiString& fileName) {
  if (ReportType == kDesignedReport && BaseReport) BaseReport->SaveToFile(fileName);
}

void TOstraReportImplBase::ClearPages() {
  if (ReportType == kDesignedReport && BaseReport) BaseReport->Pages.Clear();
}

// The component gets the bare name here, without the prefix that SetReportXmlData puts before it.
void TOstraReportImplBase::SetReportNames(const AnsiString& name, const AnsiString& comment) {
  if (ReportType != kDesignedReport || !BaseReport) return;
  BaseReport->SetName(name);
  BaseReport->ReportName = name;
  BaseReport->ReportComment = comment;
}

// Query-condition objects are the non-visual controls of the template whose
// control object is a query condition.
namespace {
// Walks pages and objects in order; the visitor returns true to stop the whole walk, or false to
// go on.
template <class Visit>
void ForEachSimpleWhere(TvrReport& report, Visit visit) {
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.Count(); ++i) {
      auto* control = dynamic_cast<TvrNonVisualControl*>(page.Objects()[i]);
      if (!control) continue;
      if (auto* where = dynamic_cast<TOstraSimpleWhereClass*>(control->WrappedComponent()))
        if (visit(*where)) return;
    }
  }
}
}  // namespace

bool TOstraReportImplBase::HasSimpleWhere() {
  if (ReportType != kDesignedReport || !BaseReport) return false;
  bool found = false;
  // The assignment is meant: it records the find and returns true, so the walk ends at the first
  // condition.
  ForEachSimpleWhere(*BaseReport, [&](TOstraSimpleWhereClass&) { return found = true; });
  return found;
}

void TOstraReportImplBase::CollectSimpleWheres(std::vector<TComponent*>& list) {
  if (ReportType != kDesignedReport || !BaseReport) return;
  ForEachSimpleWhere(*BaseReport, [&](TOstraSimpleWhereClass& where) {
    const AnsiString& name = where.StoredUserControl();
    // A condition is listed only if the object it names exists in the template. Entries are
    // appended without clearing the list, and the components stay owned by the report.
    if (!name.empty() && BaseReport->FindObject(name)) list.push_back(&where);
    return false;
  });
}

// ---- data sources ----

void TOstraReportImplBase::GetSourceFieldNames(TStringList& names, const TXmlDataSourceRecord& rec, THiddenKind kind) {
  // Cleared first, so an unknown source gives an empty list. An error while the fields are read is
  // swallowed, and the names added until then remain.
  names.Clear();
  try {
    auto* data = Project ? dynamic_cast<TDataSet*>(Project->FindDataSourceComponent(rec, kind)) : nullptr;
    if (data) GetDataSetFieldNames(data, names);
  } catch (...) {
  }
}

// ---- project functions ----

namespace {

// Every function of the project (none without one), read from its node.
template <class Visit>
void ForEachProjectFunction(const TReportsBase* project, Visit visit) {
  if (!project || !project->XmlFunsRoot) return;
  for (const auto& child : project->XmlFunsRoot->Children) {
    TXmlFunctionsInfo info;
    ReadFunctionNode(child.get(), info);
    visit(info);
  }
}

}  // namespace

void TOstraReportImplBase::LoadProjectFunctions() {
  ForEachProjectFunction(Project, [this](const TXmlFunctionsInfo& info) { AddProjectFunction(info); });
}

void TOstraReportImplBase::ClearProjectFunctions() {
  // The names come from the project's function section, so this has to run while that section is
  // still loaded; afterwards there would be nothing to go by.
  ForEachProjectFunction(Project, [this](const TXmlFunctionsInfo& info) { DeleteProjectFunction(info); });
}

void TOstraReportImplBase::AddProjectFunction(const TXmlFunctionsInfo& info) {
  TOstraProFunctionLibrary* lib = TOstraProFunctionLibrary::Instance();
  if (!lib) return;
  // DoFunction receives a position in this list, and the upper-cased name found there is what it
  // looks up in the project.
  lib->List.Add(UpperCase(info.Name));
  lib->AddFunctionDesc(info.Name, LoadLocaleStr(kProjectFunctionsCategoryText), info.FunDescInfo + "/" + info.DisplayName);
}

void TOstraReportImplBase::DeleteProjectFunction(const TXmlFunctionsInfo& info) {
  TOstraProFunctionLibrary* lib = TOstraProFunctionLibrary::Instance();
  if (!lib) return;
  const int i = lib->List.IndexOf(info.Name);
  // Removing an entry shifts those behind it, so function numbers obtained earlier are no longer
  // valid. The description below is removed even if the name was not listed.
  if (i >= 0) lib->List.Delete(i);
  lib->RemoveFunctionDesc(info.Name);
}

// Both steps use info.Name, so this refreshes a function that kept its name. After a renaming, the
// old name must be removed with the old record.
void TOstraReportImplBase::AlterProjectFunction(const TXmlFunctionsInfo& info) {
  DeleteProjectFunction(info);
  AddProjectFunction(info);
}

// ---- the project-function library ----

namespace {

// Per engine context, as the function libraries are.
struct TProjectLibraryPart {
  TOstraProFunctionLibrary* Library = nullptr;
};
// Returns a reference so that the library's constructor and destructor can set and clear the entry
// of the current context.
TOstraProFunctionLibrary*& ProjectLibrary() { return CurrentContextPart<TProjectLibraryPart>().Library; }

// Removes the call's variables from the script variables when the call ends,
// however it ends, so no later expression sees a stale argument or result.
struct TFunctionCallVariables {
  TvrVariables& vars;
  ~TFunctionCallVariables() {
    for (const char* name : {kFunResultName, kFunParamNames[0], kFunParamNames[1], kFunParamNames[2]}) {
      // Looked up by name each time, because each deletion moves the positions and some of the
      // variables may never have been set.
      const int i = vars.IndexOf(name);
      if (i >= 0) vars.Delete(i);
    }
  }
};

// An argument arrives as expression text, so 2+3 reaches the script as its calculated value. Null,
// empty or blank texts are not calculated, and without a parser the text is passed on unchanged.
Variant ArgumentValue(const Variant& text) {
  TvrParser* parser = Engine().GlobalParser;
  if (!parser || text.IsNullOrEmpty()) return text;
  const AnsiString s = text.AsString();
  return Trim(s).empty() ? Variant(s) : parser->Calculate(s);
}

}  // namespace

TOstraProFunctionLibrary::TOstraProFunctionLibrary() { ProjectLibrary() = this; }

TOstraProFunctionLibrary::~TOstraProFunctionLibrary() {
  // Clears the entry only if it still points here, so destroying an older library does not drop a
  // newer one.
  if (ProjectLibrary() == this) ProjectLibrary() = nullptr;
}

TOstraProFunctionLibrary* TOstraProFunctionLibrary::Instance() { return ProjectLibrary(); }

// Finds the function's node by name, decodes and compiles its script, runs it with the arguments
// as script variables and reads the result variable back into value.
void TOstraProFunctionLibrary::DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3,
                                          Variant& value) {
  TOstraReportBase* host = Project ? Project->GetReportHost() : nullptr;
  const bool busy = host && host->Busy;
  // A number outside the list gives an empty name instead of reading past the end.
  const AnsiString name = fno >= 0 && fno < List.Count() ? List[fno] : AnsiString();
  const TOstraXMLNode2* node = Project ? Project->FindFunctionNode(name) : nullptr;
  // During a run, a name the project does not define is offered to the host's event, and value
  // stays unchanged without a handler. Outside a run there is no such detour, and the call goes on
  // with the record as read.
  if (busy && !node) {
    if (host->OnHostUserFunction) host->OnHostUserFunction(name, p1, p2, p3, value, host->ReportType);
    return;
  }
  TXmlFunctionsInfo info;
  ReadFunctionNode(node, info);
  TStringList source;
  // The project stores the script text Base64-encoded.
  source.SetText(DecodeBase64(info.FunMessage));
  TvrInterpretator* interpreter = Engine().GlobalInterpreter;
  if (!interpreter) throw Exception("The script interpreter is not running");
  TStringList compiled, errors;
  interpreter->PrepareScript(source, compiled, errors);
  // Only the first error is reported, with the function's name before it. No script variable has
  // been set by then, so there is nothing to clean up.
  if (errors.Count() > 0) throw Exception(name + ": " + errors[0]);
  TvrVariables& vars = NameState().ScriptVariables;
  {
    // Declared before the first variable is set, so the variables also go when evaluating an
    // argument or running the script throws.
    TFunctionCallVariables cleanup{vars};
    const Variant* args[3] = {&p1, &p2, &p3};
    for (int i = 0; i < 3; ++i) vars.SetVariable(kFunParamNames[i], ArgumentValue(*args[i]));
    // The result of a script that never assigns one.
    vars.SetVariable(kFunResultName, Variant(AnsiString("0")));
    // The arguments are read (as texts, when SQL calls); the script's own
    // expressions and the functions it calls evaluate as ever.
    TvrParserPassThrough evaluate(Engine().GlobalParser, false);
    interpreter->DoScript(compiled);
    // Has to be read inside the block, because the cleanup deletes the variable at its end.
    value = vars.GetVariable(kFunResultName);
  }
  // Reported only for a running report, and after the cleanup, so the handler no longer finds the
  // call's variables.
  if (busy) host->DoFunctionResult(info, value);
}

bool PagesHaveSubmitData(TvrEMFPages* pages) {
  try {
    if (!pages) return false;
    for (int i = 0; i < pages->Count(); ++i) {
      TvrEMFPage& entry = pages->Pages(i);
      // Remembered so that only pages built by this scan are released; a page that was already in
      // memory, perhaps on show, stays.
      const bool wasBuilt = entry.Page != nullptr;
      pages->BuildPage(i);
      bool found = false;
      if (entry.Page)
        for (const auto& view : entry.Page->Objects)
          if (auto* memo = dynamic_cast<const TvrMemoView*>(view.get()); memo && memo->SubmitInfo.Enabled) {
            found = true;
            break;
          }
      // Comes after the search, since the views looked at belong to the page, and before the
      // return, so that the page with the hit is released as well.
      if (!wasBuilt) entry.Page.reset();
      if (found) return true;
    }
  } catch (...) {
  }
  return false;
}

void RegisterProjectFunctionLibrary() {
  // Registering the class creates the instance, so an existing instance means it is already
  // registered and repeated calls do nothing.
  if (!TOstraProFunctionLibrary::Instance())
    RegisterFunctionLibrary(ClassOf<TOstraProFunctionLibrary, TvrFunctionLibrary>());
}

void UnregisterProjectFunctionLibrary() {
  UnregisterFunctionLibrary(ClassOf<TOstraProFunctionLibrary, TvrFunctionLibrary>());
}

}  // namespace vr
