// The designer's tool windows under a real X server with a real mouse: a
// field dragged from the field list onto the page, the caption strips'
// double clicks that roll the windows up, and the windows' stacking above
// the designer. The pointer is driven by xdotool, so the events come from
// the X server as a person's would (the drag goes through the X drag and
// drop protocol, not a sent event). The program runs itself under Xvfb,
// with the openbox window manager, when it is not started on an X display
// (XSession.h); each step waits for what the X server shows, with a bound.
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "designer/dialogs/TInsFieldsForm.h"
#include "designer/tools/TInspForm.h"
#include "designer/tools/TvrToolWindow.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "designer/tests/x/XSession.h"
#include "engine/TvrDBDataSet.h"
#include "platform/data/TClientDataSet.h"

namespace vr::testing {
namespace {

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
    ASSERT_TRUE(WaitFor([&] { return XWindowOf(*form).Viewable && XWindowOf(*tool).Viewable; }))
        << "the designer and the field list were not mapped within " << kXWaitBoundMs << " ms";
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
  ASSERT_TRUE(WaitFor([&] { return XGeometry(*tool) == QRect(700, 120, 200, 360); }));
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

  std::vector<TvrMemoView*> texts;
  ASSERT_TRUE(WaitFor([&] {
    texts.clear();
    for (int i = 0; i < page->ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(page->ObjectList[i])) texts.push_back(m);
    return !texts.empty();
  })) << "the drop made no text object within " << kXWaitBoundMs << " ms";
  ASSERT_EQ(texts.size(), 1u);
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
  ASSERT_TRUE(WaitFor([&] {
    return XGeometry(insp) == QRect(700, 100, 180, 300) && XGeometry(*tool) == QRect(700, 250, 180, 220);
  })) << "the tool windows did not come to their places within " << kXWaitBoundMs << " ms";
  ASSERT_TRUE(XGeometry(insp).intersects(XGeometry(*tool)));

  // A real double click on the field list's caption strip rolls it up; it
  // is then moved clear of the inspector.
  const QWidget& strip = *tool->CaptionStrip();
  DoubleClick(strip.mapToGlobal(QPoint(20, strip.height() / 2)));
  EXPECT_TRUE(WaitFor([&] { return tool->RolledUp() && XGeometry(*tool).height() == kRolledUpHeight; }));
  EXPECT_FALSE(XGeometry(insp).intersects(XGeometry(*tool)));

  // The inspector rolled up and restored the same way: still apart.
  const QWidget& inspStrip = *insp.CaptionStrip();
  DoubleClick(inspStrip.mapToGlobal(QPoint(20, inspStrip.height() / 2)));
  EXPECT_TRUE(WaitFor([&] { return XGeometry(insp).height() == kRolledUpHeight; }));
  DoubleClick(inspStrip.mapToGlobal(QPoint(20, inspStrip.height() / 2)));
  EXPECT_TRUE(WaitFor([&] { return XGeometry(insp).height() > kRolledUpHeight; }));
  EXPECT_FALSE(XGeometry(insp).intersects(XGeometry(*tool)));

  // The field list unrolled again by its strip.
  DoubleClick(strip.mapToGlobal(QPoint(20, strip.height() / 2)));
  EXPECT_TRUE(WaitFor([&] { return !tool->RolledUp() && XGeometry(*tool).height() > kRolledUpHeight; }));

  // A click into the designer leaves both tool windows above it: the X
  // server finds each one under the pointer where it covers the designer.
  XDo(At(form->mapToGlobal(QPoint(300, 300))) + QStringList{"click", "1"});
  ASSERT_TRUE(WaitFor([&] { return form->isActiveWindow(); })) << "the click did not activate the designer";
  for (QWidget* w : {static_cast<QWidget*>(&insp), static_cast<QWidget*>(tool.data())}) {
    const QRect g = XGeometry(*w);
    ASSERT_TRUE(XGeometry(*form).intersects(g));
    XDo(At(g.center()));
    EXPECT_TRUE(WaitFor([&] { return UnderPointer(*w); })) << w->objectName().toStdString();
    EXPECT_TRUE(Above(*w, *form)) << w->objectName().toStdString();
  }
  const QImage shot = QApplication::primaryScreen()->grabWindow(0).toImage();
  shot.save(QString::fromStdString(ShotPath("x-tool-windows")));
}

}  // namespace
}  // namespace vr::testing

// Under Xvfb with a window manager unless started on an X display.
int main(int argc, char** argv) { return vr::testing::RunTestsInXSession(argc, argv); }
