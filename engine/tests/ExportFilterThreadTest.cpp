// Exports beside the build: pages handed over as they are finished reach a
// filter on a thread of its own in the order and with the texts an export
// after the build gives; a page changed after it was handed over is told;
// a stopped or failing export leaves no file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrExportFilter.h"
#include "engine/TSpillFile.h"
#include "engine/TvrExportFilterThread.h"
#include "engine/TvrLineView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

// Writes each page's text lines into its file, a page a line, and keeps
// them; the page's bounds go with them.
class TPageLinesFilter : public TvrExportFilter {
 public:
  std::vector<std::string> Pages;
  bool FailOnPage3 = false;
  void BeginPage() override {
    if (FailOnPage3 && Pages.size() == 2) throw EWriteError("the disk is full");
    Pages.emplace_back();
  }
  void ExportTextLine(const TRect&, int, int, const AnsiString& text, int, TvrView*) override {
    Pages.back() += text + "|";
  }
  void EndPage() override {
    const std::string line = Pages.back() + std::to_string(PageBounds.Right) + "\n";
    Stream->WriteBuffer(line.data(), line.size());
  }
};

TvrPreparedPaper A4() {
  TvrPreparedPaper p;
  p.PaperSize = kPaperA4;
  p.Width = 2100;
  p.Height = 2970;
  p.Bin = kDefaultBin;
  p.UseMargins = true;
  return p;
}

// Page `index` of the list made to hold two text objects with those texts.
void StoreTexts(TvrEMFPages& pages, int index, const AnsiString& first, const AnsiString& second) {
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  int top = 20;
  for (const AnsiString& text : {first, second}) {
    auto memo = std::make_unique<TvrMemoView>();
    memo->SetBounds(20, top, 300, 20);
    memo->Memo.Add(text);
    page.Page->Objects.push_back(std::move(memo));
    top += 30;
  }
  pages.StorePage(index);
  page.Page.reset();
}

class ExportFilterThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    char folder[] = "/tmp/vessa-export-thread-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    dir_ = folder;
  }
  void TearDown() override {
    for (const AnsiString& f : ListFolder(dir_)) DeleteFile(dir_ + "/" + f);
    rmdir(dir_.c_str());
  }
  // A report of `n` pages, added one by one as a build adds them: after
  // each new page the pages before it are finished and handed over.
  void Build(TvrReport& report, int n, TvrExportFilterThread* beside) {
    TvrEMFPages& pages = *report.EMFPages;
    for (int i = 0; i < n; ++i) {
      pages.Add(A4());
      StoreTexts(pages, i, "row " + IntToStr(2 * i + 1), "row " + IntToStr(2 * i + 2) + " 中文");
      if (beside) beside->HandOver(pages, i);
    }
  }
  std::string dir_;
};

TEST_F(ExportFilterThreadTest, WritesWhatAnExportAfterTheBuildWrites) {
  // Page memory of nothing: every page but the newest waits in the spill
  // file, and is copied from there.
  for (const int64_t budget : {int64_t{64} << 20, int64_t{0}}) {
    SCOPED_TRACE(budget);
    EngineGlobals().PreparedPagesMemoryBudget = budget;
    TvrReport report(nullptr);
    TPageLinesFilter beside;
    const AnsiString besideFile = dir_ + "/beside.txt";
    TvrExportFilterThread thread({&beside}, {besideFile});
    Build(report, 40, &thread);
    EXPECT_EQ(thread.Handed(), 39);  // the newest page waits for the build's end
    std::vector<AnsiString> names;
    EXPECT_EQ(thread.Finish(*report.EMFPages, names), std::vector<bool>{true});
    EXPECT_EQ(names, std::vector<AnsiString>{besideFile});
    EXPECT_TRUE(thread.PagesUnchanged(*report.EMFPages));

    TPageLinesFilter after;
    AnsiString afterFile = dir_ + "/after.txt";
    ASSERT_TRUE(ExportPreparedPages(report, *report.EMFPages, after, afterFile));
    ASSERT_EQ(after.Pages.size(), 40u);
    EXPECT_EQ(after.Pages[39], "row 79|row 80 中文|");
    EXPECT_EQ(beside.Pages, after.Pages);
    EXPECT_EQ(ReadFileBytes(besideFile), ReadFileBytes(afterFile));
    EXPECT_EQ(report.EMFPages->Count(), 40);  // the build's pages stay whole
    DeleteFile(besideFile);
    DeleteFile(afterFile);
  }
}

TEST_F(ExportFilterThreadTest, APageChangedOrTakenAwayAfterItWasHandedOverIsTold) {
  struct TCase {
    const char* What;
    std::function<void(TvrEMFPages&)> Change;
    bool Unchanged = false;
  };
  const TCase cases[] = {
      {"nothing", [](TvrEMFPages&) {}, true},
      // Pages given out for writing are compared by their bytes: the same
      // bytes written again are the page that was handed over.
      {"page 3 written again as it was", [](TvrEMFPages& p) { StoreTexts(p, 2, "row 5", "row 6 中文"); }, true},
      {"every page given out for writing, none written",
       [](TvrEMFPages& p) {
         for (int i = 0; i < p.Count(); ++i) p.PageStream(i);
       },
       true},
      {"a text of page 3", [](TvrEMFPages& p) { StoreTexts(p, 2, "row 5", "row 6 changed"); }},
      {"the same texts swapped", [](TvrEMFPages& p) { StoreTexts(p, 2, "row 6 中文", "row 5"); }},
      // Page 3 goes back to the spill file as page 1 is read: its bytes of
      // the same length are written again, not taken for its old copy.
      {"the same texts swapped, another page read",
       [](TvrEMFPages& p) {
         StoreTexts(p, 2, "row 6 中文", "row 5");
         p.PageStream(0);
       }},
      {"page 4 taken away", [](TvrEMFPages& p) { p.Delete(3); }},
      // As many pages as were handed over, each untouched, but not at the
      // places they were handed over at.
      {"page 2 taken away, a page put at the end",
       [](TvrEMFPages& p) {
         p.Delete(1);
         p.Insert(p.Count(), A4());
       }},
  };
  // The pages held in memory, and all but the newest in the spill file,
  // written behind the build (which tells their hashes then) or at once.
  int64_t& budget = EngineGlobals().PreparedPagesMemoryBudget;
  const int64_t savedBudget = budget;
  for (const int spill : {0, 2, 1}) {
    budget = spill == 0 ? int64_t{64} << 20 : 0;
    TSpillFile::SetWriteBehind(spill == 0 ? 0 : spill);
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::to_string(spill) + ": " + c.What);
      TvrReport report(nullptr);
      TPageLinesFilter filter;
      TvrExportFilterThread thread({&filter}, {dir_ + "/changed.txt"});
      Build(report, 6, &thread);
      thread.HandOver(*report.EMFPages, 6);
      c.Change(*report.EMFPages);
      std::vector<AnsiString> names;
      thread.Finish(*report.EMFPages, names);
      EXPECT_EQ(thread.PagesUnchanged(*report.EMFPages), c.Unchanged);
      DeleteFile(dir_ + "/changed.txt");
    }
  }
  TSpillFile::SetWriteBehind(0);
  budget = savedBudget;
}

TEST_F(ExportFilterThreadTest, AStoppedOrFailingExportLeavesTheOldFile) {
  const AnsiString file = dir_ + "/kept.txt";
  for (const bool stop : {true, false}) {
    SCOPED_TRACE(stop ? "stopped" : "failing");
    WriteFileBytes(file, "the old export");
    TvrReport report(nullptr);
    TPageLinesFilter filter;
    filter.FailOnPage3 = !stop;
    std::vector<AnsiString> names;
    {
      TvrExportFilterThread thread({&filter}, {file});
      Build(report, 8, &thread);
      if (stop) {
        thread.Stop();
        EXPECT_EQ(thread.Finish(*report.EMFPages, names), std::vector<bool>{false});
      } else {
        EXPECT_THROW(thread.Finish(*report.EMFPages, names), EWriteError);
      }
    }
    EXPECT_EQ(ReadFileBytes(file), "the old export");
    EXPECT_EQ(ListFolder(dir_).size(), 1u);  // nothing left beside it
  }
  // A thread abandoned while the build still runs stops as well.
  {
    TvrReport report(nullptr);
    TPageLinesFilter filter;
    TvrExportFilterThread thread({&filter}, {file});
    Build(report, 3, &thread);
  }
  EXPECT_EQ(ReadFileBytes(file), "the old export");
  EXPECT_EQ(ListFolder(dir_).size(), 1u);
}

// Every call an object makes, with what the filter sees of the object then.
class TCallsFilter : public TvrExportFilter {
 public:
  std::vector<std::string> Calls;
  void BeginPage() override { Calls.push_back("page " + std::to_string(PageBounds.Right)); }
  // A text object as the call sees it: its text, its lines as drawn so far
  // and its font too; a line with the width its object measured it at.
  void ExportObject(int left, int top, TvrView* view) override {
    std::string call = std::string("object ") + view->ClassName() + " " + std::to_string(left) + "," +
                       std::to_string(top) + " " + std::to_string(view->GetWidth()) + "x" +
                       std::to_string(view->GetHeight());
    if (auto* memo = dynamic_cast<TvrMemoView*>(view))
      call += " [" + memo->Memo.Text() + "] " + std::to_string(memo->EvaluatedText.Count()) + " " + memo->Font.Name +
              " " + std::to_string(memo->Font.Size);
    Calls.push_back(call);
  }
  void ExportTextLine(const TRect& rect, int x, int y, const AnsiString& text, int style, TvrView* view) override {
    Calls.push_back("line " + text + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(rect.Width()) + " " + std::to_string(style) + " " +
                    (view ? std::string(view->ClassName()) : "-") +
                    (dynamic_cast<TvrMemoView*>(view) ? " " + std::string(static_cast<TvrMemoView*>(view)->Font.Name) +
                                                            " width " +
                                                            std::to_string(static_cast<TvrMemoView*>(view)->ExportedLineWidth())
                                                      : ""));
  }
  void EndPage() override {
    const std::string n = std::to_string(Calls.size()) + "\n";
    Stream->WriteBuffer(n.data(), n.size());
  }
};

// Pages of a wrapped text, a line, and a text that takes the width of its
// text as it draws (the filter's object call sees it as it was before).
void StoreMixedPage(TvrEMFPages& pages, int index) {
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  auto wrapped = std::make_unique<TvrMemoView>();
  wrapped->SetBounds(20, 20, 60, 60);
  wrapped->Memo.Add("page " + IntToStr(index) + " a text wrapped into lines 中文");
  page.Page->Objects.push_back(std::move(wrapped));
  auto line = std::make_unique<TvrLineView>();
  line->SetBounds(20, 90, 300, 0);
  page.Page->Objects.push_back(std::move(line));
  auto autoWidth = std::make_unique<TvrMemoView>();
  autoWidth->SetBounds(20, 100, 400, 20);
  autoWidth->Flags |= mfAutoWidth;
  autoWidth->Memo.Add("wide " + IntToStr(index));
  page.Page->Objects.push_back(std::move(autoWidth));
  // Every fifth page is larger than what the readers may hold at once
  // between them: it is read all the same, alone.
  if (index % 5 == 4) {
    const AnsiString text(1000, 'x');
    for (size_t at = 0; at <= TvrExportFilterThread::kMostReadBytes; at += text.size()) {
      auto filler = std::make_unique<TvrMemoView>();
      filler->SetBounds(20, 130, 400, 20);
      filler->Memo.Add(text);
      page.Page->Objects.push_back(std::move(filler));
    }
  }
  pages.StorePage(index);
  page.Page.reset();
}

TEST_F(ExportFilterThreadTest, TheReadersPlayEveryObjectsCallsInPageOrder) {
  for (const int readers : {-1, 1, 3}) {  // none: the export thread reads
    SCOPED_TRACE(readers);
    TvrReport report(nullptr);
    TvrEMFPages& pages = *report.EMFPages;
    TCallsFilter beside;
    const AnsiString besideFile = dir_ + "/calls-beside.txt";
    {
      // Pages wait for the export one at a time (a bound of a few bytes).
      TvrExportFilterThread thread({&beside}, {besideFile}, {}, 4, readers);
      for (int i = 0; i < 30; ++i) {
        pages.Add(A4());
        StoreMixedPage(pages, i);
        thread.HandOver(pages, i);
      }
      std::vector<AnsiString> names;
      EXPECT_EQ(thread.Finish(pages, names), std::vector<bool>{true});
      EXPECT_TRUE(thread.PagesUnchanged(pages));
    }
    TCallsFilter after;
    AnsiString afterFile = dir_ + "/calls-after.txt";
    ASSERT_TRUE(ExportPreparedPages(report, pages, after, afterFile));
    ASSERT_GT(after.Calls.size(), 30u * 4);
    EXPECT_EQ(beside.Calls, after.Calls);
    EXPECT_EQ(ReadFileBytes(besideFile), ReadFileBytes(afterFile));
    DeleteFile(besideFile);
    DeleteFile(afterFile);
  }
}

// A filter with work of its own (three pieces) that it does while the
// export waits for its next page, on the export thread.
class TWorkingFilter : public TPageLinesFilter {
 public:
  int Asked = 0;
  int Done = 0;
  size_t PagesAtFirstAsk = 0;
  std::thread::id On;
  std::promise<void> NoneLeft;  // told when it first answers it has none
  bool WorkWhileWaiting() override {
    if (Asked++ == 0) {
      PagesAtFirstAsk = Pages.size();
      On = std::this_thread::get_id();
    }
    if (Done < 3) {
      ++Done;
      return true;
    }
    if (Asked == 4) NoneLeft.set_value();
    return false;
  }
};

TEST_F(ExportFilterThreadTest, AnExportWaitingForItsNextPageGivesItsFiltersTheirOwnWork) {
  for (const int readers : {-1, 3}) {
    SCOPED_TRACE(readers);
    TvrReport report(nullptr);
    TWorkingFilter beside;
    std::future<void> noneLeft = beside.NoneLeft.get_future();
    TvrExportFilterThread thread({&beside}, {dir_ + "/working.txt"}, {}, TvrExportFilterThread::kMostBytesWaiting,
                                 readers);
    // Nothing is handed over yet: the export waits for its first page, and
    // asks the filter again while it has work.
    ASSERT_EQ(noneLeft.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    Build(report, 6, &thread);
    std::vector<AnsiString> names;
    EXPECT_EQ(thread.Finish(*report.EMFPages, names), std::vector<bool>{true});
    EXPECT_EQ(beside.PagesAtFirstAsk, 0u);
    EXPECT_NE(beside.On, std::this_thread::get_id());
    EXPECT_EQ(beside.Done, 3);
    EXPECT_EQ(beside.Pages.size(), 6u);
  }
}

}  // namespace
}  // namespace vr
