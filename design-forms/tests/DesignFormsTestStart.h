// What the design-forms tests share: one application for the process
// (offscreen in the tests), pictures of windows for a person to look at,
// and the UI service's answers from a queue for one test.
#pragma once

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/tests/ScopedScriptedUi.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/tests/LeftOpenGuard.h"
#include "platform/ui/tests/WhenShown.h"
#include "platform/ui/tests/TestApplication.h"

namespace vr::testing {

inline void StartDesignFormsApp() {
  EnsureTestApplication("vessa_design_forms_tests");
}

// Saves a picture of the widget under the build folder; answers its path.
inline std::string Snapshot(QWidget& w, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(VESSA_BINARY_DIR) / "design-forms-shots";
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (name + ".png")).string();
  w.show();
  // Layouts settle over more than one pass (a scroll area's bars follow its
  // widget's resize).
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString(path), "PNG")) << path;
  return path;
}

// The UI service of the current context answers from a queue while it lives.
class TScriptedAnswers : public TScopedScriptedUi {
 public:
  void Add(int button, const AnsiString& text = "") { service->Answers.push_back({button, text}); }
  TScriptedUiService* const service = Asked();
};

}  // namespace vr::testing
