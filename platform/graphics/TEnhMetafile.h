// TEnhMetafile: a stored Windows metafile (enhanced, or the older 16-bit kind
// where a picture holds one), read into the records it is played by.
//
// The stored bytes stay with the picture (TPicture); this is what they mean
// for drawing. Both kinds are read into one vocabulary, the enhanced
// metafile's record types: a 16-bit metafile's records are turned into their
// enhanced counterparts (its object table into explicit indices, a placeable
// header into the frame). Records that no player draws are skipped by their
// sizes when read and are not kept.
//
// Two players walk the same records: DrawOn (the screen, printers, raster
// images and our recording canvas) and the PDF page's metafile playback
// (output/pdf/TPdfPage), so a stored picture draws the same everywhere. Both place
// it through FrameTransform and keep its pens, brushes and fonts in one
// TEmfObjects table.
//
// Reading checks every size against the bytes there are: a truncated or lying
// record raises EInvalidGraphic, and nothing is allocated beyond the input's
// own length.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TGraphic.h"

namespace vr {

// Enhanced-metafile record types that are played.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_EOF = 14,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETTEXTCOLOR = 24,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_RECTANGLE = 43,
  EMR_LINETO = 54,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_BITBLT = 76,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYGON16 = 86,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
};

inline constexpr int kAlternateFill = 1;  // polygon fill modes
inline constexpr int kWindingFill = 2;

// One played record. Which fields hold what depends on Type:
//   header: Rect = the frame (0.01 mm)
//   window / viewport extent: A, B = cx, cy
//   fill mode: A; text colour: A (0x00BBGGRR)
//   move to, line to: A, B = x, y
//   select, delete object: Index
//   create pen: Index, Style, Width, Color; brush: Index, Style, Color, Hatch
//   create font: Index, FaceName, Height (em height, logical units), Bold, Italic
//   rectangle: Rect; bit-block transfer: Rect = x, y, x + cx, y + cy
//   text: Rect = bounds (may be empty), A, B = reference point, Text
//   polygon, Bézier to: Points; poly-polyline, poly-polygon: Points, Counts
struct TEmfRecord {
  uint32_t Type = 0;
  TRect Rect;
  int A = 0, B = 0;
  uint32_t Index = 0;
  uint32_t Style = 0, Hatch = 0;
  int Width = 0;
  TColor Color = 0;
  int Height = 0;
  bool Bold = false, Italic = false;
  AnsiString FaceName;  // the system's text
  std::u16string Text;
  std::vector<TPoint> Points;
  std::vector<uint32_t> Counts;
  // Where a text record is drawn: its bounds' top-left corner, or its
  // reference point when the bounds are empty (not known to the writer).
  TPoint TextOrigin() const;
};

// A pen, brush or font of a metafile's object table.
struct TEmfObject {
  enum TKind : uint8_t { okNone, okPen, okBrush, okFont } Kind = okNone;
  TColor Color = 0;
  int Width = 0;  // pen
  AnsiString FaceName;  // font
  int Height = 0;
  bool Bold = false, Italic = false;
};

// The object table of one playback: create records put objects at their
// index (replacing what was there), a delete record leaves them in place.
class TEmfObjects {
 public:
  // Takes a create record; answers whether r was one.
  bool Take(const TEmfRecord& r);
  // The object at an index; null for stock objects and free indices.
  const TEmfObject* Find(uint32_t index) const;

 private:
  std::map<uint32_t, TEmfObject> objects_;
};

class TEnhMetafile : public TGraphic {
 public:
  // Reads an enhanced metafile or a 16-bit one (placeable or plain); raises
  // EInvalidGraphic for anything else or for damaged bytes.
  static TEnhMetafile Read(std::string_view bytes);

  // Size in pixels at 96 per inch, from the frame.
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Plays the records onto the canvas, scaled into dest. The canvas's tools
  // and transform are put back afterwards.
  void DrawOn(TCanvas& canvas, const TRect& dest) const override;

  // Logical metafile units to the units of a destination rectangle: the
  // frame (0.01 mm) stretched over dest.
  TTransform FrameTransform(const TRect& dest) const;

  std::vector<TEmfRecord> Records;  // up to the end-of-file record, which is not kept
  TRect Frame;                      // 0.01 mm
  double UnitX = 0, UnitY = 0;      // 0.01 mm per logical unit

 private:
  int width_ = 0, height_ = 0;
};

}  // namespace vr
