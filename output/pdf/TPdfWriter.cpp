// TPdfWriter: report drawing onto the current page of a PDF document.
#include "output/pdf/TPdfWriter.h"

#include <algorithm>
#include <cstdlib>

#include "engine/TvrView.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TBidi.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

int TPdfWriter::FontSize(int pixelHeight) { return RoundToEven(std::abs(double(pixelHeight)) * kPdfFontSizePerPixel); }

void TPdfWriter::Line(int x, int y, int w, int h) {
  TPdfPage* page = Context->CurrentPage;
  page->SetStrokeColor(PenColor);
  page->SetLineWidth(LineWidth);
  page->Line(x, y, w, h);
}

void TPdfWriter::Rectangle(int x, int y, int w, int h) {
  TPdfPage* page = Context->CurrentPage;
  page->SetStrokeColor(PenColor);
  page->SetLineWidth(LineWidth);
  page->StrokeRect(x, y, w, h);
}

void TPdfWriter::FillRect(int x, int y, int w, int h, TColor color) {
  TPdfPage* page = Context->CurrentPage;
  page->SetFillColor(color);
  page->FillRect(x, y, w, h);
}

void TPdfWriter::TextOut(int x, int y, const AnsiString& text, const TFont& font) {
  Context->TextColor = ColorToRGB(font.Color);
  // Underline and strike-out do not reach the font selection: they are
  // strokes of their own (TextStrokes).
  if (const int height = font.Height(); height != lastPixelHeight_) {
    lastFontSize_ = FontSize(height);
    lastPixelHeight_ = height;
  }
  Context->SelectFont(font.Name, lastFontSize_, (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
  // Most report text is ASCII, which is the same characters in UTF-16 and
  // has no right-to-left character: it goes to the page as it is. Other
  // text in UTF-16, a right-to-left line in the order it is drawn.
  int width;
  if (IsAscii(text)) {
    width = Context->CurrentPage->AddAsciiWord(text, x, y);
  } else {
    wide_ = Cp936ToUtf16(text);
    VisualText(text, font);
    width = Context->CurrentPage->AddWord(wide_, x, y);
  }
  if (font.Style & (fsUnderline | fsStrikeOut)) TextStrokes(x, y, width, font);
}

void TPdfWriter::BeginTextClip(double x, double y, double w, double h) {
  Context->CurrentPage->AddWordState(Format(" q %.2f %.2f %.2f %.2f re W n", x, y, w, h));
}

void TPdfWriter::EndTextClip() { Context->CurrentPage->AddWordState(" Q"); }

void TPdfWriter::TextStrokes(int x, int y, int width, const TFont& font) {
  // The face's own underline and strike-out lines, as the layout service
  // measures them for the font, scaled from its em to the text's size, over
  // the width the text takes on the page.
  const TFontMetrics m = TTextMetrics::Instance().Metrics(font);
  if (m.EmPixels <= 0) return;
  const double size = Context->FontSize;
  const double perPixel = size / m.EmPixels;
  const double left = x / 100.0, length = size * width / 1000.0;
  if (length <= 0) return;
  const double baseline = y / 100.0 + Context->TextAscent();
  const double thickness = std::max(m.UnderlineThickness * perPixel, kPdfThinnestStroke);
  TPdfPage* page = Context->CurrentPage;
  page->SetFillColor(Context->TextColor);
  // The underline position is the middle of its stroke, below the
  // baseline; the strike-out position is the top of its stroke, above it.
  if (font.Style & fsUnderline)
    page->FillBar(left, baseline + m.UnderlinePosition * perPixel - thickness / 2, length, thickness);
  if (font.Style & fsStrikeOut) page->FillBar(left, baseline - m.StrikeOutPosition * perPixel, length, thickness);
}

bool TPdfWriter::VisualText(const AnsiString& text, const TFont& font) {
  bool rtl = false;
  for (char16_t c : wide_)
    if (c >= 0x0590 && !(c >= 0xD800 && c < 0xE000) && IsRightToLeftCharacter(c)) {
      rtl = true;
      break;
    }
  if (!rtl) return false;
  const TTextLayout layout = TTextMetrics::Instance().Layout(font, text, RightToLeftReading);
  std::u16string visual;
  visual.reserve(wide_.size());
  auto put = [&visual](char32_t c) {
    if (c >= 0x10000) {
      c -= 0x10000;
      visual += char16_t(0xD800 + (c >> 10));
      visual += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      visual += char16_t(c);
    }
  };
  if (layout.Visual.size() == layout.Glyphs.size()) {
    for (int i : layout.Visual) put(layout.Glyphs[static_cast<size_t>(i)].Drawn);
  } else {
    for (const TGlyphPlacement& g : layout.Glyphs) put(g.Drawn ? g.Drawn : g.Code);
  }
  wide_ = std::move(visual);
  return true;
}

void TPdfWriter::Draw(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap) {
  Context->CurrentPage->DrawImage(x, y, w, h, graphic, forceBitmap);
}

void TPdfWriter::AddLink(const AnsiString& target, int left, int top, int right, int bottom) {
  Context->AddLink(target, left, top, right, bottom);
}

void TPdfWriter::AddDestination(const AnsiString& name, int x, int y) { Context->SetDestination(name, x, y); }

}  // namespace vr
