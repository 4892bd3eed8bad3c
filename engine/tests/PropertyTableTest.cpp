// The property tables of the engine's object kinds: every property of each
// kind set by a script of a real report, read back through the property
// interface and through the template stream; the inspector's lists that
// the same tables build; and the order in which a derived table adds to
// its parents'.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrLineView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrPropertyTable.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/PropertyRoundTrip.h"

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

// The view's common rows, as they read after the sets of a text object;
// `self` is the object's name after the Name case.
std::vector<TPropertyCase> ViewCases() {
  return {
      {"Left", "12", Variant(12)},
      {"Top", "34", Variant(34)},
      {"Width", "150", Variant(150)},
      {"Height", "40", Variant(40)},
      {"Flags", "6", Variant(6)},
      {"FrameTyp", "15", Variant(15)},
      {"FrameWidth", "2.5", Variant(2.5)},
      {"FrameColor", "255", Variant(255)},
      {"FrameStyle", "3", Variant(3)},
      {"FrameAngStyle", "2", Variant(2)},
      {"FillColor", "65280", Variant(65280)},
      {"Tag", "'tag one'", Variant("tag one")},
      {"BandAlign", "4", Variant(4)},
      {"Visible", "False", Variant(false)},
      {"PrintVisible", "False", Variant(false)},
      {"GapX", "5", Variant(5)},
      {"GapY", "4", Variant(4)},
      {"Stretched", "True", Variant(true)},
      {"Memo", "'one'", Variant("one\r\n")},
      {"DataField", "'two'", Variant("two")},
      {"Memo.Count", nullptr, Variant(1)},
      {"ObjectID", nullptr, Variant(7)},
      {"ControlSubReport", "'SubReport1'", Variant("SubReport1")},
      {"AlignXView", "'Other'", Variant("Other")},
  };
}

TEST_F(PropertyTableTest, EveryPropertyOfATextObjectRoundTripsThroughScriptAndStream) {
  auto* memo = Place<TvrMemoView>("Memo1", 10, 10, 100, 20);
  memo->ObjectID = 7;
  Place<TvrMemoView>("Other", 10, 60, 100, 20);
  Place<TvrSubReportView>("SubReport1", 200, 100, 80, 40);
  std::vector<TPropertyCase> cases = {{"Name", "'Renamed'", Variant("Renamed")}};
  for (TPropertyCase& c : ViewCases()) cases.push_back(c);
  const std::vector<TPropertyCase> own = {
      {"Font.Name", "'Arial'", Variant("Arial")},
      {"Font.Size", "14", Variant(14)},
      {"Font.Style", "2", Variant(2)},
      {"Font.Color", "255", Variant(255)},
      {"Alignment", "2", Variant(2)},
      {"LineSpacing", "5", Variant(5)},
      {"CharSpacing", "1", Variant(1)},
      {"WordWrap", "False", Variant(false)},
      {"WordBreak", "True", Variant(true)},
      {"AutoWidth", "True", Variant(true)},
      {"TextOnly", "True", Variant(true)},
      {"HideZeros", "True", Variant(true)},
      {"Underlines", "True", Variant(true)},
      {"RTLReading", "True", Variant(true)},
      {"MergeRepValues", "True", Variant(false)},  // refused while Suppress is off
      {"Suppress", "True", Variant(true)},
      {"MergeRepValues", "True", Variant(true)},
      {"Suppress", "False", Variant(false)},
      {"MergeRepValues", nullptr, Variant(false)},  // cleared with Suppress
      {"Lines.Count", nullptr, Variant(1)},
  };
  cases.insert(cases.end(), own.begin(), own.end());
  testing::ExpectPropertiesRoundTrip(report, 0, "Memo1", cases);
}

TEST_F(PropertyTableTest, EveryPropertyOfALineRoundTripsThroughScriptAndStream) {
  auto* line = Place<TvrLineView>("Line1", 10, 10, 200, 0);
  line->ObjectID = 7;
  Place<TvrMemoView>("Other", 10, 60, 100, 20);
  Place<TvrSubReportView>("SubReport1", 200, 100, 80, 40);
  std::vector<TPropertyCase> cases = {{"Name", "'Rule'", Variant("Rule")}};
  for (TPropertyCase& c : ViewCases()) cases.push_back(c);
  testing::ExpectPropertiesRoundTrip(report, 0, "Line1", cases);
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
