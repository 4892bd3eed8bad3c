// Answers the modal dialog a test is about to open, as soon as it is up,
// and closes that showing if it is left open (see LeftOpenGuard.h).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "platform/ui/tests/LeftOpenGuard.h"

namespace vr::testing {

// Runs `answer` on the modal dialog of class F once it is up; a test fails
// when another one (or none) is up instead. The dialog answered, if it is
// still open a few seconds later, is closed so that no test can hang (and
// no later test's dialog is touched).
template <class F>
void WhenShown(std::function<void(F&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* form = dynamic_cast<F*>(QApplication::activeModalWidget());
    if (!form) {
      ADD_FAILURE() << "the expected dialog is not up";
      if (auto* other = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
      return;
    }
    RejectIfLeftOpen(form, 8000);
    answer(*form);
  });
}

}  // namespace vr::testing
