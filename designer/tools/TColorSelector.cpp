// The colour selector and the colour table it shares with the object
// inspector.
#include "designer/tools/TColorSelector.h"

#include <QColorDialog>
#include <QPainter>

#include "engine/TOstraLocalize.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/qt/QtCanvas.h"

namespace vr {

namespace {

// Drops down a palette of tagged buttons and turns a click into a stored colour value. The tag
// carries the data through the class: the constructor files a button in buttons_ under its tag,
// ButtonClick reads the tag back as an index into kColorTable, and ShowColor searches the same
// table to find the button to press. Values are stored as 32-bit integers with red in the low
// byte, and PaintColor translates them just before they are drawn. Color is written before
// OnColorSelected runs, so the handler can read it there.
constexpr int32_t kSystemColorBase = -16777216;  // system colour 0 as expressions read it
constexpr int kTextTransparent = 55229;           // "透明"
constexpr int kTextOtherColors = 55230;           // "其它..."
constexpr int kSelectorWidth = 96, kSelectorHeight = 132;
constexpr int kSquareStep = 22;                   // the colour buttons' pitch and size
constexpr int kButtonGroup = 1;

// A stored colour as the painter takes it: system colours of the table
// (-16777216 + index) become the platform's system colour of that index.
QColor PaintColor(int32_t value) {
  // The cast to unsigned makes the top byte testable: clBtnFace is -16777216 + 15, which is
  // 0xFF00000F, so it becomes system colour 15. clTransparent is 0x1FFFFFFF; its top byte is not
  // FF and it takes the plain path.
  const auto u = static_cast<uint32_t>(value);
  if ((u & 0xFF000000u) == 0xFF000000u) return ToQColor(static_cast<TColor>(kSystemColorFlag | (u & 0xFFu)));
  return ToQColor(static_cast<TColor>(u));
}

// A glyph of the button face colour with a square of `value` outlined in
// the shadow colour; its bottom-left pixel (face) is the transparent colour.
QImage SquareGlyph(int32_t value, int width, int height, int square) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(ToQColor(clBtnFace));
  QPainter p(&img);
  p.setPen(ToQColor(clBtnShadow));
  p.setBrush(PaintColor(value));
  // With a one-pixel pen the outline covers square pixels each way: for 16 it spans 0 to 15.
  // Callers pass a height one larger than the square, so the last row, and with it the bottom-left
  // pixel, keeps the face colour.
  p.drawRect(0, 0, square - 1, square - 1);
  return img;
}

}  // namespace

// The order is part of the contract: entries 0 to 15 are the palette squares, their index being
// the button tag, and clTransparent must stay at index 16. An entry inserted among them would
// shift the squares.
const TColorTableEntry kColorTable[kColorTableCount] = {
    {"clWhite", 16777215},   {"clBlack", 0},          {"clMaroon", 128},
    {"clGreen", 32768},      {"clOlive", 32896},      {"clNavy", 8388608},
    {"clPurple", 8388736},   {"clTeal", 8421376},     {"clGray", 8421504},
    {"clSilver", 12632256},  {"clRed", 255},          {"clLime", 65280},
    {"clYellow", 65535},     {"clBlue", 16711680},    {"clFuchsia", 16711935},
    {"clAqua", 16776960},    {"clTransparent", kTransparentColor},
    {"clScrollBar", kSystemColorBase + 0},         {"clBackground", kSystemColorBase + 1},
    {"clActiveCaption", kSystemColorBase + 2},     {"clInactiveCaption", kSystemColorBase + 3},
    {"clMenu", kSystemColorBase + 4},              {"clWindow", kSystemColorBase + 5},
    {"clWindowFrame", kSystemColorBase + 6},       {"clMenuText", kSystemColorBase + 7},
    {"clWindowText", kSystemColorBase + 8},        {"clCaptionText", kSystemColorBase + 9},
    {"clActiveBorder", kSystemColorBase + 10},     {"clInactiveBorder", kSystemColorBase + 11},
    {"clAppWorkSpace", kSystemColorBase + 12},     {"clHighlight", kSystemColorBase + 13},
    {"clHighlightText", kSystemColorBase + 14},    {"clBtnFace", kSystemColorBase + 15},
    {"clBtnShadow", kSystemColorBase + 16},        {"clGrayText", kSystemColorBase + 17},
    {"clBtnText", kSystemColorBase + 18},          {"clInactiveCaptionText", kSystemColorBase + 19},
    {"clBtnHighlight", kSystemColorBase + 20},     {"cl3DDkShadow", kSystemColorBase + 21},
    {"cl3DLight", kSystemColorBase + 22},          {"clInfoText", kSystemColorBase + 23},
    {"clInfoBk", kSystemColorBase + 24},
};

// Compares the stored integer exactly, so a system colour is found by its negative value and not
// by the colour it paints as. 255 gives 10, clRed.
int ColorTableIndexOfValue(int32_t value) {
  for (int i = 0; i < kColorTableCount; ++i)
    if (kColorTable[i].Value == value) return i;
  return -1;
}

int ColorTableIndexOfName(const AnsiString& name) {
  for (int i = 0; i < kColorTableCount; ++i)
    if (SameText(kColorTable[i].Name, name)) return i;
  return -1;
}

TColorSelector::TColorSelector(QWidget* owner) : QFrame(owner) {
  setObjectName("ColorSelector");
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  resize(kSelectorWidth, kSelectorHeight);
  // The tag is both the index into buttons_ and the "Tag" property that ButtonClick reads, so it
  // must lie in 0 to 17. The selector is the button's parent and frees it.
  auto make = [this](int tag, int x, int y, int w, int h) {
    auto* b = new TvrSpeedButton(this);
    b->setGeometry(x, y, w, h);
    b->SetFlat(true);
    b->SetGroupIndex(kButtonGroup);
    b->SetGrayedInactive(false);
    b->setProperty("Tag", tag);
    b->OnClick = [this](TvrSpeedButton* s) { ButtonClick(s); };
    buttons_[tag] = b;
    return b;
  };
  // Tags run row by row: row 2, column 2 is tag 10, clRed, placed at 48, 48.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      const int tag = r * 4 + c;
      TvrSpeedButton* b = make(tag, c * kSquareStep + 4, r * kSquareStep + 4, kSquareStep, kSquareStep);
      b->SetGlyph(SquareGlyph(kColorTable[tag].Value, 16, 17, 16));
    }
  // The four rows of squares end at 4 + 4 * 22 = 92, where this button starts; its width of 88
  // matches the four columns.
  make(kTransparentTag, 4, 92, 88, 18)->SetCaption(LoadLocaleStr(kTextTransparent));
  OtherBtn = make(kOtherColorTag, 4, 110, 88, 18);
  OtherBtn->SetCaption(LoadLocaleStr(kTextOtherColors));
  hide();
}

TColorSelector::~TColorSelector() = default;

// A palette or transparent click sets Color straight from the tag. The remaining tag opens the
// dialog, and a cancelled dialog returns before Color is touched or the callback runs.
void TColorSelector::ButtonClick(TvrSpeedButton* sender) {
  const int tag = sender->property("Tag").toInt();
  if (tag < kPaletteColorCount) {
    Color = kColorTable[tag].Value;
  } else if (tag == kTransparentTag) {
    Color = kTransparentColor;
  } else {
    hide();
    // Made on first use and kept for later clicks. The member is destroyed before the QFrame base
    // deletes its children, so the dialog is not freed twice although the selector is also its
    // parent.
    if (!dialog_) dialog_ = std::make_unique<QColorDialog>(this);
    dialog_->setOption(QColorDialog::DontUseNativeDialog);
    dialog_->setCurrentColor(PaintColor(Color));
    if (dialog_->exec() != QDialog::Accepted) return;
    const QColor c = dialog_->currentColor();
    Color = static_cast<int32_t>(RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                                     static_cast<uint8_t>(c.blue())));
  }
  hide();
  if (OnColorSelected) OnColorSelected(this);
}

// A value with no square, such as a system colour, leaves tag at -1 and is shown as a small square
// on OtherBtn instead. For 255 button 10 goes down and the null image removes a square left there
// by an earlier call.
void TColorSelector::ShowColor(int32_t value) {
  int tag = -1;
  for (int i = 0; i < kPaletteColorCount; ++i)
    if (kColorTable[i].Value == value) tag = i;
  if (value == kTransparentColor) tag = kTransparentTag;
  if (tag >= 0) {
    buttons_[tag]->SetDown(true);
    OtherBtn->SetGlyph(QImage());
  } else {
    OtherBtn->SetGlyph(SquareGlyph(value, 12, 13, 12));
  }
}

}  // namespace vr
