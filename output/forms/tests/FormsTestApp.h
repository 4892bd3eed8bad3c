// The application object the window tests of this folder share: made by the
// first suite that needs it and kept until the process ends.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <string>

#include "platform/ui/tests/LeftOpenGuard.h"

namespace vr::testing {

inline void StartFormsTestApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vessa_output_forms_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

// Gives the process a settings folder of its own, made afresh under /tmp
// and named after `name`, so that what a test remembers starts empty; false
// when it cannot be made.
bool UseOwnSettingsFolder(const std::string& name);

// The application, the Qt drawing of pages installed and the engine
// started: what the preview window and panel tests show pages with.
void StartPreviewTests();

// The application, the engine's Qt windows installed (before the engine's
// globals make their windowless kinds) and the engine started.
void StartEngineWindowTests();

// Runs `answer` on the modal dialog of kind Form as soon as it is up; that
// dialog, if still open after a few seconds, is closed, so no test can hang
// (and no later test's window is touched).
template <class Form>
void AnswerModal(std::function<void(Form&)> answer) {
  QTimer::singleShot(0, [answer] {
    if (auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget())) {
      RejectIfLeftOpen(form, 5000);
      answer(*form);
    }
  });
}

}  // namespace vr::testing
