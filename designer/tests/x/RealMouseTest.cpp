// The designer's tool windows under a real X server with a real mouse: a
// field dragged from the field list onto the page, the caption strips'
// double clicks that roll the windows up, and the windows' stacking above
// the designer. The pointer is driven by xdotool, so the events come from
// the X server as a person's would (the drag goes through the X drag and
// drop protocol, not a sent event). The program runs itself under Xvfb
// when it is not started on an X display.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "designer/TInsFieldsForm.h"
#include "designer/TInspForm.h"
#include "designer/TvrToolWindow.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrDBDataSet.h"
#include "platform/data/TClientDataSet.h"

namespace vr::testing {
namespace {

// Runs xdotool with these arguments and waits for it, the application's
// events flowing meanwhile (a drag runs its own event loop inside them).
QString XDo(const QStringList& args) {
  QProcess p;
  p.start("xdotool", args);
  QElapsedTimer t;
  t.start();
  while (p.state() != QProcess::NotRunning && t.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    p.waitForFinished(10);
  }
  QApplication::processEvents();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// How long what the X server does is waited for.
constexpr int kBoundMs = 20000;

// Lets the application's events run until `done` holds; false (and the
// test fails, saying what it waited for) when it does not within kBoundMs.
bool Until(const std::function<bool()>& done, const char* what) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > kBoundMs) {
      ADD_FAILURE() << what << ": not within " << kBoundMs / 1000 << " s";
      return false;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// Counts the mouse button releases the application has taken in, so that
// a test waits for the X server's click to have been handled.
class TReleases : public QObject {
 public:
  TReleases() { qApp->installEventFilter(this); }
  ~TReleases() override { qApp->removeEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) ++Count;
    return false;
  }
};

// A window's geometry as the X server has it.
QRect XGeometry(const QWidget& w) {
  const QString wid = QString::number(w.winId());
  const QString out = XDo({"getwindowgeometry", "--shell", wid});
  auto value = [&](const char* key) {
    const QRegularExpression re(QString("^%1=(-?\\d+)$").arg(key), QRegularExpression::MultilineOption);
    return re.match(out).captured(1).toInt();
  };
  return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

// Whether the X server has the window where it was put.
bool PlacedAt(const QWidget& w, const QRect& wanted) { return w.isVisible() && XGeometry(w) == wanted; }

// The top-level X window under the pointer.
WId WindowUnderPointer() {
  const QString out = XDo({"getmouselocation", "--shell"});
  const QRegularExpression re("^WINDOW=(\\d+)$", QRegularExpression::MultilineOption);
  return static_cast<WId>(re.match(out).captured(1).toULongLong());
}

QStringList At(const QPoint& global) { return {"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())}; }

void DoubleClick(const QPoint& global) { XDo(At(global) + QStringList{"click", "--repeat", "2", "--delay", "60", "1"}); }

class RealMouse : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    orders = new TClientDataSet(&root);
    orders->SetName("Orders");
    orders->SetData({{"Id", ftInteger}, {"Customer", ftString, 40}, {"Amount", ftFloat}}, {});
    orders->Open();
    auto* source = new TvrDBDataSet(&root);
    source->SetName("OrdersSource");
    source->SetDataSet(orders);
    Open();
    form->setGeometry(40, 40, 900, 700);
    form->ShowFieldsTool(true);
    tool = InsFieldsTool();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(Until([&] { return form->windowHandle() && form->windowHandle()->isExposed() && tool->isVisible(); },
                      "the designer and its field list shown on the X server"));
  }
  void TearDown() override {
    form.reset();
    TDesignerWindowTest::TearDown();
  }

  QPointer<TInsFieldsForm> tool;
  TClientDataSet* orders = nullptr;
};

TEST_F(RealMouse, AFieldDraggedFromTheFieldListBecomesATextObjectWhereItIsDropped) {
  tool->setGeometry(700, 120, 200, 360);
  ASSERT_TRUE(Until([&] { return PlacedAt(*tool, QRect(700, 120, 200, 360)); }, "the field list placed"));
  const auto found = tool->DatasetsLB->findItems("Orders", Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty());
  tool->DatasetsLB->setCurrentItem(found.first());
  tool->DatasetChosen();
  const auto amounts = tool->FieldsLB->findItems("Amount", Qt::MatchExactly);
  ASSERT_FALSE(amounts.isEmpty());
  QListWidget& fields = *tool->FieldsLB;
  const QPoint from = fields.viewport()->mapToGlobal(fields.visualItemRect(amounts.first()).center());
  QWidget& surface = *form->PageView;
  const QPoint to = surface.mapToGlobal(QPoint(200, 150));
  ASSERT_NE(QApplication::widgetAt(to), nullptr);

  // Press on the field, move past the drag distance in steps, release over
  // the page.
  QStringList script = At(from) + QStringList{"mousedown", "1"};
  for (int i = 1; i <= 12; ++i) {
    const QPoint p = from + (to - from) * i / 12;
    script += {"sleep", "0.05"};
    script += At(p);
  }
  script += {"sleep", "0.2", "mouseup", "1"};
  XDo(script);
  auto textsOnPage = [&] {
    std::vector<TvrMemoView*> found;
    for (int i = 0; i < page->ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(page->ObjectList[i])) found.push_back(m);
    return found;
  };
  Until([&] { return !textsOnPage().empty(); }, "a text object dropped on the page");
  const std::vector<TvrMemoView*> texts = textsOnPage();
  ASSERT_EQ(texts.size(), 1u) << "the drop made no text object";
  EXPECT_EQ(texts[0]->Memo[0], "[Orders.\"Amount\"]");
  // Dropped where the pointer was: its corner 4 pixels up and left of the
  // pointer's grid point.
  const QPoint local = surface.mapFromGlobal(to);
  EXPECT_NEAR(texts[0]->GetLeft(), local.x() - 4, form->GridStepX);
  EXPECT_NEAR(texts[0]->GetTop(), local.y() - 4, form->GridStepY);
  EXPECT_EQ(form->UndoCount(), 1);
  const QImage shot = form->grab().toImage();
  shot.save(QString::fromStdString(ShotPath("x-drag-dropped")));
}

TEST_F(RealMouse, CaptionDoubleClicksRollUpAndTheWindowsEndApartAndAboveTheDesigner) {
  TInspForm& insp = *form->InspectorForm;
  insp.show();
  insp.setGeometry(700, 100, 180, 300);
  tool->setGeometry(700, 250, 180, 220);
  ASSERT_TRUE(Until([&] { return PlacedAt(insp, QRect(700, 100, 180, 300)) && PlacedAt(*tool, QRect(700, 250, 180, 220)); },
                    "the inspector and the field list placed"));
  ASSERT_TRUE(XGeometry(insp).intersects(XGeometry(*tool)));

  // A real double click on the field list's caption strip rolls it up; it
  // is then moved clear of the inspector.
  const QWidget& strip = *tool->CaptionStrip();
  DoubleClick(strip.mapToGlobal(QPoint(20, strip.height() / 2)));
  Until([&] {
    return tool->RolledUp() && XGeometry(*tool).height() == kRolledUpHeight &&
           !XGeometry(insp).intersects(XGeometry(*tool));
  }, "the field list rolled up and moved clear");
  EXPECT_TRUE(tool->RolledUp());
  EXPECT_EQ(XGeometry(*tool).height(), kRolledUpHeight);
  EXPECT_FALSE(XGeometry(insp).intersects(XGeometry(*tool)));

  // The inspector rolled up and restored the same way: still apart.
  const QWidget& inspStrip = *insp.CaptionStrip();
  DoubleClick(inspStrip.mapToGlobal(QPoint(20, inspStrip.height() / 2)));
  Until([&] { return XGeometry(insp).height() == kRolledUpHeight; }, "the inspector rolled up");
  EXPECT_EQ(XGeometry(insp).height(), kRolledUpHeight);
  DoubleClick(inspStrip.mapToGlobal(QPoint(20, inspStrip.height() / 2)));
  Until([&] { return XGeometry(insp).height() > kRolledUpHeight && !XGeometry(insp).intersects(XGeometry(*tool)); },
        "the inspector restored, apart from the field list");
  EXPECT_GT(XGeometry(insp).height(), kRolledUpHeight);
  EXPECT_FALSE(XGeometry(insp).intersects(XGeometry(*tool)));

  // The field list unrolled again by its strip.
  DoubleClick(strip.mapToGlobal(QPoint(20, strip.height() / 2)));
  Until([&] { return !tool->RolledUp(); }, "the field list unrolled");
  EXPECT_FALSE(tool->RolledUp());

  // A click into the designer leaves both tool windows above it: the X
  // server finds each one under the pointer where it covers the designer.
  TReleases releases;
  XDo(At(form->mapToGlobal(QPoint(300, 300))) + QStringList{"click", "1"});
  Until([&] { return releases.Count > 0; }, "the click into the designer taken in");
  for (QWidget* w : {static_cast<QWidget*>(&insp), static_cast<QWidget*>(tool.data())}) {
    const QRect g = XGeometry(*w);
    ASSERT_TRUE(XGeometry(*form).intersects(g));
    XDo(At(g.center()));
    EXPECT_EQ(WindowUnderPointer(), w->winId()) << w->objectName().toStdString();
  }
  const QImage shot = QApplication::primaryScreen()->grabWindow(0).toImage();
  shot.save(QString::fromStdString(ShotPath("x-tool-windows")));
}

}  // namespace
}  // namespace vr::testing

// Under Xvfb unless started on an X display: the program starts itself
// again through xvfb-run with the X platform.
int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool onX = std::getenv("DISPLAY") && (!platform || std::string(platform) == "xcb");
  if (!onX && !std::getenv("VESSA_UNDER_XVFB")) {
    setenv("VESSA_UNDER_XVFB", "1", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
    return 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
