// The designer window as a developer first sees it: the standard bar's
// clipboard and history buttons (on the bar, disabled while they do not
// apply, also while the designer component hides unavailable buttons), a
// bar that lays its buttons out again when one comes or goes, the captions
// and hints of the window's text table on its buttons (the close button,
// the diagonal pop-up), and the band titles in the strip left of the paper,
// where a press on a title chooses its band. Pictures go under the build
// folder.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/host/TRsRuler.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrDock.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

class DesignerBarsTextsAndTitles : public TDesignerWindowTest {
 protected:
  void TearDown() override {
    TDesignerWindowTest::TearDown();
    Engine().ShowBandTitles = titles_;
  }
  // The text the window's table gives a component.
  static QString TableText(const char* component, TDesignerTextKind kind) {
    return ToQString(DesignerWindowText(component, kind));
  }
  // Whether the button lies wholly inside its bar, next to no other shown
  // button of the bar.
  static bool OnItsBar(const QWidget& b) {
    const QWidget* bar = b.parentWidget();
    if (!bar || !bar->rect().contains(b.geometry())) return false;
    for (const QWidget* other : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (other != &b && !other->isHidden() && other->geometry().intersects(b.geometry())) return false;
    return true;
  }
  bool titles_ = Engine().ShowBandTitles;
};

// Cut, copy, paste, undo and redo follow the selection, the clipboard and
// the histories: their buttons stay on the bar, disabled, while the
// component hides what a run's restrictions make unavailable.
TEST_F(DesignerBarsTextsAndTitles, ClipboardAndHistoryButtonsAreDisabledNotHidden) {
  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "the component hides unavailable buttons" : "the component greys them");
    TvrDesigner component;
    component.HideDisabledButtons = hide;
    ClearClipboardStreams();
    TvrMemoView* memo = Memo("Memo1", 40, 40, 80, 20);
    Open();
    TvrSpeedButton* buttons[] = {form->CutB, form->CopyB, form->PstB, form->UndoB, form->RedoB};
    form->UnselectAll();
    form->SelectionChanged();
    for (TvrSpeedButton* b : buttons) {
      SCOPED_TRACE(b->objectName().toStdString());
      EXPECT_TRUE(b->isVisible());
      EXPECT_FALSE(b->isEnabled());
      EXPECT_TRUE(OnItsBar(*b));
    }
    Select({memo});
    form->SelectionChanged();
    EXPECT_TRUE(form->CutB->isEnabled());
    EXPECT_TRUE(form->CopyB->isEnabled());
    form->CopyBClick();
    form->SelectionChanged();
    EXPECT_TRUE(form->PstB->isEnabled());
    form->PstBClick();
    EXPECT_TRUE(form->UndoB->isEnabled());
    EXPECT_FALSE(form->RedoB->isEnabled());
    form->UndoBClick();
    EXPECT_TRUE(form->RedoB->isEnabled());
    for (TvrSpeedButton* b : buttons) EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    if (hide) form->Panel2->grab().save(QString::fromStdString(ShotPath("standard-bar-clipboard-and-history")));
    form.reset();
    Engine().CurDesigner = nullptr;
    page->ClearObjects();
  }
}

// A button that is hidden or shown again on a docked bar: the buttons after
// it move up to close the gap or make room, and the bar and its dock take
// the new length.
TEST_F(DesignerBarsTextsAndTitles, ABarLaysItsButtonsOutAgainWhenOneComesOrGoes) {
  Open();
  TvrToolBar& bar = *form->Panel2;
  ASSERT_TRUE(bar.Dock());
  TvrSpeedButton& gone = *form->CopyB;
  TvrSpeedButton& after = *form->PstB;
  const int before = after.x(), barWidth = bar.width();
  gone.hide();
  QApplication::processEvents();
  EXPECT_EQ(after.x(), before - gone.width());
  EXPECT_EQ(bar.width(), barWidth - gone.width());
  EXPECT_TRUE(OnItsBar(after));
  gone.show();
  QApplication::processEvents();
  EXPECT_EQ(after.x(), before);
  EXPECT_EQ(bar.width(), barWidth);
  EXPECT_TRUE(OnItsBar(gone));
  EXPECT_TRUE(OnItsBar(after));
  // The dock holds the bar whole, and the page area starts below the dock.
  EXPECT_LE(bar.geometry().right(), bar.Dock()->width());
  EXPECT_GE(form->ScrollBox1->geometry().top(), bar.Dock()->geometry().bottom());
}

// The close button carries its caption and hint from the window's text
// table and is wide enough to show the caption; the diagonal pop-up's
// buttons show theirs, one below the other, each wide enough.
TEST_F(DesignerBarsTextsAndTitles, TheCloseButtonAndTheDiagonalButtonsTakeTheTextTable) {
  Open();
  TvrSpeedButton& exit = *form->ExitB;
  EXPECT_EQ(ToQString(exit.Caption()), TableText("ExitB", dtCaption));
  EXPECT_FALSE(ToQString(exit.Caption()).isEmpty());
  EXPECT_EQ(exit.toolTip(), TableText("ExitB", dtHint));
  EXPECT_GE(exit.width(), exit.fontMetrics().horizontalAdvance(ToQString(exit.Caption())));
  EXPECT_TRUE(OnItsBar(exit));
  ASSERT_EQ(form->AngledButtons.size(), 7u);
  int bottom = 0;
  for (TvrSpeedButton* b : form->AngledButtons) {
    SCOPED_TRACE(b->objectName().toStdString());
    const QString caption = ToQString(b->Caption());
    EXPECT_EQ(caption, TableText(b->objectName().toLatin1().constData(), dtCaption));
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(caption));
    EXPECT_GE(b->y(), bottom);
    bottom = b->geometry().bottom();
    EXPECT_TRUE(form->AngledLinePanel->rect().contains(b->geometry()));
  }
  // The pop-up as the frame bar's diagonal button opens it.
  form->ClB4Click();
  QApplication::processEvents();
  ASSERT_TRUE(form->AngledLinePanel->isVisible());
  form->AngledLinePanel->grab().save(QString::fromStdString(ShotPath("diagonal-popup-captions")));
  form->Panel2->grab().save(QString::fromStdString(ShotPath("standard-bar-close-caption")));
}

// Band titles on: the paper stands right of a strip that holds each band's
// title tab; the rulers count from the paper's edge; a press on a title
// chooses its band, and with titles off the paper is at the corner.
TEST_F(DesignerBarsTextsAndTitles, BandTitlesShowInTheStripLeftOfThePaper) {
  Engine().ShowBandTitles = true;
  TvrBandView* header = Band("PageHeader1", btPageHeader, 20, 40);
  TvrBandView* data = Band("MasterData1", btMasterData, 100, 30);
  Open();
  TvrDesignerPage& surface = *form->PageView;
  QWidget& content = *form->ScrollBox1->widget();
  ASSERT_EQ(surface.parentWidget(), &content);
  EXPECT_EQ(surface.pos(), QPoint(kBandTitleMargin, kBandTitleMargin));
  EXPECT_EQ(content.size(), surface.size() + QSize(kBandTitleMargin, kBandTitleMargin));
  EXPECT_DOUBLE_EQ(form->RsRulerTop->Offset, form->PixelsToUnits(-kBandTitleMargin));
  EXPECT_DOUBLE_EQ(form->RsRulerLeft->Offset, form->PixelsToUnits(-kBandTitleMargin));

  // The strip is painted where each band's tab lies: not the content's grey.
  const QImage shot = content.grab().toImage();
  const QRgb grey = qRgb(128, 128, 128);
  auto inked = [&](TvrBandView& band) {
    const TRect r = band.TitleRect();
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const QPoint at = QPoint(x, y) + surface.pos();
        if (at.x() >= 0 && at.x() < kBandTitleMargin && (shot.pixel(at) & 0xFFFFFF) != (grey & 0xFFFFFF)) ++n;
      }
    return n;
  };
  EXPECT_GT(inked(*header), 100);
  EXPECT_GT(inked(*data), 100);
  form->ScrollBox1->grab().save(QString::fromStdString(ShotPath("band-titles-strip")));

  // A click on the data band's tab chooses that band.
  const TRect r = data->TitleRect();
  const QPoint at = QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) + surface.pos();
  ASSERT_LT(at.x(), kBandTitleMargin);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, QPointF(at), content.mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&content, &e);
  }
  QApplication::processEvents();
  EXPECT_TRUE(data->Selected);
  EXPECT_FALSE(header->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);

  // Titles off: no strip.
  Engine().ShowBandTitles = false;
  surface.LayoutPage();
  EXPECT_EQ(surface.pos(), QPoint(0, 0));
  EXPECT_EQ(content.size(), surface.size());
  EXPECT_DOUBLE_EQ(form->RsRulerTop->Offset, 0);
}

// Scrolled, the rulers still count from the paper's edge.
TEST_F(DesignerBarsTextsAndTitles, TheRulersFollowTheScrolledPaper) {
  Engine().ShowBandTitles = true;
  Band("MasterData1", btMasterData, 100, 30);
  Open();
  form->resize(500, 400);
  QApplication::processEvents();
  QScrollBar& h = *form->ScrollBox1->horizontalScrollBar();
  QScrollBar& v = *form->ScrollBox1->verticalScrollBar();
  ASSERT_GT(h.maximum(), 100);
  ASSERT_GT(v.maximum(), 100);
  h.setValue(100);
  v.setValue(60);
  EXPECT_DOUBLE_EQ(form->RsRulerTop->Offset, form->PixelsToUnits(100 - kBandTitleMargin));
  EXPECT_DOUBLE_EQ(form->RsRulerLeft->Offset, form->PixelsToUnits(60 - kBandTitleMargin));
  EXPECT_EQ(form->VisiblePageOrigin(), QPoint(100 - kBandTitleMargin, 60 - kBandTitleMargin));
}

}  // namespace
}  // namespace vr::testing
