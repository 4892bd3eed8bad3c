// What the designer's dialog tests share: one application for the process
// (offscreen in the tests), the object kinds, the engine and the plain
// editors registered; a designer that logs what it is told (TLoggingDesigner); answers given to the modal
// dialogs as soon as they are up (never a test that waits on a window); and
// pictures of the dialogs for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/dialogs/DesignerEditors.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/LoggingDesigner.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/UiService.h"
#include "platform/rtl/tests/ScopedScriptedUi.h"
#include "platform/ui/tests/LeftOpenGuard.h"
#include "platform/ui/tests/WhenShown.h"
#include "platform/ui/tests/TestApplication.h"

namespace vr::testing {

// The process's one application, made at the first call.
inline void StartDesignerApplication() { EnsureTestApplication("vessa_designer_tests"); }

inline void StartDesignerTests() {
  StartDesignerApplication();
  InstallObjectKinds();
  StartEngine();
  // The plain editors for the whole process, as a program keeps them.
  static TvrEditorRegistration editors;
  static const bool installed = (InstallQtDesignerEditors(editors), true);
  (void)installed;
}

// Saves a picture of the dialog under the build folder; answers its path.
inline std::string Snapshot(QWidget& w, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(VESSA_BINARY_DIR) / "designer-shots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (name + ".png")).string();
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString(path), "PNG")) << path;
  return path;
}

// The texts of a list's rows.
inline QStringList Items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// A report whose editors a test opens: the engine's state and the UI
// service are the test's own (message boxes answered from a queue), the
// designer logs what the editors mark, and the scratch database file goes
// with the test.
class TDesignerFormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }

  void SetUp() override {
    saved_ = Engine();
    designer.Expression = "[Date]";  // what the expression builder gives back
    Engine().CurDesigner = &designer;
    asked = ui_.emplace().Asked();
    report = std::make_unique<TvrReport>(&root);
    Engine().CurReport = report.get();
  }

  void TearDown() override {
    report.reset();
    Engine().CurDesigner = nullptr;
    ui_.reset();
    Engine() = saved_;
    if (!dbFile.empty()) std::filesystem::remove(dbFile);
  }

  template <class T>
  static T* Add(TvrPage& page, const AnsiString& name) {
    auto owned = std::make_unique<T>();
    owned->SetPropertyValue("Name", Variant(name));
    return page.AddObject(std::move(owned));
  }

  // Runs the inspector's editor button of the property.
  static void Edit(TvrView& view, const AnsiString& property) {
    view.ListProperties();
    TvrPropRec* p = view.FindProperty(property);
    ASSERT_TRUE(p && p->Editor) << property;
    p->Editor();
  }

  TLoggingDesigner designer;
  TScriptedUiService* asked = nullptr;
  std::string dbFile;
  TDataModule root;
  std::unique_ptr<TvrReport> report;

 private:
  TvrEngineState saved_;
  std::optional<TScopedScriptedUi> ui_;
};

}  // namespace vr::testing
