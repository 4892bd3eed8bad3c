// Shared pieces of the workbook, HTML, picture and RTF export tests: an
// outside tool's output and status, pages of report objects handed to a
// filter as a prepared page hands them over, and a fixture with the report
// current, a fresh folder per test and text objects made on request.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Cp936.h"

namespace vr::testing {

// Output (standard error included) and exit status of a shell command.
inline std::pair<std::string, int> RunTool(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return {"", -1};
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Pages of report objects; each object hands itself to the filter.
class TViewSource : public TvrExportSource {
 public:
  std::vector<std::vector<TvrView*>> Pages;
  int BeginExportRun() override { return static_cast<int>(Pages.size()); }
  void ExportPage(int i, TvrExportFilter& filter) override {
    for (TvrView* v : Pages[static_cast<size_t>(i)]) filter.ExportObject(v->GetLeft(), v->GetTop(), v);
  }
};

// The report current as in a real export, and a fresh folder
// <build>/output/<samples>/<test name> for the files.
class TExportFixture : public ::testing::Test {
 protected:
  explicit TExportFixture(const char* samples) : savedReport_(Engine().CurReport) {
    Engine().CurReport = &report;
    dir = std::filesystem::path(VESSA_BINARY_DIR) / "output" / samples /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TExportFixture() override {
    Engine().CurReport = savedReport_;
    SetProgressFormFactory(nullptr);
  }
  // A text object, kept for the test's length.
  TvrMemoView& Memo(int x, int y, int w, int h, const char* utf8, int frame = 0) {
    auto v = std::make_unique<TvrMemoView>();
    v->SetBounds(x, y, w, h);
    v->Memo.SetText(Utf8ToCp936(utf8));
    v->FrameTyp = static_cast<uint16_t>(frame);
    auto* p = v.get();
    views.push_back(std::move(v));
    return *p;
  }

  TvrReport report{nullptr};
  TViewSource source;
  std::vector<std::unique_ptr<TvrView>> views;
  std::filesystem::path dir;

 private:
  TvrReport* savedReport_;
};

}  // namespace vr::testing
