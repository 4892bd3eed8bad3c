// TReportsForm: the designer program's answers to the design libraries,
// between the main window's base and the main window itself. The libraries
// hold the main window as a TReportsFormBase and call its virtual
// operations; this class gives those that do not depend on the window's
// tree and lists: the project's create, open, close and save with its
// connection list, the parameter prompts, the usage recording while a
// report is prepared, the master/detail link of a data set, the name
// checks, the connection services and the SQL tools.
//
// The project's life as this class keeps it:
//   * OpenProject reads the project file, refuses a project of a later
//     version (text 2198) and loads the connection list; any failure leaves
//     nothing open, neither the document nor a connection;
//   * a project of version 30 or lower kept its one connection inside the
//     project file: it is moved into the connection list as "default", and
//     the next save writes the current version;
//   * CloseProject drops the connection list, then the document;
//   * WriteProjectHeader saves the project file and the connection list,
//     each written beside the old file and renamed over it, then tells the
//     save plug-in command, whose reply may reopen the project under
//     another name;
//   * CreateProject refuses a name that cannot be one folder name before
//     anything is made on disk, and never writes over an existing project.
//
// The connection list is the design library's (ConnectionList); it is
// reached only through its virtual operations.
#pragma once

#include <functional>
#include <memory>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "hosts/forms/TReportsFormBase.h"

namespace vr {

class TDesignerPluginCommands;
class TOstraDataBaseListBase;
class TVessaDllLoader;
class TVessaFormVarGlobals;
struct TXmlReportInfo;

// The data role of the project tree's items that holds a node's code (1
// project, 15 connections, 2 data sources, 12 data-source folder, 4 reports,
// 5 report folder, 8 parameters, 10 functions); Qt::UserRole.
inline constexpr int kTreeNodeCodeRole = 0x0100;
// The product's title in the window caption.
inline constexpr int kProductTitleText = 3177;
// A connection failing while a project opens: caption, message, consequence.
inline constexpr int kConnectErrorCaptionText = 2204;
inline constexpr int kConnectErrorText = 2205;
inline constexpr int kConnectErrorConsequenceText = 2206;
// The message a failed connect of ConnectDataSource starts with: kErrorPrefixText.
// The caption of a save that failed, and of the close question of a
// modified project.
inline constexpr int kSaveProjectCaptionText = 1285;

class TReportsForm : public TReportsFormBase {
 public:
  TReportsForm(TVessaDllLoader& loader, TVessaFormVarGlobals& globals);
  ~TReportsForm() override;

  // ---- the document's services ----
  // Caption with the project file, the file read, a later version refused,
  // the connection list loaded. On any failure nothing stays open and the
  // error goes on.
  void OpenProject() override;
  // Caption without a project, the connection list dropped, the document
  // closed.
  void CloseProject() override;
  // Removes from the project's folders the temporary files that saves
  // killed half way left there (their owner gone); called when a project
  // opens.
  void RemoveLeftBehindSaves();
  // Saves the project file and its connection list and raises the save
  // plug-in command. False when no project is open, when writing fails (the
  // error is shown, the files on disk stay as they were) or when the plug-in
  // reports the save as failed.
  bool WriteProjectHeader() override;
  AnsiString GetCurrReportFileName() override;
  void LinkMasterDataSource(const TXmlDataSourceRecord& rec) override;
  void EditSqlParamValues(const AnsiString& sql) override;
  void EditParamValues(TParameters& params, const AnsiString& title) override;
  void SetSqlDesignerBusy(bool value) override;
  // The template file of a report: <project folder>/reports/<Name>.lrf.
  AnsiString GetReportFileName(const TOstraXMLNode2* reportNode);
  AnsiString GetReportInfoFileName(const TXmlReportInfo& info);

  // ---- the report host's events: the usage recording ----
  void ReportGetValue(const AnsiString& name, Variant& value, uint8_t reportType) override;
  void ReportBeginDoc(uint8_t reportType) override;
  void ReportEndDoc(uint8_t) override {}
  void ReportUserFunction(const AnsiString&, const Variant&, const Variant&, const Variant&, Variant&,
                          uint8_t) override {}
  void ReportProjectFunction(const TXmlFunctionsInfo& info, const Variant& value, uint8_t reportType) override;

  // ---- services of the designer program ----
  // Makes <folder>/<name>/ with reports/ and reports/datastructure/, the
  // project file and the connection list, and opens the new project.
  void CreateProject(const AnsiString& folder, const AnsiString& name, const AnsiString& displayName) override;
  void CheckDataSetName(const AnsiString& moduleName, AnsiString& dataSetName, bool& accept) override;
  void GetTreeNodePath(QTreeWidgetItem* node, uint8_t sectionCode, AnsiString& path) override;
  void LoadCaptionTexts() override;
  void RemoveDataSourceFromReports(const AnsiString& sourceName) override;
  void ShowReportSqlTool() override;
  bool OpenInSQLBuilder(TOstraXMLNode2* node, bool modal) override;
  bool EditStoredProcedure(TOstraXMLNode2* node) override;
  void LoadDataBaseList() override;
  void ClearDataBaseList() override;
  void SetModified(bool value) override { Modified = value; }
  void CheckNameValid(QLineEdit* edit) override;
  void GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord& rec, uint8_t kind) override;
  bool ConnectDataSource(const TXmlDataSourceRecord& rec) override;

  // The report data-source list dialog behind ShowReportSqlTool; none
  // leaves the tool without effect.
  std::function<void(TReportsForm&)> ShowSelectDesSource;
  // The product's title, read by LoadCaptionTexts.
  const AnsiString& CaptionTitle() const { return Title_; }
  // The design library's connection list, none before the library bound.
  TOstraDataBaseListBase* DataBaseList() const;

 protected:
  // The project was reopened under the name the save plug-in gave; the
  // main window shows it again.
  virtual void ProjectReloaded() {}
  // The plug-in commands, through the window's one command object.
  TDesignerPluginCommands& Commands() const { return *Commands_; }

  TVessaDllLoader& Loader_;
  TVessaFormVarGlobals& Globals_;

 private:
  // Reads the bridge's report, lets `change` edit the record and writes it
  // back into the report node, handing the node back to the bridge; the
  // project is then modified. Nothing without a bridge or a report node.
  template <class Change>
  void RewriteHostReport(Change change);

  AnsiString Title_;
  std::unique_ptr<TDesignerPluginCommands> Commands_;
};

}  // namespace vr
