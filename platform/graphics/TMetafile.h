// TMetafile: our own recording of canvas calls, and its replay.
//
// Prepared pages are drawn through it: a page is recorded once on a
// TMetafileCanvas and replayed into the preview, the printer, raster images
// or the PDF writer, at any scale. Text search, the layout matrix of the
// exports and the PDF writer walk Records in order: every record carries the
// tools it was drawn with (a text record its font, a shape its pen and brush),
// so a reader needs no state of its own.
//
// Stream format (little-endian), written and read by SaveToStream and
// LoadFromStream:
//   "VRMF" | u16 version | i32 width | i32 height | u32 record count |
//   records: u8 kind | u32 payload length | payload
// A reader skips records of kinds it does not know.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TGraphic.h"
#include "platform/rtl/Streams.h"

namespace vr {

enum class TMetaRecordKind : uint8_t {
  mrText = 1,        // X, Y, Options, Rect (when HasRect), Text, Dx, Font, Brush
  mrPolyline = 2,    // Points, Pen
  mrPolygon = 3,     // Points, Pen, Brush
  mrRectangle = 4,   // Rect, Pen, Brush
  mrRoundRect = 5,   // Rect, EllipseW, EllipseH, Pen, Brush
  mrEllipse = 6,     // Rect, Pen, Brush
  mrFillRect = 7,    // Rect, Brush
  mrInvertRect = 8,  // Rect
  mrBitmap = 9,      // Rect (destination), Bitmap
  mrClip = 10,       // HasRegion, Region (no region: clip removed)
  mrTransform = 11,  // Transform (relative to the metafile's frame)
};

struct TMetaRecord {
  TMetaRecordKind Kind = TMetaRecordKind::mrText;
  int X = 0, Y = 0;
  unsigned Options = 0;
  bool HasRect = false;
  TRect Rect;
  int EllipseW = 0, EllipseH = 0;
  AnsiString Text;
  std::vector<int> Dx;
  std::vector<TPoint> Points;
  TFont Font;
  TPen Pen;
  TBrush Brush;
  std::shared_ptr<const TBitmap> Bitmap;
  bool HasRegion = false;
  TRegion Region;
  TTransform Transform;
};

class TMetafile : public TGraphic {
 public:
  static constexpr char kMagic[4] = {'V', 'R', 'M', 'F'};
  static constexpr uint16_t kVersion = 1;

  TMetafile() = default;
  TMetafile(int width, int height) : width_(width), height_(height) {}

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  void Clear() { Records.clear(); }

  // Replays the records into dest of the canvas, scaled from the frame
  // (0, 0, Width, Height). The canvas's tools, transform are put back and its
  // clip removed afterwards.
  void Play(TCanvas& canvas, const TRect& dest) const;
  void DrawOn(TCanvas& canvas, const TRect& dest) const override { Play(canvas, dest); }

  void SaveToStream(TStream& s) const;
  // Raises EInvalidGraphic for a damaged or truncated recording; the
  // metafile is unchanged then.
  void LoadFromStream(TStream& s);

  std::vector<TMetaRecord> Records;

 private:
  int width_ = 0, height_ = 0;
};

// A canvas that appends what is drawn on it to a metafile.
class TMetafileCanvas : public TCanvas {
 public:
  explicit TMetafileCanvas(TMetafile& target) : target_(target) {}

  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const AnsiString& text,
                  const std::vector<int>* dx) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Rectangle(const TRect& r) override;
  void RoundRect(const TRect& r, int ellipseWidth, int ellipseHeight) override;
  void Ellipse(const TRect& r) override;
  void FillRect(const TRect& r) override;
  void InvertRect(const TRect& r) override;
  void DrawBitmap(const TRect& r, const TBitmap& bitmap) override;
  void SetClipRegion(const TRegion* region) override;
  void SetTransform(const TTransform& t) override;
  TTransform Transform() const override { return transform_; }
  // The picture's frame (and a pixel around it) in the current coordinates:
  // what a replay of the frame shows. A picture without a size shows all.
  TRect ClipBounds() const override;

 private:
  TMetaRecord& Add(TMetaRecordKind kind);
  TMetafile& target_;
  TTransform transform_;
};

}  // namespace vr
