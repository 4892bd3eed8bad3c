// TReportsFormBase: the base of the designer's main window. The window holds
// the project document (a TReportsBase of its own, Project()) and answers the
// services that the design libraries and the design library's report host
// call back: the libraries hold the window as a TReportsFormBase and call
// only its virtual operations, the host raises its five bound events into
// the window's final overrides.
//
// The document's services that only the designer program can answer
// (GetReportHost, the current report's file, the parameter-value dialogs,
// the SQL builder's busy mark, opening and saving the project) go from the
// document to the window's virtual operations of the same names, so one
// override in the designer program serves the libraries, the host and the
// document alike.
//
// Opening here is the designer's: the scrambled project file only, and a
// project of a later version than this program writes is refused (text
// 2198) with nothing left open. Saving goes through the document's
// SaveProject, which replaces the file whole.
//
// Destruction: C++ runs no override of a derived window once the derived
// part is gone, so the derived window calls ReleaseReportHost in its own
// destructor (it resets the report data and frees the host through
// FreeReportHost). The base destructor then only forgets the references.
#pragma once

#include <memory>

#include <QtWidgets/QMainWindow>

#include "hosts/TReportsBase.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TfProgressForm;
class TStringList;
class TVessaPluginCommand;

// Texts of the four type-name lists (first id and count) and of a missing
// connection.
inline constexpr int kParamTypeTexts = 2182;
inline constexpr int kParamTypeCount = 2;
inline constexpr int kValueTypeTexts = 2184;
inline constexpr int kValueTypeCount = 4;
inline constexpr int kDataSourceKindTexts = 2188;
inline constexpr int kDataSourceKindCount = 4;
inline constexpr int kReportStyleTexts = 2192;
inline constexpr int kReportStyleCount = 2;
inline constexpr int kDefaultConnectionText = 1299;
inline constexpr int kNoConnectionText = 2252;
inline constexpr int kNoConnectionTitleText = 2249;
inline constexpr int kInvalidNameText = 2210;

class TReportsFormBase : public QMainWindow {
 public:
  explicit TReportsFormBase(QWidget* parent = nullptr);
  ~TReportsFormBase() override;
  TReportsFormBase(const TReportsFormBase&) = delete;
  TReportsFormBase& operator=(const TReportsFormBase&) = delete;

  // The project document: what the libraries read the project from.
  TReportsBase& Project() const;
  // The report being designed (GetCurrReportFileName) and the number of reports.
  AnsiString CurrReportFileName() { return GetCurrReportFileName(); }
  int ReportCount() const { return Project().GetReportCount(); }

  // The window's progress window, in which the libraries run long work.
  TfProgressForm& ProgressForm() const { return *ProgressForm_; }
  TVessaPluginCommand& PluginCommand() const { return *PluginCommand_; }
  // The design library's connection list; never freed here.
  TObject* ConnectionList = nullptr;
  // The type names of parameters, values, data-source kinds and report styles.
  const TStringList& ParamTypeNames() const { return *ParamTypeNames_; }
  const TStringList& ValueTypeNames() const { return *ValueTypeNames_; }
  const TStringList& DataSourceKindNames() const { return *DataSourceKindNames_; }
  const TStringList& ReportStyleNames() const { return *ReportStyleNames_; }
  bool GetModified() const { return Modified; }

  // ---- the document's services answered by the designer program ----
  // The report host; the one InitReportHost keeps.
  virtual TOstraReportBase* GetReportHost() { return Project().ReportHost; }
  // The designer's open: the scrambled file; a later version refused.
  virtual void OpenProject();
  virtual void CloseProject();
  // Saves the project (header, encoding, the file replaced whole); false
  // when none is open.
  virtual bool WriteProjectHeader();
  virtual AnsiString GetCurrReportFileName() { return {}; }
  virtual void LinkMasterDataSource(const TXmlDataSourceRecord&) {}
  virtual AnsiString GetAppPath() { return {}; }
  virtual void EditSqlParamValues(const AnsiString&) {}
  virtual void EditParamValues(TParameters&, const AnsiString&) {}
  virtual void SetSqlDesignerBusy(bool) {}
  // The document's own, for callers that hold the window.
  void ShowReportError(const AnsiString& caption, const AnsiString& message, const AnsiString& detailTitle, bool flag) {
    Project().ShowReportError(caption, message, detailTitle, flag);
  }
  void ApplyParamTypes(TParameters& params) { Project().ApplyParamTypes(params); }
  void ResetReportData() { Project().ResetReportData(); }

  // ---- targets of the report host's events ----
  // A variable the engine cannot resolve while a report is prepared.
  virtual void ReportGetValue(const AnsiString& name, Variant& value, uint8_t reportType) = 0;
  // A document begins.
  virtual void ReportBeginDoc(uint8_t reportType) = 0;
  virtual void ReportEndDoc(uint8_t reportType) = 0;
  virtual void ReportUserFunction(const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                Variant& value, uint8_t reportType) = 0;
  // A project function has given a result.
  virtual void ReportProjectFunction(const TXmlFunctionsInfo& info, const Variant& value, uint8_t reportType) = 0;

  // Asks CreateReportHost for the host and, when there is one, makes this
  // window's document its project and binds its five events to the
  // operations above.
  virtual void InitReportHost();

  // ---- services of the designer program ----
  virtual void CreateProject(const AnsiString& folder, const AnsiString& name, const AnsiString& displayName) = 0;
  virtual TOstraReportBase* CreateReportHost() = 0;
  virtual void FreeReportHost() = 0;
  // Engine hook: refuses data-set names of the data module that are hidden
  // or name no data source of the project.
  virtual void CheckDataSetName(const AnsiString& moduleName, AnsiString& dataSetName, bool& accept) = 0;
  // The folder path of a tree node (captions joined by "."), up to the node
  // of the given level.
  virtual void GetTreeNodePath(QTreeWidgetItem* node, uint8_t level, AnsiString& path) = 0;
  virtual void LoadCaptionTexts() = 0;
  virtual void RemoveDataSourceFromReports(const AnsiString& sourceName) = 0;
  virtual void ShowReportSqlTool() = 0;
  virtual void SelectReportDataSources() = 0;
  virtual bool OpenInSQLBuilder(TOstraXMLNode2* node, bool modal) = 0;
  virtual bool EditStoredProcedure(TOstraXMLNode2* node) = 0;
  virtual void LoadDataBaseList() = 0;
  virtual void ClearDataBaseList() = 0;
  virtual void SetModified(bool value) = 0;
  virtual void CheckNameValid(QLineEdit* edit) = 0;
  virtual void FillDataSourceFolders(QTreeWidget* tree) = 0;
  virtual void AddConnectionsNode(QTreeWidget* tree) = 0;
  // kind: a THiddenKind.
  virtual void GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord& rec, uint8_t kind) = 0;
  virtual bool ConnectDataSource(const TXmlDataSourceRecord& rec) = 0;

 protected:
  // The project-modified flag, set by SetModified.
  bool Modified = false;
  // For the derived window's destructor: forgets the connection list, resets
  // the report data and frees the host through FreeReportHost.
  void ReleaseReportHost();

 private:
  class TProject;
  std::unique_ptr<TProject> Project_;
  std::unique_ptr<TfProgressForm> ProgressForm_;
  std::unique_ptr<TStringList> ParamTypeNames_;
  std::unique_ptr<TStringList> ValueTypeNames_;
  std::unique_ptr<TStringList> DataSourceKindNames_;
  std::unique_ptr<TStringList> ReportStyleNames_;
  std::unique_ptr<TVessaPluginCommand> PluginCommand_;
};

}  // namespace vr
