// The export call order, its cancellations and failures, text record chains,
// the compressor and the headless progress, preview and export dialog.
#include "engine/TvrExportFilter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/TvrEMFPages.h"
#include "engine/TvrPreview.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// A filter that logs every hook and writes one byte per page.
class TLogFilter : public TvrExportFilter {
 public:
  // One letter for each hook, so an export of two pages reads "OB[o][o]E": options, begin, twice a
  // page with one object, end.
  std::string Log;
  // What the options dialog answers: 1 lets the export go on, and the tests use 2 to refuse it.
  int OptionsResult = 1;
  bool FailInEnd = false;
  int ShowOptionsDialog() override {
    Log += "O";
    return OptionsResult;
  }
  void BeginExport() override { Log += "B"; }
  void EndExport() override {
    Log += "E";
    // A filter can fail without throwing, by clearing this flag in its last hook.
    if (FailInEnd) ExportSucess = false;
  }
  void BeginPage() override { Log += "["; }
  void EndPage() override {
    Log += "]";
    // With one byte a page, the size of the file tells how many pages were written.
    Stream->WriteU8('p');
  }
  void ExportObject(int, int, TvrView*) override { Log += "o"; }
};

class TPages : public TvrExportSource {
 public:
  explicit TPages(int n, bool progress = false) : n_(n), progress_(progress) {}
  // The value returned is the number of pages the export then walks through.
  int BeginExportRun() override { return n_; }
  // Each page holds one object, passed as a null view, so a filter used with this source must not
  // look into it.
  void ExportPage(int, TvrExportFilter& f) override { f.ExportObject(0, 0, nullptr); }
  bool ShowProgress() const override { return progress_; }
  AnsiString ReportTitle() const override { return "Sales"; }

 private:
  int n_;
  bool progress_;
};

class ExportFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's, which keeps the tests of this fixture out of each
    // other's files.
    dir_ = fs::temp_directory_path() / ("vessa-export-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  AnsiString PathOf(const char* name) { return (dir_ / name).string(); }
  fs::path dir_;
};

}  // namespace

// Several filters over one walk: each gets the hooks of an export of its
// own; one refused drops out before its file is made, one that reports a
// failure leaves no file, and the others are written.
TEST_F(ExportFilter, FiltersSharingAWalkEachGetTheirOwnExport) {
  TLogFilter a, refused, failing, b;
  refused.OptionsResult = 2;
  failing.FailInEnd = true;
  TPages pages(2);
  std::vector<AnsiString> names{PathOf("a.txt"), PathOf("refused.txt"), PathOf("failing.txt"), PathOf("b.txt")};
  // The answers come in the order of the filters: the second refused its options and the third
  // failed at its end, hence true, false, false, true.
  const std::vector<bool> ok = TvrExportFilter::ExportTogether({&a, &refused, &failing, &b}, names, pages);
  EXPECT_EQ(ok, (std::vector<bool>{true, false, false, true}));
  for (TLogFilter* f : {&a, &failing, &b}) {
    // The failing filter has the full log too, since it fails only in its last hook, after both
    // pages were written.
    EXPECT_EQ(f->Log, "OB[o][o]E");
    EXPECT_EQ(f->Stream, nullptr);
  }
  EXPECT_EQ(refused.Log, "O");
  EXPECT_EQ(fs::file_size(std::string(names[0])), 2u);
  EXPECT_EQ(fs::file_size(std::string(names[3])), 2u);
  EXPECT_FALSE(fs::exists(std::string(names[1])));
  EXPECT_FALSE(fs::exists(std::string(names[2])));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);  // no temporary file is left beside them
}

TEST_F(ExportFilter, HooksRunInOrderOncePerPage) {
  TLogFilter f;
  TPages pages(2);
  AnsiString name = PathOf("out.txt");
  EXPECT_TRUE(f.Export(name, pages));
  // The hooks around the pages run once for the whole export, while the page and object hooks run
  // for each of the two pages.
  EXPECT_EQ(f.Log, "OB[o][o]E");
  EXPECT_TRUE(f.ExportSucess);
  EXPECT_EQ(f.Stream, nullptr);
  EXPECT_EQ(fs::file_size(name), 2u);
  // No pages: the export's own hooks only.
  TLogFilter empty;
  TPages none(0);
  EXPECT_TRUE(empty.Export(name, none));
  EXPECT_EQ(empty.Log, "OBE");
}

TEST_F(ExportFilter, AFilterCanReportFailure) {
  TLogFilter f;
  f.FailInEnd = true;
  TPages pages(1);
  AnsiString name = PathOf("fail.txt");
  bool afterCalled = false;
  // The handler runs after a failed export as well, so being called is no sign of success.
  f.OnAfterExport = [&](const AnsiString&) { afterCalled = true; };
  EXPECT_FALSE(f.Export(name, pages));
  EXPECT_FALSE(f.ExportSucess);
  EXPECT_TRUE(afterCalled);
  // The next export starts out successful again.
  f.FailInEnd = false;
  // The same filter is used again on purpose: its flag is still false from the failure, and Export
  // has to set it back.
  EXPECT_TRUE(f.Export(name, pages));
}

TEST_F(ExportFilter, BeforeExportCancelsOrRenames) {
  TLogFilter f;
  TPages pages(1);
  AnsiString name = PathOf("cancel.txt");
  // Cancelled here, the export stops even before the options dialog, which is why the log is empty
  // and lacks the "O".
  f.OnBeforeExport = [](AnsiString&, bool& go) { go = false; };
  EXPECT_FALSE(f.Export(name, pages));
  EXPECT_EQ(f.Log, "");
  EXPECT_FALSE(fs::exists(name));

  AnsiString renamed = PathOf("renamed.txt");
  // This handler leaves the second argument alone, so the export goes on only because that arrives
  // as true.
  f.OnBeforeExport = [&](AnsiString& file, bool&) { file = renamed; };
  AnsiString after;
  f.OnAfterExport = [&](const AnsiString& file) { after = file; };
  EXPECT_TRUE(f.Export(name, pages));
  // The new name is also written back to the caller's variable, as Export takes it by reference.
  EXPECT_EQ(name, renamed);
  EXPECT_EQ(after, renamed);
  EXPECT_TRUE(fs::exists(renamed));

  TLogFilter refused;
  refused.OptionsResult = 2;
  AnsiString other = PathOf("refused.txt");
  EXPECT_FALSE(refused.Export(other, pages));
  // A refusal in the dialog comes later than a cancel by the handler: the "O" is logged, but
  // neither the begin hook nor the file follows.
  EXPECT_EQ(refused.Log, "O");
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(ExportFilter, UncreatableFileRaisesBeforeAnyHook) {
  TLogFilter f;
  TPages pages(1);
  AnsiString name = PathOf("no-such-folder/out.txt");
  // The missing folder is not created. The options come first and the file is opened next, so the
  // failure leaves just "O" in the log and no stream behind.
  EXPECT_THROW(f.Export(name, pages), EFOpenError);
  EXPECT_EQ(f.Log, "O");
  EXPECT_EQ(f.Stream, nullptr);
}

TEST_F(ExportFilter, PageLoopRunsInsideTheHeadlessProgressForm) {
  TLogFilter f;
  // The second argument makes the source ask for progress, and the form to show it in is passed to
  // Export.
  TPages pages(3, true);
  THeadlessProgressForm progress;
  AnsiString name = PathOf("progress.txt");
  EXPECT_TRUE(f.Export(name, pages, &progress));
  EXPECT_EQ(f.Log, "OB[o][o][o]E");
  // The texts of the form are in code page 936, so the UTF-8 literals are converted before they
  // are compared. The caption ends with the title the source gives.
  EXPECT_EQ(progress.Caption, Utf8ToCp936("正在准备报表 - Sales"));
  // The label shows the page and the total while an export runs.
  EXPECT_EQ(progress.Message(), Utf8ToCp936("正在处理页:  3 从 3"));
}

TEST(TextRecords, LongChainsAreFreedWithoutRecursion) {
  TvrExportFilter f;
  auto head = std::make_unique<TvrTextRec>();
  TvrTextRec* tail = head.get();
  // Each record owns the next one. Left to the default destructors, freeing the head would nest
  // one call per record, 200000 deep, and could exhaust the stack, so ClearLines has to take the
  // chain apart in a loop.
  for (int i = 0; i < 200000; ++i) {
    tail->Next = std::make_unique<TvrTextRec>();
    tail = tail->Next.get();
  }
  f.Lines.push_back(std::move(head));
  f.ClearLines();
  EXPECT_TRUE(f.Lines.empty());
  // From here on the values a filter has when nobody has set its options.
  EXPECT_TRUE(f.ShowDialog);
  EXPECT_FALSE(f.Default);
  EXPECT_TRUE(f.OptionString.empty());
}

TEST(Compressor, LeavesDataUnchanged) {
  TvrCompressor c;
  // The length is given because the text contains a zero byte: without it the string would end
  // after "abc".
  TMemoryStream s(std::string("abc\0def", 7));
  c.Compress(s);
  c.Decompress(s);
  EXPECT_EQ(s.Bytes(), std::string("abc\0def", 7));
}

TEST(HeadlessWindows, ProgressCancelPreviewAndExportDialog) {
  TvrReport report(nullptr);
  THeadlessProgressForm progress;
  // The cancel comes from inside Show, through the callback, and has to reach both the result of
  // Show and the report.
  progress.Callback = [&] { progress.Cancel(); };
  EXPECT_EQ(progress.Show(&report), mrCancel);
  EXPECT_TRUE(report.Terminated);

  // The preview takes the report's prepared pages (the report keeps a new,
  // empty list wired as the old one) and hands the same pages back.
  TvrEMFPages* own = report.EMFPages.get();
  std::unique_ptr<TPreviewForm> preview = CreatePreviewForm(&report);
  preview->Show(&report, true);  // never waits headless
  EXPECT_TRUE(preview->HoldsPages());
  EXPECT_EQ(preview->Pages(), own);
  ASSERT_NE(report.EMFPages.get(), own);
  EXPECT_TRUE(report.EMFPages->RebuildReport);
  EXPECT_EQ(report.EMFPages->DrillDownStates, own->DrillDownStates);
  preview->GiveBack();
  EXPECT_EQ(report.EMFPages.get(), own);
  EXPECT_FALSE(preview->HoldsPages());

  std::unique_ptr<TFExportForm> dialog = CreateExportForm();
  TvrExportFilter* chosen = nullptr;
  AnsiString file;
  // Nobody can choose in a headless dialog, so with no filter queued it answers as if cancelled.
  EXPECT_FALSE(dialog->Execute(&report, chosen, file));
  TvrExportFilter filter;
  dialog->QueuedFilter = &filter;
  dialog->QueuedFileName = "a.txt";
  EXPECT_TRUE(dialog->Execute(&report, chosen, file));
  // The dialog hands out the queued filter itself, not a copy, and the filter remains the
  // caller's.
  EXPECT_EQ(chosen, &filter);
  EXPECT_EQ(file, "a.txt");
}
