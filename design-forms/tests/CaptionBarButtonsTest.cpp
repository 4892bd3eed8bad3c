// The title-bar buttons on a child window's caption strip: their names,
// layout, clicks, groups and the roll-up of the window.
#include <QtTest/QTest>

#include "design-forms/builder/TqoCaptionBarButtons.h"
#include "design-forms/tests/DesignFormsTestStart.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// Exercises the extra caption buttons on a real strip inside a small child window, so that sizes,
// moves and closing can be observed on the window itself. Each test adds buttons, sets their
// properties and calls Layout, which gives them the rectangles that the checks and the simulated
// clicks rely on. Rectangles are in the window's coordinates, while mouse events go to the strip
// in its own. A fresh window, strip and button set are made for every test.
class CaptionBarButtons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartDesignFormsApp(); }
  void SetUp() override {
    parent_.resize(400, 300);
    window_ = new QWidget(&parent_);
    window_->setGeometry(10, 10, 200, 120);
    bar_ = new TqoCaptionBar(window_);
    // The caption is kept short because a long one hides the buttons it reaches.
    bar_->Caption = "t";
    buttons_ = std::make_unique<TqoCaptionBarButtons>(bar_);
    parent_.show();
  }
  // Subtracting the strip's position turns the window coordinates of Rect into the strip's own.
  // Layout must have run first, or the rectangle does not yet show where the button is.
  void Click(TqoCaptionButton* b, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(bar_, button, Qt::NoModifier, b->Rect().center() - bar_->pos());
  }
  QWidget parent_;
  QWidget* window_;
  TqoCaptionBar* bar_;
  // Declared last and so destroyed first, before parent_ deletes the child window the buttons work
  // on.
  std::unique_ptr<TqoCaptionBarButtons> buttons_;
};

TEST_F(CaptionBarButtons, NamesAreTheFirstFreeAndUnique) {
  TqoCaptionButton* a = buttons_->Buttons.Add();
  TqoCaptionButton* b = buttons_->Buttons.Add();
  EXPECT_EQ(a->Name(), "qoCaptionButton1");
  EXPECT_EQ(b->Name(), "qoCaptionButton2");
  try {
    // Differs from the first button's name in case only, so the duplicate test has to ignore case;
    // the refused name leaves the old one in place.
    b->SetName("QOCAPTIONBUTTON1");
    ADD_FAILURE() << "a duplicate name was taken";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), "Duplicated button name");
  }
  EXPECT_EQ(b->Name(), "qoCaptionButton2");
  b->SetName("roll");
  // Frees the name with number 1 and moves "roll" to index 0, so the next button takes that name
  // again at index 1.
  buttons_->Buttons.Delete(0);
  EXPECT_EQ(buttons_->Buttons.Add()->Name(), "qoCaptionButton1");
  EXPECT_EQ(buttons_->ButtonByIndex(1)->Name(), "qoCaptionButton1");
  EXPECT_EQ(buttons_->ButtonByIndex(2), nullptr);
  EXPECT_EQ(buttons_->Version(), "1.11");
  // Setting the version is accepted without an error but changes nothing.
  buttons_->SetVersion("9.9");
  EXPECT_EQ(buttons_->Version(), "1.11");
}

TEST_F(CaptionBarButtons, SpeedStaysWithinOneToFifty) {
  TqoCaptionButton* b = buttons_->Buttons.Add();
  EXPECT_EQ(b->Speed(), 30);
  // Values outside the range go to the nearer end: 0 and -7 become 1, and 80 becomes 50.
  for (auto [given, kept] : {std::pair{0, 1}, {80, 50}, {-7, 1}, {50, 50}, {1, 1}, {17, 17}}) {
    b->SetSpeed(given);
    EXPECT_EQ(b->Speed(), kept) << given;
  }
}

TEST_F(CaptionBarButtons, ButtonsAreLaidOutFromTheRightPastTheWindowsOwnButtons) {
  struct Case {
    TqoBorderStyle Style;
    unsigned Icons;
    // How many button widths the window's own buttons take. In these cases minimize alone still
    // reserves the room of the pair, giving 3 with the close box; a dialog ignores both; help adds
    // one beside maximize alone but none when minimize is there too. Without the system menu
    // nothing is reserved.
    int OwnButtons;
  } cases[] = {
      {TqoBorderStyle::bsSingle, 0, 0},
      {TqoBorderStyle::bsSingle, biSystemMenu, 1},
      {TqoBorderStyle::bsSizeable, biSystemMenu | biMinimize, 3},
      {TqoBorderStyle::bsSizeable, biSystemMenu | biMinimize | biMaximize | biHelp, 3},
      {TqoBorderStyle::bsSingle, biSystemMenu | biMaximize | biHelp, 4},
      {TqoBorderStyle::bsSingle, biSystemMenu | biHelp, 2},
      {TqoBorderStyle::bsDialog, biSystemMenu | biMinimize | biMaximize, 1},
      {TqoBorderStyle::bsDialog, biSystemMenu | biHelp, 2},
  };
  TqoCaptionButton* first = buttons_->Buttons.Add();
  TqoCaptionButton* hidden = buttons_->Buttons.Add();
  hidden->SetVisible(false);
  TqoCaptionButton* second = buttons_->Buttons.Add();
  second->Separator = 4;
  second->Width = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.OwnButtons);
    bar_->BorderStyle = c.Style;
    bar_->BorderIcons = c.Icons;
    buttons_->Layout();
    const int taken = c.OwnButtons * kCaptionButtonWidth;
    // With no buttons of the window's own, the left edge is 200 - 18 - 1 - 2 = 179; each own
    // button moves it left by one button width.
    EXPECT_EQ(first->Rect(), QRect(200 - 18 - 1 - 2 - taken, 2, 18, kCaptionButtonHeight));
    EXPECT_TRUE(hidden->Rect().isEmpty());
    // The hidden button takes no room. With nothing taken, the left edge is 200 - 30 - 3 - 22 =
    // 145, so the button ends at 175, and its separator of 4 fills the gap up to 179.
    EXPECT_EQ(second->Rect(), QRect(200 - 30 - 1 - 2 - (taken + 18 + 4), 2, 30, kCaptionButtonHeight));
  }
  for (TqoBorderStyle none : {TqoBorderStyle::bsNone, TqoBorderStyle::bsToolWindow}) {
    bar_->BorderStyle = none;
    buttons_->Layout();
    EXPECT_TRUE(first->Rect().isEmpty() && second->Rect().isEmpty());
  }
}

TEST_F(CaptionBarButtons, ALongCaptionHidesTheButtonsItReaches) {
  TqoCaptionButton* near = buttons_->Buttons.Add();
  TqoCaptionButton* far = buttons_->Buttons.Add();
  TqoCaptionButton* beyond = buttons_->Buttons.Add();
  buttons_->Layout();
  ASSERT_FALSE(far->Rect().isEmpty());
  // A caption whose end (plus the icon's 40 pixels) passes the second
  // button's left edge but not the first's.
  const int farLeft = far->Rect().left();
  AnsiString caption;
  // Stops at the longest caption that still fits before the second button; the two letters added
  // afterwards carry it past that edge, whatever the font.
  while (bar_->fontMetrics().horizontalAdvance(QString::fromStdString(caption + "x")) + kCaptionIconSpace <= farLeft)
    caption += "x";
  caption += "xx";
  bar_->Caption = caption;
  buttons_->Layout();
  EXPECT_FALSE(near->Rect().isEmpty());
  EXPECT_TRUE(far->Rect().isEmpty());
  // Buttons run leftwards in the order added, so the third lies further into the caption than the
  // second.
  EXPECT_TRUE(beyond->Rect().isEmpty());
}

TEST_F(CaptionBarButtons, TheRollUpButtonKeepsOnlyTheTitleBarAndRestoresTheHeight) {
  for (bool animate : {false, true}) {
    SCOPED_TRACE(animate);
    // Gives both passes the same starting height, the one the second click must bring back.
    window_->resize(200, 120);
    TqoCaptionButton* roll = buttons_->Buttons.Add();
    roll->SetButtonType(TqoButtonTypes::btRoller);
    roll->Animate = animate;
    roll->SetSpeed(25);
    buttons_->Layout();
    Click(roll);
    // Checked straight after the click, so with animation too the roll-up must be finished when
    // the click returns.
    EXPECT_TRUE(roll->RolledUp());
    EXPECT_EQ(window_->height(), kCaptionHeight + kCaptionFrame);
    Click(roll);
    EXPECT_FALSE(roll->RolledUp());
    EXPECT_EQ(window_->height(), 120);
    // A custom button cannot roll the window up.
    TqoCaptionButton* custom = buttons_->Buttons.Add();
    custom->SetRolledUp(true);
    EXPECT_FALSE(custom->RolledUp());
    // The higher index goes first, because deleting 0 would move the custom button down to 0. The
    // next pass then starts without buttons.
    buttons_->Buttons.Delete(1);
    buttons_->Buttons.Delete(0);
  }
  std::string path = testing::Snapshot(parent_, "caption-strip");
}

TEST_F(CaptionBarButtons, ClicksActOnTheButtonAndOtherPressesReachTheStrip) {
  TqoCaptionButton* b = buttons_->Buttons.Add();
  int clicks = 0;
  QWidget* sender = nullptr;
  b->OnClick = [&](QWidget* s) {
    ++clicks;
    sender = s;
  };
  buttons_->Layout();
  Click(b);
  EXPECT_EQ(clicks, 1);
  // The handler receives the window, not the strip that got the mouse event.
  EXPECT_EQ(sender, window_);
  // A press and a release away from the button do nothing to it.
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, b->Rect().center() - bar_->pos());
  EXPECT_TRUE(b->Pressed());
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(clicks, 1);
  // A disabled button lets the press through: the strip drags the window.
  b->SetEnabled(false);
  Click(b);
  EXPECT_EQ(clicks, 1);
  // Taken after the click on the disabled button, so only the drag below counts.
  const QPoint before = window_->pos();
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
  // The event carries the left button as held, which makes the move a drag; from (10, 8) to (30,
  // 18) is the (20, 10) expected below.
  QMouseEvent move(QEvent::MouseMove, QPointF(30, 18), bar_->mapToGlobal(QPointF(30, 18)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar_, &move);
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, QPoint(30, 18));
  EXPECT_EQ(window_->pos(), before + QPoint(20, 10));
  // The close box closes the window.
  QTest::mouseClick(bar_, Qt::LeftButton, Qt::NoModifier, bar_->CloseBoxRect().center() - bar_->pos());
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(CaptionBarButtons, GroupedButtonsFollowSpeedButtonRules) {
  TqoCaptionButton* a = buttons_->Buttons.Add();
  TqoCaptionButton* b = buttons_->Buttons.Add();
  TqoCaptionButton* c = buttons_->Buttons.Add();
  a->SetDown(true);
  EXPECT_FALSE(a->Down());  // ungrouped: never down
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  c->SetGroupIndex(2);
  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());  // raised by its group
  b->SetDown(false);
  EXPECT_TRUE(b->Down());  // without AllowAllUp: no effect
  // Set on one member, the flag spreads through group 1 and stops short of group 2.
  a->SetAllowAllUp(true);
  EXPECT_TRUE(b->AllowAllUp());  // the group takes it over
  EXPECT_FALSE(c->AllowAllUp());
  b->SetDown(false);
  EXPECT_FALSE(b->Down());
  b->SetDown(true);
  // Leaving the group clears both the down state and the flag it shared.
  b->SetGroupIndex(0);
  EXPECT_FALSE(b->Down());
  EXPECT_FALSE(b->AllowAllUp());

  // A grouped button acts only when a click leaves it raised.
  int clicks = 0;
  // By now this button is alone in group 1, raised, and still has AllowAllUp, so two clicks take
  // it down and up again.
  a->OnClick = [&](QWidget*) { ++clicks; };
  buttons_->Layout();
  Click(a);  // goes down
  EXPECT_TRUE(a->Down());
  EXPECT_EQ(clicks, 0);
  Click(a);  // AllowAllUp: comes up again, and acts
  EXPECT_FALSE(a->Down());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace vr
