// The property tables of the object kinds: every property of each kind set
// by a script of a real report, read back through the property interface
// and from the object of a copy loaded from the template stream; and the
// inspector's lists that the same tables build.
#include <gtest/gtest.h>

#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/PropertyRoundTrip.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraChartView.h"
#include "objects/TOstraGrideView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TvrChartView.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrCrossView.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

using testing::Cases;
using testing::TPropertyCase;

class ObjectPropertyTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
  void SetUp() override {
    Engine().GlobalParser = EngineGlobals().GlobalParser;
    Engine().GlobalInterpreter = EngineGlobals().GlobalInterpreter;
  }

  // The object on the report's first page, with ObjectID 7 and the
  // partners that the view's cases name.
  template <class T>
  T* Place(const AnsiString& name, int left = 10, int top = 10, int width = 120, int height = 40) {
    if (report.Pages.Count() == 0) testing::PlaceViewPartners(report.Pages.Add());
    auto v = std::make_unique<T>();
    v->Name = name;
    v->SetBounds(left, top, width, height);
    v->ObjectID = 7;
    return static_cast<T*>(report.Pages[0].AddObject(std::move(v)));
  }

  // The listed names with their type flags, "Name:257".
  static std::vector<std::string> Listed(TvrObject& o) {
    o.ListProperties();
    std::vector<std::string> out;
    for (const auto& p : o.PropList) out.push_back(p->Name + ":" + std::to_string(p->PropType));
    return out;
  }
  // The rows listed after the view's own.
  static std::vector<std::string> ListedAfterView(TvrObject& o) {
    const auto all = Listed(o);
    const auto at = std::find(all.begin(), all.end(), "PrintVisible:8");
    return at == all.end() ? all : std::vector<std::string>(at + 1, all.end());
  }

  testing::TEngineGuard guard;
  TvrReport report{nullptr};
};

TEST_F(ObjectPropertyTableTest, Shape) {
  Place<TvrShapeView>("Shape1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Shape1",
                                     Cases({{{"Name", "'Box'", Variant("Box")}},
                                            testing::ViewCases(),
                                            {{"Shape", "3", Variant(3)}, {"Shape", "skEllipse", Variant(2)}}}));
  TvrShapeView shape;
  EXPECT_EQ(ListedAfterView(shape), (std::vector<std::string>{"Shape:32"}));
}

TEST_F(ObjectPropertyTableTest, CheckBox) {
  Place<TvrCheckBoxView>("Check1", 10, 10, 20, 20);
  testing::ExpectPropertiesRoundTrip(report, 0, "Check1",
                                     Cases({{{"Name", "'Paid'", Variant("Paid")}},
                                            testing::ViewCases(),
                                            {{"CheckStyle", "1", Variant(1)}, {"CheckColor", "255", Variant(255)}}}));
  TvrCheckBoxView check;
  EXPECT_EQ(ListedAfterView(check), (std::vector<std::string>{"CheckStyle:32", "CheckColor:16", "DataField:321"}));
  EXPECT_TRUE(static_cast<bool>(check.FindProperty("DataField")->Editor));
}

TEST_F(ObjectPropertyTableTest, RoundRect) {
  Place<TvrRoundRectView>("RoundRect1");
  const std::vector<TPropertyCase> own = {
      {"ShadowColor", "255", Variant(255)},
      {"ShadowWidth", "4", Variant(4)},
      {"RoundRect", "True", Variant(true)},
      {"RoundSize", "12", Variant(12)},
      {"Style", "2", Variant(0)},  // reads 0 without a gradient
      {"Gradient", "True", Variant(true)},
      {"RoundSize", nullptr, Variant(0)},  // a gradient starts at style 0
      {"Style", "2", Variant(2)},
      {"BeginColor", "65535", Variant(65535)},
      {"ShadowColor", nullptr, Variant(65535)},
      {"EndColor", "16711680", Variant(16711680)},
      {"FillColor", nullptr, Variant(16711680)},
      {"Gradient", "False", Variant(false)},
      {"ShadowWidth", nullptr, Variant(10)},
  };
  testing::ExpectPropertiesRoundTrip(
      report, 0, "RoundRect1",
      Cases({{{"Name", "'Panel'", Variant("Panel")}}, testing::ViewCases(), testing::TextObjectCases(), own}));
  TvrRoundRectView rr;
  const auto listed = ListedAfterView(rr);
  ASSERT_GE(listed.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(listed.end() - 8, listed.end()),
            (std::vector<std::string>{"ShadowColor:16", "ShadowWidth:2", "RoundRect:8", "RoundSize:2", "Gradient:8",
                                      "Style:32", "BeginColor:16", "EndColor:16"}));
  const TvrPropRec* style = rr.FindProperty("Style");
  EXPECT_EQ(style->EnumValues.Item(0).AsInteger(), 1);
  EXPECT_EQ(style->EnumValues.Item(5).AsInteger(), 4);
}

TEST_F(ObjectPropertyTableTest, Ole) {
  Place<TvrOLEView>("Ole1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Ole1",
                                     Cases({{{"Name", "'Sheet'", Variant("Sheet")}}, testing::ViewCases()}));
  TvrOLEView ole;
  EXPECT_EQ(ListedAfterView(ole), (std::vector<std::string>{"OLE:320", "Stretched:8", "DataField:321"}));
}

TEST_F(ObjectPropertyTableTest, Rich) {
  Place<TvrRichView>("Rich1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Rich1",
                                     Cases({{{"Name", "'Letter'", Variant("Letter")}},
                                            testing::ViewCases(),
                                            {{"TextOnly", "True", Variant(true)}, {"TextOnly", "False", Variant(false)}}}));
  TvrRichView rich;
  EXPECT_EQ(ListedAfterView(rich), (std::vector<std::string>{"GapX:2", "GapY:2", "Lines:320", "Stretched:8",
                                                             "TextOnly:8", "DataField:321"}));
}

TEST_F(ObjectPropertyTableTest, BarCode) {
  Place<TvrBarCodeView>("BarCode1");
  testing::ExpectPropertiesRoundTrip(report, 0, "BarCode1",
                                     Cases({{{"Name", "'Code'", Variant("Code")}}, testing::ViewCases()}));
  TvrBarCodeView code;
  EXPECT_EQ(ListedAfterView(code), (std::vector<std::string>{"Barcode:320", "DataField:321"}));
}

TEST_F(ObjectPropertyTableTest, Charts) {
  Place<TvrChartView>("Chart1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Chart1",
                                     Cases({{{"Name", "'Sales'", Variant("Sales")}}, testing::ViewCases()}));
  TvrChartView chart;
  EXPECT_EQ(ListedAfterView(chart), (std::vector<std::string>{"Chart:320"}));
}

TEST_F(ObjectPropertyTableTest, SeriesChart) {
  Place<TOstraChartView>("Chart1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Chart1",
                                     Cases({{{"Name", "'Sales'", Variant("Sales")}}, testing::ViewCases()}));
  TOstraChartView chart;
  EXPECT_EQ(ListedAfterView(chart), (std::vector<std::string>{"Chart:320"}));
}

TEST_F(ObjectPropertyTableTest, Money) {
  Place<TOstraMoneyView>("Money1");
  const AnsiString yuan = Utf8ToCp936("￥"), quoted = "'" + yuan + "'";
  const std::vector<TPropertyCase> own = {
      {"CurrencySymbol", quoted.c_str(), Variant(yuan)},
      {"IsTitle", "True", Variant(true)},
      {"DigitalNumber", "12", Variant(12)},
      {"DecimalNumber", "3", Variant(3)},
      {"GridLineWidth", "2", Variant(2)},
      {"DecimalSeparatorColor", "255", Variant(255)},
      {"KilobitSeparatorColor", "65280", Variant(65280)},
      {"GridLineColor", "16711680", Variant(16711680)},
  };
  testing::ExpectPropertiesRoundTrip(
      report, 0, "Money1",
      Cases({{{"Name", "'Amount'", Variant("Amount")}}, testing::ViewCases(), testing::TextObjectCases(), own}));
  TOstraMoneyView money;
  const auto listed = ListedAfterView(money);
  ASSERT_GE(listed.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(listed.end() - 8, listed.end()),
            (std::vector<std::string>{"CurrencySymbol:1", "IsTitle:8", "DigitalNumber:2", "DecimalNumber:2",
                                      "GridLineWidth:2", "DecimalSeparatorColor:16", "KilobitSeparatorColor:16",
                                      "GridLineColor:16"}));
}

TEST_F(ObjectPropertyTableTest, CrossTab) {
  Place<TvrCrossView>("Cross1");
  const AnsiString total = Utf8ToCp936("合计"), quoted = "'" + total + "'";
  const std::vector<TPropertyCase> own = {
      {"InternalFrame", "True", Variant(true)},
      {"RepeatCaptions", "True", Variant(true)},
      {"ShowHeader", "False", Variant(false)},
      {"ShowRowGrandTotal", "False", Variant(false)},
      {"ShowColGrandTotal", "False", Variant(false)},
      {"DataWidth", "70", Variant(70)},
      {"HeaderWidth", "90", Variant(90)},
      {"HeaderHeight", "30", Variant(30)},
      {"MaxNameLen", "8", Variant(8)},
      {"DataCaption", quoted.c_str(), Variant(total)},
  };
  testing::ExpectPropertiesRoundTrip(report, 0, "Cross1",
                                     Cases({{{"Name", "'Table'", Variant("Table")}}, testing::ViewCases(), own}));
  TvrCrossView cross;
  const auto listed = Listed(cross);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Name:257"), 0);  // not offered
  EXPECT_EQ(ListedAfterView(cross),
            (std::vector<std::string>{"InternalFrame:8", "RepeatCaptions:8", "ShowHeader:8", "ShowRowGrandTotal:8",
                                      "ShowColGrandTotal:8", "DataWidth:2", "HeaderWidth:2", "HeaderHeight:2",
                                      "Dictionary:64", "MaxNameLen:2", "DataCaption:1"}));
}

TEST_F(ObjectPropertyTableTest, GridTable) {
  Place<TOstraGrideView>("Grid1", 40, 40, 300, 120);
  testing::ExpectPropertiesRoundTrip(report, 0, "Grid1",
                                     Cases({{{"Name", "'Sheet'", Variant("Sheet")}},
                                            testing::ViewCases(),
                                            {{"ShowTitle", "True", Variant(true)},
                                             {"ShowTitle", "False", Variant(false)}}}));
  TOstraGrideView grid;
  EXPECT_EQ(Listed(grid), (std::vector<std::string>{"Name:257", "Left:128", "Top:128", "Width:128", "Height:128",
                                                   "ShowTitle:8"}));
}

}  // namespace
}  // namespace vr
