// The start every editor test of the object kinds shares: one application
// for the process (offscreen in the tests), the kinds registered, the engine
// started and the editors put into the designer's hooks. They answer a modal
// editor as the window tests below them do (AnswerModal).
#pragma once

#include <QApplication>

#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/forms/ObjectEditors.h"
#include "output/forms/tests/FormsTestApp.h"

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

}  // namespace vr::testing
