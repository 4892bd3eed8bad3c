// TPdfWriter: the drawing interface of the PDF export on a document
// context: each operation goes to the context's current page or to the
// context itself.
#pragma once

#include <string>

#include "output/TRenderWriter.h"

namespace vr {

class TPdfContext;

// Points per screen pixel of a font height (596 / 753): a font of pixel
// height h is selected at round(|h| x this) PDF units.
inline constexpr double kPdfFontSizePerPixel = 0.7915006640106241;

// The thinnest underline or strike-out stroke drawn, in page units.
inline constexpr double kPdfThinnestStroke = 0.25;

class TPdfWriter : public TRenderWriter {
 public:
  VR_CLASS_NAME(TPdfWriter)
  explicit TPdfWriter(TPdfContext& context) : Context(&context) {}

  void Line(int x, int y, int w, int h) override;
  void Rectangle(int x, int y, int w, int h) override;
  void FillRect(int x, int y, int w, int h, TColor color) override;
  void TextOut(int x, int y, const AnsiString& text, const TFont& font) override;
  void Draw(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap) override;
  void AddLink(const AnsiString& target, int left, int top, int right, int bottom) override;
  void AddDestination(const AnsiString& name, int x, int y) override;

  // Clips the text added after it, until EndTextClip, to a rectangle in
  // page units (y downward): the text is written at the end of the
  // document, so the clip goes with the page's words.
  void BeginTextClip(double x, double y, double w, double h);
  void EndTextClip();

  // The PDF font size of a font's pixel height.
  static int FontSize(int pixelHeight);

  TPdfContext* Context;  // not owned

 private:
  // Underline and strike-out of a text drawn at (x, y) (hundredths of a page
  // unit, its top-left corner) whose width is `width` thousandths of the em.
  void TextStrokes(int x, int y, int width, const TFont& font);
  // The characters of a line as they are drawn from left to right (the
  // layout's visual order and joined forms); false, leaving wide_ as it is,
  // for a line without right-to-left characters.
  bool VisualText(const AnsiString& text, const TFont& font);
  std::u16string wide_;  // the text of a line that is not all ASCII, in UTF-16
  // The font size of the last pixel height drawn (the texts of a report
  // share a few heights); FontSize(0) is 0.
  int lastPixelHeight_ = 0, lastFontSize_ = 0;
};

}  // namespace vr
