// The start every editor test of the object kinds shares: one application
// for the process (offscreen in the tests), the kinds registered, the engine
// started and the editors put into the designer's hooks; and the way those
// tests answer a modal editor.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/forms/ObjectEditors.h"

namespace vr::testing {

inline void StartObjectFormsTests() {
  if (!QApplication::instance()) {
    static int argc = 1;
    static char name[] = "vessa_objects_forms_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives until the process ends
  }
  InstallObjectKinds();
  StartEngine();
  InstallQtObjectEditors();
}

// Runs `answer` on the modal window of class Form as soon as the event loop
// shows it (nothing runs when the modal window is of another class); a
// dialog still open after a few seconds is rejected, so that no test hangs.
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
