// The start every editor test of the object kinds shares: one application
// for the process (offscreen in the tests), the kinds registered, the engine
// started and the editors put into the editor registry. They answer a modal
// editor as the window tests below them do (AnswerModal).
#pragma once

#include <QApplication>

#include "engine/EngineStart.h"
#include "engine/TvrEditorRegistry.h"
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
  // Registered once for the process, as a program with a screen keeps them.
  static TvrEditorRegistration editors;
  static const bool installed = (InstallQtObjectEditors(editors), true);
  (void)installed;
}

}  // namespace vr::testing
