// The object inspector over real text objects: how values show and read
// back, committing, refilling, the value list, double clicks, the split,
// locking, rolling up, and a picture of it.
#include <QComboBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTest>

#include "designer/tools/TColorSelector.h"
#include "designer/tools/TvrPopupListBox.h"
#include "designer/tests/inspector/InspectorCase.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

using Inspector = TInspectorCase;

// A value the object holds, shown through the row of its property.
TEST_F(Inspector, ShowsValuesByTheirType) {
  const struct {
    const char* prop;
    Variant stored;
    const char* shown;
  } cases[] = {
      {"FrameWidth", Variant(12.5), "12.50"},     {"FrameWidth", Variant(1234.5), "1235.00"},
      {"FrameWidth", Variant(123.456), "123.50"}, {"FrameWidth", Variant(3.0), "3.00"},
      {"FillColor", Variant(255), "clRed"},       {"FillColor", Variant(1193046), "$123456"},
      {"FillColor", Variant(171), "$0000AB"},     {"FillColor", Variant(kTransparentColor), "clTransparent"},
      {"Visible", Variant(false), "False"},       {"Visible", Variant(true), "True"},
      {"FrameStyle", Variant(2), "psDot"},        {"BandAlign", Variant(7), "baRest"},
  };
  for (const auto& c : cases) {
    memo1->SetPropertyValue(c.prop, c.stored);
    Fill(*memo1);
    EXPECT_EQ(Shown(c.prop), c.shown) << c.prop << " " << c.stored.DebugText();
  }
}

// What the user types, committed with Enter, reaches the object typed.
TEST_F(Inspector, TypedTextReachesTheObject) {
  const struct {
    const char* prop;
    const char* typed;
    Variant stored;
    const char* shown;
  } cases[] = {
      {"FillColor", "$FF", Variant(255), "clRed"},     {"FillColor", "clred", Variant(255), "clRed"},
      {"FillColor", "clTeal", Variant(8421376), "clTeal"},
      {"FrameColor", "1193046", Variant(1193046), "$123456"},
      {"Visible", "yes", Variant(true), "True"},       {"Visible", "0", Variant(false), "False"},
      {"PrintVisible", "FALSE", Variant(false), "False"},
      {"FrameWidth", "0,5", Variant(0.5), "0.50"},     {"FrameWidth", "2.25", Variant(2.25), "2.25"},
      {"FrameStyle", "psDash", Variant(1), "psDash"},  {"FrameStyle", "4", Variant(4), "psDashDotDot"},
      {"GapX", "7", Variant(7), "7"},
  };
  for (const auto& c : cases) {
    Fill(*memo1);
    Select(c.prop);
    insp->Edit1->clear();
    QTest::keyClicks(insp->Edit1, QString::fromUtf8(c.typed));
    QTest::keyClick(insp->Edit1, Qt::Key_Return);
    EXPECT_TRUE(memo1->GetPropertyValue(c.prop).AsString() == c.stored.AsString())
        << c.prop << " typed " << c.typed << " holds " << memo1->GetPropertyValue(c.prop).DebugText();
    EXPECT_EQ(Shown(c.prop), c.shown) << c.prop << " typed " << c.typed;
    EXPECT_EQ(insp->ItemIndex, Row(c.prop)) << "the committed row stays current";
  }
}

// The row's own conversions, on rows as the designer adds them, where no
// object kind has such a list: the last equal enumeration value names the
// text, a value without a name stays a number, a named enumeration keeps
// its text.
TEST_F(Inspector, EnumerationTextIsTheLastMatchingName) {
  TStringList names;
  names.SetText("zero\r\none\r\nalso one\r\n");
  const Variant values = Variant::Array({Variant(0), Variant(1), Variant(1)});
  const struct {
    Variant value;
    const char* shown;
    Variant read;
  } cases[] = {{Variant(1), "also one", Variant(1)}, {Variant(0), "zero", Variant(0)}, {Variant(9), "9", Variant(9)}};
  for (const auto& c : cases) {
    TProp row(ptEnum, {}, &names, values, 0);
    row.SetValue(c.value);
    EXPECT_EQ(row.Text, c.shown);
    EXPECT_EQ(row.GetValue().AsInt64(), c.read.AsInt64());
  }
  TProp named(ptEnum, {}, &names, Variant(), 0);
  named.SetValue(Variant("one"));
  EXPECT_EQ(named.GetValue().AsString(), "one");
  TProp big(ptFloat, {}, nullptr, {}, 0);
  big.SetValue(Variant(123456.0));
  EXPECT_NEAR(big.GetValue().AsFloat(), 123500.0, 1e-6) << big.Text << " reads back, rounded to 4 digits";
}

TEST_F(Inspector, AConversionErrorLeavesObjectAndRow) {
  memo1->SetPropertyValue("GapX", Variant(3));
  Fill(*memo1);
  Select("GapX");
  const int row = insp->ItemIndex;
  insp->Edit1->clear();
  QTest::keyClicks(insp->Edit1, "abc");
  EXPECT_THROW(insp->Edit1KeyDown(Qt::Key_Return), EConvertError);
  EXPECT_EQ(memo1->GetPropertyValue("GapX").AsInt64(), 3);
  EXPECT_EQ(insp->ItemIndex, row);
  EXPECT_EQ(insp->Edit1->text(), "abc") << "the typed text shows until the list is rebuilt";
  // Typed and committed with the keyboard, the error goes to the error
  // display (no exception leaves the window's events).
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
  insp->Edit1->setModified(true);
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Kind, "error");
  EXPECT_EQ(memo1->GetPropertyValue("GapX").AsInt64(), 3);
  EXPECT_EQ(insp->ItemIndex, row);
  // The next commit works again.
  insp->Edit1->clear();
  QTest::keyClicks(insp->Edit1, "4");
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
  EXPECT_EQ(memo1->GetPropertyValue("GapX").AsInt64(), 4);
}

TEST_F(Inspector, AnEmptyNameIsNotStored) {
  Fill(*memo1);
  Select("Name");
  insp->Edit1->clear();
  insp->Edit1->setModified(true);
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
  ASSERT_EQ(seen.size(), 1u) << "the designer's handler runs";
  EXPECT_EQ(seen[0], "Name=Memo1") << "and sees the unchanged name";
  EXPECT_EQ(memo1->Name, "Memo1");
  EXPECT_EQ(Shown("Name"), "Memo1");
}

TEST_F(Inspector, ARefillKeepsTheCurrentRow) {
  Fill(*memo1);
  Select("WordWrap");
  Fill(*memo2);
  EXPECT_EQ(insp->ItemIndex, Row("WordWrap"));
  EXPECT_EQ(FromQString(insp->DescName->text()), "WordWrap");
  // A list without that row makes the first row current.
  insp->ClearProperties();
  insp->AddProperty("Left", Variant(5), 0, {}, {}, nullptr, ptInteger);
  insp->AddProperty("Top", Variant(6), 0, {}, {}, nullptr, ptInteger);
  insp->ItemsChanged();
  EXPECT_EQ(insp->ItemIndex, 0);
  EXPECT_EQ(insp->Edit1->text(), "5");
}

TEST_F(Inspector, KeysMoveWithinTheList) {
  Fill(*memo1);
  insp->SetItemIndex(0);
  QTest::keyClick(insp->Edit1, Qt::Key_Up);
  EXPECT_EQ(insp->ItemIndex, 0);
  QTest::keyClick(insp->Edit1, Qt::Key_Down);
  EXPECT_EQ(insp->ItemIndex, 1);
  insp->SetItemIndex(insp->Props.Count() - 1);
  QTest::keyClick(insp->Edit1, Qt::Key_Down);
  EXPECT_EQ(insp->ItemIndex, insp->Props.Count() - 1);
  // Escape takes back what was typed.
  Select("GapY");
  QTest::keyClicks(insp->Edit1, "99");
  QTest::keyClick(insp->Edit1, Qt::Key_Escape);
  EXPECT_EQ(FromQString(insp->Edit1->text()), Shown("GapY"));
  EXPECT_FALSE(insp->Edit1->isModified());
  EXPECT_EQ(modifies, 0);
}

// Leaving the window commits typed text, except in rows whose value comes
// from a list or an editor.
TEST_F(Inspector, LeavingTheWindowCommitsPlainRows) {
  const struct {
    const char* prop;
    const char* typed;
    bool committed;
  } cases[] = {{"GapX", "9", true}, {"FrameWidth", "2", true}, {"Visible", "False", false},
               {"FillColor", "clRed", false}, {"FrameStyle", "psDot", false}};
  for (const auto& c : cases) {
    Fill(*memo1);
    const AnsiString before = memo1->GetPropertyValue(c.prop).AsString();
    Select(c.prop);
    insp->Edit1->clear();
    QTest::keyClicks(insp->Edit1, c.typed);
    insp->Deactivated();
    EXPECT_EQ(memo1->GetPropertyValue(c.prop).AsString() != before, c.committed) << c.prop;
  }
}

TEST_F(Inspector, WithNoRowsNothingHappens) {
  insp->ClearProperties();
  insp->ItemsChanged();
  EXPECT_FALSE(insp->Edit1->isVisible());
  for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) insp->Edit1KeyDown(key);
  insp->Edit1DblClick();
  insp->ComboBtnClick();
  EXPECT_EQ(modifies, 0);
  EXPECT_FALSE(insp->PopupList->isVisible());
}

TEST_F(Inspector, DescriptionsComeFromTheStringTable) {
  Fill(*memo1);
  const struct {
    const char* prop;
    const char* desc;
  } cases[] = {{"FillColor", "\r\n【填充颜色】"},
               {"Tag", "\r\n【标记】"},          // a later entry of the same name replaces "Tag="
               {"FrameAngStyle", "\r\n【斜线样式】"},
               {"Flags", "\r\n【Flags】"}};      // none: the name
  for (const auto& c : cases) {
    insp->AddProperty(c.prop, Variant(0), 0, {}, {}, nullptr, ptInteger);
    insp->ItemsChanged();
    Select(c.prop);
    EXPECT_EQ(insp->DescValue->text(), QString::fromUtf8(c.desc)) << c.prop;
  }
}

// Every description of the table is read: 148 texts, 12 of them with an
// empty description, and the first empty id ends the list.
TEST_F(Inspector, ReadsEveryDescription) {
  EXPECT_EQ(insp->Descriptions.Count(), 136);
  EXPECT_EQ(ToQString(insp->Descriptions.GetVariable("Underlines").AsString()), QString::fromUtf8("底线"));
  EXPECT_EQ(ToQString(insp->Descriptions.GetVariable("RTLReading").AsString()), QString::fromUtf8("右到左显示"));
  EXPECT_TRUE(insp->Descriptions.GetVariable("Active").IsNullOrEmpty());
}

// The value list shows at most 8 rows; with more it scrolls and is 16
// pixels wider.
TEST_F(Inspector, ValueListShowsEightRowsAndWidensWhenItScrolls) {
  auto listFor = [&](int count) {
    TStringList names;
    for (int i = 0; i < count; ++i) names.Add(i == 0 ? "a long name" : "n" + IntToStr(i));
    std::vector<Variant> values;
    for (int i = 0; i < count; ++i) values.push_back(Variant(i));
    insp->ClearProperties();
    insp->AddProperty("BandAlign", Variant(0), 0, {}, Variant::Array(values), &names, ptEnum);
    insp->ItemsChanged();
    insp->SetSplitPos(insp->PaintWidth - 30);  // a value column narrower than the list
    insp->ComboBtnClick();
    const QRect g = insp->PopupList->geometry();
    const int rows = insp->PopupList->ListBox->viewport()->height() / kPopupItemHeight;
    insp->PopupList->hide();
    return std::pair<int, int>(g.width(), rows);
  };
  const auto [w8, rows8] = listFor(8);
  const auto [w9, rows9] = listFor(9);
  EXPECT_EQ(rows8, 8);
  EXPECT_EQ(rows9, 8);
  EXPECT_EQ(w9 - w8, 16);
  // The real colour row offers the 42 colours of the table, its own selected.
  memo1->SetPropertyValue("FillColor", Variant(255));
  Fill(*memo1);
  Select("FillColor");
  insp->ComboBtnClick();
  QListWidget* list = insp->PopupList->ListBox;
  ASSERT_EQ(list->count(), kColorTableCount);
  EXPECT_EQ(list->item(0)->text(), "clWhite");
  EXPECT_EQ(list->item(41)->text(), "clInfoBk");
  EXPECT_EQ(list->currentItem()->text(), "clRed");
  // The arrow button toggles the list; a press on it while the list is up
  // closes the list without dropping it down again.
  insp->ComboBtnClick();
  EXPECT_FALSE(insp->PopupList->isVisible());
  for (const bool onButton : {true, false}) {
    insp->ComboBtnClick();
    ASSERT_TRUE(insp->PopupList->isVisible());
    const QPoint global = onButton ? insp->ComboBtn->mapToGlobal(QPoint(3, 3))
                                   : insp->PaintBox1->mapToGlobal(QPoint(10, 3));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(insp->PopupList->mapFromGlobal(global)), QPointF(global),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(insp->PopupList, &press);
    EXPECT_FALSE(insp->PopupList->isVisible());
    EXPECT_EQ(insp->PopupList->testAttribute(Qt::WA_NoMouseReplay), onButton);
  }
  insp->ComboBtnClick();
  // A click on an item commits it.
  list->setCurrentRow(13);
  insp->PopupListClick();
  EXPECT_FALSE(insp->PopupList->isVisible());
  EXPECT_EQ(memo1->GetPropertyValue("FillColor").AsInt64(), 16711680);
  EXPECT_EQ(Shown("FillColor"), "clBlue");
}

TEST_F(Inspector, DoubleClickStepsToTheNextValue) {
  const struct {
    const char* prop;
    Variant from;
    Variant to;
  } cases[] = {
      {"FrameStyle", Variant(5), Variant(0)},  // after the last, the first
      {"FrameStyle", Variant(1), Variant(2)},
      {"BandAlign", Variant(7), Variant(0)},
      {"Visible", Variant(true), Variant(false)},
      {"WordBreak", Variant(false), Variant(true)},
  };
  for (const auto& c : cases) {
    memo1->SetPropertyValue(c.prop, c.from);
    Fill(*memo1);
    Select(c.prop);
    QTest::mouseDClick(insp->Edit1, Qt::LeftButton);
    EXPECT_EQ(memo1->GetPropertyValue(c.prop).AsString(), c.to.AsString()) << c.prop;
  }
  // A named enumeration wraps by name; a text that is no name gives the first.
  TStringList names;
  names.SetText("Left\r\nRight\r\n");
  for (const auto& [from, to] : {std::pair{"Right", "Left"}, {"Left", "Right"}, {"Other", "Left"}}) {
    insp->ClearProperties();
    insp->AddProperty("AlignXView", Variant(from), 0, {}, Variant(), &names, ptEnum);
    insp->ItemsChanged();
    TProp row(ptEnum, {}, &names, Variant(), 0);
    row.Text = from;
    EXPECT_EQ(row.NextValueText(), to) << from;
  }
}

// A click on a row and a click on the edit box within the double-click
// time count as a double click, as the edit box appears under the mouse.
TEST_F(Inspector, RowClickThenEditClickCountsDouble) {
  memo1->SetPropertyValue("Visible", Variant(true));
  Fill(*memo1);
  const int y = Row("Visible") * insp->RowHeight + 2;
  QTest::mouseClick(insp->PaintBox1, Qt::LeftButton, {}, QPoint(10, y));
  EXPECT_EQ(insp->ItemIndex, Row("Visible"));
  QTest::mousePress(insp->Edit1, Qt::LeftButton);
  QTest::mouseRelease(insp->Edit1, Qt::LeftButton);
  EXPECT_FALSE(memo1->GetPropertyValue("Visible").AsBoolean());
  // A later lone click on the edit box is a click.
  QTest::mousePress(insp->Edit1, Qt::LeftButton);
  QTest::mouseRelease(insp->Edit1, Qt::LeftButton);
  EXPECT_FALSE(memo1->GetPropertyValue("Visible").AsBoolean());
}

TEST_F(Inspector, ColourDoubleClickOpensTheColourDialog) {
  memo1->SetPropertyValue("FillColor", Variant(255));
  Fill(*memo1);
  Select("FillColor");
  WhenShown<QColorDialog>([](QColorDialog& d) {
    EXPECT_EQ(d.currentColor(), QColor(255, 0, 0)) << "starts from the row's colour";
    d.setCurrentColor(QColor(0x12, 0x34, 0x56));
    d.accept();
  });
  insp->Edit1DblClick();
  EXPECT_EQ(memo1->GetPropertyValue("FillColor").AsInt64(), 0x563412);
  EXPECT_EQ(Shown("FillColor"), "$563412");
  // Cancel changes nothing.
  WhenShown<QColorDialog>([](QColorDialog& d) { d.reject(); });
  insp->Edit1DblClick();
  EXPECT_EQ(memo1->GetPropertyValue("FillColor").AsInt64(), 0x563412);
}

TEST_F(Inspector, EditorRowsCallTheirEditor) {
  int called = 0;
  insp->ClearProperties();
  insp->AddProperty("Memo", Variant("(Memo)"), 0, [&] { ++called; }, {}, nullptr, ptString | ptEditor);
  insp->AddProperty("Font", Variant("(Font)"), 0, [&] { called += 10; }, {}, nullptr, ptEditor);
  insp->ItemsChanged();
  insp->SetItemIndex(0);
  EXPECT_TRUE(insp->EditPanel->isVisible());
  EXPECT_FALSE(insp->ComboPanel->isVisible());
  EXPECT_FALSE(insp->Edit1->isReadOnly()) << "a text with an editor stays writable";
  QTest::keyClick(insp->Edit1, Qt::Key_Return);
  EXPECT_EQ(called, 1);
  insp->SetItemIndex(1);
  EXPECT_TRUE(insp->Edit1->isReadOnly());
  QTest::mouseDClick(insp->Edit1, Qt::LeftButton);
  insp->EditBtn->Click();
  EXPECT_EQ(called, 21);
  EXPECT_EQ(modifies, 0);
}

// The split follows the mouse, never to x 5 or less, and never so far
// right that the edit box's width would go below 0.
TEST_F(Inspector, TheSplitStaysWithinThePaintWidth) {
  Fill(*memo1);
  Select("FillColor");  // a row with its arrow button: the narrowest edit box
  const int y = insp->ItemIndex * insp->RowHeight + 4;
  const int split = insp->SplitPos();
  QTest::mousePress(insp->PaintBox1, Qt::LeftButton, {}, QPoint(split, y));
  ASSERT_TRUE(insp->SplitDragging());
  const struct {
    int x;
    int expected;
  } moves[] = {{40, 40}, {5, 40}, {6, 6}, {insp->PaintWidth + 50, insp->PaintWidth - kSplitValueRoom}};
  for (const auto& m : moves) {
    QMouseEvent move(QEvent::MouseMove, QPointF(m.x, y), insp->PaintBox1->mapToGlobal(QPointF(m.x, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(insp->PaintBox1, &move);
    EXPECT_EQ(insp->SplitPos(), m.expected) << m.x;
    EXPECT_GE(insp->Edit1->width(), 0);
    EXPECT_LE(insp->Edit1->geometry().right(), insp->PaintWidth);
  }
  QTest::mouseRelease(insp->PaintBox1, Qt::LeftButton, {}, QPoint(10, y));
  EXPECT_FALSE(insp->SplitDragging());
  // A narrower window pulls the split in with it.
  insp->SetSplitPos(150);
  insp->resize(120, insp->height());
  QApplication::processEvents();
  EXPECT_LE(insp->SplitPos(), insp->PaintWidth - kSplitValueRoom);
  EXPECT_GE(insp->Edit1->width(), 0);
}

TEST_F(Inspector, LockedShowsABlankGrid) {
  Fill(*memo1);
  insp->ObjectName = "Memo1";
  insp->OnGetObjects = [](TStringList& items) {
    items.Add("Memo1");
    items.Add("Memo2");
    items.Add("Page1");
  };
  insp->ItemsChanged();
  EXPECT_EQ(insp->CB1->currentText(), "Memo1");
  insp->PaintRows();
  const QColor face = ToQColor(clBtnFace);
  auto blank = [&](const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixelColor(x, y) != face) return false;
    return true;
  };
  EXPECT_FALSE(blank(insp->RowImage()));
  insp->Locked = true;
  Fill(*memo1);
  insp->PaintRows();
  EXPECT_TRUE(blank(insp->RowImage()));
  EXPECT_FALSE(insp->Edit1->isVisible());
  EXPECT_FALSE(insp->EditPanel->isVisible() || insp->ComboPanel->isVisible());
  EXPECT_EQ(insp->CB1->currentIndex(), -1);
  // Nothing is edited while locked.
  Select("Visible");
  insp->Edit1DblClick();
  insp->SetItemValue("False");
  EXPECT_TRUE(memo1->GetPropertyValue("Visible").AsBoolean());
  insp->Locked = false;
  Fill(*memo1);
  EXPECT_TRUE(insp->Edit1->isVisible());
  EXPECT_EQ(insp->CB1->currentText(), "Memo1");
}

TEST_F(Inspector, ObjectComboListsAndSelects) {
  std::vector<AnsiString> chosen;
  insp->OnGetObjects = [](TStringList& items) {
    items.Add("Memo2");
    items.Add("Page1");
    items.Add("Memo1");
  };
  insp->OnSelectObject = [&](const AnsiString& name) { chosen.push_back(name); };
  Fill(*memo2);
  ASSERT_EQ(insp->CB1->count(), 3);
  EXPECT_EQ(insp->CB1->itemText(0), "Memo1") << "sorted";
  EXPECT_EQ(insp->CB1->currentText(), "Memo2");
  insp->CB1->showPopup();
  EXPECT_EQ(insp->CB1->currentText(), "Memo2") << "a drop-down keeps the selection";
  insp->CB1->hidePopup();
  emit insp->CB1->activated(2);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0], "Page1");
}

TEST_F(Inspector, RollsUpAndRestores) {
  Fill(*memo1);
  std::vector<int> heights;
  insp->OnHeightChanged = [&](TInspForm* f) { heights.push_back(f->height()); };
  const int full = insp->height();
  insp->CaptionDblClick();
  EXPECT_TRUE(insp->RolledUp());
  EXPECT_EQ(insp->ClientHeight(), 0);
  EXPECT_FALSE(insp->CB1->isVisible());
  insp->CaptionDblClick();
  EXPECT_EQ(insp->height(), full);
  EXPECT_TRUE(insp->CB1->isVisible() && insp->DescPanel->isVisible());
  EXPECT_FALSE(insp->Edit1->isModified());
  // F11's ShowInspector restores a rolled-up window.
  QTest::mouseDClick(insp->CaptionStrip(), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_TRUE(insp->RolledUp());
  insp->ShowInspector();
  EXPECT_EQ(insp->height(), full);
  EXPECT_EQ(heights, (std::vector<int>{kRolledUpHeight, full, kRolledUpHeight, full}));
}

TEST_F(Inspector, StaysAboveItsDesigner) {
  QWidget designer;
  designer.resize(600, 400);
  designer.show();
  TInspForm owned(&designer);
  EXPECT_TRUE(owned.isWindow());
  EXPECT_EQ(owned.parentWidget(), &designer);
  EXPECT_TRUE(owned.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(owned.windowType(), Qt::Tool);
}

TEST_F(Inspector, Picture) {
  memo1->SetPropertyValue("FillColor", Variant(65535));
  memo1->SetPropertyValue("FrameWidth", Variant(1.5));
  Fill(*memo1);
  insp->OnGetObjects = [](TStringList& items) { items.Add("Memo1"); };
  insp->ItemsChanged();
  Select("FillColor");
  insp->resize(240, 420);
  QApplication::processEvents();
  Snapshot(*insp, "inspector");
  insp->ComboBtnClick();
  QApplication::processEvents();
  Snapshot(*insp->PopupList, "inspector-value-list");
  insp->PopupList->hide();
  insp->CaptionDblClick();
  Snapshot(*insp, "inspector-rolled-up");
}

}  // namespace
}  // namespace vr::testing
