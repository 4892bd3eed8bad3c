// TRenderWriter: the small drawing interface through which the PDF export
// filter puts report objects on a page. Coordinates are page units with y
// downward, except text positions, which are in hundredths of a page unit.
#pragma once

#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TGraphic;

class TRenderWriter : public TObject {
 public:
  VR_CLASS_NAME(TRenderWriter)
  int LineWidth = 0;    // for Line and Rectangle, page units
  TColor PenColor = 0;  // for Line and Rectangle
  // For TextOut: the paragraph direction of a line is right to left (a
  // text object's right-to-left reading). A line in a right-to-left script
  // is written in visual order either way.
  bool RightToLeftReading = false;

  virtual void Line(int x, int y, int w, int h) = 0;
  virtual void Rectangle(int x, int y, int w, int h) = 0;
  virtual void FillRect(int x, int y, int w, int h, TColor color) = 0;
  // Text is CP936; the font gives name, pixel height, style and colour.
  virtual void TextOut(int x, int y, const AnsiString& text, const TFont& font) = 0;
  virtual void Draw(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap) = 0;
  virtual void AddLink(const AnsiString& target, int left, int top, int right, int bottom) = 0;
  virtual void AddDestination(const AnsiString& name, int x, int y) = 0;
};

}  // namespace vr
