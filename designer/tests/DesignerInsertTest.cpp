// Putting new objects on the page: the insert tools by click and by frame,
// the band chooser, the line tool, the one-per-page kinds, the restriction
// on inserting, the hover frame and a data field dropped from the field
// list; driven by the test library's mouse buttons on the real surface of a
// real designer window, with hover moves and drag events sent to it.
#include <QMimeData>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "designer/page/FieldDragData.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"
#include "engine/TvrLineView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrSubReportView.h"

namespace vr::testing {
namespace {

// Fixture for the insert tests. The remembered formatting, the restrictions and the sticky flag
// are reached through functions that return references, so they outlive a window and would carry
// over into the next test; SetUp keeps copies of the first two and TearDown writes them back. The
// sticky flag is simply set to false at both ends.
class DesignerInsert : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    savedFormatting_ = RememberedFormatting();
    savedRestrictions_ = DesignerRestrictions();
    StickyInsert() = false;
  }
  void TearDown() override {
    // The base tears down first, so the restored values are the last ones written and nothing it
    // does on the way can disturb them.
    TDesignerWindowTest::TearDown();
    RememberedFormatting() = savedFormatting_;
    DesignerRestrictions() = savedRestrictions_;
    StickyInsert() = false;
  }
  TDesignerForm& OpenForInsert(bool gridAlign = false) {
    Open();
    form->GridAlign = gridAlign;
    form->SetGridSize(8);
    return *form;
  }
  // The object tool bar's button of a kind.
  TvrTBButton* Tool(int tag) {
    // Searches the direct children of the panel. A tag without a button fails the test and gives a
    // null pointer.
    for (QObject* child : form->Panel4->children())
      if (auto* b = dynamic_cast<TvrTBButton*>(child); b && b->property("Tag").toInt() == tag) return b;
    ADD_FAILURE() << "no tool " << tag;
    return nullptr;
  }
  // Pressing the button alone is not the whole choice: the mouse-down handler is told with false
  // that the tool is for one insert. The sticky test makes the same two calls with true.
  void Choose(int tag) {
    PressButton(Tool(tag));
    form->OB2MouseDown(false);
  }
  // An add-in's tool number is its position in the registry plus gtAddIn, so it depends on the
  // order of registration and has to be looked up by class name. Entries without a class are
  // skipped.
  static int AddInTag(const char* className) {
    const auto& addIns = KindRegistry().AddInObjects;
    for (size_t i = 0; i < addIns.size(); ++i)
      if (addIns[i].ClassRef && addIns[i].ClassRef->Name == className) return static_cast<int>(i) + gtAddIn;
    ADD_FAILURE() << className;
    return -1;
  }
  // The mouse over the surface with no button held. The test library
  // moves the platform's cursor for that, which does nothing when the
  // cursor is there already, so the move is sent as the surface gets it.
  void Hover(QPoint p) {
    TvrDesignerPage* surface = form->PageView;
    QMouseEvent e(QEvent::MouseMove, QPointF(p), surface->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(surface, &e);
  }
  void Click(QPoint p) {
    // The move has to come before the press: it places the hover frame, and a click takes the new
    // object's size from that frame.
    Hover(p);
    QTest::mousePress(form->PageView, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(form->PageView, Qt::LeftButton, Qt::NoModifier, p);
  }
  void Drag(QPoint from, QPoint to) {
    Hover(from);
    QTest::mousePress(form->PageView, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(form->PageView, to);  // the left button held
    QTest::mouseRelease(form->PageView, Qt::LeftButton, Qt::NoModifier, to);
  }
  // The newest object lies at the end of the list, except for a band, which is put in front of the
  // other objects. An empty page gives null, which the callers' casts and checks turn into a
  // failed test.
  TvrView* Last() { return page->ObjectList.Count() ? page->ObjectList[page->ObjectList.Count() - 1] : nullptr; }
  static std::string Bounds(TvrView* v) {
    // A null object gives a text that matches no expected bounds, so a comparison fails with a
    // readable message instead of crashing.
    if (!v) return "none";
    return std::to_string(v->GetLeft()) + "," + std::to_string(v->GetTop()) + "," + std::to_string(v->GetWidth()) +
           "," + std::to_string(v->GetHeight());
  }

 private:
  TDesignerFormatting savedFormatting_;
  uint16_t savedRestrictions_ = 0;
};

TEST_F(DesignerInsert, ClicksAndFramesGiveTheObjectsSize) {
  struct TCase {
    const char* Name;
    uint8_t Tool;
    bool Grid;
    QPoint From, To;  // equal: a click
    // Left, top, width and height. With the step of 8 the click at 50,61 goes down to 48,56, not
    // to the nearest line, which would be y 64. A frame from 40,40 to 140,40 has no height, so its
    // width of 100 is dropped for a default size. One dragged from 140,90 to 40,40 is turned round
    // to start at 40,40 and measures 100 by 50.
    const char* Bounds;
  } cases[] = {
      {"click, text: the default size at the snapped point", gtMemo, true, {50, 61}, {50, 61}, "48,56,96,20"},
      {"click, picture: the hover frame's size too", gtPicture, true, {50, 61}, {50, 61}, "48,56,96,20"},
      {"flat frame, picture: 36 x 36", gtPicture, false, {40, 40}, {140, 40}, "40,40,36,36"},
      {"flat frame, text: the default size", gtMemo, false, {40, 40}, {140, 40}, "40,40,96,20"},
      {"a frame: its size", gtMemo, false, {40, 40}, {140, 90}, "40,40,100,50"},
      {"a frame dragged up and left", gtPicture, false, {140, 90}, {40, 40}, "40,40,100,50"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The page outlives the window, so the object of the previous case is still on it and would
    // spoil the count.
    page->ClearObjects();
    OpenForInsert(c.Grid);
    Choose(c.Tool);
    if (c.From == c.To) Click(c.From);
    else Drag(c.From, c.To);
    ASSERT_EQ(page->ObjectList.Count(), 1);
    TvrView* v = Last();
    EXPECT_EQ(v->ObjectType, c.Tool);
    EXPECT_EQ(Bounds(v), c.Bounds);
    EXPECT_TRUE(v->Selected);
    EXPECT_EQ(form->FSelectedCount, 1);
    EXPECT_FALSE(v->Name.empty());
    EXPECT_EQ(form->UndoCount(), 1);
    EXPECT_EQ(form->UndoBuffer.back().Action, uaInsert);
    EXPECT_TRUE(form->OB1->Down()) << "the insert tool ends";
    // Closing the window here gives the next case a new one with an empty history, which the undo
    // count of exactly 1 relies on.
    form.reset();
  }
}

TEST_F(DesignerInsert, UndoTakesTheInsertedObjectAway) {
  OpenForInsert();
  Choose(gtMemo);
  Drag({40, 40}, {140, 90});
  ASSERT_EQ(page->ObjectList.Count(), 1);
  form->UndoBClick();
  EXPECT_EQ(page->ObjectList.Count(), 0);
  form->RedoBClick();
  EXPECT_EQ(page->ObjectList.Count(), 1);
}

TEST_F(DesignerInsert, ANewTextTakesTheRememberedFormatting) {
  OpenForInsert();
  // A reference to the shared record. It is filled after the window has opened, so the test also
  // shows that the values are read when the object is inserted.
  TDesignerFormatting& m = RememberedFormatting();
  m.LastFontName = "Courier New";
  m.LastFontSize = 14;
  m.LastFontColor = clRed;
  m.LastFontStyle = 1;
  m.LastAlignment = 1;
  m.LastFrameSides = 15;
  m.LastFrameWidth = 2.5f;
  m.LastFrameColor = clBlue;
  m.LastFillColor = clYellow;
  Choose(gtMemo);
  Drag({40, 40}, {140, 90});
  auto* memo = dynamic_cast<TvrMemoView*>(Last());
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->Font.Name, "Courier New");
  EXPECT_EQ(memo->Font.Size, 14);
  EXPECT_EQ(memo->Font.Color, clRed);
  EXPECT_EQ(memo->Font.Style, 1);
  EXPECT_EQ(memo->Alignment, 1);
  EXPECT_EQ(memo->FrameTyp, 15);
  EXPECT_FLOAT_EQ(memo->FrameWidth, 2.5f);
  EXPECT_EQ(memo->FrameColor, clBlue);
  EXPECT_EQ(memo->FillColor, clYellow);
  // An add-in kind takes the colours but keeps its own frame width.
  const int shape = AddInTag("TvrShapeView");
  Choose(shape);
  // Starts at x 200, clear of the text that ends at x 140, so the press meets empty page.
  Drag({200, 40}, {260, 90});
  TvrView* v = Last();
  ASSERT_STREQ(v->ClassName(), "TvrShapeView");
  EXPECT_EQ(v->FrameColor, clBlue);
  EXPECT_EQ(v->FillColor, clYellow);
  EXPECT_NE(v->FrameWidth, 2.5f);
}

TEST_F(DesignerInsert, TheLineTool) {
  OpenForInsert(false);
  RememberedFormatting().LastLineWidth = 3;
  Choose(gtLine);
  // The mouse goes 60 to the left and 3 down. The longer direction makes the line horizontal, the
  // y of the press is kept and the 3 are dropped; the left end becomes the smaller x, 40.
  Drag({100, 50}, {40, 53});
  ASSERT_EQ(page->ObjectList.Count(), 1);
  auto* line = dynamic_cast<TvrLineView*>(Last());
  ASSERT_TRUE(line);
  EXPECT_EQ(Bounds(line), "40,50,60,0") << "horizontal at y 50 from x 40, 60 long";
  // Lines have a remembered width of their own, apart from the frame width that texts take.
  EXPECT_FLOAT_EQ(line->FrameWidth, 3.0f);
  EXPECT_EQ(form->UndoCount(), 1);
  EXPECT_TRUE(Tool(gtLine)->Down()) << "the line tool stays";
  // A press and release on one point draws no line.
  Click({200, 200});
  // The tool was still down, so the click did reach it. A text or picture tool would have made an
  // object of default size here.
  EXPECT_EQ(page->ObjectList.Count(), 1);
}

TEST_F(DesignerInsert, BandsComeThroughTheChooser) {
  OpenForInsert(false);
  TvrMemoView* memo = Memo("Memo1", 300, 300, 40, 20);
  // The text was put straight on the page after the window had opened, so the page is shown again
  // before the tool is used.
  form->SetCurPage(0);
  Choose(gtBand);
  // The answer must be arranged before the click, because the chooser opens during the click and
  // has to be closed before Click returns.
  WhenShown<TvrBandTypesForm>([](TvrBandTypesForm& f) {
    f.Buttons[btMasterData]->click();
    f.accept();
  });
  Click({20, 100});
  ASSERT_EQ(page->ObjectList.Count(), 2);
  auto* band = dynamic_cast<TvrBandView*>(page->ObjectList[0]);
  ASSERT_TRUE(band) << "bands go below the other objects";
  EXPECT_EQ(band->GetBandType(), btMasterData);
  EXPECT_EQ(band->GetWidth(), form->PageView->width()) << "the band tool's hover frame is the surface's width";
  EXPECT_EQ(page->ObjectList[1], memo);
  EXPECT_EQ(form->UndoCount(), 1);

  // A cross band as wide as the surface gets the narrow width.
  Choose(gtBand);
  WhenShown<TvrBandTypesForm>([](TvrBandTypesForm& f) {
    f.Buttons[btCrossDataBand]->click();
    f.accept();
  });
  Click({20, 200});
  TvrBandView* cross = nullptr;
  // Found by its type, so the test does not depend on where the second band lands in the list.
  for (int i = 0; i < page->ObjectList.Count(); ++i)
    if (auto* b = dynamic_cast<TvrBandView*>(page->ObjectList[i]); b && b->GetBandType() == btCrossDataBand) cross = b;
  ASSERT_TRUE(cross);
  EXPECT_EQ(cross->GetWidth(), 40);

  // Cancel inserts nothing and ends the tool.
  const int count = page->ObjectList.Count();
  Choose(gtBand);
  WhenShown<TvrBandTypesForm>([](TvrBandTypesForm& f) { f.reject(); });
  Click({20, 300});
  EXPECT_EQ(page->ObjectList.Count(), count);
  // The two steps are the two inserted bands. The text was added without the window and left no
  // step, and the cancelled chooser adds none.
  EXPECT_EQ(form->UndoCount(), 2);
  EXPECT_TRUE(form->OB1->Down());
}

TEST_F(DesignerInsert, ASubreportGetsANewPage) {
  OpenForInsert();
  Choose(gtSubReport);
  Drag({40, 40}, {200, 100});
  ASSERT_EQ(report->Pages.Count(), 2);
  // The fixture's page is still the one drawn on, not the page that was added, so the subreport is
  // its last object.
  auto* sub = dynamic_cast<TvrSubReportView*>(Last());
  ASSERT_TRUE(sub);
  // Pages count from 0, so the page added to a report of one page is number 1, and its tab has the
  // same index.
  EXPECT_EQ(sub->SubPage, 1);
  EXPECT_EQ(form->Tab1->count(), 2);
  EXPECT_EQ(form->Tab1->tabText(1), ToQString(sub->Name)) << "the new page's tab is named after its subreport";
}

TEST_F(DesignerInsert, AKindThatAPageHoldsOnce) {
  const int shape = AddInTag("TvrShapeView");
  OpenForInsert();
  Choose(shape);
  Drag({40, 40}, {100, 100});
  ASSERT_EQ(page->ObjectList.Count(), 1);
  // The flag is set on the object already placed, and that is enough for the next one of its class
  // to be refused.
  Last()->Flags |= kFlagSingleOnPage;
  Choose(shape);
  // Queued before the drag, since the message is asked while the mouse is being released or moved,
  // inside that call.
  asked->Answers.push_back({IDOK, {}});
  Drag({140, 40}, {200, 100});
  EXPECT_EQ(page->ObjectList.Count(), 1);
  ASSERT_EQ(asked->Asked.size(), 1u);
  // The program's texts are in code page 936 while the literals here are UTF-8, so the expected
  // ones are converted before comparing.
  EXPECT_EQ(asked->Asked[0].Text, Utf8ToCp936("不能放置多个 TvrShapeView 对象到这一页."));
  EXPECT_EQ(asked->Asked[0].Caption, Utf8ToCp936("错误"));
  EXPECT_TRUE(asked->Asked[0].Flags & MB_ICONERROR);
  EXPECT_TRUE(form->OB1->Down()) << "the select tool is pressed again";
}

TEST_F(DesignerInsert, RestrictionThirtyTwoInsertsNothing) {
  OpenForInsert();
  // Added to the other restriction bits, which stay as they were.
  DesignerRestrictions() |= drNoInsert;
  Choose(gtMemo);
  Click({50, 50});
  Choose(gtPicture);
  Drag({40, 40}, {140, 90});
  Choose(gtLine);
  Drag({100, 50}, {40, 53});
  // Called directly, without drag events, so the drop itself has to respect the restriction and
  // cannot lean on the drag having been refused earlier.
  form->PageView->FieldDrop("DS.\"Name\"");
  EXPECT_FALSE(form->PageView->FieldDragOver(60, 60));
  EXPECT_EQ(page->ObjectList.Count(), 0);
  EXPECT_EQ(form->UndoCount(), 0);
}

TEST_F(DesignerInsert, TheHoverFrameFollowsAndLeavesNoMark) {
  OpenForInsert(false);
  // Taken before the tool is chosen, as the picture the surface must return to.
  const QImage clean = Buffer();
  Choose(gtMemo);
  Hover({50, 50});
  EXPECT_NE(Buffer(), clean) << "the hover frame shows";
  EXPECT_EQ(form->PageView->DragFrame().Left, 50);
  Hover({80, 90});
  EXPECT_EQ(form->PageView->DragFrame().Top, 90);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form->PageView, &leave);
  EXPECT_EQ(Buffer(), clean) << "leaving takes the frame away";
  // A hidden frame is parked far off the surface, so a large negative left edge means that none is
  // shown.
  EXPECT_LT(form->PageView->DragFrame().Left, -9000);
}

TEST_F(DesignerInsert, StickyInsertKeepsTheTool) {
  OpenForInsert();
  PressButton(Tool(gtMemo));
  // True asks for the tool to stay. Both frames below are drawn on this one choice, where a plain
  // choice would fall back to the select tool after the first.
  form->OB2MouseDown(true);
  Drag({40, 40}, {140, 90});
  Drag({40, 140}, {140, 190});
  EXPECT_EQ(page->ObjectList.Count(), 2);
  EXPECT_TRUE(Tool(gtMemo)->Down());
}

TEST_F(DesignerInsert, TheFrameOnADialogPageGoesAtTheRelease) {
  // Set before the window opens, so that it comes up with the page as a dialog page.
  page->PageType = ptDialogPage;
  OpenForInsert();
  ASSERT_TRUE(form->IsDialogPage);
  const QImage clean = Buffer();
  const int button = AddInTag("TvrButtonControl");
  Choose(button);
  Drag({20, 20}, {220, 160});
  ASSERT_EQ(page->ObjectList.Count(), 1);
  TvrView* v = Last();
  EXPECT_EQ(Bounds(v), "20,20,75,25") << "a control keeps the size it was made with";
  // Away from the control, where the frame's far edges were, the page is as
  // it was.
  const QImage after = Buffer();
  int changed = 0;
  // The control covers x 20 to 95 and y 20 to 45, and the test below leaves out the corner up to
  // 110,60 around it. The dragged frame's far edges at x 220 and y 160 lie inside the scanned 260
  // by 200, so a leftover line would be counted.
  for (int y = 0; y < std::min(after.height(), 200); ++y)
    for (int x = 0; x < std::min(after.width(), 260); ++x)
      if ((x > 110 || y > 60) && after.pixel(x, y) != clean.pixel(x, y)) ++changed;
  EXPECT_EQ(changed, 0);
}

TEST_F(DesignerInsert, ADroppedFieldBecomesABracketedText) {
  OpenForInsert(false);
  form->EditAfterInsert = true;  // no editor opens all the same
  const AnsiString field = "Sales.\"Amount\"";
  // The events keep a bare pointer to this data, so it has to live until the drop has been
  // handled.
  std::unique_ptr<QMimeData> data = MakeFieldDragData(field);
  TvrDesignerPage* surface = form->PageView;
  QDragEnterEvent enter(QPoint(60, 60), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(surface, &enter);
  // The accepted flag is the surface's answer to the drag; Qt creates these events unaccepted, so
  // true means that the surface took it.
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(QPoint(84, 100), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(surface, &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(QPointF(84, 100), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(surface, &drop);
  ASSERT_EQ(page->ObjectList.Count(), 1);
  auto* memo = dynamic_cast<TvrMemoView*>(Last());
  ASSERT_TRUE(memo);
  ASSERT_EQ(memo->Memo.Count(), 1);
  EXPECT_EQ(memo->Memo[0], "[" + field + "]");
  // The corner lies 4 left of and 4 above the drop point 84,100, and the size is a text's default.
  EXPECT_EQ(Bounds(memo), "80,96,96,20");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Other data is not taken.
  QMimeData text;
  text.setText("plain");
  QDragEnterEvent other(QPoint(60, 60), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(surface, &other);
  EXPECT_FALSE(other.isAccepted());
}

TEST_F(DesignerInsert, PictureOfAnInsertedBandAndText) {
  OpenForInsert(true);
  Choose(gtBand);
  WhenShown<TvrBandTypesForm>([](TvrBandTypesForm& f) {
    f.Buttons[btPageHeader]->click();
    f.accept();
  });
  Click({0, 40});
  Choose(gtMemo);
  // All these coordinates are multiples of 8, so grid alignment leaves the frame where it is
  // drawn.
  Drag({16, 48}, {200, 72});
  ASSERT_EQ(page->ObjectList.Count(), 2);
  // The picture is not compared with another; the check is that it could be written, and the file
  // is there to be looked at.
  EXPECT_TRUE(Buffer().save(QString::fromStdString(ShotPath("insert-band-and-text")), "PNG"));
}

}  // namespace
}  // namespace vr::testing
