// The designer program's tool windows under a real window manager (openbox
// in the Xvfb session, XSession.h), as the X server shows them:
// - the inspector and the field list show at design start, beside the
//   designer (embedded in the design page, or in a window of its own), and
//   above it; placements saved off the screen come back onto it;
// - the SQL builder in a window of its own opens over the main window with
//   its title bar on the screen, and a kept place outside the screen comes
//   into view;
// - the builder's "查看SQL语句" leaves the builder above the main window.
// Every wait is for an event or a state of the X server, with a bound.
#include <gtest/gtest.h>

#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <string>

#include "designer-app/tests/DesignPageCase.h"
#include "designer/tests/x/XSession.h"
#include "foundation/TOstraDataBase.h"
#include "output/forms/FormPlacement.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;
using namespace vr::testing;

namespace {

QRect Screen() { return QApplication::primaryScreen()->geometry(); }

std::string Describe(const TXWindow& w) {
  return std::to_string(w.Frame.x()) + "," + std::to_string(w.Frame.y()) + " " + std::to_string(w.Frame.width()) +
         "x" + std::to_string(w.Frame.height()) + (w.Viewable ? " viewable" : " not viewable");
}

// Whether the window shows on the X server where Qt placed it; with
// `frameKnown`, also whether Qt has learnt the window manager's frame
// around it, which comes a moment after the window is mapped (a window's
// kept place is its frame's, FramePlace, so a test of kept places waits
// for it).
bool Shown(const QWidget& w, bool frameKnown = true) {
  return WaitFor([&] {
    if (!w.isVisible() || !w.windowHandle() || !w.windowHandle()->isExposed()) return false;
    const TXWindow x = XWindowOf(w);
    return x.Viewable && x.Client.topLeft() == w.mapToGlobal(QPoint(0, 0)) &&
           (!frameKnown || !w.isWindow() || x.Frame == x.Client || FramePlace(w) == x.Frame.topLeft());
  });
}

class ToolWindowsUnderWindowManager : public DesignPageCase {
 protected:
  void SetUp() override {
    DesignPageCase::SetUp();
    ASSERT_TRUE(WindowManagerRunning()) << "no window manager manages the screen";
  }
  // The sample with a report chosen, the main window shown where a person
  // would have it.
  TfOstraReportProForm& ShowMain(const char* report) {
    TfOstraReportProForm& w = OpenSample();
    w.setGeometry(40, 60, 1100, 760);
    w.show();
    EXPECT_TRUE(Shown(w)) << "the main window was not shown within " << kXWaitBoundMs << " ms";
    SelectReport(report);
    return w;
  }
  static void Store(const char* key, const char* value, int number) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(AnsiString("Software\\VessaReports\\") + key, true));
    reg.WriteString(value, IntToStr(number));
  }
  // Both tool windows shown by the server, on the screen, above `owner`,
  // and apart from each other.
  static void ExpectToolWindowsShown(const QWidget& owner) {
    QWidget* inspector = nullptr;
    QWidget* fields = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      inspector = ToolWindow("InspForm");
      fields = ToolWindow("InsFieldsForm");
      return inspector && fields && inspector->isVisible() && fields->isVisible();
    })) << "the tool windows did not come within " << kXWaitBoundMs << " ms";
    for (QWidget* w : {inspector, fields}) {
      SCOPED_TRACE(w->objectName().toStdString());
      ASSERT_TRUE(Shown(*w)) << "not mapped within " << kXWaitBoundMs << " ms: " << Describe(XWindowOf(*w));
      const TXWindow x = XWindowOf(*w);
      EXPECT_TRUE(Screen().contains(x.Frame)) << Describe(x);
      EXPECT_TRUE(WaitFor([&] { return Above(*w, owner); })) << "not above its owner";
    }
    EXPECT_FALSE(XWindowOf(*inspector).Frame.intersects(XWindowOf(*fields).Frame));
  }
};

// A fresh user's first design run, the designer in the design page: the
// inspector and the field list are there at once, on the designer's side of
// the main window.
TEST_F(ToolWindowsUnderWindowManager, TheInspectorAndTheFieldListShowAtDesignStart) {
  TfOstraReportProForm& w = ShowMain("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  ExpectToolWindowsShown(w);
  const QRect main = XWindowOf(w).Frame;
  for (const char* name : {"InspForm", "InsFieldsForm"}) {
    QWidget* tool = ToolWindow(name);
    ASSERT_TRUE(tool);
    EXPECT_TRUE(main.contains(XWindowOf(*tool).Frame)) << name << " lies over the designer: " << Describe(XWindowOf(*tool));
  }
  QApplication::primaryScreen()->grabWindow(0).save(
      QString::fromStdString((fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots").string() +
                             "/x-wm-tool-windows-at-design-start.png"));
  // Again, after the designer closed and kept their places.
  CloseDesigner(w, "CustomerAmounts");
  SelectReport("OrdersByCustomer");
  ASSERT_TRUE(OpenDesignPage(w));
  ExpectToolWindowsShown(w);
}

// The designer in a window of its own: its tool windows show with it and
// stay above it.
TEST_F(ToolWindowsUnderWindowManager, TheToolWindowsShowWithTheDesignerWindow) {
  DesignerInPage = false;
  TfOstraReportProForm& w = ShowMain("CustomerAmounts");
  bool seen = false;
  auto isDesigner = [](QWidget& d) { return d.findChild<QMenu*>("FileMenu") && d.findChild<QWidget*>("PgB3"); };
  WhenModal(isDesigner,
            [&](QWidget& d) {
              seen = true;
              ASSERT_TRUE(Shown(d)) << "the designer was not shown within " << kXWaitBoundMs << " ms";
              EXPECT_TRUE(Screen().contains(XWindowOf(d).Frame)) << Describe(XWindowOf(d));
              ExpectToolWindowsShown(d);
              QApplication::primaryScreen()->grabWindow(0).save(
                  QString::fromStdString((fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots").string() +
                                         "/x-wm-designer-window-tool-windows.png"));
              Button(d, "ExitB")->Click();
            },
            "the designer");
  w.DesignReportActionExecute();
  EXPECT_TRUE(seen);
}

// Places saved beyond the screen (a larger screen, another monitor) bring
// the tool windows back into view; a place on the screen is kept.
TEST_F(ToolWindowsUnderWindowManager, SavedPlacesComeOntoTheScreen) {
  Store("Form\\InspForm", "XPosition", 4000);
  Store("Form\\InspForm", "YPosition", -300);
  Store("Form\\InspForm", "Width", 230);
  Store("Form\\InspForm", "Height", 300);
  Store("Form\\InsFieldsForm", "XPosition", 300);
  Store("Form\\InsFieldsForm", "YPosition", 420);
  Store("Form\\InsFieldsForm", "Width", 190);
  Store("Form\\InsFieldsForm", "Height", 300);
  TfOstraReportProForm& w = ShowMain("OrdersByCustomer");
  ASSERT_TRUE(OpenDesignPage(w));
  ExpectToolWindowsShown(w);
  QWidget* inspector = ToolWindow("InspForm");
  QWidget* fields = ToolWindow("InsFieldsForm");
  ASSERT_TRUE(inspector && fields);
  EXPECT_EQ(XWindowOf(*inspector).Frame.right(), Screen().right()) << Describe(XWindowOf(*inspector));
  EXPECT_EQ(XWindowOf(*inspector).Frame.top(), Screen().top()) << Describe(XWindowOf(*inspector));
  EXPECT_EQ(XWindowOf(*fields).Frame, QRect(300, 420, 190, 300)) << Describe(XWindowOf(*fields));
}

// The SQL builder in a window of its own.
class BuilderWindowUnderWindowManager : public CommandsCase {
 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    ASSERT_TRUE(WindowManagerRunning()) << "no window manager manages the screen";
  }
  TfOstraReportProForm& ShowMainWithSource() {
    TfOstraReportProForm& w = OpenSample();
    AddDrawnSource("Drawn");
    w.setGeometry(40, 60, 1000, 700);
    w.show();
    EXPECT_TRUE(Shown(w)) << "the main window was not shown within " << kXWaitBoundMs << " ms";
    SelectSource("Drawn");
    return w;
  }
  // Runs `check` on the builder once the server shows it, then closes it.
  void WithBuilder(TfOstraReportProForm& w, const std::function<void(QWidget&)>& check) {
    bool seen = false;
    WhenNamed("QueryDesignerForm", [&](QWidget& b) {
      seen = true;
      ASSERT_TRUE(Shown(b)) << "the builder was not shown within " << kXWaitBoundMs << " ms: " << Describe(XWindowOf(b));
      check(b);
      b.close();
    });
    w.EditSQLExecute();
    EXPECT_TRUE(seen);
  }
};

// First opened, the builder stands over the middle of the main window with
// its whole frame, title bar included, on the screen.
TEST_F(BuilderWindowUnderWindowManager, TheBuilderOpensOverTheMainWindowOnTheScreen) {
  TfOstraReportProForm& w = ShowMainWithSource();
  Globals->Settings().SQL_DesignForm_X = 0;
  Globals->Settings().SQL_DesignForm_Y = 0;
  WithBuilder(w, [&](QWidget& b) {
    const TXWindow x = XWindowOf(b);
    EXPECT_TRUE(Screen().contains(x.Frame)) << Describe(x);
    EXPECT_GT(x.Client.top(), x.Frame.top()) << "the window manager gave it a title bar: " << Describe(x);
    const QPoint off = x.Frame.center() - XWindowOf(w).Frame.center();
    EXPECT_LE(off.manhattanLength(), 40) << "over the main window's middle: " << Describe(x);
    EXPECT_TRUE(Above(b, w));
    QApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots").string() +
                               "/x-wm-builder-window.png"));
  });
}

// A place kept from a larger screen: the builder opens inside this one.
TEST_F(BuilderWindowUnderWindowManager, AKeptPlaceOutsideTheScreenComesIntoView) {
  TfOstraReportProForm& w = ShowMainWithSource();
  Globals->Settings().SQL_DesignFormParams = true;
  Globals->Settings().SQL_DesignForm_X = 3000;
  Globals->Settings().SQL_DesignForm_Y = 2500;
  WithBuilder(w, [&](QWidget& b) {
    const TXWindow x = XWindowOf(b);
    EXPECT_TRUE(Screen().contains(x.Frame)) << Describe(x);
    EXPECT_EQ(x.Frame.bottomRight(), Screen().bottomRight()) << Describe(x);
  });
  // Where it was left is where it opens next.
  Globals->Settings().SQL_DesignForm_X = 200;
  Globals->Settings().SQL_DesignForm_Y = 150;
  WithBuilder(w, [&](QWidget& b) { EXPECT_EQ(XWindowOf(b).Frame.topLeft(), QPoint(200, 150)) << Describe(XWindowOf(b)); });
  EXPECT_EQ(Globals->Settings().SQL_DesignForm_X, 200);
  EXPECT_EQ(Globals->Settings().SQL_DesignForm_Y, 150);
}

// "查看SQL语句" shows the statement over the builder; once it is closed the
// builder is still above the main window.
TEST_F(BuilderWindowUnderWindowManager, TheSqlViewLeavesTheBuilderAboveTheMainWindow) {
  TfOstraReportProForm& w = ShowMainWithSource();
  WithBuilder(w, [&](QWidget& b) {
    auto* view = b.findChild<QToolButton*>("btvewsql");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isEnabled());
    bool shown = false;
    WhenNamed("fShowSQLForm", [&](QWidget& d) {
      shown = true;
      // Its place is judged on the X server alone (no kept place of Qt's).
      ASSERT_TRUE(Shown(d, false)) << "the statement was not shown within " << kXWaitBoundMs
                                   << " ms: " << Describe(XWindowOf(d));
      EXPECT_TRUE(Above(d, b));
      EXPECT_TRUE(Screen().contains(XWindowOf(d).Frame)) << Describe(XWindowOf(d));
    });
    view->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(WaitFor([&] { return XWindowOf(b).Viewable && Above(b, w); }))
        << "the builder is not above the main window within " << kXWaitBoundMs << " ms";
    QApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots").string() +
                               "/x-wm-builder-after-sql-view.png"));
  });
}

}  // namespace
