// The modal progress window over real report builds and exports: the work
// runs inside the window's loop, its Cancel terminates the report and the
// build or export stops and says so, the template stays as it was, and a
// failure of the work comes out of the window to the caller.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrReport.h"
#include "engine/EngineStart.h"
#include "engine/TvrPrinter.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrTextExport.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrProgress.h"
#include "output/forms/TvrProgressPanel.h"
#include "output/forms/TvrProgressWindow.h"
#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/tests/RowReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

constexpr int kRows = 400;  // some eight pages

class ProgressWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The engine's globals again, so that its progress window is made now,
    // after the Qt one is installed, whatever a suite before this one made.
    StopEngine();
    testing::StartEngineWindowTests();
    // The engine's own printer, whatever an earlier test installed: the
    // sample's pages take their paper from it.
    InitEnginePrinter(nullptr);
  }
  void SetUp() override {
    ASSERT_NE(dynamic_cast<TQtProgressForm*>(&EngineGlobals().BuildProgressForm()), nullptr)
        << "the engine's progress window was made before the Qt one was installed";
    report.ShowProgress = true;
    report.Title = "Rows";
  }
  void TearDown() override { DeleteFile(exportFile); }

  // The template as it would be saved, without the time of saving (the
  // last eight bytes).
  std::string TemplateBytes() {
    TMemoryStream s;
    report.SaveToStream(s);
    return s.Bytes().substr(0, s.Bytes().size() - 8);
  }

  // Presses the window's Cancel once its progress line shows page 2 (for a
  // build "  2", for an export "  2 of n"); polls from the work's message
  // processing, so it presses while the work runs.
  void CancelAtPageTwo() {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
      auto* w = dynamic_cast<TvrProgressFormWindow*>(QApplication::activeModalWidget());
      if (!w) return;
      const QString line = w->Label1->text();
      if (!line.contains("  2")) return;
      seenLine = FromQString(line);
      w->Button1->click();
      timer->deleteLater();
    });
    timer->start(0);
  }

  AnsiString exportFile = FromDiskPath("/tmp/vessa-progress-" + std::to_string(getpid()) + ".txt");
  testing::TRowReport sample{kRows};
  TvrReport& report = sample.Report;
  AnsiString seenLine;
};

TEST_F(ProgressWindow, TheBuildRunsInsideTheModalWindow) {
  int insideWindow = 0, outside = 0;
  report.OnEndPage = [&](int) {
    auto* w = dynamic_cast<TvrProgressFormWindow*>(QApplication::activeModalWidget());
    (w && w->isVisible() ? insideWindow : outside)++;
  };
  ASSERT_TRUE(report.PrepareReport()) << Engine().LoadErrorText;
  EXPECT_GT(report.EMFPages->Count(), 4);
  EXPECT_GT(insideWindow, 4);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // gone once the work is done
  EXPECT_FALSE(report.Terminated);
}

TEST_F(ProgressWindow, CancelStopsTheBuildAndLeavesTheTemplate) {
  const std::string before = TemplateBytes();
  ASSERT_TRUE(report.PrepareReport());
  const int allPages = report.EMFPages->Count();

  int ended = 0;
  report.OnEndPage = [&](int) { ++ended; };
  CancelAtPageTwo();
  EXPECT_FALSE(report.PrepareReport());
  EXPECT_FALSE(seenLine.empty()) << "Cancel was never pressed";
  EXPECT_TRUE(report.Terminated);
  EXPECT_LT(ended, allPages);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(TemplateBytes(), before);

  // The next build is not stopped by the cancel before it.
  report.OnEndPage = nullptr;
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(report.EMFPages->Count(), allPages);
}

TEST_F(ProgressWindow, CancelStopsAnExportAndWritesNoFile) {
  ASSERT_TRUE(report.PrepareReport());
  TvrTextExport filter;
  filter.ShowDialog = false;
  AnsiString name = exportFile;
  CancelAtPageTwo();
  EXPECT_FALSE(report.ExportTo(filter, name));
  EXPECT_FALSE(seenLine.empty()) << "Cancel was never pressed";
  EXPECT_FALSE(FileExists(exportFile));

  // Without a cancel the same export writes every page.
  name = exportFile;
  EXPECT_TRUE(report.ExportTo(filter, name));
  EXPECT_TRUE(FileExists(exportFile));
}

// The workbook writer's window over a real report: the filters' Qt window,
// its bar and Cancel shown, one phase after another with its own text
// (workbook_progress.png, for a look, in the cells phase); Cancel pressed
// in the cells phase stops the writer and leaves no workbook.
class TSteppedProgress : public TQtProgress {
 public:
  std::function<void(TQtProgress&)> OnStep;
  void SetPosition(int value) override {
    const bool step = value > Position();
    TQtProgress::SetPosition(value);
    if (step && OnStep) OnStep(*this);
  }
};

TEST_F(ProgressWindow, WorkbookWriterShowsItsPhasesAndCancels) {
  ASSERT_TRUE(report.PrepareReport());
  const AnsiString file = FromDiskPath("/tmp/vessa-progress-" + std::to_string(getpid()) + ".xlsx");
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "whole");
    std::vector<AnsiString> texts;
    QImage shot;
    bool pressed = false;
    SetProgressFactory([&] {
      auto p = std::make_unique<TSteppedProgress>();
      p->OnStep = [&](TQtProgress& w) {
        if (texts.empty() || texts.back() != w.Message()) texts.push_back(w.Message());
        if (w.Message() != LoadLocaleStr(kExcelObjectsText) || !shot.isNull()) return;
        EXPECT_TRUE(w.Window().Bar->isVisible());
        EXPECT_TRUE(w.Window().CancelBtn->isVisible());
        shot = w.Window().grab().toImage();
        if (cancel) {
          w.Window().CancelBtn->click();
          pressed = true;
        }
      };
      return p;
    });
    TvrOLEExcelExport xlsx;
    xlsx.ShowDialog = false;
    AnsiString name = file;
    const bool ok = report.ExportTo(xlsx, name);
    SetProgressFactory(nullptr);
    EXPECT_EQ(ok, !cancel);
    EXPECT_EQ(FileExists(file), !cancel);
    EXPECT_EQ(pressed, cancel);
    DeleteFile(file);
    // The grid's window and the writer's rows share the wait text; then the
    // columns, the styles and the cells, each with its own.
    EXPECT_EQ(texts, (std::vector<AnsiString>{LoadLocaleStr(kIEWaitText), LoadLocaleStr(kExcelColumnsText),
                                              LoadLocaleStr(kExcelStylesText), LoadLocaleStr(kExcelObjectsText)}));
    ASSERT_FALSE(shot.isNull());
    if (!cancel) EXPECT_TRUE(shot.save(QString(VESSA_BINARY_DIR) + "/workbook_progress.png"));
  }
}

// An export filter that fails on its third page.
class TFailingExport : public TvrTextExport {
 public:
  void BeginPage() override {
    if (++pages == 3) throw Exception("disk full");
    TvrTextExport::BeginPage();
  }
  int pages = 0;
};

TEST_F(ProgressWindow, AFailureOfTheWorkReachesTheCallerAfterTheWindowCloses) {
  ASSERT_TRUE(report.PrepareReport());
  TFailingExport filter;
  filter.ShowDialog = false;
  AnsiString name = exportFile;
  EXPECT_THROW(report.ExportTo(filter, name), Exception);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(FileExists(exportFile));
}

TEST_F(ProgressWindow, Picture) {
  TQtProgressForm& form = dynamic_cast<TQtProgressForm&>(EngineGlobals().BuildProgressForm());
  QImage shot;
  report.OnEndPage = [&](int n) {
    if (n == 3 && form.Window()) {
      form.Window()->Label2->setText(ToQString(Utf8ToCp936("第 3 页")));
      shot = form.Window()->grab().toImage();
    }
  };
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(278, 106));
  EXPECT_TRUE(shot.save(QString(VESSA_BINARY_DIR) + "/progress_window.png"));
}

// The export filters' small window: message placed by whether the bar
// shows, the bar kept within its range, Cancel terminating and closing, and
// its body dragging it.
TEST(FilterProgress, BarMessageCancelAndDrag) {
  testing::StartEngineWindowTests();
  std::unique_ptr<TvrProgress> made = CreateProgress();
  auto* p = dynamic_cast<TQtProgress*>(made.get());
  ASSERT_NE(p, nullptr);
  TvrProgressPanel& w = p->Window();

  p->Execute(10, "reading", true, false);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.LMessage->y(), 35);
  EXPECT_FALSE(w.Bar->isVisible());
  EXPECT_TRUE(w.CancelBtn->isVisible());
  EXPECT_EQ(w.LMessage->text(), "reading");

  p->Execute(3, "cells", false, true);
  EXPECT_EQ(w.LMessage->y(), 15);
  EXPECT_TRUE(w.Bar->isVisible());
  EXPECT_FALSE(w.CancelBtn->isVisible());
  for (int i = 0; i < 5; ++i) p->Tick();
  EXPECT_EQ(p->Position(), 5);
  EXPECT_EQ(w.Bar->value(), 3);  // clamped by the bar
  EXPECT_TRUE(w.grab().save(QString(VESSA_BINARY_DIR) + "/filter_progress.png"));

  const QPoint start = w.pos();
  const QPointF at = w.mapToGlobal(QPointF(40, 20));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, 20), at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
  QMouseEvent drag(QEvent::MouseMove, QPointF(70, 45), at + QPointF(30, 25), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&w, &drag);
  EXPECT_EQ(w.pos(), start + QPoint(30, 25));

  p->Execute(3, "again", true, true);
  w.CancelBtn->click();
  EXPECT_TRUE(p->Terminated());
  EXPECT_FALSE(w.isVisible());
  p->Execute(3, "again", true, true);
  EXPECT_FALSE(p->Terminated());  // a new run starts afresh
}

}  // namespace
}  // namespace vr
