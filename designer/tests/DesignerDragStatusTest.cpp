// The status box while the mouse works on the page surface: an insert
// tool's hover frame and the frame dragged for a new object show their
// position and size there as they move; a move or resize shows the objects
// there at each step, and the inspector follows at the release. What the box
// paints is read at each paint of the real status box of a real, shown
// designer window.
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>

#include <vector>

#include "designer/tools/TInspForm.h"
#include "designer/tests/DesignerWindowTestStart.h"

namespace vr::testing {
namespace {

// Notes the status box's texts each time it paints.
class TPaintNotes : public QObject {
 public:
  // Notes while it lives; the window may go first.
  explicit TPaintNotes(TDesignerForm& form) : form_(form), box_(form.PBox1) { box_->installEventFilter(this); }
  ~TPaintNotes() override {
    if (box_) box_->removeEventFilter(this);
  }
  std::vector<TDesignerForm::TStatusBoxTexts> Painted;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) Painted.push_back(form_.StatusBoxTexts());
    return false;
  }

 private:
  TDesignerForm& form_;
  QPointer<QWidget> box_;
};

class DesignerDragStatus : public TDesignerWindowTest {
 protected:
  TDesignerForm& OpenForDrag() {
    Open();
    form->SetGridSize(8);
    form->SetUnits(kUnitsPixels);
    return *form;
  }
  void Choose(TvrSpeedButton* tool) {
    PressButton(tool);
    form->OB2MouseDown(false);
  }
  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), form->PageView->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(form->PageView, &e);
  }
  static bool Shows(const std::vector<TDesignerForm::TStatusBoxTexts>& painted, const char* position,
                    const char* size) {
    for (const auto& t : painted)
      if (t.Position == position && t.Size == size) return true;
    return false;
  }
  static std::string List(const std::vector<TDesignerForm::TStatusBoxTexts>& painted) {
    std::string s;
    for (const auto& t : painted) s += "[" + t.Position.toStdString() + " " + t.Size.toStdString() + "] ";
    return s;
  }
};

TEST_F(DesignerDragStatus, TheInsertFrameShowsWhereItIsAndHowLarge) {
  struct TCase {
    const char* Name;
    bool Grid;
    QPoint From, To;
    const char *HoverPosition, *HoverSize, *DragPosition, *DragSize;
  } cases[] = {
      {"free", false, {40, 30}, {140, 90}, "40;30", "96;20", "40;30", "100;60"},
      {"snapped to the grid", true, {43, 37}, {141, 93}, "40;32", "96;20", "40;32", "96;56"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form.reset();
    OpenForDrag();
    form->GridAlign = c.Grid;
    Choose(form->OB2);
    TPaintNotes notes(*form);
    Send(QEvent::MouseMove, c.From, Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(Shows(notes.Painted, c.HoverPosition, c.HoverSize)) << List(notes.Painted);
    notes.Painted.clear();
    Send(QEvent::MouseButtonPress, c.From, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, c.To, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Shows(notes.Painted, c.DragPosition, c.DragSize)) << List(notes.Painted);
    // Between the paints the box shows the selection again.
    EXPECT_FALSE(form->PageView->FrameInStatus());
    Send(QEvent::MouseButtonRelease, c.To, Qt::LeftButton, Qt::NoButton);
  }
}

// In millimetres the frame's values are converted as an object's are.
TEST_F(DesignerDragStatus, TheFrameInMillimetres) {
  OpenForDrag();
  form->GridAlign = false;
  form->SetUnits(kUnitsMillimetres);
  Choose(form->OB2);
  TPaintNotes notes(*form);
  Send(QEvent::MouseMove, {36, 18}, Qt::NoButton, Qt::NoButton);
  Send(QEvent::MouseButtonPress, {36, 18}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {108, 54}, Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(Shows(notes.Painted, "10.00; 5.00", "20.00; 10.00")) << List(notes.Painted);
  Send(QEvent::MouseButtonRelease, {108, 54}, Qt::LeftButton, Qt::NoButton);
}

// A frame selection with the select tool is no insert frame: the box shows
// no size for it.
TEST_F(DesignerDragStatus, ASelectionFrameShowsNoSize) {
  OpenForDrag();
  form->GridAlign = false;
  TPaintNotes notes(*form);
  Send(QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
  Send(QEvent::MouseButtonPress, {40, 30}, Qt::LeftButton, Qt::LeftButton);
  Send(QEvent::MouseMove, {140, 90}, Qt::NoButton, Qt::LeftButton);
  QApplication::processEvents();
  for (const auto& t : notes.Painted) EXPECT_TRUE(t.Size.isEmpty()) << List(notes.Painted);
  Send(QEvent::MouseButtonRelease, {140, 90}, Qt::LeftButton, Qt::NoButton);
}

// A step of a move or a resize repaints the status box; the inspector is
// filled again when the button comes up.
TEST_F(DesignerDragStatus, TheInspectorFollowsAtTheRelease) {
  struct TCase {
    const char* Name;
    bool Group;
    QPoint From, To;
    const char *Row, *Before, *After, *Status;
  } cases[] = {
      {"a move", false, {110, 110}, {150, 130}, "Left", "100", "140", "140;120"},
      {"a group resize by the corner", true, {108, 120}, {108, 140}, "Height", "20", "40", "100;100"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    form.reset();
    page->ClearObjects();
    TvrMemoView* a = Memo("A", 100, 100, 3, 20);
    TvrMemoView* b = Memo("B", 103, 100, 5, 20);
    if (!c.Group) a->SetWidth(30);
    OpenForDrag();
    form->GridAlign = false;
    if (c.Group) Select({a, b});
    else Select({a});
    form->FillInspector();
    auto shown = [&] {
      const int i = form->InspectorForm->Props.IndexOf(c.Row);
      return i < 0 ? AnsiString("<none>") : form->InspectorForm->Prop(i).Text;
    };
    ASSERT_EQ(shown(), c.Before);
    TPaintNotes notes(*form);
    Send(QEvent::MouseMove, c.From, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, c.From, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseMove, c.To, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form->StatusBoxTexts().Position, c.Status);
    EXPECT_FALSE(notes.Painted.empty()) << "the step repainted the status box";
    EXPECT_EQ(shown(), c.Before) << "the inspector waits for the release";
    Send(QEvent::MouseButtonRelease, c.To, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(shown(), c.After);
  }
}

}  // namespace
}  // namespace vr::testing
