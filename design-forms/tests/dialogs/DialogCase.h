// The fixture of the data-source dialogs' tests: the designer program's own
// main-window services (TReportsForm: the name check, the tree paths, the
// field names, the project's create and open with its connection list)
// over a project made on disk by CreateProject in a folder of the test's
// own, the design library's real connection list, a data module for the
// connections and the raw data sets, and the design-forms library bound to
// this window. Only what the main window itself adds on top is filled in
// here: its data-source tree, built the way the window builds it (the
// section, then one folder per part of each source's Path, with their
// codes), since the window's own tree is not there yet.
//
// Message boxes are answered by a scripted UI service and recorded; the
// project's error reports are recorded instead of shown. A modal dialog is
// driven by WhenShown: the step runs once the dialog is up, and a dialog
// left open is closed after a while so that no test ever hangs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include "design-forms/DesignFormsLibrary.h"
#include "designer-app/TReportsForm.h"
#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "foundation/TOstraDataBase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/tests/LeftOpenGuard.h"
#include "platform/ui/tests/TestApplication.h"

namespace vr::testing {

namespace fs = std::filesystem;

inline void EnsureApp() {
  EnsureTestApplication("design-forms-dialog-tests");
}

// CP936 of a UTF-8 literal, and back.
inline AnsiString G(const char* utf8) { return Utf8ToCp936(utf8); }
inline std::string U8(const AnsiString& s) { return Cp936ToUtf8(s); }

// Runs step on the modal dialog of type T once it is up; a dialog still up
// after the timeout is rejected.
template <class T>
void WhenShown(std::function<void(T&)> step, int timeoutMs = 8000) {
  QTimer::singleShot(0, [step, timeoutMs] {
    auto* form = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "the dialog is not up";
      if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    RejectIfLeftOpen(form, timeoutMs, [] { ADD_FAILURE() << "the dialog stayed open"; });
    step(*form);
  });
}

class TDialogHost : public TReportsForm {
 public:
  using TReportsForm::TReportsForm;
  ~TDialogHost() override { ReleaseReportHost(); }

  void FillDataSourceFolders(QTreeWidget* tree) override {
    FillSourceFolderTree(tree, Project(), QString::fromUtf8("数据源"), [](QTreeWidgetItem* item, bool section) {
      item->setData(0, kTreeNodeCodeRole, section ? kSectionCode : kFolderCode);
    });
  }
  void AddConnectionsNode(QTreeWidget*) override {}
  TOstraReportBase* CreateReportHost() override { return nullptr; }
  void FreeReportHost() override {}
  void SelectReportDataSources() override {}

  static constexpr int kSectionCode = 2;
  static constexpr int kFolderCode = 12;
};

class DialogCase : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    char tmpl[] = "/tmp/vessa-ds-dialogs-XXXXXX";
    Root = ::mkdtemp(tmpl);
    fs::create_directories(Root / "config");
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    auto ui = std::make_unique<TScriptedUiService>();
    Ui = ui.get();
    PreviousUi = InstallUiService(std::move(ui));
    Globals = std::make_unique<TVessaFormVarGlobals>();
    Loader = std::make_unique<TVessaDllLoader>((Root / "program").string());
    Window = std::make_unique<TDialogHost>(*Loader, *Globals);
    Module = std::make_unique<TDataModule>();
    Window->Project().CustomerData = Module.get();
    List = std::make_unique<TOstraDataBaseList>(&Window->Project());
    Window->ConnectionList = List.get();
    Window->CreateProject(Root.string(), "demo", "demo");
    Window->Project().ShowErrorDialog = false;
    Window->Project().OnReportError = [this](const AnsiString& caption, const AnsiString& message, const AnsiString&,
                                             bool) { Errors.push_back(U8(caption) + ": " + U8(message)); };
    BindDesignForms(Window.get(), Globals.get());
  }
  void TearDown() override {
    BindDesignForms(nullptr, nullptr);
    Window->ConnectionList = nullptr;
    List.reset();
    Window->Project().CustomerData = nullptr;
    Module.reset();
    Window.reset();
    Loader.reset();
    Globals.reset();
    InstallUiService(std::move(PreviousUi));
    ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(Root);
  }

  TReportsBase& Project() { return Window->Project(); }

  // A data source of the project.
  TOstraXMLNode2* AddSource(const char* name, const char* display, const char* path, uint8_t type,
                            const AnsiString& parents = {}) {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = name;
    rec.DisplayName = G(display);
    rec.Path = G(path);
    rec.Type = type;
    rec.ParentSourceName = parents;
    return Project().AddDataSourceNode(rec);
  }
  // A connection of the list, by the designer's own list operations.
  TOstraDataBase* AddConnection(const char* name, const char* display, const AnsiString& connectionString) {
    TDataBaseXmlInfo info;
    info.DataBaseName = name;
    info.DisplayName = G(display);
    info.ConnectionStr = connectionString;
    List->SaveDataBaseInfo(info, false);
    return List->FindDataBase(Variant(AnsiString(name)));
  }
  // The message boxes asked so far, UTF-8.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const TUiQuestion& q : Ui->Asked) out.push_back(U8(q.Text));
    return out;
  }

  fs::path Root;
  TScriptedUiService* Ui = nullptr;
  std::unique_ptr<TUiService> PreviousUi;
  std::unique_ptr<TVessaFormVarGlobals> Globals;
  std::unique_ptr<TVessaDllLoader> Loader;
  std::unique_ptr<TDialogHost> Window;
  std::unique_ptr<TDataModule> Module;
  std::unique_ptr<TOstraDataBaseList> List;
  std::vector<std::string> Errors;  // "caption: message", UTF-8
};

// Saves a widget as it shows to PNG (offscreen) under the build's picture
// folder, for looking at.
inline std::string SavePicture(QWidget& w, const std::string& name) {
  const fs::path dir = fs::path(VESSA_BINARY_DIR) / "design-forms" / "pictures";
  fs::create_directories(dir);
  const fs::path file = dir / (name + ".png");
  w.grab().save(QString::fromStdString(file.string()));
  return file.string();
}

}  // namespace vr::testing
