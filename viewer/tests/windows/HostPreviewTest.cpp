// The report host shows its report in the preview window: the sample
// template over a data packet, prepared by the host and drawn by the Qt
// preview (offscreen), caught as a picture while the window is up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTimer>

#include "engine/TvrEMFPages.h"
#include "output/forms/EngineWindows.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "hosts/tests/SampleHost.h"
#include "platform/ui/tests/ImageInk.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;
using namespace vr::testing;

TEST(HostPreview, ShowReportPreparesAndPreviewsTheSampleTemplate) {
  EnsureTestApplication("vessa_viewer_window_tests");
  InstallQtGraphics();
  InstallQtEngineWindows();
  TSampleRun run;
  TSampleHost& host = *run.Host;
  host.LoadTemplateFile(SampleTemplate("order-lines.lrf"));
  host.BaseReport->Title = "Order lines";
  const QString picture = QString::fromUtf8(VESSA_BINARY_DIR "/viewer-host-preview.png");
  QFile::remove(picture);
  bool busyWhileShown = false;
  int shownPages = 0;
  // The window is caught as soon as it shows its pages (looked for every
  // 50 ms while ShowReport runs its loop); after kBoundMs every window is
  // closed and the test fails.
  constexpr int kBoundMs = 120000;
  QTimer look;
  QElapsedTimer waited;
  waited.start();
  bool gaveUp = false;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TQtPreviewForm*>(w);
          form && form->isVisible() && form->Pages() && form->Pages()->Count() > 0) {
        look.stop();
        busyWhileShown = host.Busy;
        shownPages = form->Pages() ? form->Pages()->Count() : 0;
        form->grab().save(picture, "PNG");
        form->close();
        return;
      }
    if (waited.elapsed() > kBoundMs) {
      look.stop();
      gaveUp = true;
      for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    }
  });
  look.start(50);
  host.ShowReport();
  EXPECT_FALSE(gaveUp) << "the preview window did not show within " << kBoundMs / 1000 << " s";
  EXPECT_TRUE(host.Prepared);
  EXPECT_FALSE(host.Busy);
  EXPECT_TRUE(busyWhileShown);
  EXPECT_EQ(shownPages, 1);
  QImage image(picture);
  ASSERT_FALSE(image.isNull());
  // The page shows text: a good share of dark pixels somewhere on it.
  EXPECT_GT(vr::testing::DarkPixels(image, 80), 200);
}
