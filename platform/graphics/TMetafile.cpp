// TMetafile: recording, replay and the stream format.
#include "platform/graphics/TMetafile.h"

#include <algorithm>
#include <cstring>

namespace vr {

// ---- recording ---------------------------------------------------------------

TMetaRecord& TMetafileCanvas::Add(TMetaRecordKind kind) {
  // The record takes a copy of the tools as they are at this call, whatever its kind. The returned
  // reference points into Records, and a later Add may reallocate that vector, so a caller fills
  // the record in before adding another.
  target_.Records.emplace_back();
  TMetaRecord& r = target_.Records.back();
  r.Kind = kind;
  r.Pen = Pen;
  r.Brush = Brush;
  r.Font = Font;
  return r;
}

void TMetafileCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const AnsiString& text,
                                 const std::vector<int>* dx) {
  TMetaRecord& r = Add(TMetaRecordKind::mrText);
  r.X = x;
  r.Y = y;
  r.Options = options;
  r.HasRect = rect != nullptr;
  if (rect) r.Rect = *rect;
  r.Text = text;
  // A null dx and an empty one leave the same record; Play passes null for both.
  if (dx) r.Dx = *dx;
}

void TMetafileCanvas::Polyline(const std::vector<TPoint>& points) { Add(TMetaRecordKind::mrPolyline).Points = points; }
void TMetafileCanvas::Polygon(const std::vector<TPoint>& points) { Add(TMetaRecordKind::mrPolygon).Points = points; }
void TMetafileCanvas::Rectangle(const TRect& r) { Add(TMetaRecordKind::mrRectangle).Rect = r; }
void TMetafileCanvas::RoundRect(const TRect& r, int w, int h) {
  TMetaRecord& m = Add(TMetaRecordKind::mrRoundRect);
  m.Rect = r;
  m.EllipseW = w;
  m.EllipseH = h;
}
void TMetafileCanvas::Ellipse(const TRect& r) { Add(TMetaRecordKind::mrEllipse).Rect = r; }
void TMetafileCanvas::FillRect(const TRect& r) { Add(TMetaRecordKind::mrFillRect).Rect = r; }
void TMetafileCanvas::InvertRect(const TRect& r) { Add(TMetaRecordKind::mrInvertRect).Rect = r; }
void TMetafileCanvas::DrawBitmap(const TRect& r, const TBitmap& bitmap) {
  TMetaRecord& m = Add(TMetaRecordKind::mrBitmap);
  m.Rect = r;
  // The record owns a TBitmap copy-constructed from the caller's, so it does not refer to the
  // caller's object after the call.
  m.Bitmap = std::make_shared<TBitmap>(bitmap);
}
void TMetafileCanvas::SetClipRegion(const TRegion* region) {
  TMetaRecord& m = Add(TMetaRecordKind::mrClip);
  // The flag keeps a null region (clip removed) apart from a region without rectangles, which Play
  // hands on as a clip.
  m.HasRegion = region != nullptr;
  if (region) m.Region = *region;
}
void TMetafileCanvas::SetTransform(const TTransform& t) {
  // Kept beside the record so that Transform and ClipBounds can answer while recording goes on.
  // The record stores t as given, relative to the frame; Play adds the placement.
  transform_ = t;
  Add(TMetaRecordKind::mrTransform).Transform = t;
}

TRect TMetafileCanvas::ClipBounds() const {
  const TTransform& t = transform_;
  if (target_.Width() <= 0 || target_.Height() <= 0 || t.ScaleX == 0 || t.ScaleY == 0) return TCanvas::ClipBounds();
  // Solves x * ScaleX + OffsetX for the frame's two edges. With Width 200, ScaleX 2 and OffsetX 10
  // they are -5 and 95, and the extra pixel makes -6 and 96. A negative scale swaps the edges,
  // hence min and max below.
  const double x1 = -t.OffsetX / t.ScaleX, x2 = (target_.Width() - t.OffsetX) / t.ScaleX;
  const double y1 = -t.OffsetY / t.ScaleY, y2 = (target_.Height() - t.OffsetY) / t.ScaleY;
  return {BoundCoordinate(std::min(x1, x2) - 1, false), BoundCoordinate(std::min(y1, y2) - 1, false),
          BoundCoordinate(std::max(x1, x2) + 1, true), BoundCoordinate(std::max(y1, y2) + 1, true)};
}

// ---- replay ------------------------------------------------------------------

void TMetafile::Play(TCanvas& canvas, const TRect& dest) const {
  // Both sizes are divisors below; a picture without a size leaves the canvas untouched, its clip
  // included.
  if (width_ <= 0 || height_ <= 0) return;
  TTransform base = canvas.Transform();
  TFont font = canvas.Font;
  TPen pen = canvas.Pen;
  TBrush brush = canvas.Brush;
  // Maps the recorded frame onto dest: a frame 200 wide drawn into a dest 100 wide with Left 30
  // gives scale 0.5 and offset 30, so a recorded x of 40 lands on 50.
  TTransform frame{static_cast<double>(dest.Width()) / width_, static_cast<double>(dest.Height()) / height_,
                   static_cast<double>(dest.Left), static_cast<double>(dest.Top)};
  TTransform play = base.Compose(frame);
  canvas.SetTransform(play);
  for (const TMetaRecord& r : Records) {
    // Set afresh for each record, so nothing drawn depends on the tools of an earlier one.
    canvas.Pen = r.Pen;
    canvas.Brush = r.Brush;
    canvas.Font = r.Font;
    switch (r.Kind) {
      case TMetaRecordKind::mrText:
        canvas.ExtTextOut(r.X, r.Y, r.Options, r.HasRect ? &r.Rect : nullptr, r.Text, r.Dx.empty() ? nullptr : &r.Dx);
        break;
      case TMetaRecordKind::mrPolyline: canvas.Polyline(r.Points); break;
      case TMetaRecordKind::mrPolygon: canvas.Polygon(r.Points); break;
      case TMetaRecordKind::mrRectangle: canvas.Rectangle(r.Rect); break;
      case TMetaRecordKind::mrRoundRect: canvas.RoundRect(r.Rect, r.EllipseW, r.EllipseH); break;
      case TMetaRecordKind::mrEllipse: canvas.Ellipse(r.Rect); break;
      case TMetaRecordKind::mrFillRect: canvas.FillRect(r.Rect); break;
      case TMetaRecordKind::mrInvertRect: canvas.InvertRect(r.Rect); break;
      case TMetaRecordKind::mrBitmap:
        // Records is public, so a bitmap record may have been built without a picture; it draws
        // nothing.
        if (r.Bitmap) canvas.DrawBitmap(r.Rect, *r.Bitmap);
        break;
      // The region is in the coordinates of the transform set last, so clip and transform records
      // must be replayed in their recorded order.
      case TMetaRecordKind::mrClip: canvas.SetClipRegion(r.HasRegion ? &r.Region : nullptr); break;
      // Composed with play and not with the previous record's transform: each transform record
      // replaces the one before it and does not add to it.
      case TMetaRecordKind::mrTransform: canvas.SetTransform(play.Compose(r.Transform)); break;
    }
  }
  canvas.SetClipRegion(nullptr);
  canvas.SetTransform(base);
  canvas.Font = font;
  canvas.Pen = pen;
  canvas.Brush = brush;
}

// ---- stream format -------------------------------------------------------------

namespace {

// Limits that keep a damaged recording from asking for absurd allocations.
constexpr uint32_t kMaxRecordCount = 16 * 1024 * 1024;
// Limit for a single list inside a record, such as points, text advances or clip rectangles.
constexpr uint32_t kMaxItems = 16 * 1024 * 1024;

void WriteString(TMemoryStream& s, const std::string& v) {
  // A byte count goes first and no terminator follows, so text with zero bytes in it survives the
  // round trip.
  s.WriteU32(static_cast<uint32_t>(v.size()));
  s.WriteBytes(v);
}
std::string ReadString(TStream& s) {
  uint32_t n = s.ReadU32();
  // Compared with what is left before anything of that length is read.
  if (n > s.Remaining()) throw EInvalidGraphic("Metafile text runs past its record");
  return s.ReadBytes(n);
}
void WriteRect(TStream& s, const TRect& r) {
  s.WriteI32(r.Left);
  s.WriteI32(r.Top);
  s.WriteI32(r.Right);
  s.WriteI32(r.Bottom);
}
TRect ReadRect(TStream& s) {
  TRect r;
  r.Left = s.ReadI32();
  r.Top = s.ReadI32();
  r.Right = s.ReadI32();
  r.Bottom = s.ReadI32();
  return r;
}
// Reads a list length and checks it before the caller sizes a vector by it. itemBytes is the
// stored size of one item: 4 for an advance, 8 for a point, 16 for a rectangle. A count of 1000
// points with 100 bytes left needs 8000 bytes and is refused.
uint32_t ReadCount(TStream& s, int itemBytes) {
  uint32_t n = s.ReadU32();
  if (n > kMaxItems || static_cast<int64_t>(n) * itemBytes > s.Remaining())
    throw EInvalidGraphic("Metafile list runs past its record");
  return n;
}
// The fields carry no tags, so their order and widths must stay in step with ReadTools. The tools
// lead the payload of every kind, also those that draw nothing, such as clip and transform.
void WriteTools(TMemoryStream& s, const TMetaRecord& r) {
  WriteString(s, r.Font.Name);
  s.WriteI32(r.Font.Size);
  s.WriteU8(r.Font.Style);
  s.WriteI32(r.Font.Color);
  s.WriteU8(r.Font.Charset);
  s.WriteI32(r.Font.Orientation);
  s.WriteI32(r.Pen.Color);
  s.WriteI32(r.Pen.Width);
  s.WriteU8(static_cast<uint8_t>(r.Pen.Style));
  s.WriteU8(static_cast<uint8_t>(r.Pen.Mode));
  s.WriteI32(r.Brush.Color);
  s.WriteU8(static_cast<uint8_t>(r.Brush.Style));
  s.WriteBuffer(r.Brush.Pattern.data(), 8);
  s.WriteI32(r.Brush.PatternBack);
}
template <typename E>
E ReadEnum(TStream& s, uint8_t last) {
  // last is the highest value accepted. Adding an enumerator after it means changing the argument
  // in ReadTools, or recordings that use the new value are refused on loading.
  uint8_t v = s.ReadU8();
  if (v > last) throw EInvalidGraphic("Metafile holds an unknown tool style");
  return static_cast<E>(v);
}
void ReadTools(TStream& s, TMetaRecord& r) {
  r.Font.Name = ReadString(s);
  r.Font.Size = s.ReadI32();
  r.Font.Style = s.ReadU8();
  r.Font.Color = s.ReadI32();
  r.Font.Charset = s.ReadU8();
  r.Font.Orientation = s.ReadI32();
  r.Pen.Color = s.ReadI32();
  r.Pen.Width = s.ReadI32();
  r.Pen.Style = ReadEnum<TPenStyle>(s, static_cast<uint8_t>(TPenStyle::psInsideFrame));
  r.Pen.Mode = ReadEnum<TPenMode>(s, static_cast<uint8_t>(TPenMode::pmNotXor));
  r.Brush.Color = s.ReadI32();
  r.Brush.Style = ReadEnum<TBrushStyle>(s, static_cast<uint8_t>(TBrushStyle::bsPattern));
  s.ReadBuffer(r.Brush.Pattern.data(), 8);
  r.Brush.PatternBack = s.ReadI32();
}

// Writes the tools and then the fields of the record's kind. The kind itself is not part of the
// payload: SaveToStream puts it in front, with the length.
void WritePayload(TMemoryStream& s, const TMetaRecord& r) {
  WriteTools(s, r);
  switch (r.Kind) {
    case TMetaRecordKind::mrText:
      s.WriteI32(r.X);
      s.WriteI32(r.Y);
      s.WriteU32(r.Options);
      s.WriteU8(r.HasRect);
      // Written even when HasRect is 0, which keeps the layout the same for both cases;
      // ReadPayload likewise reads it regardless.
      WriteRect(s, r.Rect);
      WriteString(s, r.Text);
      s.WriteU32(static_cast<uint32_t>(r.Dx.size()));
      for (int d : r.Dx) s.WriteI32(d);
      break;
    case TMetaRecordKind::mrPolyline:
    case TMetaRecordKind::mrPolygon:
      s.WriteU32(static_cast<uint32_t>(r.Points.size()));
      for (const TPoint& p : r.Points) {
        s.WriteI32(p.X);
        s.WriteI32(p.Y);
      }
      break;
    case TMetaRecordKind::mrRoundRect:
      WriteRect(s, r.Rect);
      s.WriteI32(r.EllipseW);
      s.WriteI32(r.EllipseH);
      break;
    case TMetaRecordKind::mrRectangle:
    case TMetaRecordKind::mrEllipse:
    case TMetaRecordKind::mrFillRect:
    case TMetaRecordKind::mrInvertRect: WriteRect(s, r.Rect); break;
    case TMetaRecordKind::mrBitmap: {
      WriteRect(s, r.Rect);
      // A missing bitmap is stored as 0 by 0 and comes back as an empty bitmap object, not as
      // null.
      int w = r.Bitmap ? r.Bitmap->Width() : 0, h = r.Bitmap ? r.Bitmap->Height() : 0;
      s.WriteI32(w);
      s.WriteI32(h);
      // Four bytes a pixel, rows without a gap: 10 by 5 pixels take 200 bytes. The cast makes the
      // product size_t from its first factor.
      if (w > 0 && h > 0) s.WriteBuffer(r.Bitmap->Bits(), static_cast<size_t>(w) * h * 4);
      break;
    }
    case TMetaRecordKind::mrClip:
      s.WriteU8(r.HasRegion);
      s.WriteU32(static_cast<uint32_t>(r.Region.Rects.size()));
      for (const TRect& rc : r.Region.Rects) WriteRect(s, rc);
      break;
    case TMetaRecordKind::mrTransform:
      s.WriteF64(r.Transform.ScaleX);
      s.WriteF64(r.Transform.ScaleY);
      s.WriteF64(r.Transform.OffsetX);
      s.WriteF64(r.Transform.OffsetY);
      break;
  }
}

// Mirror of WritePayload. The caller must have set r.Kind, which selects the layout, and must pass
// a stream holding just this record's bytes, so that the checks against Remaining stop at the
// record's end and not at the file's.
void ReadPayload(TStream& s, TMetaRecord& r) {
  ReadTools(s, r);
  switch (r.Kind) {
    case TMetaRecordKind::mrText: {
      r.X = s.ReadI32();
      r.Y = s.ReadI32();
      r.Options = s.ReadU32();
      r.HasRect = s.ReadU8() != 0;
      r.Rect = ReadRect(s);
      r.Text = ReadString(s);
      uint32_t n = ReadCount(s, 4);
      r.Dx.resize(n);
      for (uint32_t i = 0; i < n; ++i) r.Dx[i] = s.ReadI32();
      break;
    }
    case TMetaRecordKind::mrPolyline:
    case TMetaRecordKind::mrPolygon: {
      uint32_t n = ReadCount(s, 8);
      r.Points.resize(n);
      for (uint32_t i = 0; i < n; ++i) {
        r.Points[i].X = s.ReadI32();
        r.Points[i].Y = s.ReadI32();
      }
      break;
    }
    case TMetaRecordKind::mrRoundRect:
      r.Rect = ReadRect(s);
      r.EllipseW = s.ReadI32();
      r.EllipseH = s.ReadI32();
      break;
    case TMetaRecordKind::mrRectangle:
    case TMetaRecordKind::mrEllipse:
    case TMetaRecordKind::mrFillRect:
    case TMetaRecordKind::mrInvertRect: r.Rect = ReadRect(s); break;
    case TMetaRecordKind::mrBitmap: {
      r.Rect = ReadRect(s);
      int32_t w = s.ReadI32(), h = s.ReadI32();
      // The signs are tested first, then the products in 64 bits: 65536 by 65536 is 4294967296,
      // more than a 32-bit int holds. All of it comes before the bitmap is created.
      if (w < 0 || h < 0 || static_cast<int64_t>(w) * h > TBitmap::kMaxPixels ||
          static_cast<int64_t>(w) * h * 4 > s.Remaining())
        throw EInvalidGraphic("Metafile picture has an invalid size");
      auto bmp = std::make_shared<TBitmap>(w, h);
      if (w > 0 && h > 0) s.ReadBuffer(bmp->Bits(), static_cast<size_t>(w) * h * 4);
      r.Bitmap = std::move(bmp);
      break;
    }
    case TMetaRecordKind::mrClip: {
      r.HasRegion = s.ReadU8() != 0;
      uint32_t n = ReadCount(s, 16);
      for (uint32_t i = 0; i < n; ++i) r.Region.Rects.push_back(ReadRect(s));
      break;
    }
    case TMetaRecordKind::mrTransform:
      r.Transform.ScaleX = s.ReadF64();
      r.Transform.ScaleY = s.ReadF64();
      r.Transform.OffsetX = s.ReadF64();
      r.Transform.OffsetY = s.ReadF64();
      break;
  }
}

// Relies on the kinds running from 1 to mrTransform without a gap: 0 and 12 are unknown. A kind
// added at the end needs this bound moved, or its records are skipped on loading.
bool KnownKind(uint8_t k) { return k >= 1 && k <= static_cast<uint8_t>(TMetaRecordKind::mrTransform); }

}  // namespace

void TMetafile::SaveToStream(TStream& s) const {
  // The recording is put together in memory and reaches s in a single write.
  TMemoryStream out;
  out.WriteBuffer(kMagic, 4);
  out.WriteU16(kVersion);
  out.WriteI32(width_);
  out.WriteI32(height_);
  out.WriteU32(static_cast<uint32_t>(Records.size()));
  // The length stands before the payload, so each payload is built apart to learn its size. The
  // one buffer is cleared and used again for the next record.
  TMemoryStream payload;
  for (const TMetaRecord& r : Records) {
    payload.Clear();
    WritePayload(payload, r);
    out.WriteU8(static_cast<uint8_t>(r.Kind));
    out.WriteU32(static_cast<uint32_t>(payload.Size()));
    out.WriteBytes(payload.Bytes());
  }
  s.WriteBytes(out.Bytes());
}

void TMetafile::LoadFromStream(TStream& s) {
  try {
    char magic[4];
    s.ReadBuffer(magic, 4);
    if (std::memcmp(magic, kMagic, 4) != 0) throw EInvalidGraphic("Not a recorded page (no VRMF signature)");
    uint16_t version = s.ReadU16();
    if (version == 0 || version > kVersion)
      throw EInvalidGraphic("Recorded page has an unknown version " + std::to_string(version));
    int32_t w = s.ReadI32(), h = s.ReadI32();
    uint32_t count = s.ReadU32();
    // The smallest record takes 5 bytes, one for the kind and four for the length. With 23 bytes
    // left at most 4 records fit, so a count of 5 is refused before reserve allocates for it.
    if (count > kMaxRecordCount || count > s.Remaining() / 5)
      throw EInvalidGraphic("Recorded page claims more records than it holds");
    // Collected in a local list, so an exception in a later record leaves the members as they
    // were.
    std::vector<TMetaRecord> records;
    records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t kind = s.ReadU8();
      uint32_t length = s.ReadU32();
      if (length > s.Remaining()) throw EInvalidGraphic("Recorded page is truncated in record " + std::to_string(i));
      // Taken from the stream before the kind is looked at, so that skipping an unknown record
      // leaves s at the start of the next one.
      std::string bytes = s.ReadBytes(length);
      if (!KnownKind(kind)) continue;  // a newer writer's record
      TMemoryStream payload(std::move(bytes));
      TMetaRecord r;
      r.Kind = static_cast<TMetaRecordKind>(kind);
      ReadPayload(payload, r);
      records.push_back(std::move(r));
    }
    // Reached after the last record has been read; from here on nothing is parsed that could fail.
    width_ = w;
    height_ = h;
    Records = std::move(records);
  } catch (const EReadError&) {
    // Covers short reads in the header and within a record's own payload stream, so callers see
    // one exception type for both.
    throw EInvalidGraphic("Recorded page is truncated");
  }
}

}  // namespace vr
