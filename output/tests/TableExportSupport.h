// Shared pieces of the workbook, HTML, picture and RTF export tests: an
// outside tool's output and status, pages of report objects handed to a
// filter as a prepared page hands them over, and a fixture with the report
// current, a fresh folder per test and text objects made on request.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr::testing {

// Output (standard error included) and exit status of a shell command.
inline std::pair<std::string, int> RunTool(const std::string& command) {
  testing::TShellRun run = testing::Shell(command);
  return {std::move(run.Out), run.Status};
}

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Writes a Python script (what the tests read a workbook back with) into
// `dir` as `name`, where it stays to be run again by hand, and runs it on a
// file: its output and exit status.
inline std::pair<std::string, int> RunPythonScript(const std::filesystem::path& dir, const std::string& name,
                                                   const std::string& script, const std::filesystem::path& file) {
  std::ofstream(dir / name) << script;
  return RunTool("/usr/bin/python3 " + Quoted(dir / name) + " " + Quoted(file));
}

// Page 1 of a PDF rendered at 96 dots per inch, so that a page pixel is a
// pixel of the engine's page, written beside it as <stem>-1.png and read
// into `page`. Answers pdftoppm's output when it fails, else "".
inline std::string RenderFirstPdfPage(const std::string& file, const std::filesystem::path& dir,
                                      const std::string& stem, TBitmap& page) {
  auto [log, rc] = RunTool("pdftoppm -r 96 -f 1 -l 1 -png " + Quoted(file) + " " + Quoted(dir / stem));
  if (rc != 0) return log.empty() ? "pdftoppm failed" : log;
  TFileStream png((dir / (stem + "-1.png")).string(), fmOpenRead);
  page.LoadFromPng(png);
  return "";
}

// LibreOffice's headless conversion of file into the format `to` (a filter
// name LibreOffice knows, such as "pdf" or a CSV filter with its options),
// written beside the file. A private profile in the file's folder keeps the
// user's own out of it, and a time limit keeps a stuck office from holding
// the test. False, with a line saying so, when LibreOffice is not installed
// (its tests then check only what the other tools can).
inline bool HaveOffice() {
  static const bool have = RunTool("command -v soffice").second == 0;
  return have;
}
inline std::pair<std::string, int> ConvertWithOffice(const std::filesystem::path& file, const std::string& to) {
  const std::filesystem::path dir = file.parent_path();
  std::printf("LibreOffice converts %s to %s\n", file.filename().c_str(), to.c_str());
  std::fflush(stdout);
  return RunTool("timeout 180 soffice -env:UserInstallation=file://" + (dir / "office-profile").string() +
                 " --headless --norestore --convert-to '" + to + "' --outdir " + Quoted(dir) + " " + Quoted(file));
}

// Pages of report objects; each object hands itself to the filter.
class TViewSource : public TvrExportSource {
 public:
  std::vector<std::vector<TvrView*>> Pages;
  int BeginExportRun() override { return static_cast<int>(Pages.size()); }
  void ExportPage(int i, TvrExportFilter& filter) override {
    for (TvrView* v : Pages[static_cast<size_t>(i)]) filter.ExportObject(v->GetLeft(), v->GetTop(), v);
  }
};

// Headless Chromium over a file: its output (the page's DOM with
// --dump-dom) and status, with a private profile in profileDir and a time
// limit; its own complaints on standard error are dropped. False, with a
// line saying so, when Chromium is not installed.
inline bool HaveChromium() {
  static const bool have = RunTool("command -v chromium").second == 0;
  if (!have) std::printf("Chromium is not installed: the page is not shown\n");
  return have;
}
inline std::pair<std::string, int> RunChromium(const std::filesystem::path& profileDir, const std::string& args,
                                               const std::filesystem::path& file) {
  return RunTool("{ timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir=" +
                 Quoted(profileDir / "chromium-profile") + " " + args + " " + Quoted("file://" + file.string()) +
                 " 2>/dev/null; }");
}

// The report current and the engine printing, as in a real export (so the
// objects draw without their design-time marks), and a fresh folder
// <build>/output/<samples>/<test name> for the files.
class TExportFixture : public ::testing::Test {
 protected:
  explicit TExportFixture(const char* samples) : savedReport_(Engine().CurReport), savedMode_(Engine().DocMode) {
    Engine().CurReport = &report;
    Engine().DocMode = dmPrinting;
    dir = std::filesystem::path(VESSA_BINARY_DIR) / "output" / samples /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~TExportFixture() override {
    Engine().CurReport = savedReport_;
    Engine().DocMode = savedMode_;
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
  // A picture object holding a small red bitmap, kept for the test's length.
  TvrPictureView& Picture(int x, int y, int w, int h) {
    auto v = std::make_unique<TvrPictureView>();
    v->SetBounds(x, y, w, h);
    TBitmap b(4, 4, 0x0000FF);
    v->Picture.Assign(b);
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
  decltype(Engine().DocMode) savedMode_;
};

}  // namespace vr::testing
