// The application object the window tests of this folder share: made by the
// first suite that needs it and kept until the process ends.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace vr::testing {

inline void StartFormsTestApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vessa_output_forms_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

// Runs `answer` on the modal dialog of kind Form as soon as it is up; a
// dialog still open after a few seconds is closed, so no test can hang.
template <class Form>
void AnswerModal(std::function<void(Form&)> answer) {
  QTimer::singleShot(0, [answer] {
    if (auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget())) answer(*form);
  });
  QTimer::singleShot(5000, [] {
    if (auto* w = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
  });
}

}  // namespace vr::testing
