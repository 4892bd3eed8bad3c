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

namespace vr::testing {

class ScriptedUiCase : public ::testing::Test {
 protected:
  // folderTemplate: the temporary folder's mkdtemp template.
  explicit ScriptedUiCase(const char* folderTemplate) : FolderTemplate_(folderTemplate) {}
  void SetUp() override {
    std::string tmpl = FolderTemplate_;
    Root = ::mkdtemp(tmpl.data());
    ::setenv("XDG_CONFIG_HOME", Root.c_str(), 1);
    auto ui = std::make_unique<TScriptedUiService>();
    Ui = ui.get();
    Previous = InstallUiService(std::move(ui));
  }
  void TearDown() override {
    InstallUiService(std::move(Previous));
    ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(Root);
  }

  std::string Root;
  TScriptedUiService* Ui = nullptr;
  std::unique_ptr<TUiService> Previous;

 private:
  const char* FolderTemplate_;
};

}  // namespace vr::testing
