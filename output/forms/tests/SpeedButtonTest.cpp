// The tool button and the edit box with a button: glyph counts taken from a
// bitmap's shape, the shared image lists, the state images, the layout of
// glyph and caption, latching groups, the flat button's grey glyph under
// and away from the pointer, a drawn picture's own transparency, and a
// picture of a row of buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"

namespace vr {
namespace {

class SpeedButtons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartFormsTestApplication(); }
};

// A glyph bitmap of `count` images of w × h: a coloured square on olive.
QImage Glyph(int w, int h, int count = 1) {
  QImage img(w * count, h, QImage::Format_RGB32);
  img.fill(kInitialTransparentColor);
  const QColor inks[] = {QColor(200, 0, 0), QColor(0x80, 0x80, 0x80), QColor(0, 0, 200), QColor(0, 160, 0)};
  for (int i = 0; i < count; ++i) {
    QPainter p(&img);
    p.fillRect(i * w + 3, 3, w - 6, h - 6, inks[i % 4]);
  }
  return img;
}

void Mouse(QWidget& w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

TEST_F(SpeedButtons, GlyphCountFollowsTheBitmapsShape) {
  struct Case {
    int width, height, before, after;
  };
  for (const Case& c : {Case{64, 16, 1, 4}, Case{80, 16, 2, 1}, Case{20, 16, 3, 3}, Case{32, 16, 1, 2}}) {
    TvrSpeedButton b;
    b.SetNumGlyphs(c.before);
    b.SetGlyph(QImage(c.width, c.height, QImage::Format_RGB32));
    EXPECT_EQ(b.NumGlyphs(), c.after) << c.width << "x" << c.height;
  }
  TvrSpeedButton b;
  b.SetNumGlyphs(9);
  EXPECT_EQ(b.NumGlyphs(), 4);
  b.SetGlyph(Glyph(16, 16));
  EXPECT_EQ(b.GlyphHolder().TransparentColor(), kInitialTransparentColor);  // the bottom-left pixel
}

// Buttons of one glyph size share one list; a state image is derived once,
// a down request on one or two images is the up image, and the list and
// the cache go when the last holder does.
TEST_F(SpeedButtons, StateImagesAreDerivedOnceInASharedList) {
  {
    TvrSpeedButton a, b, c;
    a.SetGlyph(Glyph(16, 16));
    b.SetGlyph(Glyph(16, 16, 2));
    c.SetGlyph(Glyph(20, 20, 4));
    TButtonGlyph &ga = a.GlyphHolder(), &gb = b.GlyphHolder(), &gc = c.GlyphHolder();
    const int aDown = ga.CreateButtonGlyph(bsDown);
    EXPECT_EQ(aDown, ga.CreateButtonGlyph(bsUp));
    const int bDown = gb.CreateButtonGlyph(bsDown);
    EXPECT_EQ(bDown, gb.Index(bsUp));
    EXPECT_NE(gc.CreateButtonGlyph(bsDown), gc.CreateButtonGlyph(bsUp));
    EXPECT_EQ(ga.GlyphList(), gb.GlyphList());
    EXPECT_NE(ga.GlyphList(), gc.GlyphList());
    EXPECT_EQ(TGlyphCache::Existing()->ListCount(), 2);
    EXPECT_EQ(ga.GlyphList()->Count, 2);

    // The up image: olive is see-through, the drawn square kept.
    QImage up = ga.StateImage(bsUp);
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
    EXPECT_EQ(up.pixelColor(8, 8), QColor(200, 0, 0));
    // Inactive: grey of (77 R + 150 G + 29 B) >> 8.
    EXPECT_EQ(ga.StateImage(bsInactive).pixelColor(8, 8), QColor(60, 60, 60));
    // Disabled from a drawn second image: its grey becomes the shadow colour.
    EXPECT_EQ(gb.StateImage(bsDisabled).pixel(8, 8) | 0xFF000000, QApplication::palette().color(QPalette::Dark).rgb());
    // Disabled from one image: embossed, no ink of the glyph left.
    QImage embossed = ga.StateImage(bsDisabled);
    EXPECT_EQ(embossed.pixel(8, 8) | 0xFF000000, QApplication::palette().color(QPalette::Dark).rgb());

    // A new glyph releases the images; a released index is taken again.
    const int released = ga.Index(bsUp);
    a.SetGlyph(Glyph(16, 16));
    EXPECT_EQ(ga.Index(bsUp), -1);
    EXPECT_EQ(gb.GlyphList()->Count, 2);
    EXPECT_EQ(ga.CreateButtonGlyph(bsExclusive), released);
    EXPECT_EQ(ga.GlyphList(), gb.GlyphList());
    // An empty glyph derives nothing.
    TvrSpeedButton none;
    EXPECT_EQ(none.GlyphHolder().CreateButtonGlyph(bsUp), -1);
  }
  EXPECT_EQ(TGlyphCache::Existing(), nullptr);
}

TEST_F(SpeedButtons, GlyphAndCaptionLayout) {
  struct Case {
    TButtonLayout layout;
    QSize client, glyph, text;
    int margin, spacing;
    QPoint glyphAt, textAt;
  };
  const QSize g(16, 16), t(20, 13), none(0, 0);
  for (const Case& c : std::initializer_list<Case>{
           {blGlyphLeft, {60, 22}, g, t, -1, -1, {8, 3}, {32, 5}},     // margin = spacing = 8
           {blGlyphLeft, {60, 22}, g, t, -1, 4, {10, 3}, {30, 5}},     // (60-16-4-20+1) div 2
           {blGlyphLeft, {60, 22}, g, t, 2, -1, {2, 3}, {29, 5}},      // spacing (60-2-16-20) div 2
           {blGlyphRight, {60, 22}, g, t, 3, 4, {41, 3}, {17, 5}},
           {blGlyphTop, {40, 50}, g, t, 2, 4, {12, 2}, {10, 22}},
           {blGlyphBottom, {40, 50}, g, t, 2, 4, {12, 32}, {10, 15}},
           {blGlyphLeft, {22, 22}, g, none, -1, 4, {3, 3}, {19, 11}},  // no caption: no spacing
       }) {
    TButtonPlacement at = CalcButtonLayout(c.client, c.glyph, c.text, c.layout, c.margin, c.spacing);
    EXPECT_EQ(at.glyph, c.glyphAt) << c.layout << " " << c.margin << " " << c.spacing;
    EXPECT_EQ(at.text, c.textAt) << c.layout << " " << c.margin << " " << c.spacing;
  }
}

TEST_F(SpeedButtons, GroupsLatchOneButtonDown) {
  QWidget bar;
  TvrSpeedButton lone(&bar), a(&bar), b(&bar), other(&bar);
  lone.SetDown(true);
  EXPECT_FALSE(lone.Down());  // no group: never down
  a.SetGroupIndex(1);
  b.SetGroupIndex(1);
  other.SetGroupIndex(2);
  a.SetDown(true);
  other.SetDown(true);
  EXPECT_EQ(a.State(), bsExclusive);
  b.SetDown(true);
  EXPECT_FALSE(a.Down());
  EXPECT_TRUE(b.Down());
  EXPECT_TRUE(other.Down());
  b.SetDown(false);  // AllowAllUp off: code cannot raise the last one
  EXPECT_TRUE(b.Down());
  a.SetAllowAllUp(true);  // told to the whole group
  EXPECT_TRUE(b.AllowAllUp());
  b.SetDown(false);
  EXPECT_FALSE(b.Down());

  // Pressing and releasing inside toggles a group button and clicks it;
  // a release outside does not.
  int clicks = 0;
  a.OnClick = [&](TvrSpeedButton*) { ++clicks; };
  Mouse(a, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(a.State(), bsDown);
  Mouse(a, QEvent::MouseMove, {50, 5});
  EXPECT_EQ(a.State(), bsUp);
  Mouse(a, QEvent::MouseButtonRelease, {50, 5});
  EXPECT_EQ(clicks, 0);
  Mouse(a, QEvent::MouseButtonPress, {5, 5});
  Mouse(a, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(a.Down());
  Mouse(b, QEvent::MouseButtonPress, {5, 5});
  Mouse(b, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_TRUE(b.Down());
  EXPECT_FALSE(a.Down());
}

TEST_F(SpeedButtons, AFlatButtonIsGreyUntilThePointerEnters) {
  TvrSpeedButton b;
  b.SetFlat(true);
  b.SetGlyph(Glyph(16, 16));
  b.resize(24, 24);
  int entered = 0, left = 0;
  b.OnMouseEnter = [&](TvrSpeedButton*) { ++entered; };
  b.OnMouseLeave = [&](TvrSpeedButton*) { ++left; };
  const QColor face = QApplication::palette().color(QPalette::Button);
  QImage away = b.grab().toImage();
  EXPECT_EQ(away.pixelColor(12, 12), QColor(60, 60, 60));  // the grey glyph
  EXPECT_EQ(away.pixelColor(0, 0), face);                  // no frame
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&b, &enter);
  QImage over = b.grab().toImage();
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(over.pixelColor(12, 12), QColor(200, 0, 0));
  EXPECT_EQ(over.pixelColor(0, 0), QApplication::palette().color(QPalette::Light));  // raised frame
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&b, &leave);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(b.MouseInControl());
  // The shared bitmaps go with the last button and come back at a paint.
  EXPECT_TRUE(TvrSpeedButton::SharedBitmapsExist());
}

// A drawn picture carries its own transparency: no colour of it is taken
// for the ground, even black, whatever lies in the bottom-left corner.
TEST_F(SpeedButtons, APictureWithItsOwnTransparencyKeepsItInEveryState) {
  // A red frame around a white inside, on nothing.
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter(&picture).fillRect(4, 4, 8, 8, QColor(200, 0, 0));
  QPainter(&picture).fillRect(5, 5, 6, 6, Qt::white);
  TButtonGlyph glyph;
  glyph.SetGlyph(picture);
  ASSERT_EQ(glyph.NumGlyphs(), 1);
  const QImage up = glyph.StateImage(bsUp), grey = glyph.StateImage(bsInactive), off = glyph.StateImage(bsDisabled);
  EXPECT_EQ(up.pixelColor(4, 4), QColor(200, 0, 0));
  EXPECT_EQ(up.pixelColor(7, 7), QColor(Qt::white));
  EXPECT_EQ(qAlpha(up.pixel(0, 15)), 0);
  EXPECT_EQ(grey.pixelColor(4, 4), QColor(60, 60, 60));
  EXPECT_EQ(qAlpha(grey.pixel(2, 2)), 0);
  // Disabled: the frame's dark pixels in the shadow colour and, a pixel
  // down and right, in the highlight colour; the white inside leaves none.
  const QColor shadow = QApplication::palette().color(QPalette::Dark);
  const QColor light = QApplication::palette().color(QPalette::Light);
  EXPECT_EQ(off.pixelColor(4, 4).rgb(), shadow.rgb());
  EXPECT_EQ(off.pixelColor(5, 5).rgb(), light.rgb());
  EXPECT_EQ(off.pixelColor(12, 12).rgb(), light.rgb());
  EXPECT_EQ(qAlpha(off.pixel(7, 7)), 0);
  EXPECT_EQ(qAlpha(off.pixel(0, 15)), 0);
  // A bitmap kept with alpha but opaque throughout is keyed as before.
  QImage opaque = Glyph(16, 16).convertToFormat(QImage::Format_ARGB32);
  TButtonGlyph keyed;
  keyed.SetGlyph(opaque);
  EXPECT_EQ(qAlpha(keyed.StateImage(bsUp).pixel(0, 15)), 0) << "the olive ground is transparent";
  EXPECT_EQ(keyed.StateImage(bsUp).pixelColor(8, 8), QColor(200, 0, 0));
  // On a button the ground is the face.
  TvrSpeedButton b;
  b.SetGlyph(picture);
  b.resize(22, 22);
  const QImage shown = b.grab().toImage();
  EXPECT_EQ(shown.pixelColor(3 + 4, 3 + 4), QColor(200, 0, 0));
  EXPECT_EQ(shown.pixelColor(3 + 1, 3 + 1), QApplication::palette().color(QPalette::Button));
}

TEST_F(SpeedButtons, TheComboEditsButtonSitsAtItsRightEnd) {
  QWidget form;
  TvrComboEdit edit(&form);
  edit.resize(120, 21);
  form.show();
  EXPECT_EQ(edit.ButtonPanel()->geometry(), QRect(120 - 21 + 2, 2, 17, 17));
  EXPECT_EQ(edit.Button()->geometry(), QRect(0, 0, 17, 17));
  int clicks = 0;
  edit.OnButtonClick = [&](TvrComboEdit* sender) {
    EXPECT_EQ(sender, &edit);
    ++clicks;
  };
  edit.Button()->Click();
  EXPECT_EQ(clicks, 1);
  edit.SetButtonEnabled(false);
  EXPECT_FALSE(edit.Button()->isEnabled());
  edit.SetButtonEnabled(true);
  edit.setEnabled(false);
  EXPECT_FALSE(edit.Button()->isEnabled());
  edit.setEnabled(true);
  EXPECT_TRUE(edit.Button()->isEnabled());
}

// A row of buttons in their states, written for a person to look at.
TEST_F(SpeedButtons, PictureOfARowOfButtons) {
  QWidget bar;
  bar.resize(330, 60);
  bar.setAutoFillBackground(true);
  std::vector<std::unique_ptr<TvrSpeedButton>> buttons;
  auto add = [&](int x, int w, const char* caption, bool flat, int images) {
    auto b = std::make_unique<TvrSpeedButton>(&bar);
    b->setGeometry(x, 6, w, 24);
    b->SetFlat(flat);
    b->SetGlyph(Glyph(16, 16, images));
    b->SetCaption(caption);
    buttons.push_back(std::move(b));
    return buttons.back().get();
  };
  add(4, 24, "", false, 1);
  add(32, 24, "", true, 1);                         // flat, grey away from the pointer
  add(60, 24, "", false, 1)->setEnabled(false);     // embossed
  add(88, 24, "", false, 2)->setEnabled(false);     // drawn disabled image
  TvrSpeedButton* latched = add(116, 24, "", false, 1);
  latched->SetGroupIndex(1);
  latched->SetDown(true);
  TvrSpeedButton* flatLatched = add(144, 24, "", true, 1);
  flatLatched->SetGroupIndex(2);
  flatLatched->SetDown(true);
  add(172, 70, "Print", false, 1);
  add(246, 80, "Disabled", false, 1)->setEnabled(false);
  TvrComboEdit edit(&bar);
  edit.setGeometry(4, 34, 200, 21);
  edit.SetGlyph(Glyph(12, 12));
  edit.setText("report.lrf");
  const QString path = QString(VESSA_BINARY_DIR) + "/speed_buttons.png";
  ASSERT_TRUE(bar.grab().toImage().scaled(660, 120).save(path));
}

}  // namespace
}  // namespace vr
