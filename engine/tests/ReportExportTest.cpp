// Exporting prepared pages: text lines reach the running filter, and a
// failed export leaves no partial file and the old file whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/EngineState.h"
#include "engine/ReportExport.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {
class TRecordingFilter : public TvrExportFilter {
 public:
  std::vector<AnsiString> lines;
  bool failOnBegin = false;
  void BeginExport() override {
    Stream->WriteBytes("partial");
    if (failOnBegin) throw EWriteError("disk full");
  }
  void ExportTextLine(const TRect&, int, int, const AnsiString& text, int, TvrView*) override { lines.push_back(text); }
};
}  // namespace

TEST(ReportExport, ForwardsToTheRunningFilterAndPutsStateBack) {
  TvrReport report(nullptr);
  TRecordingFilter f;
  report.CurrentFilter = &f;
  report.ExportTextLine(TRect{}, 0, 0, "line", 0, nullptr);
  EXPECT_EQ(f.lines, (std::vector<AnsiString>{"line"}));
  report.CurrentFilter = nullptr;
  report.ExportTextLine(TRect{}, 0, 0, "nowhere", 0, nullptr);
  EXPECT_EQ(f.lines.size(), 1u);

  char tmpl[] = "/tmp/vessa-export-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  AnsiString file = AnsiString(tmpl) + "/out.txt";
  TvrEMFPages pages(&report);
  EXPECT_TRUE(ExportPreparedPages(report, pages, f, file));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(report.CurrentFilter, nullptr);
  EXPECT_EQ(Engine().DocMode, dmDesigning);

  // A failing export removes its partial file, keeps the state, raises.
  DeleteFile(file);
  f.failOnBegin = true;
  EXPECT_THROW(ExportPreparedPages(report, pages, f, file), EWriteError);
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(report.CurrentFilter, nullptr);
  EXPECT_EQ(Engine().DocMode, dmDesigning);

  // A filter that reports a failure leaves no file either.
  struct TFailing : TRecordingFilter {
    void EndExport() override { ExportSucess = false; }
  } failing;
  EXPECT_FALSE(ExportPreparedPages(report, pages, failing, file));
  EXPECT_FALSE(FileExists(file));

  // Over an older export, neither failure touches it, and nothing is left
  // beside it.
  WriteFileBytes(file, "the old export");
  EXPECT_THROW(ExportPreparedPages(report, pages, f, file), EWriteError);
  EXPECT_FALSE(ExportPreparedPages(report, pages, failing, file));
  EXPECT_EQ(ReadFileBytes(file), "the old export");
  EXPECT_EQ(ListFolder(tmpl).size(), 1u);
  DeleteFile(file);
  rmdir(tmpl);
}
