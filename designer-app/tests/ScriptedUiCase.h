// The fixture of the designer program's dialog tests: a temporary folder
// that is also the user's config folder (the registry), and a scripted
// user-interface service that answers and records the message boxes. The
// Qt application is the test program's own (EnsureApp, before SetUp).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/UiService.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing {

class ScriptedUiCase : public ::testing::Test {
 protected:
  // folderTemplate: the temporary folder's mkdtemp template.
  explicit ScriptedUiCase(const char* folderTemplate) : Registry_(folderTemplate), Root(Registry_.Path()) {}
  void SetUp() override {
    auto ui = std::make_unique<TScriptedUiService>();
    Ui = ui.get();
    Previous = InstallUiService(std::move(ui));
  }
  void TearDown() override { InstallUiService(std::move(Previous)); }

  TFreshRegistry Registry_;  // the folder, as XDG_CONFIG_HOME while the test lives
  const std::string Root;
  TScriptedUiService* Ui = nullptr;
  std::unique_ptr<TUiService> Previous;
};

}  // namespace vr::testing
