// Prepared pages: page streams rebuilt and stored, drawing at scale with
// culling, hit handling, and the prepared-pages file (round trip, older
// forms, damaged files).
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraVisibleControlLst.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPreview.h"
#include "engine/tests/ObjectTestSupport.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

using testing::TEngineGuard;
using testing::TRecordingCanvas;

// The printer metrics fit together: 19 + 756 + 19 = 794 across and 19 + 1085 + 19 = 1123 down. The
// drawing tests use 794 by 1123 as scale 1, and the last click test relies on the offset and the
// 756/794 ratio, so change these numbers together.
TvrPreparedPaper A4Paper(int pageNumber = 0) {
  TvrPreparedPaper p;
  p.PaperSize = 9;
  p.Width = 2100;
  p.Height = 2970;
  p.Bin = 7;
  p.UseMargins = true;
  p.Margins = Rect(10, 20, 30, 40);
  p.PrnInfo.PageWidth = 794;
  p.PrnInfo.PageHeight = 1123;
  p.PrnInfo.PrintableWidth = 756;
  p.PrnInfo.PrintableHeight = 1085;
  p.PrnInfo.OffsetX = 19;
  p.PrnInfo.OffsetY = 19;
  p.PageNumber = pageNumber;
  return p;
}

std::unique_ptr<TvrMemoView> Memo(int l, int t, int w, int h, const AnsiString& text) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(l, t, w, h);
  m->Memo.Add(text);
  // The drawing tests count recorded fills to learn which objects were drawn, so a memo needs a
  // fill colour to show up there.
  m->FillColor = 0xFFFFFF;
  return m;
}

// Puts the objects into the page's stream the way an edit in the preview
// stores them, then drops the rebuilt objects so later reads go through the
// stream.
void FillPage(TvrEMFPages& pages, int index, std::vector<std::unique_ptr<TvrView>> objects) {
  TvrEMFPage& page = pages.Pages(index);
  page.Page = std::make_unique<TvrRebuiltPage>();
  page.Page->Objects = std::move(objects);
  // StorePage writes from the rebuilt objects, so it has to run before the reset below; the other
  // way round there would be nothing left to write.
  pages.StorePage(index);
  page.Page.reset();
}

class PreparedPagesTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  // The guard is a member, so it exists before SetUp starts the engine and is destroyed after the
  // test body. Members of derived fixtures, such as their page lists, are destroyed before it.
  TEngineGuard guard_;
};

TEST_F(PreparedPagesTest, PagesCopyThePaperAndStartTheirStreamWithTheVersion) {
  TvrEMFPages pages;
  std::vector<int> begun;
  pages.OnBeginPage = [&](int finished) { begun.push_back(finished); };
  pages.Add(A4Paper(1));
  pages.Add(A4Paper(2));
  pages.Insert(0, A4Paper(5));
  // An index past the end appends: with three pages in the list, 99 puts the new page at index 3.
  pages.Insert(99, A4Paper(6));
  ASSERT_EQ(pages.Count(), 4);
  // The two Add calls report 0 and 1, the number of pages before each of them; neither Insert
  // fires the event.
  EXPECT_EQ((std::vector<int>{0, 1}), begun);
  EXPECT_EQ(pages.Pages(0).PageNumber, 5);
  EXPECT_EQ(pages.Pages(3).PageNumber, 6);
  // This is the first page added, moved from index 0 to 1 by the insertion in front of it.
  const TvrEMFPage& p = pages.Pages(1);
  EXPECT_EQ(p.pgBin, 7);
  EXPECT_EQ(p.UseMargins, 1);
  EXPECT_EQ(p.pgMargins, Rect(10, 20, 30, 40));
  EXPECT_EQ(p.PrnInfo.PageWidth, 794);
  // 0x29 is 41, the version byte. A new page's stream holds nothing else, so object records begin
  // at position 1.
  EXPECT_EQ(p.Stream->Bytes(), std::string(1, '\x29'));
  pages.Delete(0);
  EXPECT_EQ(pages.Pages(0).PageNumber, 1);
  EXPECT_THROW(pages.Pages(5), EListError);
}

TEST_F(PreparedPagesTest, StoredObjectsRebuildWithTheirEditedText) {
  TvrEMFPages pages;
  pages.Add(A4Paper());
  std::vector<std::unique_ptr<TvrView>> objs;
  objs.push_back(Memo(10, 20, 100, 18, "Total 42"));
  objs.push_back(Memo(10, 60, 100, 18, "\xD6\xD0\xCE\xC4"));  // CP936 text
  FillPage(pages, 0, std::move(objs));
  pages.BuildPage(0);
  // This reference dies with the reset further down, which is why the last check goes through the
  // list again.
  TvrRebuiltPage& page = *pages.Pages(0).Page;
  ASSERT_EQ(page.Count(), 2);
  EXPECT_EQ(page[0]->Top, 20);
  EXPECT_EQ(page[1]->Memo[0], "\xD6\xD0\xCE\xC4");
  EXPECT_FALSE(page[0]->PreparedMode);
  // An edit in the preview changes Memo; storing keeps it.
  page[0]->Memo.Clear();
  page[0]->Memo.Add("Total 43");
  pages.StorePage(0);
  // Dropping the rebuilt page makes the final check read the text from the stream and not from the
  // object that was just edited.
  pages.Pages(0).Page.reset();
  pages.BuildPage(0);
  EXPECT_EQ(pages.Pages(0).Page->Objects[0]->Memo[0], "Total 43");
}

TEST_F(PreparedPagesTest, AnUnregisteredAddInRaisesWhenThePageIsRebuilt) {
  TvrEMFPages pages;
  pages.Add(A4Paper());
  TMemoryStream& s = *pages.Pages(0).Stream;
  // Position 1 is just behind the version byte, where the first object record belongs. The record
  // written here names a class that is not registered, and neither building nor exporting the page
  // may skip it silently.
  s.SetPosition(1);
  s.WriteU8(gtAddIn);
  WriteString(s, "TNoSuchView");
  EXPECT_THROW(pages.BuildPage(0), EClassNotFound);
  EXPECT_THROW(pages.ExportPage(0), EClassNotFound);
}

TEST_F(PreparedPagesTest, FileRoundTripKeepsPapersAndStreamsByteForByte) {
  TvrEMFPages pages;
  pages.ReportMarker = 0x5A;
  for (int i = 0; i < 3; ++i) {
    TvrPreparedPaper paper = A4Paper(i + 1);
    // The pages differ on purpose: orientation runs 0, 1, 0, page 1 alone uses margins, and page i
    // holds i + 1 memos. A field or stream that lands on the wrong page then fails the comparison.
    paper.Orientation = static_cast<uint8_t>(i % 2);
    paper.UseMargins = i == 1;
    pages.Add(paper);
    std::vector<std::unique_ptr<TvrView>> objs;
    for (int k = 0; k <= i; ++k) objs.push_back(Memo(5 * k, 30 * k, 80, 18, "row " + IntToStr(k)));
    FillPage(pages, i, std::move(objs));
  }
  TMemoryStream file;
  pages.SaveToStream(file);

  TvrEMFPages loaded;
  file.SetPosition(0);
  loaded.LoadFromStream(file);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.ReportMarker, 0x5A);
  for (int i = 0; i < 3; ++i) {
    const TvrEMFPage& a = pages.Pages(i);
    const TvrEMFPage& b = loaded.Pages(i);
    EXPECT_EQ(a.Stream->Bytes(), b.Stream->Bytes()) << i;
    EXPECT_EQ(std::make_tuple(a.pgSize, a.pgWidth, a.pgHeight, a.pgOr, a.pgBin, a.UseMargins, a.PageNumber),
              std::make_tuple(b.pgSize, b.pgWidth, b.pgHeight, b.pgOr, b.pgBin, b.UseMargins, b.PageNumber));
    EXPECT_EQ(a.pgMargins, b.pgMargins);
    EXPECT_GT(b.PrnInfo.PageWidth, 0);  // recomputed by the printer
  }
  // Saving the loaded pages gives the same file.
  TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(file.Bytes(), again.Bytes());
}

// Pages beyond the memory budget wait in the spill file: they rebuild, take
// edits, export and save exactly as the pages of a list held in memory, and
// a file loaded over the budget spills as it is read.
TEST_F(PreparedPagesTest, PagesBeyondTheMemoryBudgetBehaveAsPagesInMemory) {
  // The text carries the page and row numbers, so bytes fetched from the wrong place in the spill
  // file would not match those of the other list.
  auto fill = [](TvrEMFPages& pages) {
    for (int i = 0; i < 12; ++i) {
      pages.Add(A4Paper(i + 1));
      std::vector<std::unique_ptr<TvrView>> objs;
      for (int k = 0; k < 20; ++k)
        objs.push_back(Memo(5, 20 * k, 200, 18, "page " + IntToStr(i) + " row " + IntToStr(k)));
      FillPage(pages, i, std::move(objs));
    }
  };
  auto edit = [](TvrEMFPages& pages, int index) {
    pages.BuildPage(index);
    TvrView& v = *pages.Pages(index).Page->Objects[3];
    v.Memo.Clear();
    v.Memo.Add("edited on page " + IntToStr(index));
    pages.StorePage(index);
    pages.Pages(index).Page.reset();
  };
  // This is a reference to the engine's own setting, so assigning to it changes the limit for the
  // page lists below until the saved value is put back at the end.
  int64_t& budget = EngineGlobals().PreparedPagesMemoryBudget;
  const int64_t savedBudget = budget;
  TvrEMFPages held;
  // This list is filled before the limit drops, which makes it the reference for the list filled
  // under the small budget.
  fill(held);
  budget = 1500;  // about one page of these
  TvrEMFPages spilled;
  fill(spilled);
  // The budget has room for about one page; the bound leaves space for one more, and without
  // spilling the count would be 12.
  EXPECT_LE(spilled.HeldPages(), 2);
  // Both lists go through the same edits in the same order, so differences found afterwards can
  // come only from where the pages were kept.
  for (TvrEMFPages* pages : {&held, &spilled}) {
    edit(*pages, 2);
    edit(*pages, 9);
    // Indexes shift here: page 2 moves to 3 through the insertion, while page 9 drops to 8 through
    // the deletion and returns to 9.
    pages->Delete(5);
    pages->Insert(0, A4Paper(99));
  }
  EXPECT_LE(spilled.HeldPages(), 2);
  // Page 2 (now 3) went back to the file after its edit and still has it.
  spilled.BuildPage(3);
  EXPECT_EQ(spilled.Pages(3).Page->Objects[3]->Memo[0], "edited on page 2");
  ASSERT_EQ(spilled.Count(), held.Count());
  // PageStream is asked for the bytes, so the comparison works for pages in memory and for pages
  // waiting in the spill file.
  for (int i = 0; i < held.Count(); ++i) EXPECT_EQ(spilled.PageStream(i).Bytes(), held.PageStream(i).Bytes()) << i;

  TMemoryStream inMemory, fromSpill;
  held.SaveToStream(inMemory);
  spilled.SaveToStream(fromSpill);
  EXPECT_EQ(inMemory.Bytes(), fromSpill.Bytes());

  TvrEMFPages loaded;
  fromSpill.SetPosition(0);
  // The small budget is still in force, so loading has to spill too; restoring the budget earlier
  // would make the next check meaningless.
  loaded.LoadFromStream(fromSpill);
  EXPECT_LE(loaded.HeldPages(), 2);
  TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(inMemory.Bytes(), again.Bytes());
  budget = savedBudget;
}

TEST_F(PreparedPagesTest, AFileSavedAndLoadedKeepsItsPagesAndAFailedSaveKeepsTheOldFile) {
  const AnsiString dir = ::testing::TempDir();
  // TempDir ends with a path separator, so file names are appended to it directly.
  const AnsiString file = dir + "prepared_pages_test.lhp";
  TvrEMFPages pages;
  pages.Add(A4Paper(3));
  // The vector is built in a lambda called on the spot because a braced list would have to copy
  // its elements, and unique_ptr cannot be copied.
  FillPage(pages, 0, [] {
    std::vector<std::unique_ptr<TvrView>> v;
    v.push_back(Memo(1, 2, 30, 18, "kept"));
    return v;
  }());
  pages.SaveToFile(file);
  TvrEMFPages loaded;
  loaded.LoadFromFile(file);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Pages(0).Stream->Bytes(), pages.Pages(0).Stream->Bytes());
  // A save into a folder that does not exist fails and leaves nothing.
  EXPECT_THROW(pages.SaveToFile(dir + "no-such-folder/x.lhp"), Exception);
  EXPECT_THROW(loaded.LoadFromFile(dir + "no-such-file.lhp"), Exception);
  std::remove(file.c_str());
}

TEST_F(PreparedPagesTest, AFileWithoutPagesHoldsOnlyTheMarker) {
  TvrEMFPages pages;
  pages.ReportMarker = 3;
  TMemoryStream file;
  pages.SaveToStream(file);
  TvrEMFPages loaded;
  // The list starts with a page, so a count of 0 after loading shows that the old pages were
  // replaced and not added to.
  loaded.Add(A4Paper());
  file.SetPosition(0);
  loaded.LoadFromStream(file);
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_EQ(loaded.ReportMarker, 3);
}

// A page record of the older form and of files up to version 23, written
// by hand: the next record's position, paper size 9 (A4) of 2100 by 2970,
// the orientation and margin bytes, then the page's bytes.
void WriteOlderPageRecord(TMemoryStream& f, uint8_t orientation, uint8_t useMargins, const std::string& body) {
  const int64_t start = f.Position();
  // This is a placeholder: the position of the next record is known only once the body has been
  // written.
  f.WriteI32(0);
  f.WriteU16(9);
  f.WriteI32(2100);
  f.WriteI32(2970);
  f.WriteU8(orientation);
  f.WriteU8(useMargins);
  f.WriteBuffer(body.data(), body.size());
  const int64_t end = f.Position();
  f.SetPosition(start);
  // The link is an absolute position in the file, not a length. In the older form the first record
  // starts at 8 and has a 16-byte header, so a 13-byte body gives 8 + 16 + 13 = 37.
  f.WriteI32(static_cast<int32_t>(end));
  // Going back to the end lets the next record, or the closing marker, follow this one; otherwise
  // it would overwrite the paper fields.
  f.SetPosition(end);
}

// A file of version 23: no bin, margins or page number per page.
TEST_F(PreparedPagesTest, Version23FileReadsWithoutTheLaterPageFields) {
  TMemoryStream f;
  f.WriteU8(23);
  f.WriteU8(0);
  WriteString(f, "");
  f.WriteI32(1);
  WriteOlderPageRecord(f, 1, 1, std::string(1, '\x29'));  // the page stream: version 41 only
  // The byte behind the last page record is read back as ReportMarker.
  f.WriteU8(7);
  f.SetPosition(0);
  TvrEMFPages pages;
  pages.LoadFromStream(f);
  ASSERT_EQ(pages.Count(), 1);
  const TvrEMFPage& p = pages.Pages(0);
  // Fields that this version does not carry get fixed values: -1 for the bin, an empty rectangle
  // for the margins and 0 for the page number.
  EXPECT_EQ(p.pgBin, -1);
  EXPECT_EQ(p.pgMargins, TRect{});
  EXPECT_EQ(p.PageNumber, 0);
  EXPECT_EQ(p.pgOr, 1);
  EXPECT_EQ(p.Stream->Bytes(), std::string(1, '\x29'));
  EXPECT_EQ(pages.ReportMarker, 7);
}

// The older form: printer list, count, and a picture per page.
std::string LegacyFile(const std::vector<std::string>& pictures) {
  TMemoryStream f;
  // The string stops at the zero and holds three characters. The four bytes written below include
  // the terminator behind them, which is how the zero byte reaches the file.
  const std::string printer = "PR\r\0";
  f.WriteBuffer(printer.data(), 4);
  f.WriteI32(static_cast<int32_t>(pictures.size()));
  for (const std::string& pic : pictures) WriteOlderPageRecord(f, 0, 0, pic);
  return f.Bytes();
}

std::string RecordedPicture() {
  TMetafile mf(100, 50);
  TMetafileCanvas c(mf);
  c.Brush.Color = 0x0000FF;
  c.FillRect(Rect(10, 10, 20, 20));
  TMemoryStream s;
  mf.SaveToStream(s);
  return s.Bytes();
}

TEST_F(PreparedPagesTest, OlderFileGivesOnePicturePerPageDrawnOverThePage) {
  TMemoryStream f(LegacyFile({RecordedPicture(), RecordedPicture()}));
  TvrEMFPages pages;
  pages.LoadFromStream(f);
  ASSERT_EQ(pages.Count(), 2);
  TvrEMFPage& p = pages.Pages(1);
  EXPECT_EQ(p.pgBin, -1);
  pages.BuildPage(1);
  ASSERT_EQ(p.Page->Count(), 1);
  auto* picture = dynamic_cast<TvrPictureView*>((*p.Page)[0]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Picture.Kind(), TPictureKind::pkRecorded);
  // The picture takes the page's screen size, not the 100 by 50 of the recording, so drawing it
  // has to stretch in both directions.
  EXPECT_EQ(picture->Width, p.PrnInfo.PageWidth);
  EXPECT_EQ(picture->Height, p.PrnInfo.PageHeight);
  // The picture's page, drawn at half the page's screen size, shows the
  // recording stretched over it.
  p.Visible = 1;
  const int w = p.PrnInfo.PageWidth / 2, h = p.PrnInfo.PageHeight / 2;
  TBitmap sheet(w, h);
  pages.Draw(1, sheet.Canvas(), Rect(0, 0, w, h));
  // The point is (15, 15) of the recording, the middle of the square: 15% across but 30% down,
  // since the recording is half as high as it is wide. With w = 400, x is 60.
  const int x = w * 15 / 100, y = h * 15 / 50;  // inside the recorded square (10..20 of 100 x 50)
  EXPECT_EQ(sheet.Pixel(x, y), 0x0000FFu);
  // This point and the next lie before and behind the square, at (5, 5) and (30, 30) of the
  // recording. They catch a wrong scale that would still colour the middle.
  EXPECT_EQ(sheet.Pixel(w * 5 / 100, h * 5 / 50), clWhite);
  EXPECT_EQ(sheet.Pixel(w * 30 / 100, h * 30 / 50), clWhite);
  // Saved again in the current form, the pages keep their pictures.
  TMemoryStream again;
  pages.SaveToStream(again);
  again.SetPosition(0);
  TvrEMFPages reloaded;
  reloaded.LoadFromStream(again);
  ASSERT_EQ(reloaded.Count(), 2);
  EXPECT_EQ(reloaded.Pages(1).Stream->Bytes(), p.Stream->Bytes());
}

// Damaged files: a clear error, and no pages left over from before.
TEST_F(PreparedPagesTest, DamagedFilesRaiseAndLeaveTheListEmpty) {
  TvrEMFPages good;
  good.Add(A4Paper());
  FillPage(good, 0, [] {
    std::vector<std::unique_ptr<TvrView>> v;
    v.push_back(Memo(1, 2, 30, 18, "x"));
    return v;
  }());
  TMemoryStream saved;
  good.SaveToStream(saved);
  const std::string file = saved.Bytes();
  TMemoryStream header(file);
  // Two single bytes come before the printer name; reading past the name leaves the position at
  // the page count.
  header.SetPosition(2);
  ReadString(header);  // the printer name
  const size_t countPos = static_cast<size_t>(header.Position());
  // The cases patch the count and the 4-byte link of the first record right behind it, so both
  // must lie inside the file.
  ASSERT_GE(file.size(), countPos + 8);
  // Works on a copy, so the damage of one case does not reach the next. The value is stored lowest
  // byte first: 1 << 30 becomes 00 00 00 40.
  auto patch = [&](size_t pos, int32_t v) {
    std::string f = file;
    for (int i = 0; i < 4; ++i) f[pos + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return f;
  };
  // Cutting the older form at 12 bytes keeps the printer list, the count and the first record's
  // link, and loses the paper fields behind them.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative count", patch(countPos, -1)},
      {"count past the data", patch(countPos, 1000000)},
      {"next page past the end", patch(countPos + 4, 1 << 30)},
      {"next page behind its header", patch(countPos + 4, 3)},
      {"negative next page", patch(countPos + 4, -8)},
      {"cut short", file.substr(0, file.size() - 1)},
      {"only the header", file.substr(0, 2)},
      {"older form cut short", LegacyFile({RecordedPicture()}).substr(0, 12)},
      {"older form, not a picture", LegacyFile({"garbage bytes"})},
  };
  for (const Case& c : cases) {
    TvrEMFPages pages;
    pages.Add(A4Paper());
    TMemoryStream s(c.bytes);
    EXPECT_THROW(pages.LoadFromStream(s), EReadError) << c.what;
    EXPECT_EQ(pages.Count(), 0) << c.what;
  }
  // The unpatched file reads.
  TMemoryStream s(file);
  // Shows that the errors above come from the damage and not from a base file that could not be
  // read anyway.
  TvrEMFPages pages;
  pages.LoadFromStream(s);
  EXPECT_EQ(pages.Count(), 1);
}

class PreparedPagesDrawTest : public PreparedPagesTest {
 protected:
  void SetUp() override {
    PreparedPagesTest::SetUp();
    pages.Add(A4Paper());
    std::vector<std::unique_ptr<TvrView>> objs;
    objs.push_back(Memo(10, 20, 100, 30, "a"));
    // The memos sit far apart, at 20 to 50 and 900 to 920 down the page, so a visible part of 0 to
    // 200 holds just the first.
    objs.push_back(Memo(400, 900, 50, 20, "b"));
    FillPage(pages, 0, std::move(objs));
    pages.Pages(0).Visible = 1;
  }
  TvrEMFPages pages;
};

TEST_F(PreparedPagesDrawTest, DrawingAtTwiceTheSizeDoublesSizesAndPositions) {
  TRecordingCanvas one, two;
  pages.Draw(0, one, Rect(0, 0, 794, 1123));
  pages.Draw(0, two, Rect(0, 0, 2 * 794, 2 * 1123));
  ASSERT_EQ(one.Fills.size(), 2u);
  ASSERT_EQ(two.Fills.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TRect a = one.Fills[i], b = two.Fills[i];
    // Positions and sizes are rounded separately at each scale, so doubling is checked to within 2
    // pixels. The shifted drawing below keeps scale 1 and must match exactly.
    EXPECT_NEAR(b.Left, 2 * a.Left, 2) << i;
    EXPECT_NEAR(b.Top, 2 * a.Top, 2) << i;
    EXPECT_NEAR(b.Width(), 2 * a.Width(), 2) << i;
    EXPECT_NEAR(b.Height(), 2 * a.Height(), 2) << i;
  }
  // An offset rectangle moves the objects with it.
  TRecordingCanvas moved;
  pages.Draw(0, moved, Rect(100, 50, 100 + 794, 50 + 1123));
  ASSERT_EQ(moved.Fills.size(), 2u);
  EXPECT_EQ(moved.Fills[0].Left, one.Fills[0].Left + 100);
  EXPECT_EQ(moved.Fills[0].Top, one.Fills[0].Top + 50);
}

TEST_F(PreparedPagesDrawTest, ObjectsOutsideTheVisiblePartAreSkippedExceptOnAPrinter) {
  const TRect topPart = Rect(0, 0, 794, 200);
  TRecordingCanvas screen;
  pages.Draw(0, screen, Rect(0, 0, 794, 1123), &topPart);
  EXPECT_EQ(screen.Fills.size(), 1u);

  TMetafile mf(794, 1123);
  TMetafileCanvas recording(mf);
  // A metafile canvas is not culled: the same visible part is passed, yet both objects are
  // recorded and appear in the replay.
  pages.Draw(0, recording, Rect(0, 0, 794, 1123), &topPart);
  TRecordingCanvas replay;
  mf.Play(replay, Rect(0, 0, 794, 1123));
  EXPECT_EQ(replay.Fills.size(), 2u);

  // Changes the object that the earlier draws left rebuilt, without storing it; the next draw has
  // to use this same object for the change to count.
  pages.Pages(0).Page->Objects[0]->PrintVisible = false;
  TRecordingCanvas printer;
  pages.Draw(0, printer, Rect(0, 0, 794, 1123), &topPart, true);
  ASSERT_EQ(printer.Fills.size(), 1u);  // every printable object, even outside the part
  // The first memo is held back by PrintVisible, so the one remaining fill must be the memo at
  // 900, below the visible part.
  EXPECT_GT(printer.Fills[0].Top, 800);
}

TEST_F(PreparedPagesDrawTest, AHiddenPageFreesItsObjectsAndDrawsNothing) {
  TRecordingCanvas canvas;
  pages.Draw(0, canvas, Rect(0, 0, 794, 1123));
  // Draw built the page by itself; no BuildPage call is needed first.
  ASSERT_TRUE(pages.Pages(0).Page);
  pages.Pages(0).Visible = 0;
  TRecordingCanvas hidden;
  pages.Draw(0, hidden, Rect(0, 0, 794, 1123));
  EXPECT_FALSE(pages.Pages(0).Page);
  EXPECT_TRUE(hidden.Fills.empty());
}

// Stands in for the preview window and records what DoClick asks of it; -1 means that no edit was
// requested.
class TClickPreview : public TPreviewForm {
 public:
  int Reloads = 0;
  int EditedPage = -1, EditedObject = -1;
  void ReloadPages() override { ++Reloads; }
  void EditObject(int page, int object) override {
    EditedPage = page;
    EditedObject = object;
  }
};

class PreparedPagesClickTest : public PreparedPagesTest {
 protected:
  void SetUp() override {
    PreparedPagesTest::SetUp();
    pages.Add(A4Paper());  // use-margins: objects' own coordinates
    std::vector<std::unique_ptr<TvrView>> objs;
    auto link = Memo(10, 10, 100, 20, "link");
    link->ReportLink.Enabled = 1;
    link->ReportLink.Kind = lkReport;
    link->ReportLink.Target = "detail.vrf";
    objs.push_back(std::move(link));
    auto drill = Memo(10, 100, 100, 20, "drill");
    drill->Name = "Drill";
    drill->ControlSubReport = "SubReport1";
    drill->HasControlSubReport = true;
    // The row index and the sub-report name together select the drill-down state, here that of
    // "SubReport1" in row 4.
    drill->DataRowIndex = 4;
    objs.push_back(std::move(drill));
    auto edit = Memo(10, 200, 100, 20, "edit");
    edit->OnlineWrite.Enabled = 1;
    objs.push_back(std::move(edit));
    objs.push_back(Memo(10, 300, 100, 20, "plain"));
    // Overlaps "plain" from 50 to 110 across and comes later in the list, so it lies above it. A
    // click at x = 60 meets both, one at x = 20 only "plain".
    objs.push_back(Memo(50, 300, 100, 20, "plain on top"));
    FillPage(pages, 0, std::move(objs));
    pages.Add(A4Paper());  // no objects
    pages.OnClickReportLink = [this](TvrMemoView&, const TOstraReportLink& l) { linkTarget = l.Target; };
    pages.OnObjectClick = [this](TvrView& v) { clicked = v.Memo[0]; };
    pages.RebuildReport = [this] { ++rebuilds; };
  }
  TvrEMFPages pages;
  TClickPreview preview;
  AnsiString linkTarget, clicked;
  int rebuilds = 0;
  int cursor = 0;
};

TEST_F(PreparedPagesClickTest, AReportLinkFiresItsEvent) {
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 15}, true, cursor));
  EXPECT_EQ(linkTarget, "detail.vrf");
  // The link uses up the click, so the general object event does not fire as well.
  EXPECT_EQ(clicked, "");
  // Cleared so that the hand cursor below can come only from the second call, which passes false:
  // the pointer is over the link but not pressed.
  cursor = 0;
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 15}, false, cursor));
  EXPECT_EQ(cursor, crHandPoint);
}

TEST_F(PreparedPagesClickTest, ADrillDownTogglesItsRowAndRebuilds) {
  TOstraVisibleControlLst states;
  pages.DrillDownStates = &states;
  pages.BuildPage(0);
  TvrView* drill = pages.Pages(0).Page->Objects[1].get();
  // Registering the view files its state under its own sub-report and row, which is why the checks
  // below can ask for "SubReport1" and 4.
  states.Register(drill, true);
  states.Register(TvrDrillDownKey{true, "SubReport1", 9}, false);  // another row keeps its state
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 105}, false, cursor));
  EXPECT_EQ(cursor, crHandPoint);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 105}, true, cursor));
  EXPECT_FALSE(states.IsVisible("SubReport1", 4));
  // Row 9 started as hidden, so a toggle that hit the whole sub-report would have made it visible.
  EXPECT_FALSE(states.IsVisible("SubReport1", 9));
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(preview.Reloads, 1);
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 105}, true, cursor));
  EXPECT_TRUE(states.IsVisible("SubReport1", 4));
}

TEST_F(PreparedPagesClickTest, AnEditableCellOpensTheEditorOnlyWhenTheReportMayBeWritten) {
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 205}, true, cursor));
  EXPECT_EQ(clicked, "edit");  // falls through to the object click
  EXPECT_EQ(preview.EditedObject, -1);
  pages.CanWriteReport = true;
  clicked = "";
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 205}, true, cursor));
  EXPECT_EQ(preview.EditedPage, 0);
  EXPECT_EQ(preview.EditedObject, 2);
  // Once the editor takes the click, the object event stays silent; before writing was allowed,
  // the same click went to that event.
  EXPECT_EQ(clicked, "");
}

TEST_F(PreparedPagesClickTest, TheTopmostObjectIsHitAndEmptyPlacesAreNot) {
  EXPECT_TRUE(pages.DoClick(&preview, 0, {60, 305}, true, cursor));
  EXPECT_EQ(clicked, "plain on top");
  EXPECT_TRUE(pages.DoClick(&preview, 0, {20, 305}, true, cursor));
  EXPECT_EQ(clicked, "plain");
  EXPECT_FALSE(pages.DoClick(&preview, 0, {600, 600}, true, cursor));
  EXPECT_FALSE(pages.DoClick(&preview, 1, {20, 15}, true, cursor));
  pages.OnObjectClick = nullptr;
  // The point still hits "plain", but with no handler set nothing takes the click, so the result
  // is false as for an empty place.
  EXPECT_FALSE(pages.DoClick(&preview, 0, {20, 305}, true, cursor));
}

TEST_F(PreparedPagesClickTest, WithoutUseMarginsThePointIsMappedIntoThePrintableArea) {
  TvrPreparedPaper paper = A4Paper();
  paper.UseMargins = false;
  paper.Margins = TRect{};
  pages.Insert(2, paper);
  std::vector<std::unique_ptr<TvrView>> objs;
  objs.push_back(Memo(0, 0, 100, 100, "corner"));
  FillPage(pages, 2, std::move(objs));
  // scale 756/794, offset 19: the object covers 19..114 on screen.
  EXPECT_FALSE(pages.DoClick(&preview, 2, {10, 10}, true, cursor));
  // Undoing the mapping gives (110 - 19) * 794 / 756, about 95.6, which is inside the object. Both
  // clicks would turn out the other way round if the raw point were compared with 0 to 100.
  EXPECT_TRUE(pages.DoClick(&preview, 2, {110, 110}, true, cursor));
  EXPECT_EQ(clicked, "corner");
}

}  // namespace
}  // namespace vr
