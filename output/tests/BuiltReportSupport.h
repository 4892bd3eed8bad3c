// A report built as the engine builds it, for the export tests that export
// its prepared pages (on one thread and pages apart).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"

namespace vr::testing {

// A report of `pages` pages, each a title band with a framed text of its
// number (and `more` texts below it), built as the engine builds.
inline void BuildPages(TvrReport& report, int pages, int more = 0) {
  report.ShowProgress = false;
  for (int i = 0; i < pages; ++i) {
    TvrPage& page = report.Pages.Add();
    page.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
    auto band = std::make_unique<TvrBandView>();
    band->SetBandType(btReportTitle);
    band->SetBounds(0, 20, 718, 60 + 20 * more);
    band->Name = "Band" + IntToStr(i + 1);
    page.AddObject(std::move(band));
    for (int k = 0; k <= more; ++k) {
      auto memo = std::make_unique<TvrMemoView>();
      memo->SetBounds(20 + 7 * k, 30 + 20 * k, 300, k == 0 ? 30 : 18);
      memo->Memo.Add("Page " + IntToStr(i + 1) + (k == 0 ? AnsiString() : " 第" + IntToStr(k) + "行"));
      memo->FrameTyp = k == 0 ? frAll : 0;
      memo->Name = "Memo" + IntToStr(i + 1) + "_" + IntToStr(k);
      page.AddObject(std::move(memo));
    }
  }
}

// A report of the engine's own build (BuildPages), the engine started and
// its state put back after the test.
class TBuiltReport : public ::testing::Test {
 protected:
  void Build(int pages, int more = 0) {
    InstallObjectKinds();
    StartEngine();
    guard_ = std::make_unique<TEngineGuard>();
    UseGlobalServices();
    BuildPages(report, pages, more);
    ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;
  }
  std::unique_ptr<TEngineGuard> guard_;
  TvrReport report{nullptr};
};

// The threads that export pages apart, for one test.
struct TPageThreads {
  explicit TPageThreads(int n) { TvrExportFilter::SetPageThreads(n); }
  ~TPageThreads() { TvrExportFilter::SetPageThreads(0); }
};

}  // namespace vr::testing
