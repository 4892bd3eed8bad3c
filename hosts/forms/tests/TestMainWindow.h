// The main window of the design-side tests: the designer program's main
// window as the design libraries, the report host and the dialogs see it
// (a TReportsFormBase), over the real project document. It answers what
// the tests set and records what it is asked:
//   * the project's errors, recorded instead of shown ("caption: message",
//     UTF-8);
//   * the data-source tree as the designer program fills it (the section,
//     then one folder per part of each source's Path) and its folder paths;
//   * the name check, the SQL builder and the stored-procedure editor
//     (recorded in Calls; the editors answer EditorChanges and run
//     OnEditor inside);
//   * the parameter prompts, answered as the parameter-value dialog does
//     when the user types the values of Answers: EditSqlParamValues stores
//     them as the project parameters' values, EditParamValues sets the
//     collection's parameters (as texts) and the project's; both record
//     what was asked;
//   * the master/detail link, the two designer tools and the modified
//     mark, counted;
//   * the report host: CreateReportHost gives Bridge (InitReportHost binds
//     it), GetReportHost answers Host when a test sets one.
// Everything else answers nothing. A test that needs other answers
// overrides just those.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TProjectDocument.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr::testing {

// The data-source tree as the designer program fills it: the section, then
// one folder per part of each source's Path. made(item, isSection) is told
// of each item as it is made.
inline void FillSourceFolderTree(QTreeWidget* tree, const TReportsBase& project, const QString& sectionText,
                                 const std::function<void(QTreeWidgetItem*, bool)>& made = {}) {
  auto* section = new QTreeWidgetItem(tree, QStringList{sectionText});
  if (made) made(section, true);
  if (!project.XmlDataSourcesRoot) return;
  for (const auto& child : project.XmlDataSourcesRoot->Children) {
    const QString path = ToQString(child->GetAttribute("Path"));
    if (path.isEmpty()) continue;
    QTreeWidgetItem* at = section;
    for (const QString& part : path.split('.')) {
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; i < at->childCount() && !found; ++i)
        if (at->child(i)->text(0) == part) found = at->child(i);
      if (!found) {
        found = new QTreeWidgetItem(at, QStringList{part});
        if (made) made(found, false);
      }
      at = found;
    }
  }
}

class TTestMainWindow : public TReportsFormBase {
 public:
  TTestMainWindow() {
    Project().ShowErrorDialog = false;
    Project().OnReportError = [this](const AnsiString& caption, const AnsiString& message, const AnsiString&, bool) {
      Errors.push_back(Cp936ToUtf8(caption) + ": " + Cp936ToUtf8(message));
    };
  }
  // Makes the project "demo" in folder and opens it.
  explicit TTestMainWindow(const std::filesystem::path& folder) : TTestMainWindow() {
    Project().CurrProjectName = TProjectDocument::CreateProjectFiles(folder.string(), "demo", "demo");
    Project().OpenProject();
  }
  ~TTestMainWindow() override { ReleaseReportHost(); }

  std::vector<std::string> Errors;  // "caption: message", UTF-8
  std::vector<std::string> Calls;   // the SQL tools' calls, with the source's name
  bool EditorChanges = false;       // what the SQL builder and the procedure editor answer
  std::function<void(TOstraXMLNode2*)> OnEditor;  // runs inside either editor
  bool Connects = true;                           // what ConnectDataSource answers
  TOstraReportBase* Host = nullptr;               // what GetReportHost answers, when set
  TOstraReportBase* Bridge = nullptr;             // what CreateReportHost gives; not owned
  std::map<std::string, std::string> Answers;     // parameter name -> typed value
  std::vector<std::string> SqlAsked;              // the SQL texts EditSqlParamValues was given
  std::vector<std::string> ParamsAsked;           // "title: name name ..." per EditParamValues
  int Links = 0;                                  // LinkMasterDataSource calls
  int SourceSelections = 0, SqlTools = 0;         // the two designer tools' calls
  int ModifiedCalls = 0;                          // SetModified calls

  // A data source and a report of the project.
  TOstraXMLNode2* AddSource(const char* name, const char* display, const char* path, uint8_t type = 0) {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = name;
    rec.DisplayName = Utf8ToCp936(display);
    rec.Path = path;
    rec.Type = type;
    return Project().AddDataSourceNode(rec);
  }
  TOstraXMLNode2* AddReport(const char* name, std::vector<AnsiString> sources = {}) {
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = name;
    info.DisplayName = name;
    info.Type = kDesignedReport;
    info.UseSources = std::move(sources);
    return Project().AddReportNode(info);
  }

  // ---- the project and its report host ----
  void CreateProject(const AnsiString& folder, const AnsiString& name, const AnsiString& displayName) override {
    Project().CurrProjectName = TProjectDocument::CreateProjectFiles(folder, name, displayName);
    OpenProject();
  }
  TOstraReportBase* CreateReportHost() override { return Bridge; }
  void FreeReportHost() override {}
  TOstraReportBase* GetReportHost() override { return Host ? Host : TReportsFormBase::GetReportHost(); }
  AnsiString GetCurrReportFileName() override {
    TOstraReportBase* host = GetReportHost();
    return host && host->ReportXmlData ? Project().GetReportFileName(host->ReportXmlData) : AnsiString();
  }
  void SetModified(bool value) override {
    Modified = value;
    ++ModifiedCalls;
  }

  // ---- the parameter prompts and the master/detail link ----
  void EditSqlParamValues(const AnsiString& sql) override {
    SqlAsked.push_back(sql);
    for (const auto& [name, value] : Answers) Project().SetParamValue(name, value);
  }
  void EditParamValues(TParameters& params, const AnsiString& title) override {
    std::string line = title + ":";
    for (int i = 0; i < params.Count(); ++i) {
      TParameter& p = params.Items(i);
      line += " " + p.Name;
      if (auto it = Answers.find(p.Name); it != Answers.end()) {
        p.Value = Variant(AnsiString(it->second));
        Project().SetParamValue(p.Name, it->second);
      }
    }
    ParamsAsked.push_back(line);
  }
  void LinkMasterDataSource(const TXmlDataSourceRecord&) override { ++Links; }

  // ---- the data-source tree, as the designer program fills it ----
  void FillDataSourceFolders(QTreeWidget* tree) override { FillSourceFolderTree(tree, Project(), "DataSources"); }
  void GetTreeNodePath(QTreeWidgetItem* node, uint8_t, AnsiString& path) override {
    QStringList parts;
    for (; node && node->parent(); node = node->parent()) parts.prepend(node->text(0));
    path = FromQString(parts.join('.'));
  }

  // ---- the name check and the SQL tools ----
  void CheckNameValid(QLineEdit* edit) override { Calls.push_back("CheckNameValid " + edit->text().toStdString()); }
  bool OpenInSQLBuilder(TOstraXMLNode2* node, bool modal) override {
    Calls.push_back(std::string("OpenInSQLBuilder ") + node->GetAttribute("SourceName") + (modal ? " modal" : ""));
    if (OnEditor) OnEditor(node);
    return EditorChanges;
  }
  bool EditStoredProcedure(TOstraXMLNode2* node) override {
    Calls.push_back(std::string("EditStoredProcedure ") + node->GetAttribute("SourceName"));
    if (OnEditor) OnEditor(node);
    return EditorChanges;
  }
  void ShowReportSqlTool() override { ++SqlTools; }
  void SelectReportDataSources() override { ++SourceSelections; }
  bool ConnectDataSource(const TXmlDataSourceRecord&) override { return Connects; }
  void GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord&, uint8_t) override { list.Clear(); }

  // ---- the rest answers nothing ----
  void ReportGetValue(const AnsiString&, Variant&, uint8_t) override {}
  void ReportBeginDoc(uint8_t) override {}
  void ReportEndDoc(uint8_t) override {}
  void ReportUserFunction(const AnsiString&, const Variant&, const Variant&, const Variant&, Variant&,
                          uint8_t) override {}
  void ReportProjectFunction(const TXmlFunctionsInfo&, const Variant&, uint8_t) override {}
  void CheckDataSetName(const AnsiString&, AnsiString&, bool&) override {}
  void LoadCaptionTexts() override {}
  void RemoveDataSourceFromReports(const AnsiString&) override {}
  void LoadDataBaseList() override {}
  void ClearDataBaseList() override {}
  void AddConnectionsNode(QTreeWidget*) override {}
};

}  // namespace vr::testing
