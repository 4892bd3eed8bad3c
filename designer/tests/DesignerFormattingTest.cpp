// The designer window's text and frame bars: the selection's kind and the
// commands it enables, the formatting tags over a mixed selection, the
// numbers of the size and width boxes, the bars following the selection,
// colours, highlight and the object context menu.
#include <QApplication>
#include <QMenu>

#include "designer/tools/TColorSelector.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrLineView.h"
#include "engine/TvrPictureView.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// Drives the formatting controls of an opened designer window and reads the result back from the
// page's objects. A test puts objects on the page, opens the window, selects, and then presses a
// button or hands a control to DoClick, which formats the selection and records an undo step.
// SelectionChanged carries the other direction, from the objects to the bars, and has to run after
// a selection made in code. The clipboard streams and the editor dialog hooks outlive a single
// window, so the fixture resets them around the tests.
class Formatting : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    // A stream left on the clipboard would add 16 to SelectionKind, and the exact kinds expected
    // below would no longer match.
    ClearClipboardStreams();
  }
  void TearDown() override {
    ClearClipboardStreams();
    // The highlight test installs its own dialog hook; emptying the set keeps that hook from
    // answering in a later test.
    DesignerEditorDialogs() = {};
    TDesignerWindowTest::TearDown();
  }

  // Selects and lets the bars follow, as the mouse does.
  void Pick(std::initializer_list<TvrView*> views) {
    Select(views);
    // Tests that check the enabling or the state of the bars need this call; the context menu test
    // does without it, because Popup1Popup looks at the selection itself.
    form->SelectionChanged();
  }

  // The context menu's items after it opened.
  int PopupItems() {
    // Fills the menu without showing it, so no modal loop has to be ended. The count takes in
    // separators, since they are actions too.
    form->Popup1Popup();
    return static_cast<int>(form->Popup1->actions().size());
  }
};

TEST_F(Formatting, SelectionKindEnablesItsCommands) {
  TvrMemoView* memo = Memo("Memo1", 10, 40, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  TvrBandView* band = Band("Band1", btMasterData, 100, 40);
  Open();
  // Kind is a bit value: 1 for a band, 2 for a text, 4 for a picture, 8 for several. A text with a
  // band gives 8, not 1 + 2 = 3. Arrange needs something selected, Edit exactly one object.
  struct TCase {
    const char* Name;
    std::vector<TvrView*> Views;
    int Kind;
    bool Frame, Text, Arrange, Edit;
  } cases[] = {
      {"nothing", {}, 0, false, false, false, false},
      {"a band", {band}, 1, false, false, true, true},
      {"a text", {memo}, 2, true, true, true, true},
      {"a picture", {pic}, 4, true, false, true, true},
      {"several", {memo, band}, 8, true, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one window, so the objects of the case before must be released first.
    form->UnselectAll();
    for (TvrView* v : c.Views) {
      // The object's flag and the form's count are separate state and are raised together; with
      // the count left behind, the form would not know how many objects are selected.
      v->SetSelected(true);
      ++form->FSelectedCount;
    }
    form->SelectionChanged();
    EXPECT_EQ(form->SelectionKind(), c.Kind);
    for (QWidget* w : std::initializer_list<QWidget*>{form->OstraB1, form->OstraB5, form->ClB1, form->ClB3, form->C4,
                                                      form->StB1, form->ClB4})
      EXPECT_EQ(w->isEnabled(), c.Frame) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{form->ClB2, form->C2, form->C3, form->FnB1, form->AlB1,
                                                      form->AlB8, form->HlB1})
      EXPECT_EQ(w->isEnabled(), c.Text) << w->objectName().toStdString();
    EXPECT_EQ(form->ZB1->isEnabled(), c.Arrange);
    EXPECT_EQ(form->N32->isEnabled(), c.Arrange);
    // Enabled and shown are tested as one value, so with nothing selected either a disabled or a
    // hidden button passes.
    EXPECT_EQ(form->CopyB->isEnabled() && !form->CopyB->isHidden(), c.Arrange);
    EXPECT_EQ(form->N36->isEnabled(), c.Edit);
    EXPECT_EQ(form->N6->isEnabled(), c.Edit);
  }
  // A copy puts the clipboard bit in, and paste is offered with nothing
  // selected.
  form->UnselectAll();
  memo->SetSelected(true);
  form->FSelectedCount = 1;
  form->CopyBClick();
  form->UnselectAll();
  form->SelectionChanged();
  // Exactly 16: the clipboard bit stands alone, with no bit left over from the text that was
  // copied.
  EXPECT_EQ(form->SelectionKind(), 16);
  EXPECT_TRUE(form->N13->isEnabled());
}

TEST_F(Formatting, ADialogPageDisablesTheFrameGroup) {
  // Set before Open, so the window meets a dialog page from the start.
  page->PageType = ptDialogPage;
  Open();
  auto edit = Make<TvrMemoView>(gtMemo);
  edit->SetBounds(10, 10, 80, 20);
  TvrMemoView* m = page->AddObject(std::move(edit));
  Pick({m});
  // Only the text bit is masked out. The object still counts as a text, which is why the font
  // button stays enabled while the frame buttons do not.
  EXPECT_EQ(form->SelectionKind() & 2, 2);
  EXPECT_FALSE(form->OstraB1->isEnabled());
  EXPECT_FALSE(form->C4->isEnabled());
  EXPECT_TRUE(form->FnB1->isEnabled());
}

// Each tag over a text object, a picture and a band: text formats reach
// the text object only, frame formats both, the band nothing.
TEST_F(Formatting, TagsOverAMixedSelection) {
  TvrMemoView* memo = Memo("Memo1", 10, 40, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  TvrBandView* band = Band("Band1", btMasterData, 100, 40);
  Open();
  Pick({memo, pic, band});
  // For a band this word carries its type instead of frame lines, so a frame command that wrote to
  // it would turn the band into another kind.
  const uint16_t bandWord = band->FrameTyp;
  // The cases run in order on the same objects and their formats add up. "No lines" proves
  // something only because "all lines" has just set all four side bits, 8 + 4 + 2 + 1 = 15.
  struct TCase {
    const char* Name;
    std::function<QObject*()> Press;  // sets the control, answers the sender
    std::function<bool(TvrView&)> Changed;
    bool Memo, Picture;
  } cases[] = {
      {"top line", [&] { form->OstraB1->SetDown(true); return form->OstraB1; },
       [](TvrView& v) { return (v.FrameTyp & 8) != 0; }, true, true},
      {"right line", [&] { form->OstraB4->SetDown(true); return form->OstraB4; },
       [](TvrView& v) { return (v.FrameTyp & 1) != 0; }, true, true},
      {"bold", [&] { form->FnB1->SetDown(true); return form->FnB1; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && (m->Font.Style & fsBold); }, true, false},
      {"centre", [&] { form->AlB3->SetDown(true); return form->AlB3; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && (m->Alignment & 3) == alCenter; }, true,
       false},
      {"width", [&] { form->AlB8->SetDown(true); return form->AlB8; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && (m->Alignment & 3) == alJustify; }, true,
       false},
      {"bottom", [&] { form->AlB7->SetDown(true); return form->AlB7; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && (m->Alignment & 24) == alBottom; }, true,
       false},
      {"turned", [&] { form->AlB4->SetDown(true); return form->AlB4; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && (m->Alignment & alTurned); }, true, false},
      {"font size", [&] { form->C3->setCurrentText("14"); return form->C3; },
       [](TvrView& v) { auto* m = dynamic_cast<TvrMemoView*>(&v); return m && m->Font.Size == 14; }, true, false},
      {"all lines", [&] { return form->OstraB5; }, [](TvrView& v) { return (v.FrameTyp & 15) == 15; }, true, true},
      {"no lines", [&] { return form->OstraB6; }, [](TvrView& v) { return (v.FrameTyp & 15) == 0; }, true, true},
      {"dotted", [&] { return form->LineStyleButtons[2]; }, [](TvrView& v) { return v.FrameStyle == 2; }, true, true},
      {"diagonal", [&] { return form->AngledButtons[0]; }, [](TvrView& v) { return v.FrameAngStyle == 1; }, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The control is set with ButtonsUpdating raised, and the undo count is read only afterwards,
    // so the step counted below is the one DoClick makes.
    form->ButtonsUpdating = 1;
    QObject* sender = c.Press();
    form->ButtonsUpdating = 0;
    const int steps = form->UndoCount();
    form->DoClick(sender);
    EXPECT_EQ(c.Changed(*memo), c.Memo);
    EXPECT_EQ(c.Changed(*pic), c.Picture);
    EXPECT_EQ(band->FrameTyp, bandWord) << "bands keep their type";
    // One command is one undo step, however many of the three objects it reached.
    EXPECT_EQ(form->UndoCount(), steps + 1);
  }
  // What is remembered is the last value applied: 14 from the font size case, and no sides because
  // "no lines" was the last case to touch them.
  EXPECT_EQ(RememberedFormatting().LastFontSize, 14);
  EXPECT_EQ(RememberedFormatting().LastFrameSides, 0);
}

TEST_F(Formatting, AllLinesThenOneSide) {
  TvrMemoView* memo = Memo("Memo1", 10, 40, 80, 20);
  Open();
  Pick({memo});
  form->DoClick(form->OstraB5);
  EXPECT_EQ(memo->FrameTyp & 15, 15);
  // DoClick also brings the four side buttons in line with the new frame, without a further
  // SelectionChanged here.
  EXPECT_TRUE(form->OstraB1->Down() && form->OstraB2->Down() && form->OstraB3->Down() && form->OstraB4->Down());
  // Down is set before Click, so the command runs with the button already up. Taking the left bit
  // 4 from 15 leaves 11, the other three sides.
  form->OstraB2->SetDown(false);  // the left button, pressed again
  form->OstraB2->Click();
  EXPECT_EQ(memo->FrameTyp & 15, 15 & ~4);
  form->DoClick(form->OstraB6);
  EXPECT_EQ(memo->FrameTyp & 15, 0);
  EXPECT_FALSE(form->OstraB1->Down() || form->OstraB3->Down());
}

TEST_F(Formatting, FrameWidthTakesEitherSeparator) {
  TvrMemoView* memo = Memo("Memo1", 10, 40, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  auto made = Make<TvrLineView>(gtLine);
  // A height of 0 makes the line horizontal.
  made->SetBounds(10, 200, 100, 0);
  TvrView* line = page->AddObject(std::move(made));
  Open();
  for (const char* text : {"0,5", "0.5"}) {
    SCOPED_TRACE(text);
    Pick({memo, pic});
    // Back to 1 on each pass; otherwise the second text would find the 0.5 of the first and pass
    // without doing anything.
    memo->FrameWidth = pic->FrameWidth = 1;
    form->C4->setCurrentText(text);
    form->DoClick(form->C4);
    EXPECT_FLOAT_EQ(memo->FrameWidth, 0.5f);
    EXPECT_FLOAT_EQ(pic->FrameWidth, 0.5f);
    EXPECT_FLOAT_EQ(RememberedFormatting().LastFrameWidth, 0.5f);
  }
  Pick({line});
  form->C4->setCurrentText("3");
  form->DoClick(form->C4);
  EXPECT_FLOAT_EQ(line->FrameWidth, 3.0f);
  // A line's width is remembered apart from the frame width, so the 3 does not replace the 0.5
  // remembered for frames.
  EXPECT_FLOAT_EQ(RememberedFormatting().LastLineWidth, 3.0f);
  // The bar shows the width of the one selected object.
  Pick({memo});
  // The box last held the line's 3, so 0.5 can only have come from the memo.
  EXPECT_EQ(form->C4->currentText(), "0.5");
}

// A size or width that is not a number is reported before anything
// changes: no object keeps half a change and no step is recorded.
TEST_F(Formatting, ANumberThatIsNotOneChangesNothing) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  Open();
  Pick({a, b});
  // Assigned directly, not through a command, so the known size of 10 adds no undo step.
  a->Font.Size = b->Font.Size = 10;
  // "12pt" begins with a number and must still be refused as a whole; an empty width is an error
  // too, not a zero.
  struct TCase {
    TvrComboBox* Box;
    const char* Text;
  } cases[] = {{form->C3, "12pt"}, {form->C4, "wide"}, {form->C4, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Emptied for each case, so that exactly one message is counted for each wrong text.
    asked->Asked.clear();
    const int steps = form->UndoCount();
    c.Box->setCurrentText(c.Text);
    form->DoClick(c.Box);
    ASSERT_EQ(asked->Asked.size(), 1u);
    EXPECT_EQ(asked->Asked[0].Kind, "error");
    EXPECT_EQ(a->Font.Size, 10);
    EXPECT_FLOAT_EQ(a->FrameWidth, 1.0f);
    EXPECT_FLOAT_EQ(b->FrameWidth, 1.0f);
    // The text has to be converted before the undo step is recorded; the other order would leave a
    // step that undoes nothing.
    EXPECT_EQ(form->UndoCount(), steps);
  }
}

TEST_F(Formatting, RestrictedObjectsKeepTheirFormat) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  // The restriction belongs to this one object; the other object in the same selection is still
  // formatted.
  b->Restrictions = vrNoModify;
  Open();
  Pick({a, b});
  form->DoClick(form->OstraB5);
  EXPECT_EQ(a->FrameTyp & 15, 15);
  EXPECT_EQ(b->FrameTyp & 15, 0);
  // This restriction covers the whole designer, so now the unrestricted object keeps its 15 as
  // well.
  DesignerRestrictions() |= drNoChangeObjects;
  const int steps = form->UndoCount();
  form->DoClick(form->OstraB6);
  EXPECT_EQ(a->FrameTyp & 15, 15);
  EXPECT_EQ(form->UndoCount(), steps + 1) << "the step is still recorded";
}

TEST_F(Formatting, BarsFollowTheSelection) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  // Top and right only, so the left button has to stay up.
  a->FrameTyp = 8 | 1;
  a->Font.Style = fsBold | fsUnderline;
  a->Font.Size = 12;
  // Three independent parts of one word: horizontal, vertical and turned. Each must press its own
  // button, AlB2, AlB5 and AlB4.
  a->Alignment = alRight | alMiddle | alTurned;
  Open();
  Pick({a});
  EXPECT_TRUE(form->OstraB1->Down());
  EXPECT_FALSE(form->OstraB2->Down());
  EXPECT_TRUE(form->OstraB4->Down());
  EXPECT_TRUE(form->FnB1->Down());
  EXPECT_FALSE(form->FnB2->Down());
  EXPECT_TRUE(form->FnB3->Down());
  EXPECT_TRUE(form->AlB2->Down());
  EXPECT_TRUE(form->AlB4->Down());
  EXPECT_TRUE(form->AlB5->Down());
  EXPECT_EQ(form->C3->currentText(), "12");
  // The counter has to return to zero once the bars are filled, as it marks changes to the
  // controls that come from the form and not from the user.
  EXPECT_EQ(form->ButtonsUpdating, 0);
  Pick({a, b});
  // With two objects the buttons do not take over the first one's format, although it still has
  // the top line, bold and turned text.
  EXPECT_FALSE(form->OstraB1->Down() || form->FnB1->Down() || form->AlB4->Down() || form->AlB5->Down());
  EXPECT_TRUE(form->AlB1->Down());
  EXPECT_EQ(form->C4->currentText(), "1");
  EXPECT_EQ(form->C3->currentText(), "");
}

TEST_F(Formatting, ColourButtonsChooseFromTheSelector) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  Open();
  Pick({a, pic});
  // The argument names the colour being chosen: ClB1 the fill, ClB2 the font. Both open the same
  // selector.
  form->ClB1Click(form->ClB1);
  ASSERT_TRUE(form->ColorSelector->isVisible());
  // Buttons and colour table share a zero-based index, so Button(4) gives kColorTable[4].
  form->ColorSelector->Button(4)->Click();  // the fifth colour of the table
  const int32_t chosen = kColorTable[4].Value;
  EXPECT_EQ(a->FillColor, chosen);
  EXPECT_EQ(pic->FillColor, chosen);
  EXPECT_EQ(RememberedFormatting().LastFillColor, chosen);
  EXPECT_FALSE(form->ColorSelector->isVisible());
  // The font colour goes to text objects only.
  form->ClB1Click(form->ClB2);
  form->ColorSelector->Button(1)->Click();
  EXPECT_EQ(a->Font.Color, kColorTable[1].Value);
  // The line-style panel opens under its button and its buttons format.
  form->StB1Click();
  EXPECT_TRUE(form->LinePanel->isVisible());
  // The index is the style number, so button 1 sets FrameStyle 1. Choosing also closes the panel.
  form->LineStyleButtons[1]->Click();
  EXPECT_FALSE(form->LinePanel->isVisible());
  EXPECT_EQ(a->FrameStyle, 1);
  EXPECT_EQ(pic->FrameStyle, 1);
}

// The highlight's OK goes to the selected text objects that may change:
// not to pictures or bands, nor to an object that may not be modified.
TEST_F(Formatting, HighlightGoesToTextObjectsThatMayChange) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* locked = Memo("Memo2", 10, 80, 80, 20);
  locked->Restrictions = vrNoModify;
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  TvrBandView* band = Band("Band1", btMasterData, 200, 40);
  const uint16_t bandWord = band->FrameTyp;
  // Takes the place of the highlight dialog; returning true counts as its OK.
  DesignerEditorDialogs().Highlight = [](AnsiString& condition, THighlight& h) {
    condition = "[Value] > 10";
    h.FontColor = 255;
    h.FillColor = 65535;
    h.FontStyle = 1 | 4 | 8;  // italic, underline and a bit the style word does not have
    return true;
  };
  Open();
  Pick({a, locked, pic, band});
  const int steps = form->UndoCount();
  form->HlB1Click();
  EXPECT_EQ(a->HighlightStr, "[Value] > 10");
  EXPECT_EQ(a->Highlight.FontColor, 255);
  EXPECT_EQ(a->Highlight.FillColor, 65535);
  // The hook returned 1 + 4 + 8 = 13; the 8 is dropped on the way into the object, which leaves 5.
  EXPECT_EQ(a->Highlight.FontStyle, 5);
  EXPECT_EQ(locked->HighlightStr, "");
  EXPECT_EQ(band->FrameTyp, bandWord);
  EXPECT_EQ(form->UndoCount(), steps + 1);
  DesignerRestrictions() |= drNoChangeObjects;
  // Cleared first, because the text from the first run would otherwise look like a change made by
  // the second.
  a->HighlightStr.clear();
  form->HlB1Click();
  EXPECT_EQ(a->HighlightStr, "");
}

TEST_F(Formatting, ContextMenuAddsTheKindsItems) {
  TvrMemoView* a = Memo("Memo1", 10, 40, 80, 20);
  TvrMemoView* b = Memo("Memo2", 10, 80, 80, 20);
  TvrPictureView* pic = Picture("Picture1", 120, 40);
  Open();
  Select({a});
  const int one = PopupItems();
  // Nine items are fixed; a text object adds its own to them.
  EXPECT_GT(one, 9);
  Select({a, b});
  // An equal count also shows that items added at the previous opening were removed and have not
  // piled up.
  EXPECT_EQ(PopupItems(), one) << "two text objects: the text object's items";
  Select({a, pic});
  EXPECT_EQ(PopupItems(), 9) << "a text object and a picture: the fixed items only";
  Select({});
  EXPECT_EQ(PopupItems(), 9);
  form->SetInspectorVisible(true);
  form->Popup1Popup();
  // The check mark is brought up to date when the menu opens, so the inspector is made visible
  // before that.
  EXPECT_TRUE(form->PopViewObj->isChecked());
}

TEST_F(Formatting, Picture) {
  TvrMemoView* a = Memo("Memo1", 20, 40, 120, 24);
  a->Memo.SetText("Bold framed");
  Open();
  // A set size makes the saved picture independent of the window's default size.
  form->resize(900, 600);
  Pick({a});
  form->FnB1->SetDown(true);
  form->FnB1->Click();
  form->DoClick(form->OstraB5);
  form->ClB1Click(form->ClB1);
  form->ColorSelector->Button(11)->Click();
  form->SelectionChanged();
  // Lets pending layout and paint events run before the window is grabbed.
  QApplication::processEvents();
  EXPECT_TRUE(a->Font.Style & fsBold);
  const std::string path = ShotPath("formatting-bold-frame-fill");
  EXPECT_TRUE(form->grab().save(QString::fromStdString(path)));
}

}  // namespace
}  // namespace vr::testing
