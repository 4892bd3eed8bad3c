// The rich text object: its record in templates and in streams whose
// positions differ from those it was written with, its build (expressions,
// heights, parts over pages) and the text lines it exports.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/ReportExport.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilter.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/tests/ObjectKindsTest.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrRichView.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

AnsiString Cp(const char* utf8) { return Utf8ToCp936(utf8); }

using RichViewTest = testing::TObjectKindsTest;

TRichDocument Formatted(const AnsiString& text) {
  TFont f;
  f.Name = "Arial";
  f.Size = 10;
  return TRichDocument::FromText(text, f);
}

// ---- the record --------------------------------------------------------------

TEST_F(RichViewTest, TemplateKeepsTheTextAndReadsOnAfterIt) {
  TComponent owner;
  TvrReport written(&owner);
  TvrPage& page = written.Pages.Add();
  auto* rich = page.AddObject(std::make_unique<TvrRichView>());
  rich->Name = "Rich1";
  rich->SetBounds(10, 10, 200, 50);
  rich->Rich = Formatted(Cp("报表 [Value] text\r\nsecond"));
  rich->Flags |= rfTextOnly;
  auto* empty = page.AddObject(std::make_unique<TvrRichView>());
  empty->Name = "Rich2";
  auto* memo = page.AddObject(std::make_unique<TvrMemoView>());
  memo->Name = "After";
  memo->Memo.Add("next record");
  TMemoryStream s;
  written.SaveToStream(s);
  s.SetPosition(0);
  TvrReport read(&owner);
  ASSERT_TRUE(read.LoadFromStream(s)) << Engine().LoadErrorText;
  TvrPage& p = read.Pages[0];
  ASSERT_EQ(p.ObjectList.Count(), 3);
  auto* r = dynamic_cast<TvrRichView*>(p.ObjectList[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Rich, rich->Rich);
  EXPECT_TRUE(r->TextOnly());
  EXPECT_TRUE(dynamic_cast<TvrRichView*>(p.ObjectList[1])->Rich.Empty());
  EXPECT_EQ(p.ObjectList[2]->Name, "After");
  EXPECT_EQ(p.ObjectList[2]->Memo.Text(), "next record\r\n");
}

// The record read from streams whose positions are not those it was
// written with, and as another writer left it: the RTF data followed by a
// line end and a NUL, which the stored end position covers.
TEST_F(RichViewTest, StoredEndIsHonouredOrReplacedByTheGroupEnd) {
  TvrRichView v;
  v.Rich = Formatted("abc");
  TMemoryStream s;
  v.SaveToStream(s);
  const std::string plain = s.Bytes();
  const std::string rtf = WriteRtf(v.Rich);
  const size_t fieldAt = plain.size() - rtf.size() - 4;
  auto withEnd = [&](const std::string& tail, int32_t end) {
    std::string b = plain + tail;
    for (int k = 0; k < 4; ++k) b[fieldAt + k] = static_cast<char>((end >> (8 * k)) & 0xFF);
    return b + "NEXT";
  };
  const int32_t rtfEnd = static_cast<int32_t>(plain.size());
  const struct {
    const char* name;
    std::string bytes;
    size_t next;  // where the following record must begin
  } cases[] = {
      {"end after the padding", withEnd(std::string("\r\n\0", 3), rtfEnd + 3), plain.size() + 3},
      {"end inside the group", withEnd("", rtfEnd - 5), plain.size()},
      {"end before the record", withEnd("", 2), plain.size()},
      {"end past the stream", withEnd("", 1 << 30), plain.size()},
      {"end over other bytes", withEnd("zz", rtfEnd + 2), plain.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream in(c.bytes);
    TvrRichView r;
    r.LoadFromStream(in);
    EXPECT_EQ(r.Rich.Text(), "abc");
    EXPECT_EQ(in.Position(), static_cast<int64_t>(c.next));
  }
  // A group that does not close before the data ends is a damaged record.
  std::string cut = plain.substr(0, plain.size() - 3);
  TMemoryStream in(cut);
  TvrRichView r;
  try {
    r.LoadFromStream(in);
    FAIL() << "a cut record read";
  } catch (const EReadError& e) {
    EXPECT_NE(std::string(e.what()).find("rich text object record"), std::string::npos) << e.what();
  }
}

// RTF as another writer left it: a list table, a generator note and other
// groups this reader does not show, bullets, numbers and a table row.
const char kForeignRtf[] =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\*\\generator Another writer 5.1;}{\\*\\listtable{\\list\\listid3{\\listlevel\\levelnfc0}}}"
    "\\viewkind4\\uc1\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}"
    "\\fi-360\\li360\\f0\\fs20 \\'b1\\'a8\\'b1\\'ed\\par\r\n"
    "\\pard{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720 [AMOUNT]\\par\r\n"
    "\\trowd\\trgaph60\\clbrdrb\\brdrs\\cellx1500\\cellx3000\\pard\\intbl cell\\cell two\\cell\\row\r\n"
    "\\pard\\f0 end\\par\r\n}";

TEST_F(RichViewTest, StoredBytesStayAsTheyAreUntilTheTextChanges) {
  TvrRichView v;
  v.SetBounds(0, 0, 300, 80);
  v.LoadFromBlob(Variant(AnsiString(kForeignRtf)));
  ASSERT_EQ(v.Rich.Paragraphs.size(), 5u);
  EXPECT_EQ(v.Rich.Paragraphs[0].Numbering.Style, rnBullet);
  EXPECT_EQ(v.Rich.Paragraphs[2].Row, 0);
  // A template written and read, and written again: the same RTF bytes.
  TComponent owner;
  TvrReport written(&owner);
  TvrPage& page = written.Pages.Add();
  auto* rich = page.AddObject(std::make_unique<TvrRichView>());
  rich->Name = "Rich1";
  rich->LoadFromBlob(Variant(AnsiString(kForeignRtf)));
  TMemoryStream first;
  written.SaveToStream(first);
  EXPECT_NE(first.Bytes().find(kForeignRtf), std::string::npos);
  first.SetPosition(0);
  TvrReport read(&owner);
  ASSERT_TRUE(read.LoadFromStream(first)) << Engine().LoadErrorText;
  auto* r = dynamic_cast<TvrRichView*>(read.Pages[0].ObjectList[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->StoredRtf(), kForeignRtf);
  TMemoryStream second;
  read.SaveToStream(second);
  // The same bytes, but for the last field: the time of the save.
  ASSERT_EQ(second.Bytes().size(), first.Bytes().size());
  EXPECT_EQ(second.Bytes().substr(0, second.Bytes().size() - 8), first.Bytes().substr(0, first.Bytes().size() - 8));
  // The XML report form carries the same bytes.
  TMemoryStream lr3;
  r->SaveToLr3(lr3);
  std::string hex;
  for (unsigned char c : std::string(kForeignRtf)) {
    static const char kHex[] = "0123456789ABCDEF";
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  EXPECT_NE(lr3.Bytes().find(hex.substr(0, 200)), std::string::npos);
  // A changed text is written from the document, its lists and row kept.
  r->Rich.Paragraphs.back().Runs[0].Text = "changed";
  TMemoryStream third;
  r->SaveToStream(third);
  EXPECT_EQ(third.Bytes().find(kForeignRtf), std::string::npos);
  TvrRichView again;
  third.SetPosition(0);
  again.LoadFromStream(third);
  EXPECT_EQ(again.Rich, r->Rich);
  EXPECT_EQ(again.Rich.Markers()[0], v.Rich.Markers()[0]);
}

// ---- the build ------------------------------------------------------------------

class RichBuildTest : public RichViewTest {
 protected:
  void SetUp() override {
    RichViewTest::SetUp();
    report = std::make_unique<TvrReport>(&root);
    report->SetName("Report");
    report->ShowProgress = false;
    rows = testing::CountedRows(&root, 1);
    report->OnGetValue = [](const AnsiString& name, Variant& v) {
      if (name == "AMOUNT") v = Variant(Cp("一百二十三"));
    };
    TvrPage& page = report->Pages.Add();
    auto* band = page.AddObject(std::make_unique<TvrBandView>());
    band->SetBandType(btMasterData);
    band->SetBounds(0, 100, 600, 40);
    band->FormatText = "Rows";
    band->Name = "Band1";
    band->Flags = bfStretched | bfBreaked;
    rich = page.AddObject(std::make_unique<TvrRichView>());
    rich->Name = "Rich1";
    rich->SetBounds(20, 100, 300, 40);
    rich->Flags |= flStretched;
  }
  // The build reloads the template afterwards, so its objects are new ones:
  // `rich` is looked up again.
  bool Build() {
    Engine().LoadErrorText.clear();
    const bool ok = PrepareReport(*report, pages);
    rich = dynamic_cast<TvrRichView*>(report->Pages[0].FindObject("Rich1"));
    EXPECT_NE(rich, nullptr);
    return ok;
  }
  // The rich objects of the prepared pages, page by page.
  std::vector<TRichDocument> Printed() {
    std::vector<TRichDocument> out;
    testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
      if (auto* r = dynamic_cast<TvrRichView*>(&v)) out.push_back(r->Rich);
    });
    return out;
  }

  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrUserDataset* rows = nullptr;
  TvrRichView* rich = nullptr;
  TvrEMFPages pages;
};

TEST_F(RichBuildTest, ExpressionsTakeTheFormatOfTheirBracket) {
  TRichDocument doc = Formatted("Total: ");
  TRichCharFormat bold = doc.FormatAt(0);
  bold.Style = fsBold;
  doc.Paragraphs[0].Runs.push_back({"[AMOUNT] yuan", bold, -1});
  rich->Rich = doc;
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  auto printed = Printed();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].Text(), Cp("Total: 一百二十三 yuan"));
  ASSERT_EQ(printed[0].Paragraphs[0].Runs.size(), 2u);
  EXPECT_EQ(printed[0].Paragraphs[0].Runs[1].Format.Style, fsBold);
  // Text only: the brackets as typed.
  rich->Flags |= rfTextOnly;
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  EXPECT_EQ(Printed()[0].Text(), "Total: [AMOUNT] yuan");
}

TEST_F(RichBuildTest, EmptyTextMeasuresEightPixelsAndTheGaps) {
  rich->GapY = 3;
  EXPECT_EQ(rich->CalcHeight(), kRichEmptyHeight + 6);
  rich->Rich = Formatted("one line");
  const int one = rich->CalcHeight();
  rich->Rich = Formatted("one line\r\ntwo lines");
  EXPECT_GT(rich->CalcHeight(), one + 5);
}

TEST_F(RichBuildTest, ALongTextPrintsOverPagesWithEveryLineOnce) {
  AnsiString text;
  for (int i = 0; i < 150; ++i) text += "Line " + IntToStr(i) + Cp(" 的文字 [AMOUNT] and more words to wrap\r\n");
  rich->Rich = Formatted(text);
  // The build reloads the template's objects: the text is taken first.
  TRichDocument whole = rich->Rich;
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  ASSERT_GT(pages.Count(), 2);
  const auto printed = Printed();
  ASSERT_EQ(static_cast<int>(printed.size()), pages.Count());
  Engine().CurReport = report.get();
  TvrRichView::ExpandRichExpressions(whole);
  AnsiString joined;
  for (const TRichDocument& part : printed) {
    ASSERT_FALSE(part.Empty());
    joined += part.Text("\r");
  }
  EXPECT_EQ(joined, whole.Text("\r"));
}

TEST_F(RichBuildTest, ANumberedListAndATablePrintOverPagesInOrder) {
  // Eighty numbered paragraphs, then table rows; the parts on the pages
  // number on from each other, and no row is split.
  AnsiString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int i = 0; i < 80; ++i)
    rtf += "\\pard{\\*\\pn\\pnlvlbody\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li360 item " + IntToStr(i + 1) +
           " [AMOUNT]\\par ";
  for (int i = 0; i < 30; ++i)
    rtf += "\\trowd\\trgaph60\\clbrdrt\\brdrs\\clbrdrb\\brdrs\\cellx1500\\cellx4000\\pard\\intbl r" + IntToStr(i) +
           "\\cell second cell of row " + IntToStr(i) + " with words that wrap\\cell\\row ";
  rtf += "\\pard end\\par}";
  rich->LoadFromBlob(Variant(rtf));
  TRichDocument whole = rich->Rich;  // before the build reloads the objects
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  ASSERT_GT(pages.Count(), 2);
  const auto printed = Printed();
  ASSERT_EQ(static_cast<int>(printed.size()), pages.Count());
  std::vector<AnsiString> markers;
  AnsiString joined;
  for (const TRichDocument& part : printed) {
    // A row's cells stay together on one page.
    for (size_t k = 0; k < part.Paragraphs.size(); ++k)
      if (part.Paragraphs[k].Row >= 0 && part.Paragraphs[k].Cell == 1) {
        ASSERT_GT(k, 0u);
        EXPECT_EQ(part.Paragraphs[k - 1].Row, part.Paragraphs[k].Row);
      }
    for (const AnsiString& m : part.Markers())
      if (!m.empty()) markers.push_back(m);
    joined += part.Text("\r");
  }
  ASSERT_EQ(markers.size(), 80u) << [&] {
    std::string all;
    for (const auto& m : markers) all += m + " ";
    return all;
  }();
  for (int i = 0; i < 80; ++i) EXPECT_EQ(markers[static_cast<size_t>(i)], IntToStr(i + 1) + ".");
  Engine().CurReport = report.get();
  TvrRichView::ExpandRichExpressions(whole);
  EXPECT_EQ(joined, whole.Text("\r"));
}

// Collects the text lines that rich objects export.
class TRichLines : public TvrExportFilter {
 public:
  std::vector<AnsiString> Lines;
  std::vector<TFont> Fonts;
  void ExportTextLine(const TRect&, int, int, const AnsiString& text, int, TvrView* view) override {
    TFont f;
    if (dynamic_cast<TvrRichView*>(view) && view->ExportLineFont(f)) {
      Lines.push_back(text);
      Fonts.push_back(f);
    }
  }
};

TEST_F(RichBuildTest, ExportsHandOverEveryLineWithItsFont) {
  TRichDocument doc = Formatted(Cp("first 报表\r\nsecond"));
  doc.Paragraphs[1].Runs[0].Format.SizeHalfPoints = 28;
  rich->Rich = doc;
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  TRichLines filter;
  ASSERT_TRUE(testing::ExportToScratchFile(*report, pages, filter));
  EXPECT_EQ(filter.Lines, (std::vector<AnsiString>{Cp("first 报表"), "second"}));
  ASSERT_EQ(filter.Fonts.size(), 2u);
  EXPECT_EQ(filter.Fonts[1].Size, 14);
}

TEST_F(RichBuildTest, ExportsAMarkerWithItsLineAndEachCellOnItsOwn) {
  rich->LoadFromBlob(Variant(AnsiString(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
      "\\pard{\\*\\pn\\pnlvlbody\\pnstart3\\pnucrm{\\pntxta )}}\\fi-360\\li360 third\\par "
      "\\trowd\\cellx1500\\cellx3000\\pard\\intbl left\\cell right\\cell\\row\\pard after\\par}")));
  ASSERT_TRUE(Build()) << Engine().LoadErrorText;
  TRichLines filter;
  ASSERT_TRUE(testing::ExportToScratchFile(*report, pages, filter));
  EXPECT_EQ(filter.Lines, (std::vector<AnsiString>{"III) third", "left", "right", "after"}));
}

}  // namespace
}  // namespace vr
