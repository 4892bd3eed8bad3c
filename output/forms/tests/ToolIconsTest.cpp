// The tool pictures' set: every drawing of it is well formed, drawn on the
// 16-pixel grid the set keeps to, and renders at the buttons' and the tool
// bars' sizes to a picture on a transparent ground; a name the set does not
// hold gives nothing, so a window that names a missing picture is seen.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QSvgRenderer>

#include "output/forms/ToolIcons.h"
#include "output/forms/tests/FormsTestApp.h"

namespace vr {
namespace {

class ToolPictureSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
};

TEST_F(ToolPictureSet, EveryPictureRendersOnATransparentGroundAtEachSize) {
  const QStringList names = ToolIconNames();
  ASSERT_FALSE(names.isEmpty()) << "the set is built into the library";
  for (const QString& name : names) {
    const std::string n = name.toStdString();
    QSvgRenderer file(QStringLiteral(":/vessa/tool-icons/") + name + QStringLiteral(".svg"));
    ASSERT_TRUE(file.isValid()) << n;
    EXPECT_EQ(file.viewBox(), QRect(0, 0, 16, 16)) << n << " is drawn on the set's grid";
    for (int size : {16, 24}) {
      const QImage image = ToolIconImage(n.c_str(), size);
      ASSERT_EQ(image.size(), QSize(size, size)) << n;
      ASSERT_TRUE(image.hasAlphaChannel()) << n;
      int drawn = 0, clear = 0;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          const int a = qAlpha(image.pixel(x, y));
          drawn += a == 255;
          clear += a == 0;
        }
      EXPECT_GE(drawn, 8) << n << " at " << size << " draws something solid";
      EXPECT_GT(clear, 0) << n << " at " << size << " leaves its ground clear";
    }
    const QIcon icon = ToolIcon(n.c_str());
    ASSERT_FALSE(icon.isNull()) << n;
    EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)) && icon.availableSizes().contains(QSize(24, 24))) << n;
  }
}

TEST_F(ToolPictureSet, AMissingPictureIsNothing) {
  for (const char* name : {"no-such-picture", "", "../icons/save"}) {
    EXPECT_TRUE(ToolIconImage(name).isNull()) << name;
    EXPECT_TRUE(ToolIcon(name).isNull()) << name;
  }
  EXPECT_TRUE(ToolIconImage(nullptr).isNull());
  EXPECT_FALSE(ToolIconImage("save").isNull());
}

}  // namespace
}  // namespace vr
