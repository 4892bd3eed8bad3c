// The report host: one report of a project and everything the rest of the
// system does with it.
//
//   TOstraReportBase          the abstract host: identity, owner project,
//                             flags, events and the list of operations;
//   TOstraReportImplBase      the working host over the engine: it owns an
//                             engine report (a designed template, ReportType
//                             0) or the automatic table report (ReportType 1),
//                             binds the engine's events to its own operations
//                             and passes them on through its events;
//   TOstraProFunctionLibrary  the engine function library that runs the
//                             project's script functions.
//
// The viewer's host and the designer's bridge derive from
// TOstraReportImplBase and supply the data-set operations. No window: the
// preview, the export dialog and the error dialog come from the factories a
// program with a screen installs.
#pragma once

#include <functional>
#include <memory>

#include "engine/TvrFunctionLibrary.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TProjectDocument.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TOstraXMLNode2;
class TReportsBase;
class TDataSet;
class TStream;
class TStringList;
class TvrReport;
class TvrPrintTable;
class TvrPreview;
class TvrEMFPages;
struct TPrinterParam;
struct TOstraReportLink;

// Prefixes of the report object's component name.
inline constexpr const char* kReportNamePrefix = "Report";
inline constexpr const char* kAutoReportNamePrefix = "AutoReport";
// Texts of a missing data source of an automatic report, and the category of
// the project functions in the installed-functions list.
inline constexpr int kDataSourceErrorText = 2218;
inline constexpr int kNoDataSourceText = 2219;
inline constexpr int kProjectFunctionsCategoryText = 2240;
// The script variables of one project-function call.
inline constexpr const char* kFunParamNames[3] = {"FunParam1", "FunParam2", "FunParam3"};
inline constexpr const char* kFunResultName = "Result";

struct TScrollPos {
  int32_t Horizontal = 0;
  int32_t Vertical = 0;
};

class TOstraReportBase : public TComponent, public TProjectHostLink {
 public:
  VR_CLASS_NAME(TOstraReportBase)
  using TGetValueEvent = std::function<void(const AnsiString& name, Variant& value, uint8_t reportType)>;
  using TDocEvent = std::function<void(uint8_t reportType)>;
  using TUserFunctionEvent = std::function<void(const AnsiString& name, const Variant& p1, const Variant& p2,
                                                const Variant& p3, Variant& value, uint8_t reportType)>;
  using TFunctionResultEvent =
      std::function<void(const TXmlFunctionsInfo& info, const Variant& value, uint8_t reportType)>;
  using TClickReportLinkEvent = std::function<void(const TOstraReportLink& link, uint8_t reportType)>;
  using TProgressEvent = std::function<void(int progress, int second)>;

  TOstraReportBase() : TComponent(nullptr) {}

  AnsiString InstanceID;  // suffix of every data-source name of this report
  uint8_t ReportType = kDesignedReport;
  TOstraXMLNode2* ReportXmlData = nullptr;  // the report's element in the project document
  TReportsBase* OstraParent = nullptr;      // not owned
  bool ShowProgress = false;
  TGetValueEvent OnHostGetValue;
  TDocEvent OnHostBeginDoc;
  TDocEvent OnHostEndDoc;
  TUserFunctionEvent OnHostUserFunction;
  TFunctionResultEvent OnHostFunctionResult;
  TClickReportLinkEvent OnHostClickReportLink;
  TProgressEvent OnHostProgress;
  bool Busy = false;
  TScrollPos SavedScrollPos;  // filled by the owner, restored by ShowPreparedReport
  bool Prepared = false;

  // The report element read into its record (an empty record without one).
  TXmlReportInfo ReportXmlInfo() const override;
  // The project document closed: the element is gone.
  void ClearReportXmlData() override { ReportXmlData = nullptr; }
  AnsiString HostInstanceID() const override { return InstanceID; }

  virtual void CreateBaseReport() = 0;
  virtual void CreateAutoReport() = 0;
  virtual void SetShowProgress(bool value) = 0;
  virtual bool LoadFromHost() = 0;
  virtual bool HasSimpleWhere() = 0;
  virtual bool HasSubmitData() = 0;
  virtual bool GetShowPrintDialog() = 0;
  virtual void SetShowPrintDialog(bool value) = 0;
  virtual void DoGetValue(const AnsiString& name, Variant& value) = 0;
  virtual void DoUserFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                              Variant& value) = 0;
  virtual void DoBeginDoc() = 0;
  virtual void DoProgress(int progress) = 0;
  virtual void DoEndDoc() = 0;
  virtual void DoClickReportLink(const TOstraReportLink& link) = 0;
  virtual void BeforeExportPrepared(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                                    int& exportIndex, bool& showDialog, AnsiString& optionString) = 0;
  virtual void AfterExportPrepared(const AnsiString& exportFileName, bool sucess) = 0;
  virtual void SetReportXmlData(TOstraXMLNode2* node) = 0;
  virtual bool IsDesigning() = 0;
  virtual bool PrepareReport() = 0;
  virtual void SavePreparedFile(const AnsiString& fileName) = 0;
  virtual bool DesignReport() = 0;
  // The designer's save of the host's template (save-as when asked), under
  // reportName, which the host may change; saved tells.
  virtual void SaveToFile(AnsiString& reportName, bool saveAs, bool& saved) = 0;
  virtual void DoFunctionResult(const TXmlFunctionsInfo& info, const Variant& value) = 0;
  virtual void ShowReport() = 0;
  virtual void DisconnectPreview() = 0;
  virtual void ShowPreparedReport() = 0;
  virtual void LoadReportFromStream(TStream& stream) = 0;
  virtual void LoadPreparedFromStream(TStream& stream) = 0;
  void LoadProjectFunctions() override = 0;
  void ClearProjectFunctions() override = 0;
  virtual void AddProjectFunction(const TXmlFunctionsInfo& info) = 0;
  virtual void DeleteProjectFunction(const TXmlFunctionsInfo& info) = 0;
  virtual void AlterProjectFunction(const TXmlFunctionsInfo& info) = 0;
  // The client data set of a data source, built when missing (not opened);
  // none when it cannot be built.
  virtual TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord& rec) = 0;
  virtual void CreateReportDataSets(TOstraXMLNode2* reportNode) = 0;
  virtual void ViewSourceData(const TXmlDataSourceRecord& rec) = 0;
  void FreeDataSets() override = 0;
  virtual void GetSourceFieldNames(TStringList& names, const TXmlDataSourceRecord& rec, THiddenKind kind) = 0;
  virtual void LoadTemplateFile(const AnsiString& fileName) = 0;
  virtual void SaveTemplateFile(const AnsiString& fileName) = 0;
  virtual void ClearPages() = 0;
  virtual void SetReportNames(const AnsiString& name, const AnsiString& comment) = 0;
  virtual void CollectSimpleWheres(std::vector<TComponent*>& list) = 0;
  // The design-time side, answered by the designer program's host: the
  // project's parameters as report variables, the designer and preview
  // windows embedded in the main window, and whether the current report
  // uses a parameter or a function.
  virtual void RegisterProjectParams() = 0;
  virtual void CloseDesignerForm() = 0;
  virtual void FitDesignerForm(int width, int height) = 0;
  virtual void ClosePreviewForm() = 0;
  virtual void FitPreviewForm(int width, int height) = 0;
  virtual bool IsReportParamUsed(const AnsiString& name) = 0;
  virtual bool IsReportFunctionUsed(const AnsiString& name) = 0;
};

class TOstraReportImplBase : public TOstraReportBase {
 public:
  VR_CLASS_NAME(TOstraReportImplBase)
  // A host for one report element of the project.
  TOstraReportImplBase(TOstraXMLNode2* node, TReportsBase* parent);
  // A host bound to the project without a report: both report objects.
  explicit TOstraReportImplBase(TReportsBase* parent);
  ~TOstraReportImplBase() override;

  TvrReport* BaseReport = nullptr;     // owned (a child component)
  TvrPrintTable* AutoReport = nullptr;  // owned (a child component)
  TvrPreview* OstraPreview = nullptr;   // the panel the report is shown in; not owned
  TReportsBase* Project = nullptr;      // the project document its operations use

  virtual void SetOstraPreview(TvrPreview* preview);
  // The print-job settings of the report object of the host's type.
  void GetPrinterParam(TPrinterParam& param) const;

  void CreateBaseReport() override;
  void CreateAutoReport() override;
  void SetShowProgress(bool value) override;
  bool LoadFromHost() override { return true; }
  bool HasSimpleWhere() override;
  bool HasSubmitData() override { return false; }
  bool GetShowPrintDialog() override;
  void SetShowPrintDialog(bool value) override;
  void DoGetValue(const AnsiString& name, Variant& value) override;
  void DoUserFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                      Variant& value) override;
  void DoBeginDoc() override;
  void DoProgress(int progress) override;
  void DoEndDoc() override;
  void DoClickReportLink(const TOstraReportLink& link) override;
  void BeforeExportPrepared(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                            int& exportIndex, bool& showDialog, AnsiString& optionString) override;
  void AfterExportPrepared(const AnsiString&, bool) override {}
  void SetReportXmlData(TOstraXMLNode2* node) override;
  bool IsDesigning() override;
  bool PrepareReport() override;
  void SavePreparedFile(const AnsiString& fileName) override;
  bool DesignReport() override;
  void SaveToFile(AnsiString&, bool, bool&) override {}
  void DoFunctionResult(const TXmlFunctionsInfo& info, const Variant& value) override;
  void ShowReport() override;
  void DisconnectPreview() override;
  void ShowPreparedReport() override;
  void LoadReportFromStream(TStream& stream) override;
  void LoadPreparedFromStream(TStream& stream) override;
  void LoadProjectFunctions() override;
  void ClearProjectFunctions() override;
  void AddProjectFunction(const TXmlFunctionsInfo& info) override;
  void DeleteProjectFunction(const TXmlFunctionsInfo& info) override;
  void AlterProjectFunction(const TXmlFunctionsInfo& info) override;
  void ViewSourceData(const TXmlDataSourceRecord&) override {}
  void GetSourceFieldNames(TStringList& names, const TXmlDataSourceRecord& rec, THiddenKind kind) override;
  void LoadTemplateFile(const AnsiString& fileName) override;
  void SaveTemplateFile(const AnsiString& fileName) override;
  void ClearPages() override;
  void SetReportNames(const AnsiString& name, const AnsiString& comment) override;
  void CollectSimpleWheres(std::vector<TComponent*>& list) override;
  // Run-time hosts have no design side.
  void RegisterProjectParams() override {}
  void CloseDesignerForm() override {}
  void FitDesignerForm(int, int) override {}
  void ClosePreviewForm() override {}
  void FitPreviewForm(int, int) override {}
  bool IsReportParamUsed(const AnsiString&) override { return false; }
  bool IsReportFunctionUsed(const AnsiString&) override { return false; }

 protected:
  // The report object of the host's type: the designed report, or the
  // automatic report's own report object; none before either exists.
  TvrReport* TypedReport() const;

 private:
  void BindReportEvents(TvrReport& report, bool links);
  void UnbindReportEvents(TvrReport& report);
  void ShowPrepared();
};

// The library of the project's script functions: its names are the
// upper-cased names of the project functions. One instance per process,
// created by the engine when the class is registered.
class TOstraProFunctionLibrary : public TvrFunctionLibrary {
 public:
  VR_CLASS_NAME(TOstraProFunctionLibrary)
  TOstraProFunctionLibrary();
  ~TOstraProFunctionLibrary() override;
  TReportsBase* Project = nullptr;  // whose functions run; set by the project's owner
  void DoFunction(int fno, const Variant& p1, const Variant& p2, const Variant& p3, Variant& value) override;
  // The instance of the process, none while the class is not registered.
  static TOstraProFunctionLibrary* Instance();
};

// Registers the project-function library with the engine (once; the engine
// must be started) and unregisters it.
// Whether some text object of the prepared pages carries the submit flag; a
// page built only to be read is let go again, so a long report does not end
// up with every page's objects in memory. False without pages or when the
// scan raises.
bool PagesHaveSubmitData(TvrEMFPages* pages);

void RegisterProjectFunctionLibrary();
void UnregisterProjectFunctionLibrary();

}  // namespace vr
