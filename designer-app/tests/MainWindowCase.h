// The real main window in this process, with the design libraries of the
// build loaded beside it (their bridge and connection list are the real
// ones), a program folder, a registry and a work folder of its own, and the
// project's error reports caught instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "designer-app/tests/DesignerCase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "platform/graphics/qt/QtGraphics.h"

namespace vr::testing {

struct TReportedError {
  AnsiString Caption, Message;
};

class MainWindowCase : public ::testing::Test {
 protected:
  void SetUp() override { Case.EnterProcess(); }
  void TearDown() override {
    CloseWindow();
    TDesignerCase::LeaveProcess();
  }

  // Makes the window (after any plug-in of the case is in place).
  TfOstraReportProForm& Window() {
    if (!Form) {
      Globals = std::make_unique<TVessaFormVarGlobals>();
      Globals->Settings().LinkDataBase = LinkDataBase;
      Globals->Settings().Designer_ParentForm = DesignerInPage;
      Globals->Settings().SQL_ParentForm = BuilderInPage;
      Loader = std::make_unique<TVessaDllLoader>(Case.Folder.string());
      Form = std::make_unique<TfOstraReportProForm>(*Loader, *Globals);
      EXPECT_TRUE(Form->LibrariesLoaded);
      Form->Project().ShowErrorDialog = false;
      Form->Project().OnReportError = [this](const AnsiString& caption, const AnsiString& message,
                                             const AnsiString&, bool) { Errors.push_back({caption, message}); };
    }
    return *Form;
  }
  void CloseWindow() {
    if (!Form) return;
    Form->SetModified(false);
    Form.reset();
    Loader->FreeAll();
    Loader.reset();
    Globals.reset();
  }
  TOstraDataBaseListBase& List() { return *Window().DataBaseList(); }
  // A connection saved into the project's list as the connection editor
  // saves one (its display name its name).
  void AddConnection(const char* name, const std::string& connectionString, const std::string& server = "") {
    TDataBaseXmlInfo info;
    info.DataBaseName = name;
    info.DisplayName = name;
    info.ConnectionStr = connectionString;
    info.DataBaseServer.ServerURL = server;
    List().SaveDataBaseInfo(info, false);
  }
  std::string Work() const { return (Case.Root / "work").string() + "/"; }

  bool LinkDataBase = false;
  bool DesignerInPage = false;  // the designer embedded in the design page
  bool BuilderInPage = false;   // the SQL builder embedded in the data-source design page
  TDesignerCase Case;
  std::unique_ptr<TVessaFormVarGlobals> Globals;
  std::unique_ptr<TVessaDllLoader> Loader;
  std::unique_ptr<TfOstraReportProForm> Form;
  std::vector<TReportedError> Errors;
};

}  // namespace vr::testing
