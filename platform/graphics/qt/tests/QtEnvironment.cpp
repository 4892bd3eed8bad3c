// The Qt backends installed and a Qt application object for the tests that
// paint and print, created once before any test runs (the platform plugin is
// "offscreen" under CTest).
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include <clocale>
#include <cstdlib>

#include "platform/graphics/qt/QtGraphics.h"

namespace {
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    vr::InstallQtGraphics();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vessa_qtgraphics_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QGuiApplication(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QGuiApplication* app_ = nullptr;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
