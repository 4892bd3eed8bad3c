// A main window for the report dialogs' tests: the real project document
// (a project made on disk in a folder of the test's own), the data-source
// tree the designer program builds (the section, then one folder per part
// of each source's Path), its folder paths, and a record of the calls the
// dialogs make on the window: errors, the name check, the SQL builder and
// the stored-procedure editor (each answering what the test sets).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr::testing {

class TTestMainWindow : public TReportsFormBase {
 public:
  // Makes the project "demo" in folder and opens it.
  explicit TTestMainWindow(const std::filesystem::path& folder) {
    Project().CurrProjectName = TProjectDocument::CreateProjectFiles(folder.string(), "demo", "demo");
    Project().OpenProject();
    Project().ShowErrorDialog = false;
    Project().OnReportError = [this](const AnsiString& caption, const AnsiString& message, const AnsiString&, bool) {
      Errors.push_back(Cp936ToUtf8(caption) + ": " + Cp936ToUtf8(message));
    };
  }
  ~TTestMainWindow() override { ReleaseReportHost(); }

  std::vector<std::string> Errors;  // "caption: message", UTF-8
  std::vector<std::string> Calls;   // the SQL tools' calls, with the source's name
  bool EditorChanges = false;       // what the SQL builder and the procedure editor answer
  std::function<void(TOstraXMLNode2*)> OnEditor;  // runs inside either editor
  TOstraReportBase* Host = nullptr;  // what GetReportHost answers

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

  // The tree as the designer program fills it: the section, then its folders.
  void FillDataSourceFolders(QTreeWidget* tree) override {
    auto* section = new QTreeWidgetItem(tree, QStringList{"DataSources"});
    if (!Project().XmlDataSourcesRoot) return;
    for (const auto& child : Project().XmlDataSourcesRoot->Children) {
      const QString path = ToQString(child->GetAttribute("Path"));
      if (path.isEmpty()) continue;
      QTreeWidgetItem* at = section;
      for (const QString& part : path.split('.')) {
        QTreeWidgetItem* found = nullptr;
        for (int i = 0; i < at->childCount() && !found; ++i)
          if (at->child(i)->text(0) == part) found = at->child(i);
        at = found ? found : new QTreeWidgetItem(at, QStringList{part});
      }
    }
  }
  void GetTreeNodePath(QTreeWidgetItem* node, uint8_t, AnsiString& path) override {
    QStringList parts;
    for (; node && node->parent(); node = node->parent()) parts.prepend(node->text(0));
    path = FromQString(parts.join('.'));
  }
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
  TOstraReportBase* GetReportHost() override { return Host; }

  // ---- the rest answers nothing ----
  void ReportGetValue(const AnsiString&, Variant&, uint8_t) override {}
  void ReportBeginDoc(uint8_t) override {}
  void ReportEndDoc(uint8_t) override {}
  void ReportUserFunction(const AnsiString&, const Variant&, const Variant&, const Variant&, Variant&,
                          uint8_t) override {}
  void ReportProjectFunction(const TXmlFunctionsInfo&, const Variant&, uint8_t) override {}
  void CreateProject(const AnsiString&, const AnsiString&, const AnsiString&) override {}
  TOstraReportBase* CreateReportHost() override { return nullptr; }
  void FreeReportHost() override {}
  void CheckDataSetName(const AnsiString&, AnsiString&, bool&) override {}
  void LoadCaptionTexts() override {}
  void RemoveDataSourceFromReports(const AnsiString&) override {}
  void ShowReportSqlTool() override {}
  void SelectReportDataSources() override {}
  void LoadDataBaseList() override {}
  void ClearDataBaseList() override {}
  void SetModified(bool value) override { Modified = value; }
  void AddConnectionsNode(QTreeWidget*) override {}
  void GetDataSourceFieldNames(TStringList& list, const TXmlDataSourceRecord&, uint8_t) override { list.Clear(); }
  bool ConnectDataSource(const TXmlDataSourceRecord&) override { return true; }
};

}  // namespace vr::testing
