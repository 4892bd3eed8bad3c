// The property tables of the engine's object kinds: every property of each
// kind set by a script of a real report, read back through the property
// interface and through the template stream; the inspector's lists that
// the same tables build; and the order in which a derived table adds to
// its parents'.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrLineView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/PropertyRoundTrip.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

using testing::TPropertyCase;

class PropertyTableTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::StartBuildEngine(); }

  template <class T>
  T* Place(const AnsiString& name, int left, int top, int width, int height, int page = 0) {
    while (report.Pages.Count() <= page) report.Pages.Add();
    auto v = std::make_unique<T>();
    v->Name = name;
    v->SetBounds(left, top, width, height);
    return static_cast<T*>(report.Pages[page].AddObject(std::move(v)));
  }

  // The listed names with their type flags, "Name:257".
  static std::vector<std::string> Listed(TvrObject& o) {
    o.ListProperties();
    std::vector<std::string> out;
    for (const auto& p : o.PropList) out.push_back(p->Name + ":" + std::to_string(p->PropType));
    return out;
  }

  testing::TEngineGuard guard;
  TvrReport report{nullptr};
};

TEST_F(PropertyTableTest, EveryPropertyOfATextObjectRoundTripsThroughScriptAndStream) {
  auto* memo = Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  memo->ObjectID = 7;
  testing::PlaceViewPartners(report.Pages[0]);
  std::vector<TPropertyCase> cases = {{"Name", "'Renamed'", Variant("Renamed")}};
  for (TPropertyCase& c : testing::ViewCases()) cases.push_back(c);
  const std::vector<TPropertyCase> own = testing::TextObjectCases();
  cases.insert(cases.end(), own.begin(), own.end());
  testing::ExpectPropertiesRoundTrip(report, 0, "Memo1", cases);
}

TEST_F(PropertyTableTest, EveryPropertyOfALineRoundTripsThroughScriptAndStream) {
  auto* line = Place<TvrLineView>("Line1", 10, 10, 200, 0);
  line->ObjectID = 7;
  testing::PlaceViewPartners(report.Pages[0]);
  std::vector<TPropertyCase> cases = {{"Name", "'Rule'", Variant("Rule")}};
  for (TPropertyCase& c : testing::ViewCases()) cases.push_back(c);
  testing::ExpectPropertiesRoundTrip(report, 0, "Line1", cases);
}

TEST_F(PropertyTableTest, EveryPropertyOfABandRoundTripsThroughScriptAndStream) {
  auto* band = Place<TvrBandView>("MasterData1", 0, 40, 700, 30);
  band->SetBandType(btMasterData);
  band->ObjectID = 7;
  Place<TvrBandView>("Child1", 0, 100, 700, 30)->SetBandType(btChild);
  testing::PlaceViewPartners(report.Pages[0]);
  std::vector<TPropertyCase> cases = {{"Name", "'Rows'", Variant("Rows")}};
  for (TPropertyCase& c : testing::ViewCases()) cases.push_back(c);
  const std::vector<TPropertyCase> own = {
      {"ChildBand", "'Child1'", Variant("Child1")},
      {"PrintChildIfInvisible", "True", Variant(true)},
      {"FormNewPage", "True", Variant(true)},
      {"PrintIfSubsetEmpty", "True", Variant(true)},
      {"ShowHeaderBand", "True", Variant(true)},
      {"Breaked", "True", Variant(true)},
      {"OnFirstPage", "False", Variant(false)},
      {"OnLastPage", "False", Variant(false)},
      {"RepeatHeader", "True", Variant(true)},
      {"Columns", "3", Variant(3)},
      {"ColumnWidth", "150", Variant(150)},
      {"ColumnGap", "12", Variant(12)},
      {"NewColumnAfter", "2", Variant(2)},
      {"Master", "'Head'", Variant("Head")},
      {"DataSource", "'Orders'", Variant("Orders")},
      {"Condition", "'[Orders.\"Kind\"]'", Variant("[Orders.\"Kind\"]")},  // kept where the source is
      {"EOF", nullptr, Variant(true)},  // no data while not building
  };
  cases.insert(cases.end(), own.begin(), own.end());
  testing::ExpectPropertiesRoundTrip(report, 0, "MasterData1", cases);
}

// A sub-report has the view's rows only, and lists them without the frame
// and fill rows (as a band does).
TEST_F(PropertyTableTest, EveryPropertyOfASubReportRoundTripsThroughScriptAndStream) {
  auto* sub = Place<TvrSubReportView>("Sub9", 10, 10, 200, 40);
  sub->ObjectID = 7;
  report.Pages.Add();  // the page it shows
  sub->SubPage = 1;
  testing::PlaceViewPartners(report.Pages[0]);
  std::vector<TPropertyCase> cases = {{"Name", "'Detail'", Variant("Detail")}};
  for (TPropertyCase& c : testing::ViewCases()) cases.push_back(c);
  testing::ExpectPropertiesRoundTrip(report, 0, "Sub9", cases);
  TvrSubReportView fresh;
  EXPECT_EQ(Listed(fresh), (std::vector<std::string>{"Name:257", "Left:128", "Top:128", "Width:128", "Height:128",
                                                    "Flags:0", "Visible:8", "Memo:320", "Memo.Count:0",
                                                    "Restrictions:64", "ObjectID:128", "PrintVisible:8"}));
}

// The picture is handed over by its address, which is not the same in a
// loaded copy: a set copies the picture, and the stream keeps its bytes.
std::string SmallBitmapBytes() {
  TBitmap b(3, 2, clRed);
  TMemoryStream m;
  b.SaveToStream(m);
  return m.Bytes();
}

TEST_F(PropertyTableTest, EveryPropertyOfAPictureRoundTripsThroughScriptAndStream) {
  auto* pic = Place<TvrPictureView>("Picture1", 10, 10, 60, 40);
  pic->ObjectID = 7;
  testing::PlaceViewPartners(report.Pages[0]);
  std::vector<TPropertyCase> cases = {{"Name", "'Logo'", Variant("Logo")}};
  for (TPropertyCase& c : testing::ViewCases()) cases.push_back(c);
  const std::vector<TPropertyCase> own = {
      {"Center", "True", Variant(true)},
      {"KeepAspect", "True", Variant(true)},
      {"BlobType", "1", Variant(1)},
      {"Picture", nullptr, Variant(), Variant(), "APictureIsCopiedFromTheAddressAScriptHandsOver"},
  };
  cases.insert(cases.end(), own.begin(), own.end());
  testing::ExpectPropertiesRoundTrip(report, 0, "Picture1", cases);
}

TEST_F(PropertyTableTest, APictureIsCopiedFromTheAddressAScriptHandsOver) {
  auto* pic = Place<TvrPictureView>("Picture1", 10, 10, 60, 40);
  TPicture source;
  source.LoadFromBytes(SmallBitmapBytes());
  pic->SetPropertyValue("Picture", Variant(static_cast<long long>(reinterpret_cast<intptr_t>(&source))));
  EXPECT_EQ(pic->Picture.Bytes(), SmallBitmapBytes());
  EXPECT_EQ(pic->GetPropertyValue("Picture").AsInt64(), reinterpret_cast<intptr_t>(&pic->Picture));
  pic->SetPropertyValue("Picture", Variant(0));  // no picture: nothing changes
  EXPECT_EQ(pic->Picture.Bytes(), SmallBitmapBytes());
  TMemoryStream stream;
  report.SaveToStream(stream);
  stream.SetPosition(0);
  TvrReport copy;
  ASSERT_TRUE(copy.LoadFromStream(stream));
  auto* loaded = dynamic_cast<TvrPictureView*>(copy.FindObject("Picture1"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Picture.Bytes(), SmallBitmapBytes());
}

// A page is found by scripts as "Page" and its number.
TvrObject* FirstPage(TvrReport& r, const AnsiString&) { return r.Pages.Count() ? &r.Pages[0] : nullptr; }

void Append(std::vector<TPropertyCase>& cases, const std::vector<TPropertyCase>& more) {
  cases.insert(cases.end(), more.begin(), more.end());
}

// The window rows that every page has, report or dialog.
std::vector<TPropertyCase> PageWindowCases() {
  return {
      {"Visible", "False", Variant(false), Variant(true)},  // the page record does not carry it
      {"Caption", "'Ask'", Variant("Ask")},
      {"Color", "255", Variant(255)},
      {"BorderStyle", "2", Variant(2)},
      {"Position", "4", Variant(4)},
      {"Left", "10", Variant(10)},
      {"Top", "20", Variant(20)},
  };
}

// The margin and column rows that every page has, after its size.
std::vector<TPropertyCase> PageLayoutCases() {
  return {
      {"LeftMargin", "30", Variant(30)},
      {"TopMargin", "31", Variant(31)},
      {"RightMargin", "32", Variant(32)},
      {"BottomMargin", "33", Variant(33)},
      {"Orientation", "1", Variant(1)},
      {"PrintToPrevPage", "True", Variant(true)},
      {"StretchToPrintable", "True", Variant(true)},
      {"Columns", "2", Variant(2)},
      {"ColumnWidth", "300", Variant(300), Variant(0)},  // worked out while building, not stored
      {"ColumnGap", "10", Variant(10)},
  };
}

TEST_F(PropertyTableTest, EveryPropertyOfAReportPageRoundTripsThroughScriptAndStream) {
  Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  std::vector<TPropertyCase> cases = {{"PageName", nullptr, Variant("Page1")}};
  Append(cases, PageWindowCases());
  Append(cases, {
                    {"Size", "9", Variant(9)},
                    {"Width", "400", Variant(400), Variant(756)},  // a known paper keeps its own size: A4
                    {"Size", "256", Variant(256)},  // a paper of its own size keeps the stored one
                    {"Width", "400", Variant(400)},  // kept in tenths of a millimetre
                    {"Height", "601", Variant(601)},
                });
  Append(cases, PageLayoutCases());
  cases.push_back({"Type", "0", Variant(0)});
  testing::ExpectPropertiesRoundTrip(report, 0, "Page1", cases, FirstPage);
}

TEST_F(PropertyTableTest, EveryPropertyOfADialogPageRoundTripsThroughScriptAndStream) {
  report.Pages.Add().PageType = ptDialogPage;
  std::vector<TPropertyCase> cases = {{"PageName", nullptr, Variant("Page1")}, {"Type", "1", Variant(1)}};
  Append(cases, PageWindowCases());
  Append(cases, {
                    {"Width", "401", Variant(401)},  // the dialog's own pixels
                    {"Height", "203", Variant(203)},
                    {"Size", "256", Variant(256)},
                });
  Append(cases, PageLayoutCases());
  testing::ExpectPropertiesRoundTrip(report, 0, "Page1", cases, FirstPage);
}

// A report page lists its paper, a dialog page its window; each from the
// same table.
TEST_F(PropertyTableTest, ADialogPageAndAReportPageListTheirOwnRows) {
  TvrPage& pg = report.Pages.Add();
  const auto paper = Listed(pg);
  ASSERT_GE(paper.size(), 4u);
  EXPECT_EQ(paper[0], "PageName:1");
  EXPECT_EQ(paper[1], "Visible:8");
  EXPECT_EQ(paper[2], "Size:32");
  EXPECT_EQ(std::vector<std::string>(paper.begin() + 3, paper.end()),
            (std::vector<std::string>{"Width:128", "Height:128", "LeftMargin:128", "TopMargin:128", "RightMargin:128",
                                      "BottomMargin:128", "Orientation:32", "PrintToPrevPage:8",
                                      "StretchToPrintable:8", "Columns:2", "ColumnWidth:128", "ColumnGap:128",
                                      "OnBeforePrint:64"}));
  EXPECT_EQ(pg.FindProperty("PageName")->ReadOnly, 1);
  pg.PageType = ptDialogPage;
  EXPECT_EQ(Listed(pg), (std::vector<std::string>{"PageName:1", "Visible:8", "BorderStyle:32", "Caption:1",
                                                   "Color:16", "Left:128", "Top:128", "Width:2", "Height:2",
                                                   "Position:32", "OnActivate:64"}));
  EXPECT_EQ(pg.FindProperty("BorderStyle")->EnumValues.Item(0).AsInteger(), 3);
  EXPECT_EQ(pg.FindProperty("Position")->EnumValues.Item(1).AsInteger(), 4);
  // A name no row has reads as an empty value, not Null.
  EXPECT_TRUE(pg.GetPropertyValue("NoSuchProperty").IsEmpty());
  EXPECT_FALSE(pg.GetPropertyValue("NoSuchProperty").IsNull());
}

// A band lists the rows of its type only.
TEST_F(PropertyTableTest, ABandListsTheRowsOfItsType) {
  TvrBandView band;
  struct {
    int Type;
    std::vector<std::string> Own;  // after the view's rows
  } cases[] = {
      {btPageFooter, {"OnFirstPage:8", "OnLastPage:8", "EOF:0"}},
      {btGroupHeader, {"ChildBand:32", "PrintChildIfInvisible:8", "Stretched:8", "FormNewPage:8", "Breaked:8",
                       "RepeatHeader:8", "Condition:1", "Master:32", "EOF:0"}},
      {btMasterData, {"ChildBand:32", "PrintChildIfInvisible:8", "Stretched:8", "FormNewPage:8",
                      "PrintIfSubsetEmpty:8", "ShowHeaderBand:8", "Breaked:8", "Columns:2", "ColumnWidth:128",
                      "ColumnGap:128", "DataSource:64", "EOF:0"}},
      {btCrossDataBand, {"ChildBand:32", "PrintChildIfInvisible:8", "DataSource:64", "EOF:0"}},
  };
  const std::vector<std::string> view = {"Name:257",  "Left:128",   "Top:128",      "Width:128",
                                         "Height:128", "Flags:0",   "Visible:8",    "Memo:320",
                                         "Memo.Count:0", "Restrictions:64", "ObjectID:128", "PrintVisible:8"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Type);
    band.SetBandType(c.Type);
    std::vector<std::string> want = view;
    want.insert(want.end(), c.Own.begin(), c.Own.end());
    EXPECT_EQ(Listed(band), want);
  }
}

// The inspector's list of a text object, from the view's table and then
// the text object's, with the view's rows that only text objects list.
TEST_F(PropertyTableTest, TheTextObjectsListIsTheViewsThenItsOwn) {
  TvrMemoView memo;
  EXPECT_EQ(Listed(memo), (std::vector<std::string>{
                              "Name:257",        "Left:128",         "Top:128",          "Width:128",
                              "Height:128",      "Flags:0",          "FrameTyp:2",       "FrameWidth:132",
                              "FrameColor:16",   "FrameStyle:32",    "FrameAngStyle:2",  "FillColor:16",
                              "Tag:320",         "BandAlign:32",     "Visible:8",        "Memo:320",
                              "Memo.Count:0",    "Restrictions:64",  "ObjectID:128",     "ControlSubReport:32",
                              "AlignXView:32",   "PrintVisible:8",   "Font.Name:0",      "Font.Size:0",
                              "Font.Style:0",    "Font.Color:0",     "Font:64",          "Alignment:0",
                              "DisplayFormat:64", "Highlight:64",    "LineSpacing:2",    "CharSpacing:2",
                              "GapX:2",          "GapY:2",           "Stretched:8",      "WordWrap:8",
                              "WordBreak:8",     "AutoWidth:8",      "TextOnly:8",       "Suppress:8",
                              "HideZeros:8",     "Lines.Count:0",    "Underlines:8",     "RTLReading:8",
                              "ReportLink:64",   "MergeRepValues:8", "SubmitInfo:64"}));
  EXPECT_EQ(memo.FindProperty("ObjectID")->ReadOnly, 1);
  EXPECT_EQ(memo.FindProperty("Name")->ReadOnly, 0);
  memo.NameEditable = false;
  memo.ListProperties();
  EXPECT_EQ(memo.FindProperty("Name")->ReadOnly, 1);
  const TvrPropRec* style = memo.FindProperty("FrameStyle");
  ASSERT_EQ(style->EnumNames->Count(), 6);
  EXPECT_EQ((*style->EnumNames)[5], "psDouble");
  EXPECT_EQ(style->EnumValues.Item(5).AsInteger(), 5);
}

// A line lists the view's rows and Stretched; the enumeration of a text
// object's partners is offered to text objects only.
TEST_F(PropertyTableTest, ALineListsStretchedOnceAndNoPartnerLists) {
  TvrLineView line;
  const auto names = Listed(line);
  EXPECT_EQ(names.back(), "Stretched:8");
  EXPECT_EQ(std::count(names.begin(), names.end(), "Stretched:8"), 1);
  EXPECT_EQ(line.FindProperty("ControlSubReport"), nullptr);
  EXPECT_EQ(line.FindProperty("AlignXView"), nullptr);
}

// While designing, a text object's partner lists name the page's
// sub-reports and text objects; the names are the values.
TEST_F(PropertyTableTest, PartnerListsNameThePagesObjectsWhileDesigning) {
  auto* memo = Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  Place<TvrMemoView>("Memo2", 10, 40, 100, 20);
  Place<TvrSubReportView>("SubReport1", 200, 100, 80, 40);
  Engine().PageLink = &report.Pages[0];
  Engine().DocMode = dmDesigning;
  memo->ListProperties();
  const TvrPropRec* sub = memo->FindProperty("ControlSubReport");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->EnumNames->Text(), "SubReport1\r\n");
  EXPECT_TRUE(sub->EnumValues.IsEmpty());
  EXPECT_EQ(memo->FindProperty("AlignXView")->EnumNames->Text(), "Memo1\r\nMemo2\r\n");
  Engine().DocMode = dmPrinting;
  memo->ListProperties();
  EXPECT_EQ(memo->FindProperty("AlignXView")->EnumNames->Count(), 0);
}

// Names are found in any letter case; a name no table knows is ignored
// when set and reads as Null, and a script sees no such property.
TEST_F(PropertyTableTest, NamesInAnyCaseAndUnknownNames) {
  auto* memo = Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  memo->SetPropertyValue("frameWIDTH", Variant(3));
  EXPECT_EQ(memo->GetPropertyValue("FrameWidth").AsFloat(), 3.0);
  EXPECT_EQ(memo->GetPropertyValue("fONT.nAME").AsString(), memo->Font.Name);
  memo->SetPropertyValue("NoSuchProperty", Variant(1));
  EXPECT_TRUE(memo->GetPropertyValue("NoSuchProperty").IsNull());
  EXPECT_FALSE(memo->HasProperty("NoSuchProperty"));
  EXPECT_TRUE(memo->HasProperty("Restrictions"));  // listed, though it reads as Null
}

// A derived row adds to its parent's: a text object's new name still
// becomes its submitted value's name when that followed the old one.
TEST_F(PropertyTableTest, ARenameAlsoRenamesTheSubmittedValueThatFollowedIt) {
  auto* memo = Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  memo->SubmitInfo.Enabled = true;
  memo->SubmitInfo.ValueName = "Memo1";
  Engine().CurReport = &report;
  testing::RunScriptLine("Memo1.Name := 'Total'");
  EXPECT_EQ(memo->Name, "Total");
  EXPECT_EQ(memo->SubmitInfo.ValueName, "Total");
  memo->SubmitInfo.ValueName = "Custom";
  testing::RunScriptLine("Total.Name := 'Sum'");
  EXPECT_EQ(memo->SubmitInfo.ValueName, "Custom");
}

}  // namespace
}  // namespace vr
