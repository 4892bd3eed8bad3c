// The designer's mouse and tool windows on the sample, as a person meets
// them: double clicks come through the window system's own double-click
// detection (press, release, press), and each opens the editor of the
// object under it, however many came before; the inspector and the field
// list open where the last designer left them, the designer window's own
// place is kept under its name, a field list rolled up unfolds when Insert
// asks for it, the inspector takes no edit while the preview runs, and a
// notch of the wheel scrolls the page 8 pixels.
#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <string>
#include <vector>

#include "designer-app/tests/DesignPageCase.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;
using namespace vr::testing;

namespace {

class DesignerMouseAndToolWindows : public DesignPageCase {
 protected:
  // A double click of the left button at a point of the page, through the
  // window system's events: Qt makes the double click out of the second
  // press.
  static void DoubleClick(QWidget* surface, QPoint p) {
    QWidget* top = surface->window();
    QWindow* window = top->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = surface->mapTo(top, p);
    QWidget* under = top->childAt(at);
    ASSERT_EQ(under, surface) << "the point is on the page where the window shows it, not under "
                              << (under ? under->objectName().toStdString() : "nothing");
    QTest::mouseMove(window, at);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
  static std::string Stored(const char* key, const char* value) {
    TRegistry reg;
    if (!reg.OpenKey(AnsiString("Software\\VessaReports\\") + key, false) || !reg.ValueExists(value)) return {};
    return reg.ReadString(value);
  }
  static void Store(const char* key, const char* value, const std::string& text) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AnsiString("Software\\VessaReports\\") + key, true));
    reg.WriteString(value, text);
  }
  static TvrView* Named(const char* name) { return Page().FindObject(name); }
};

// What a double click opens, one object after another: each opens the
// editor of the object it lands on. The editors are cancelled.
struct TClickCase {
  const char* What;
  std::function<QPoint(TvrPage&)> At;
  const char* Editor;  // the modal window's object name
};

TEST_F(DesignerMouseAndToolWindows, EachDoubleClickOpensTheEditorOfTheObjectUnderIt) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  QWidget* s = Surface(*designer);
  TvrPage& page = Page();
  TvrBandView* group = Bands(page, btGroupHeader).at(0);
  TvrBandView* master = Bands(page, btMasterData).at(0);
  TvrMemoView* title = FirstText(page);
  ASSERT_TRUE(group && master && title);
  // The first text of the master band, the one the orders' ids show in.
  TvrMemoView* id = nullptr;
  for (int i = 0; i < page.ObjectList.Count(); ++i)
    if (auto* m = dynamic_cast<TvrMemoView*>(page.ObjectList[i]);
        m && m->GetTop() == master->GetTop() && (!id || m->GetLeft() < id->GetLeft()))
      id = m;
  ASSERT_NE(id, nullptr);
  const QPoint beside = FreeSpot(page, 260);  // no object but a band: nothing selected
  const std::vector<TClickCase> cases = {
      {"the master band", [&](TvrPage& p) { return Inside(p, *master); }, "TvrBandEditorForm"},
      {"the title text", [&](TvrPage& p) { return Inside(p, *title); }, "TvrEditorForm"},
      {"the group header", [&](TvrPage& p) { return Inside(p, *group); }, "TvrGroupEditorForm"},
      {"the id text", [&](TvrPage& p) { return Inside(p, *id); }, "TvrEditorForm"},
      {"the master band again", [&](TvrPage& p) { return Inside(p, *master); }, "TvrBandEditorForm"},
      {"the page beside the objects", [&](TvrPage&) { return beside; }, "TvrPgoptForm"},
      {"the title text again", [&](TvrPage& p) { return Inside(p, *title); }, "TvrEditorForm"},
  };
  Press(Button(*designer, "OB1"));
  for (const TClickCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::string opened;
    QString memo;
    WhenModal([](QWidget&) { return true; },
              [&](QWidget& d) {
                opened = d.objectName().toStdString();
                if (auto* text = d.findChild<QPlainTextEdit*>("M1")) memo = text->toPlainText();
                qobject_cast<QDialog*>(&d)->reject();
              },
              c.What);
    DoubleClick(s, c.At(page));
    EXPECT_EQ(opened, c.Editor);
    if (opened == "TvrEditorForm") {
      TvrView* selected = nullptr;
      for (int i = 0; i < page.ObjectList.Count(); ++i)
        if (page.ObjectList[i]->Selected) selected = page.ObjectList[i];
      ASSERT_NE(selected, nullptr);
      EXPECT_EQ(memo.trimmed(), ToQString(selected->Memo.Text()).trimmed()) << "the editor shows that text";
    }
  }
}

// The inspector and the field list open where the last designer left them,
// a field list left rolled up included; Insert unfolds it.
TEST_F(DesignerMouseAndToolWindows, TheToolWindowsOpenWhereTheLastDesignerLeftThem) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  QWidget* inspector = ToolWindow("InspForm");
  QWidget* fields = ToolWindow("InsFieldsForm");
  ASSERT_TRUE(inspector && fields) << "both tool windows open with a fresh user's settings";
  // One above the other's height, so that rolling one up moves nothing.
  inspector->setGeometry(310, 120, 230, 300);
  fields->setGeometry(560, 460, 190, 330);
  // Rolled up with a double click on its caption strip.
  auto* strip = fields->findChild<QWidget*>("CaptionStrip");
  ASSERT_NE(strip, nullptr);
  Mouse(strip, QEvent::MouseButtonDblClick, QPoint(20, 6), Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  const int rolled = fields->height();
  ASSERT_LT(rolled, 31) << "the field list rolled up";
  CloseDesigner(w, "CustomerAmounts");
  EXPECT_EQ(Stored("Form\\InspForm", "XPosition"), "310");
  EXPECT_EQ(Stored("Form\\InsFieldsForm", "XPosition"), "560");

  SelectReport("OrdersByCustomer");
  designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  inspector = ToolWindow("InspForm");
  fields = ToolWindow("InsFieldsForm");
  ASSERT_TRUE(inspector && fields);
  EXPECT_EQ(inspector->geometry(), QRect(310, 120, 230, 300));
  EXPECT_EQ(fields->pos(), QPoint(560, 460));
  EXPECT_EQ(fields->height(), rolled) << "a field list left rolled up opens rolled up";
  auto* sets = fields->findChild<QListWidget*>("DatasetsLB");
  ASSERT_NE(sets, nullptr);
  EXPECT_FALSE(sets->isVisible());

  // Insert asks for the field list: it unfolds (a window saved rolled up
  // unfolds to the field list's first height).
  QWidget* s = Surface(*designer);
  s->setFocus();
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(s, &insert);
  QApplication::processEvents();
  EXPECT_GE(fields->height(), 300);
  EXPECT_TRUE(sets->isVisible());
}

// The modal designer keeps its own place under its name.
TEST_F(DesignerMouseAndToolWindows, TheModalDesignerKeepsItsPlaceUnderItsOwnName) {
  DesignerInPage = false;
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  Store("Form\\DesignerForm", "Maximized", "0");
  Store("Form\\DesignerForm", "XPosition", "60");
  Store("Form\\DesignerForm", "YPosition", "50");
  Store("Form\\DesignerForm", "Width", "600");
  Store("Form\\DesignerForm", "Height", "400");
  auto isDesigner = [](QWidget& d) { return d.findChild<QMenu*>("FileMenu") && d.findChild<QWidget*>("PgB3"); };
  QRect opened;
  WhenModal(isDesigner,
            [&](QWidget& d) {
              opened = QRect(d.frameGeometry().topLeft(), d.size());
              Button(d, "ExitB")->Click();
            },
            "the designer");
  w.DesignReportActionExecute();
  // Its frame where it was, its client at its size (on the screen).
  EXPECT_EQ(opened, QRect(60, 50, 600, 400)) << "the designer opens where it was left";
  // Saved again when it goes (the offscreen platform moves a window it
  // hides, so only the place of the values is looked at here).
  for (const char* value : {"XPosition", "YPosition", "Width", "Height", "Maximized"}) {
    EXPECT_NE(Stored("Form\\DesignerForm", value), "") << value;
    EXPECT_EQ(Stored("Form", value), "") << value << " is not kept under the bare Form key";
  }
}

// While the preview runs the inspector shows nothing and takes no edit;
// afterwards it shows the designer's page again.
TEST_F(DesignerMouseAndToolWindows, TheInspectorIsLockedWhileThePreviewRuns) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  QWidget* inspector = ToolWindow("InspForm");
  ASSERT_NE(inspector, nullptr);
  auto* objects = inspector->findChild<QComboBox*>("CB1");
  auto* edit = inspector->findChild<QLineEdit*>("Edit1");
  ASSERT_TRUE(objects && edit);
  ASSERT_TRUE(edit->isVisible());
  bool during = false, editDuring = true;
  int objectDuring = 0;
  WhenModal([](QWidget& p) { return dynamic_cast<TQtPreviewForm*>(&p) != nullptr; },
            [&](QWidget& p) {
              during = true;
              editDuring = edit->isVisible();
              objectDuring = objects->currentIndex();
              p.close();
            },
            "the preview");
  Press(Button(*designer, "FileBtn4"));
  ASSERT_TRUE(during);
  EXPECT_FALSE(editDuring) << "no row can be edited during the preview";
  EXPECT_EQ(objectDuring, -1) << "the object list shows nothing";
  EXPECT_TRUE(edit->isVisible()) << "the rows are back after the preview";
  EXPECT_EQ(objects->currentText(), "Page1");
}

// Each notch of the wheel over the page scrolls it 8 pixels; a sideways
// wheel scrolls nothing.
TEST_F(DesignerMouseAndToolWindows, ANotchOfTheWheelScrollsThePageEightPixels) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  QWidget* s = Surface(*designer);
  auto* box = designer->findChild<QScrollArea*>("ScrollBox1");
  ASSERT_NE(box, nullptr);
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 200) << "the page is taller than the window";
  struct {
    QPoint Notch;
    int Moves;
  } const cases[] = {{{0, -120}, 8}, {{0, 120}, -8}, {{0, -240}, 16}, {{120, 0}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Notch.y());
    bar->setValue(100);
    const QPointF at(200, 200);
    QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), c.Notch, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // As the window system gives it (Qt passes a wheel event the page
    // leaves to its parents only then), the way the test library sends a
    // widget its mouse.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(s, &wheel);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 100 + c.Moves);
  }
}

}  // namespace
