// A report with MDIPreview set shows its preview as an MDI child of the
// host's main window, in its normal state, when the host has an MDI area;
// without one it gets a window of its own, in its normal state. The window
// stays the report's: closing the child, or the host going first, frees
// nothing twice, and showing again makes one new child.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/tests/RowReport.h"

namespace vr {
namespace {

class MdiPreview : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartEngineWindowTests(); }
  // A host main window whose central widget is an MDI area.
  struct THost {
    THost() {
      Area = new QMdiArea;
      Main.setCentralWidget(Area);
      Main.resize(1000, 760);
      Main.show();
      Main.activateWindow();
      QApplication::processEvents();
    }
    QMainWindow Main;
    QMdiArea* Area;
  };
  // Shown as the report shows it; a modal MDI child never waits all the same.
  static TQtPreviewForm* Shown(TvrReport& report, bool modal = true) {
    report.MDIPreview = true;
    report.ModalPreview = modal;
    EXPECT_TRUE(report.PrepareReport());
    report.ShowPreparedReport(nullptr);
    QApplication::processEvents();
    return dynamic_cast<TQtPreviewForm*>(report.PreviewForm());
  }
};

}  // namespace

TEST_F(MdiPreview, OpensAsAChildOfTheHostsMdiAreaInItsNormalState) {
  THost host;
  testing::TRowReport sample(60);
  sample.Report.Title = "Orders";
  TQtPreviewForm* form = Shown(sample.Report);
  ASSERT_TRUE(form);
  QMdiSubWindow* frame = form->MdiFrame();
  ASSERT_TRUE(frame) << "the preview is no MDI child";
  ASSERT_EQ(host.Area->subWindowList().size(), 1);
  EXPECT_EQ(host.Area->subWindowList()[0], frame);
  EXPECT_EQ(frame->widget(), form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isWindow());
  EXPECT_FALSE(frame->isMaximized());
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_EQ(host.Area->activeSubWindow(), frame);
  EXPECT_TRUE(frame->windowTitle().endsWith(" - Orders")) << frame->windowTitle().toStdString();
  EXPECT_GT(form->PageCount(), 0);
  EXPECT_EQ(sample.Report.EMFPages->Count(), 0);  // the window holds the pages

  // A picture of the host with its child, to look at.
  const auto png = std::filesystem::path(VESSA_BINARY_DIR) / "mdi_preview_host.png";
  ASSERT_TRUE(host.Main.grab().toImage().save(QString::fromStdString(png.string())));

  // Showing again frees the old window and its frame: still one child.
  sample.Report.ShowPreparedReport(nullptr);  // nothing: the window holds the pages
  ASSERT_TRUE(sample.Report.PrepareReport());
  sample.Report.ShowPreparedReport(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(host.Area->subWindowList().size(), 1);
}

TEST_F(MdiPreview, ClosingTheChildLeavesTheAreaAndKeepsTheWindowTheReports) {
  THost host;
  testing::TRowReport sample(10);
  TQtPreviewForm* form = Shown(sample.Report);
  ASSERT_TRUE(form && form->MdiFrame());
  form->MdiFrame()->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_TRUE(host.Area->subWindowList().isEmpty());
  EXPECT_EQ(sample.Report.PreviewForm(), form);  // still there, hidden
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MdiPreview, AHostThatGoesFirstGivesTheWindowBack) {
  testing::TRowReport sample(10);
  TQtPreviewForm* form = nullptr;
  {
    THost host;
    form = Shown(sample.Report);
    ASSERT_TRUE(form && form->MdiFrame());
  }
  // The area freed the frame, not the report's window.
  EXPECT_EQ(sample.Report.PreviewForm(), form);
  EXPECT_FALSE(form->MdiFrame());
  EXPECT_FALSE(form->isVisible());
}

TEST_F(MdiPreview, WithoutAnMdiAreaTheWindowIsItsOwnInItsNormalState) {
  QMainWindow plain;  // a host main window without an MDI area
  plain.show();
  QApplication::processEvents();
  testing::TRowReport sample(10);
  TQtPreviewForm* form = Shown(sample.Report, false);
  ASSERT_TRUE(form);
  EXPECT_FALSE(form->MdiFrame());
  EXPECT_TRUE(form->isWindow());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->isMaximized());
  form->close();
}

}  // namespace vr
