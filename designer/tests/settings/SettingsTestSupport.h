// What the settings tests share: a fresh, empty registry for each test (the
// registry stand-in's file under a temporary XDG_CONFIG_HOME).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr::testing {

class FreshRegistry : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = registry_.emplace("/tmp/vessa-settings-XXXXXX").Path(); }
  void TearDown() override { registry_.reset(); }
  // The raw text of a stored value, read from the stand-in's file.
  static std::string Stored(const std::string& section, const std::string& name) {
    TIniFile ini(TRegistry::FileName());
    return ini.ReadString("Software\\VessaReports\\" + section, name, "<absent>");
  }
  static void Store(const std::string& section, const std::string& name, const std::string& value) {
    std::filesystem::create_directories(std::filesystem::path(TRegistry::FileName()).parent_path());
    TIniFile ini(TRegistry::FileName());
    ini.WriteString("Software\\VessaReports\\" + section, name, value);
  }
  static void Remove(const std::string& section, const std::string& name) {
    TIniFile ini(TRegistry::FileName());
    ini.DeleteKey("Software\\VessaReports\\" + section, name);
  }

  std::filesystem::path dir_;
  std::optional<TFreshRegistry> registry_;
};

}  // namespace vr::testing
