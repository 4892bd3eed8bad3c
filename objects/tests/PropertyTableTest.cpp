// The property tables of the object kinds: every property of each kind set
// by a script of a real report, read back through the property interface
// and from the object of a copy loaded from the template stream; and the
// inspector's lists that the same tables build.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/EngineStart.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "engine/tests/PropertyRoundTrip.h"
#include "objects/tests/ObjectKindsTest.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraChartView.h"
#include "objects/TOstraSimpleWhere.h"
#include "objects/TOstraUserControl.h"
#include "objects/TvrADODatabase.h"
#include "objects/TvrADOQuery.h"
#include "objects/TvrADOTable.h"
#include "objects/TvrDBLookupControl.h"
#include "objects/TOstraGrideView.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "objects/TvrChartView.h"
#include "objects/TvrCheckBoxView.h"
#include "objects/TvrCrossView.h"
#include "objects/TvrDialogControls.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/TvrRoundRectView.h"
#include "objects/TvrShapeView.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

using testing::Cases;
using testing::TPropertyCase;

// Runs each object kind's properties through scripts and compares the rows it lists for the
// inspector. A test puts one object on a report and hands the shared round-trip check a list of
// cases: property name, script text to assign (null to only read), the expected value and, where a
// loaded copy differs, that copy's value. Cases act on one object in order, so later ones build on
// earlier ones. Most tests then list the rows of a fresh object that is on no page. Dialog
// controls are placed by PlaceControl, data components by the derived fixture, which adds a SQLite
// file.
class ObjectPropertyTableTest : public testing::TObjectKindsTest {
 protected:

  // The object on the report's first page, with ObjectID 7 and the
  // partners that the view's cases name.
  template <class T>
  T* Place(const AnsiString& name, int left = 10, int top = 10, int width = 120, int height = 40) {
    // Only the first call makes the page and its partners. A further call in the same test adds
    // its object to that same page, so the partners are not placed twice.
    if (report.Pages.Count() == 0) testing::PlaceViewPartners(report.Pages.Add());
    auto v = std::make_unique<T>();
    v->Name = name;
    v->SetBounds(left, top, width, height);
    v->ObjectID = 7;
    // The page takes ownership of the object. The returned pointer is only borrowed, and the cast
    // is sound because the object was created as a T just above.
    return static_cast<T*>(report.Pages[0].AddObject(std::move(v)));
  }

  // The listed names with their type flags, "Name:257".
  static std::vector<std::string> Listed(TvrObject& o) {
    // PropList is read only after ListProperties has run for this object. The flags are printed as
    // a decimal number, so a changed flag fails a comparison just as a changed name or a changed
    // order does.
    o.ListProperties();
    std::vector<std::string> out;
    for (const auto& p : o.PropList) out.push_back(p->Name + ":" + std::to_string(p->PropType));
    return out;
  }
  // The rows listed after the view's own.
  static std::vector<std::string> ListedAfterView(TvrObject& o) {
    // PrintVisible is the last row that an ordinary view lists before those of its own kind, so
    // the cut is made just behind it. An object without that row gets its whole list back, which
    // makes a missing marker show up as extra rows rather than as an empty result.
    const auto all = Listed(o);
    const auto at = std::find(all.begin(), all.end(), "PrintVisible:8");
    return at == all.end() ? all : std::vector<std::string>(at + 1, all.end());
  }

  // Built without an owner. The test framework makes a new fixture for each test, so every test
  // starts with a report that has no pages.
  TvrReport report{nullptr};
};

// The same property is set once by number and once by a named constant, because script text may
// use either. The constant skEllipse must read back as 2.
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
  // Asks only whether the row has an editor attached, not which one it is. The list above cannot
  // show this, since it holds names and flags alone.
  EXPECT_TRUE(static_cast<bool>(check.FindProperty("DataField")->Editor));
}

TEST_F(ObjectPropertyTableTest, RoundRect) {
  Place<TvrRoundRectView>("RoundRect1");
  // The order matters here because the gradient properties and the shadow properties show through
  // each other. With Gradient on, RoundSize falls from 12 to 0, BeginColor 65535 is also what
  // ShadowColor reads, and EndColor 16711680 is what FillColor reads. Switching Gradient off
  // leaves ShadowWidth at 10, not at the 4 set in the beginning. Moving a case up or down
  // therefore changes what the read-only cases must expect.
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
  // Stops the test when the list is too short, since end() - 8 below would otherwise point before
  // its beginning.
  ASSERT_GE(listed.size(), 8u);
  // Only the last eight rows are compared. This kind also has the rows of a text object, and those
  // come between the view's rows and its own.
  EXPECT_EQ(std::vector<std::string>(listed.end() - 8, listed.end()),
            (std::vector<std::string>{"ShadowColor:16", "ShadowWidth:2", "RoundRect:8", "RoundSize:2", "Gradient:8",
                                      "Style:32", "BeginColor:16", "EndColor:16"}));
  // The values of the choices do not follow their positions: entry 0 holds 1, but entry 5 holds 4
  // and not 6. Code that needs a style's number has to take it from EnumValues rather than work it
  // out from the index.
  const TvrPropRec* style = rr.FindProperty("Style");
  EXPECT_EQ(style->EnumValues.Item(0).AsInteger(), 1);
  EXPECT_EQ(style->EnumValues.Item(5).AsInteger(), 4);
}

// The kind's own rows, OLE, Stretched and DataField, are checked only as listed. The cases
// themselves cover the name and the properties shared by views.
TEST_F(ObjectPropertyTableTest, Ole) {
  Place<TvrOLEView>("Ole1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Ole1",
                                     Cases({{{"Name", "'Sheet'", Variant("Sheet")}}, testing::ViewCases()}));
  TvrOLEView ole;
  EXPECT_EQ(ListedAfterView(ole), (std::vector<std::string>{"OLE:320", "Stretched:8", "DataField:321"}));
}

// TextOnly goes on and off again, so both values are seen to be stored and the object does not
// merely keep its starting value. The remaining rows of this kind are checked only in the list.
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

// A separate class from the one in the test before, yet it must offer the inspector the same
// single row with the same flags.
TEST_F(ObjectPropertyTableTest, SeriesChart) {
  Place<TOstraChartView>("Chart1");
  testing::ExpectPropertiesRoundTrip(report, 0, "Chart1",
                                     Cases({{{"Name", "'Sales'", Variant("Sales")}}, testing::ViewCases()}));
  TOstraChartView chart;
  EXPECT_EQ(ListedAfterView(chart), (std::vector<std::string>{"Chart:320"}));
}

TEST_F(ObjectPropertyTableTest, Money) {
  Place<TOstraMoneyView>("Money1");
  // The symbol is converted to code page 936 before it is compared. The script text needs it
  // inside quotes, while the value read back is the bare symbol. Keeping the quoted form in a
  // named variable keeps the pointer from c_str() valid for the rest of the test.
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
  // Guards the step back of eight entries below, as the money grid too lists the rows of a text
  // object before its own.
  ASSERT_GE(listed.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(listed.end() - 8, listed.end()),
            (std::vector<std::string>{"CurrencySymbol:1", "IsTitle:8", "DigitalNumber:2", "DecimalNumber:2",
                                      "GridLineWidth:2", "DecimalSeparatorColor:16", "KilobitSeparatorColor:16",
                                      "GridLineColor:16"}));
}

TEST_F(ObjectPropertyTableTest, CrossTab) {
  Place<TvrCrossView>("Cross1");
  const AnsiString total = Utf8ToCp936("合计"), quoted = "'" + total + "'";
  // Ten of the eleven rows listed below have a case here. Dictionary is the one that is only
  // checked as listed. The switches that are set to False and those set to True all have to
  // survive in the loaded copy.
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
  // The name can still be set by a script, as the first case above does. It is only left out of
  // the rows shown in the inspector.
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
  // The whole list is compared, because this kind goes straight from Height to ShowTitle and has
  // no PrintVisible row to cut at. The shared view cases still run on it, so a property can work
  // in a script without being listed.
  EXPECT_EQ(Listed(grid), (std::vector<std::string>{"Name:257", "Left:128", "Top:128", "Width:128", "Height:128",
                                                   "ShowTitle:8"}));
}

// ---- dialog-page controls ----------------------------------------------------

// The rows every standard control adds to the view's.
std::vector<TPropertyCase> StdControlCases() {
  // The dotted names change one part of the font through the control itself. The list of a control
  // shows these parts with flags 0, next to a Font row that has no case of its own here.
  return {
      {"Color", "255", Variant(255)},
      {"Enabled", "False", Variant(false)},
      {"Font.Name", "'Arial'", Variant("Arial")},
      {"Font.Size", "12", Variant(12)},
      {"Font.Style", "1", Variant(1)},
      {"Font.Color", "65280", Variant(65280)},
  };
}

// The control on a dialog page, with the view's partners.
template <class T>
T* PlaceControl(TvrReport& report, const AnsiString& name) {
  // Adds a new page on every call, unlike Place. A second control put on the same report would
  // land on a second page, so callers use a report that is still empty.
  TvrPage& page = report.Pages.Add();
  page.PageType = ptDialogPage;
  testing::PlaceViewPartners(page);
  auto v = std::make_unique<T>();
  v->Name = name;
  v->SetBounds(10, 10, 120, 24);
  v->ObjectID = 7;
  return static_cast<T*>(page.AddObject(std::move(v)));
}

// The rows listed after the standard control's.
std::vector<std::string> ListedAfterControl(TvrObject& o) {
  o.ListProperties();
  std::vector<std::string> out;
  // The flag is raised only after the row has been looked at, so OnClick itself stays out of the
  // result. A control without an OnClick row gives an empty list here, whereas ListedAfterView
  // would give the full one.
  bool after = false;
  for (const auto& p : o.PropList) {
    if (after) out.push_back(p->Name + ":" + std::to_string(p->PropType));
    if (p->Name == "OnClick") after = true;
  }
  return out;
}

TEST_F(ObjectPropertyTableTest, ControlsListTheirPlaceThenTheStandardRows) {
  TvrEditControl edit;
  // Shows the complete order that ListedAfterControl relies on: OnClick closes the standard rows,
  // and Text and ReadOnly are the edit control's own. There is no PrintVisible row, which is why
  // controls need their own way to cut the list.
  EXPECT_EQ(Listed(edit), (std::vector<std::string>{"Name:257", "Left:128", "Top:128", "Width:128", "Height:128",
                                                   "Visible:8", "Restrictions:64", "Color:16", "Enabled:8",
                                                   "Font:64", "Font.Name:0", "Font.Size:0", "Font.Style:0",
                                                   "Font.Color:0", "OnClick:320", "Text:1", "ReadOnly:8"}));
}

TEST_F(ObjectPropertyTableTest, LabelControl) {
  auto* label = PlaceControl<TvrLabelControl>(report, "Label1");
  // Switched off before the cases run, because a label that sizes itself would change its bounds
  // as soon as a case sets the caption or the font.
  label->SetPropertyValue("AutoSize", Variant(false));
  const std::vector<TPropertyCase> own = {
      {"Alignment", "taCenter", Variant(2)},
      {"Caption", "'Customer'", Variant("Customer")},
      {"WordWrap", "True", Variant(true)},
      {"AutoSize", "False", Variant(false)},
  };
  testing::ExpectPropertiesRoundTrip(report, 0, "Label1",
                                     Cases({{{"Name", "'Caption1'", Variant("Caption1")}}, testing::ViewCases(),
                                            StdControlCases(), own}));
  TvrLabelControl fresh;
  EXPECT_EQ(ListedAfterControl(fresh),
            (std::vector<std::string>{"Alignment:32", "AutoSize:8", "Caption:1", "WordWrap:8"}));
}

// A label that sizes itself takes the size of its caption after each set
// that changes the caption's look.
TEST_F(ObjectPropertyTableTest, AnAutoSizedLabelFollowsItsCaptionAndFont) {
  // The widths are compared with each other and not with fixed numbers, which would depend on the
  // installed fonts. The first width is taken after the caption "W" is set, so the 120 given by
  // PlaceControl plays no part. Eight letters must then be wider than one, and the same eight
  // wider still at size 24.
  auto* label = PlaceControl<TvrLabelControl>(report, "Label1");
  label->SetPropertyValue("AutoSize", Variant(true));
  label->SetPropertyValue("Caption", Variant("W"));
  const int narrow = label->Width;
  label->SetPropertyValue("Caption", Variant("WWWWWWWW"));
  EXPECT_GT(label->Width, narrow);
  const int wide = label->Width;
  label->SetPropertyValue("Font.Size", Variant(24));
  EXPECT_GT(label->Width, wide);
}

TEST_F(ObjectPropertyTableTest, EditControl) {
  PlaceControl<TvrEditControl>(report, "Edit1");
  testing::ExpectPropertiesRoundTrip(
      report, 0, "Edit1",
      Cases({{{"Name", "'Input'", Variant("Input")}}, testing::ViewCases(), StdControlCases(),
             {{"Text", "'typed'", Variant("typed")}, {"ReadOnly", "True", Variant(true)}}}));
}

// Text is held as lines, so reading it back ends every line with a break, the last one included:
// 'one' + CRLF + 'two' comes back as "one", break, "two", break, and still counts as 2 lines.
TEST_F(ObjectPropertyTableTest, MemoControl) {
  PlaceControl<TvrMemoControl>(report, "Memo9");
  testing::ExpectPropertiesRoundTrip(report, 0, "Memo9",
                                     Cases({{{"Name", "'Notes'", Variant("Notes")}}, testing::ViewCases(),
                                            StdControlCases(),
                                            {{"Text", "'one' + CRLF + 'two'", Variant("one\r\ntwo\r\n")},
                                             {"Lines.Count", nullptr, Variant(2)},
                                             {"ReadOnly", "True", Variant(true)}}}));
  TvrMemoControl fresh;
  EXPECT_EQ(ListedAfterControl(fresh),
            (std::vector<std::string>{"Lines:320", "Lines.Count:0", "ReadOnly:8", "Text:0"}));
}

// ModalResult 2 makes Cancel read true and Default false, and ModalResult 1 makes Default read
// true. The last two cases then set Cancel to true and Default to false by hand. The live button
// shows those values, but ModalResult is still 1, so a loaded copy works them out anew and reads
// Cancel false and Default true.
TEST_F(ObjectPropertyTableTest, ButtonControl) {
  PlaceControl<TvrButtonControl>(report, "Button1");
  // The record keeps the modal result, from which Cancel and Default follow.
  testing::ExpectPropertiesRoundTrip(report, 0, "Button1",
                                     Cases({{{"Name", "'Ok'", Variant("Ok")}}, testing::ViewCases(), StdControlCases(),
                                            {{"Caption", "'OK'", Variant("OK")},
                                             {"ModalResult", "mrCancel", Variant(2)},
                                             {"Cancel", nullptr, Variant(true)},
                                             {"Default", nullptr, Variant(false)},
                                             {"ModalResult", "mrOk", Variant(1)},
                                             {"Default", nullptr, Variant(true)},
                                             {"Cancel", "True", Variant(true), Variant(false)},
                                             {"Default", "False", Variant(false), Variant(true)}}}));
}

TEST_F(ObjectPropertyTableTest, CheckAndRadioControls) {
  for (bool radio : {false, true}) {
    SCOPED_TRACE(radio ? "radio button" : "check box");
    // A fresh report for each pass, because PlaceControl would otherwise put the radio button on a
    // second page behind the check box.
    TvrReport r{nullptr};
    if (radio) PlaceControl<TvrRadioButtonControl>(r, "Choice1");
    else PlaceControl<TvrCheckBoxControl>(r, "Choice1");
    testing::ExpectPropertiesRoundTrip(r, 0, "Choice1",
                                       Cases({{{"Name", "'Pick'", Variant("Pick")}}, testing::ViewCases(),
                                              StdControlCases(),
                                              {{"Alignment", "0", Variant(0)},
                                               {"Checked", "True", Variant(true)},
                                               {"Caption", "'Paid'", Variant("Paid")}}}));
  }
}

TEST_F(ObjectPropertyTableTest, ListBoxControl) {
  auto* list = PlaceControl<TvrListBoxControl>(report, "List1");
  // The items go straight into the wrapped control before the cases run. ItemIndex counts from 0,
  // so the case that sets 2 picks "c", the last of three, and it needs the items to be there
  // already. A loaded copy reads -1, which means nothing is chosen.
  list->Control().Items.SetText("a\r\nb\r\nc");
  // The record keeps the items, not the choice.
  testing::ExpectPropertiesRoundTrip(report, 0, "List1",
                                     Cases({{{"Name", "'Cities'", Variant("Cities")}}, testing::ViewCases(),
                                            StdControlCases(),
                                            {{"ItemIndex", "2", Variant(2), Variant(-1)},
                                             {"Items.Count", nullptr, Variant(3)}}}));
}

TEST_F(ObjectPropertyTableTest, ComboBoxControl) {
  auto* combo = PlaceControl<TvrComboBoxControl>(report, "Combo1");
  // Each item has a shown part and a code, split by a semicolon. With the style csLookup and item
  // 1 chosen, Text reads "021" and not the whole line. A loaded copy has no chosen item, so its
  // Text is empty. The style must be set before Text is read, and the later change to
  // csDropDownList comes after that reading.
  combo->Control().Items.SetText("Beijing;010\r\nShanghai;021");
  testing::ExpectPropertiesRoundTrip(report, 0, "Combo1",
                                     Cases({{{"Name", "'City'", Variant("City")}}, testing::ViewCases(),
                                            StdControlCases(),
                                            {{"Style", "1", Variant(0)},  // not offered: the editable drop-down
                                             {"Style", "csLookup", Variant(3)},
                                             {"ItemIndex", "1", Variant(1), Variant(-1)},
                                             {"Text", nullptr, Variant("021"), Variant("")},
                                             {"Items.Count", nullptr, Variant(2)},
                                             {"Style", "csDropDownList", Variant(2)}}}));
}

TEST_F(ObjectPropertyTableTest, DateEditControl) {
  PlaceControl<TvrDateEditControl>(report, "Date1");
  // The record keeps the format, not the date: a loaded one shows today.
  const Variant today = TvrDateEditControl().GetPropertyValue("Date");
  testing::ExpectPropertiesRoundTrip(report, 0, "Date1",
                                     Cases({{{"Name", "'Due'", Variant("Due")}}, testing::ViewCases(), StdControlCases(),
                                            {{"DateFormat", "dfLong", Variant(1)},
                                             {"DateFormat", "7", Variant(0)},
                                             {"Date", "STRTODATE('2023-03-15')", Variant::FromDateTime(45000.0), today}}}));
}

// ---- data components ---------------------------------------------------------

// A SQLite database of customers and their orders, removed with the object.
struct TSalesFile {
  std::string File;
  AnsiString ConnectionString;
  TSalesFile() {
    static int counter = 0;
    // The process number keeps test programs running side by side apart, and the counter does the
    // same for several files within one process.
    File = (std::filesystem::temp_directory_path() /
            ("vessa-props-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db"))
               .string();
    ConnectionString = "Driver=SQLite3;Database=" + File;
    TADOConnection c;
    c.SetConnectionString(ConnectionString);
    c.Open();
    c.Execute("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(40))");
    c.Execute("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, amount INTEGER)");
    // The table test names this index in its IndexName case, so both names have to change
    // together.
    c.Execute("CREATE INDEX orders_by_customer ON orders (customer_id)");
    c.Execute("INSERT INTO customers VALUES (1, 'Acme'), (2, 'Bolt'), (3, 'Crane')");
    // The amounts are chosen for the counts that the tests expect: four orders in all, of which
    // 100, 150 and 70 pass the filter amount > 50 and 5 does not.
    c.Execute("INSERT INTO orders VALUES (10, 1, 100), (11, 1, 150), (12, 2, 70), (13, 3, 5)");
  }
  ~TSalesFile() { std::filesystem::remove(File); }
};

class DataPropertyTableTest : public ObjectPropertyTableTest {
 protected:
  // A report (owned by `root`) with a dialog page that holds the view's
  // partners and a connection "Db1" to the sales file.
  std::unique_ptr<TvrReport> SalesReport() {
    auto r = std::make_unique<TvrReport>(&root);
    TvrPage& page = r->Pages.Add();
    page.PageType = ptDialogPage;
    testing::PlaceViewPartners(page);
    auto db = std::make_unique<TvrADODatabase>();
    // The name is set through the property and not by writing the field, because the property also
    // passes it on to the wrapped connection.
    db->SetPropertyValue("Name", Variant("Db1"));
    db->SetBounds(500, 10, 28, 28);
    // The connection string has to be in place before Connected is set, since that opens the
    // database.
    db->SetPropertyValue("DatabaseName", Variant(sales.ConnectionString));
    db->SetPropertyValue("Connected", Variant(true));
    page.AddObject(std::move(db));
    return r;
  }
  template <class T>
  static T* Add(TvrReport& r, const AnsiString& name) {
    // Unlike PlaceControl this makes no page, so the report must already have one. The name again
    // goes through the property.
    auto v = std::make_unique<T>();
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(10, 10, 28, 28);
    v->ObjectID = 7;
    return static_cast<T*>(r.Pages[0].AddObject(std::move(v)));
  }

  // Declared before root and so destroyed after it: whatever root still owns is gone before the
  // database file is removed.
  TSalesFile sales;
  TDataModule root;
};

TEST_F(DataPropertyTableTest, AdoConnection) {
  // Builds its own report instead of calling SalesReport, which would already contain a connection
  // named Db1.
  auto r = std::make_unique<TvrReport>(&root);
  r->Pages.Add().PageType = ptDialogPage;
  testing::PlaceViewPartners(r->Pages[0]);
  auto* db = Add<TvrADODatabase>(*r, "Db1");
  const AnsiString cs = "'" + sales.ConnectionString + "'";
  testing::ExpectPropertiesRoundTripReplacing(r, &root, 0, "Db1",
                                              Cases({{{"Name", "'Sales'", Variant("Sales")}}, testing::ViewCases(),
                                                     {{"DatabaseName", cs.c_str(), Variant(sales.ConnectionString)},
                                                      {"LoginPrompt", "False", Variant(false)},
                                                      {"Connected", "True", Variant(true)},
                                                      {"Connected", "False", Variant(false)}}}));
  // The wrapped connection took the new name.
  db = dynamic_cast<TvrADODatabase*>(r->FindObject("Sales"));
  // The object is looked up again under its new name in the report that r holds after the round
  // trip, and the earlier pointer is not used any more.
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->Connection().Name(), "Sales");
}

// A password never comes back through the property, and a masked string
// set again keeps the stored secret.
TEST_F(DataPropertyTableTest, TheConnectionStringIsReadMasked) {
  auto r = std::make_unique<TvrReport>(&root);
  r->Pages.Add().PageType = ptDialogPage;
  auto* db = Add<TvrADODatabase>(*r, "Db1");
  db->SetPropertyValue("DatabaseName", Variant("DSN=x;PWD=secret"));
  const AnsiString masked = db->GetPropertyValue("DatabaseName").AsString();
  EXPECT_EQ(masked.find("secret"), AnsiString::npos) << masked;
  db->SetPropertyValue("DatabaseName", Variant(masked));
  // The stored string is read from the wrapped connection, as the property would only show the
  // masked form. Without this rule, reading the value and writing it back unchanged would replace
  // the password with its mask.
  EXPECT_NE(db->Connection().ConnectionString().find("secret"), AnsiString::npos);
}

TEST_F(DataPropertyTableTest, AdoTable) {
  auto r = SalesReport();
  // Cust1 must exist before the cases run, because MasterSource refers to it by name.
  Add<TvrADOTable>(*r, "Cust1")->SetPropertyValue("Database", Variant("Db1"));
  r->FindObject("Cust1")->SetPropertyValue("TableName", Variant("customers"));
  Add<TvrADOTable>(*r, "Orders1");
  // MasterSource is cleared before the table is opened, so no customer narrows the orders. The
  // three records counted are those left by the filter, and the three fields are id, customer_id
  // and amount.
  testing::ExpectPropertiesRoundTripReplacing(
      r, &root, 0, "Orders1",
      Cases({{{"Name", "'Orders'", Variant("Orders")}}, testing::ViewCases(),
             {{"Database", "'Db1'", Variant("Db1")},
              {"TableName", "'orders'", Variant("orders")},
              {"IndexName", "'orders_by_customer'", Variant("orders_by_customer")},
              {"Filter", "'amount > 50'", Variant("amount > 50")},
              {"EnableBCD", "True", Variant(true)},
              {"MasterSource", "'Cust1'", Variant("Cust1")},
              {"MasterFields", "'customer_id'", Variant("customer_id")},
              {"MasterSource", "''", Variant("")},
              {"Active", "True", Variant(true)},
              {"FieldCount", nullptr, Variant(3)},
              {"RecordCount", nullptr, Variant(3)},  // the filter leaves three orders
              {"EOF", nullptr, Variant(false)},
              {"IsEmpty", nullptr, Variant(false)},
              {"Active", "False", Variant(false)}}}));
}

TEST_F(DataPropertyTableTest, AdoQuery) {
  auto r = SalesReport();
  Add<TvrADOTable>(*r, "Cust1")->SetPropertyValue("Database", Variant("Db1"));
  r->FindObject("Cust1")->SetPropertyValue("TableName", Variant("customers"));
  Add<TvrADOQuery>(*r, "Query1");
  // The SQL text is held as lines and reads back with a break at its end, yet counts as one line.
  // With an empty filter and no master, the query gives all four orders and the two selected
  // fields. The query stays open at the end.
  testing::ExpectPropertiesRoundTripReplacing(
      r, &root, 0, "Query1",
      Cases({{{"Name", "'Big'", Variant("Big")}}, testing::ViewCases(),
             {{"Database", "'Db1'", Variant("Db1")},
              {"SQL", "'SELECT id, amount FROM orders'", Variant("SELECT id, amount FROM orders\r\n")},
              {"SQL.Count", nullptr, Variant(1)},
              {"Filter", "''", Variant("")},
              {"EnableBCD", "True", Variant(true)},
              {"DataSource", "'Cust1'", Variant("Cust1")},
              {"DataSource", "''", Variant("")},
              {"Active", "True", Variant(true)},
              {"FieldCount", nullptr, Variant(2)},
              {"RecordCount", nullptr, Variant(4)},
              {"EOF", nullptr, Variant(false)},
              {"IsEmpty", nullptr, Variant(false)}}}));
}

TEST_F(DataPropertyTableTest, DataLookupControl) {
  auto r = SalesReport();
  Add<TvrADOTable>(*r, "Cust1")->SetPropertyValue("Database", Variant("Db1"));
  r->FindObject("Cust1")->SetPropertyValue("TableName", Variant("customers"));
  // The list table is opened first, so the lookup has customers to work with. In the cases the
  // source and both fields come before Text, which is set to 2 and reads back as that key, not as
  // the name Bolt.
  r->FindObject("Cust1")->SetPropertyValue("Active", Variant(true));
  Add<TvrDBLookupControl>(*r, "Lookup1");
  testing::ExpectPropertiesRoundTripReplacing(
      r, &root, 0, "Lookup1",
      Cases({{{"Name", "'City'", Variant("City")}}, testing::ViewCases(), StdControlCases(),
             {{"ListSource", "'Cust1'", Variant("Cust1")},
              {"KeyField", "'id'", Variant("id")},
              {"ListField", "'name'", Variant("name")},
              {"Text", "2", Variant(2), Variant("")}}}));  // the choice is not stored
}

TEST_F(DataPropertyTableTest, UserControlAndQueryCondition) {
  auto r = std::make_unique<TvrReport>(&root);
  r->Pages.Add().PageType = ptDialogPage;
  testing::PlaceViewPartners(r->Pages[0]);
  Add<TOstraUserControl>(*r, "User1");
  Add<TOstraSimpleWhere>(*r, "Where1");
  testing::ExpectPropertiesRoundTripReplacing(r, &root, 0, "User1",
                                              Cases({{{"Name", "'Asker'", Variant("Asker")}}, testing::ViewCases(),
                                                     {{"UserCanOrderBy", "True", Variant(true)},
                                                      {"UserCanWhere", "True", Variant(true)},
                                                      {"UseDataSet", "'Form1.Orders'", Variant("Form1.Orders")}}}));
  // Has to follow the first round trip, which renames User1 to Asker, the name that UserControl is
  // given here. SimpleWhere stays true even when a script sets it to False, and an empty
  // WhereCaption leaves "Which" in place.
  testing::ExpectPropertiesRoundTripReplacing(r, &root, 0, "Where1",
                                              Cases({{{"Name", "'Filter'", Variant("Filter")}}, testing::ViewCases(),
                                                     {{"UserControl", "'Asker'", Variant("Asker")},
                                                      {"SimpleWhere", nullptr, Variant(true)},
                                                      {"SimpleWhere", "False", Variant(true)},  // fixed
                                                      {"WhereCaption", "'Which'", Variant("Which")},
                                                      {"WhereCaption", "''", Variant("Which")}}}));  // kept
}

}  // namespace
}  // namespace vr
