// TPdfWriter: report drawing onto the current page of a PDF document.
#include "output/TPdfWriter.h"

#include <cstdlib>

#include "engine/TvrView.h"
#include "output/TPdfContext.h"
#include "output/TPdfPage.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

// The sign of the height is dropped, so -16 and 16 give the same size. Converting to double before
// std::abs keeps the lowest int in range.
int TPdfWriter::FontSize(int pixelHeight) { return RoundToEven(std::abs(double(pixelHeight)) * kPdfFontSizePerPixel); }

void TPdfWriter::Line(int x, int y, int w, int h) {
  TPdfPage* page = Context->CurrentPage;
  // Colour and width go out before the path, since PDF allows no state operators between building
  // a path and painting it. The colour is written only on a change, the width on every call.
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
  // AddWord reads the colour, font and size from the context, so both this and SelectFont have to
  // come before it.
  Context->TextColor = ColorToRGB(font.Color);
  // Underline and strike-out do not reach the font selection.
  Context->SelectFont(font.Name, FontSize(font.Height()), (font.Style & fsBold) != 0, (font.Style & fsItalic) != 0);
  Context->CurrentPage->AddWord(WideText(text), x, y);
}

// The result refers to wide_, which the next call overwrites; use it before converting another
// text.
const std::u16string& TPdfWriter::WideText(const AnsiString& text) {
  // Most report text is ASCII, which is the same characters in UTF-16.
  wide_.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // One byte outside ASCII discards what was widened so far and converts the whole text, as a
    // CP936 character can span several bytes.
    if (c >= 0x80) {
      wide_ = Cp936ToUtf16(text);
      return wide_;
    }
    wide_[i] = char16_t(c);
  }
  return wide_;
}

// An empty graphic leaves the page unchanged, and the caller is not told.
void TPdfWriter::Draw(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap) {
  Context->CurrentPage->DrawImage(x, y, w, h, graphic, forceBitmap);
}

void TPdfWriter::AddLink(const AnsiString& target, int left, int top, int right, int bottom) {
  Context->AddLink(target, left, top, right, bottom);
}

void TPdfWriter::AddDestination(const AnsiString& name, int x, int y) { Context->SetDestination(name, x, y); }

}  // namespace vr
