// The headless backend starts Qt only when a bitmap is drawn, on the
// offscreen platform whatever the environment names, and leaves the
// program's locale as it was. One test: the steps depend on each other and
// on a process that has not started Qt yet.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/headless/HeadlessGraphics.h"

namespace vr {
namespace {

TEST(HeadlessGraphics, StartsQtOnTheFirstBitmapOnly) {
  // A display that does not exist: a platform taken from here would fail.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", ":4711", 1);
  std::setlocale(LC_ALL, "C");
  InstallHeadlessGraphics();
  InstallHeadlessGraphics();
  EXPECT_TRUE(CanDrawIntoBitmaps());
  EXPECT_FALSE(HeadlessGraphicsStarted());
  EXPECT_EQ(QCoreApplication::instance(), nullptr);

  // A bitmap that is only made, copied and saved draws nothing.
  TBitmap plain(3, 2, clRed);
  TBitmap copy = plain;
  EXPECT_EQ(copy.Pixel(2, 1), clRed);
  EXPECT_FALSE(HeadlessGraphicsStarted());

  // Setting a locale the way Qt's start does must not stay in force.
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::string before = std::setlocale(LC_ALL, nullptr);

  TBitmap bitmap(20, 10, clWhite);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = clBlue;
  canvas.FillRect(TRect{5, 2, 15, 8});
  canvas.Brush.Color = clRed;
  canvas.Ellipse(TRect{0, 0, 4, 4});
  bitmap.Canvas();  // the same canvas; no second start
  ASSERT_TRUE(HeadlessGraphicsStarted());
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);

  TBitmap drawn(20, 10, clWhite);
  drawn.Canvas().Brush.Color = clBlue;
  drawn.Canvas().FillRect(TRect{5, 2, 15, 8});
  EXPECT_EQ(drawn.Pixel(10, 5), clBlue);
  EXPECT_EQ(drawn.Pixel(2, 9), clWhite);
  EXPECT_EQ(bitmap.Pixel(10, 5), clBlue);
}

}  // namespace
}  // namespace vr
