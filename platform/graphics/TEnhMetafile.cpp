// TEnhMetafile: reading both stored metafile kinds, and the canvas player.
#include "platform/graphics/TEnhMetafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// Each fault found while reading ends here. The exception drops the half-read picture, which is a
// local of TEnhMetafile::Read, so no caller sees a partly filled one.
[[noreturn]] void Damaged(const char* what) { throw EInvalidGraphic(AnsiString("Damaged metafile: ") + what); }

// Little-endian fields of one record, every read checked against its length.
class TFields {
 public:
  // Holds a view and no copy, so the bytes must outlive it. Offsets count from the start of the
  // view.
  explicit TFields(std::string_view bytes) : b_(bytes) {}
  size_t Size() const { return b_.size(); }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    // The bytes go through uint8_t because plain char may be signed and would smear its sign bit
    // over the upper bytes. Shifting them together also works for unaligned offsets: 20 45 4D 46
    // gives 0x464D4520.
    const auto* p = reinterpret_cast<const uint8_t*>(b_.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  int32_t I32(size_t at) const { return int32_t(U32(at)); }
  uint16_t U16(size_t at) const {
    Need(at, 2);
    const auto* p = reinterpret_cast<const uint8_t*>(b_.data() + at);
    return uint16_t(p[0] | p[1] << 8);
  }
  int16_t I16(size_t at) const { return int16_t(U16(at)); }
  uint8_t U8(size_t at) const {
    Need(at, 1);
    return uint8_t(b_[at]);
  }
  TRect Rect32(size_t at) const { return TRect{I32(at), I32(at + 4), I32(at + 8), I32(at + 12)}; }
  // `count` items of `itemSize` bytes at `at` fit in the record.
  void NeedItems(size_t at, uint64_t count, size_t itemSize) const {
    // Dividing the room left, in place of multiplying the count, keeps a huge count from wrapping
    // past the check. The offset is tested first because the subtraction is unsigned. With 40
    // bytes, offset 32 and 4-byte items, a count of 2 passes and 3 raises.
    if (at > b_.size() || count > (b_.size() - at) / itemSize) Damaged("a count larger than its record");
  }
  std::u16string Utf16(size_t at, uint32_t units) const {
    // Must come before the string is made, so that a false count cannot cause a large allocation.
    NeedItems(at, units, 2);
    std::u16string s(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) s[i] = char16_t(U16(at + 2 * i));
    return s;
  }

 private:
  void Need(size_t at, size_t n) const {
    // Compares with what is left after `at`, since the sum at + n could wrap around.
    if (at > b_.size() || n > b_.size() - at) Damaged("a record shorter than its fields");
  }
  std::string_view b_;
};

// A face name of at most 32 UTF-16 units, ending at the first zero.
AnsiString FaceFromUtf16(std::u16string name) {
  // Without a zero, find gives npos and the minimum keeps the whole name.
  name.resize(std::min(name.find(u'\0'), name.size()));
  return Utf16ToCp936Lossy(name);
}

// Em height of a font asked for by its cell height (a positive height).
int EmHeightFromCell(const AnsiString& face, int cell) {
  // A height of 0 stays 0 here, and the readers pass no negative one. Otherwise the cell height is
  // scaled by the face's own ratio of em to cell: with EmPixels 100 and Height 115, a cell of 23
  // gives an em of 20. The result is at least 1, so a tiny font does not round down to 0.
  if (cell <= 0) return 0;
  TFont f;
  f.Name = face;
  f.SetHeight(cell);
  const TFontMetrics m = TTextMetrics::Instance().Metrics(f);
  if (m.Height <= 0) return cell;
  return std::max(1, int(std::lround(double(cell) * m.EmPixels / m.Height)));
}

// ---- enhanced metafiles -------------------------------------------------------

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"

// Appends points stored as signed 16-bit x, y pairs, four bytes each. The count is checked before
// the reserve, which bounds the allocation by the record's length.
void ReadPoints16(const TFields& f, size_t at, uint32_t count, std::vector<TPoint>& out) {
  f.NeedItems(at, count, 4);
  out.reserve(out.size() + count);
  for (uint32_t i = 0; i < count; ++i) out.push_back({f.I16(at + 4 * i), f.I16(at + 4 * i + 2)});
}

// Offsets count from the record's start, so the type and size fields take the first 8 bytes and
// the parameters begin at 8. False means the record is not played, and the caller then drops r.
bool ReadEmfRecord(const TFields& f, uint32_t type, TEmfRecord& r) {
  r.Type = type;
  switch (type) {
    case EMR_SETWINDOWEXTEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_MOVETOEX:
    case EMR_LINETO:
      r.A = f.I32(8);
      r.B = f.I32(12);
      return true;
    case EMR_SETPOLYFILLMODE:
    case EMR_SETTEXTCOLOR: r.A = f.I32(8); return true;
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT: r.Index = f.U32(8); return true;
    case EMR_CREATEPEN:
      r.Index = f.U32(8);
      r.Style = f.U32(12);
      // The pen's width is stored as a point: x is taken and the y at offset 20 is passed over.
      // The mask clears the colour's top byte, leaving 0x00BBGGRR.
      r.Width = f.I32(16);
      r.Color = TColor(f.U32(24) & 0xFFFFFF);
      return true;
    case EMR_CREATEBRUSHINDIRECT:
      r.Index = f.U32(8);
      r.Style = f.U32(12);
      r.Color = TColor(f.U32(16) & 0xFFFFFF);
      r.Hatch = f.U32(20);
      return true;
    case EMR_RECTANGLE: r.Rect = f.Rect32(8); return true;
    case EMR_CLOSEFIGURE:
    case EMR_FILLPATH: return true;
    case EMR_BITBLT: {
      // Only the destination is read. The player fills this rectangle with the brush.
      const int x = f.I32(24), y = f.I32(28);
      r.Rect = Bounds(x, y, f.I32(32), f.I32(36));
      return true;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      r.Index = f.U32(8);
      const int lfHeight = f.I32(12);
      // The weight must exceed 600: 700 is bold, 600 is not.
      r.Bold = f.I32(28) > 600;
      r.Italic = f.U8(32) != 0;
      r.FaceName = FaceFromUtf16(f.Utf16(40, 32));
      // A negative height is already an em height, a positive one is a cell height and needs the
      // face read just above. Negating in 64 bits matters because the lowest int has no positive
      // counterpart.
      r.Height = lfHeight < 0 ? ClampToInt(-int64_t{lfHeight}) : EmHeightFromCell(r.FaceName, lfHeight);
      return true;
    }
    case EMR_EXTTEXTOUTW: {
      r.Rect = f.Rect32(8);
      r.A = f.I32(36);
      r.B = f.I32(40);
      // The text's offset counts from the start of the record, and Utf16 checks both it and the
      // length.
      const uint32_t chars = f.U32(44), offset = f.U32(48);
      r.Text = f.Utf16(offset, chars);
      return true;
    }
    case EMR_POLYGON16:
    case EMR_POLYBEZIERTO16: ReadPoints16(f, 28, f.U32(24), r.Points); return true;
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
      const uint32_t polys = f.U32(24), total = f.U32(28);
      f.NeedItems(32, polys, 4);
      // Summed in 64 bits so that large counts cannot wrap around to the stored total.
      uint64_t sum = 0;
      for (uint32_t i = 0; i < polys; ++i) {
        r.Counts.push_back(f.U32(32 + 4 * i));
        sum += r.Counts.back();
      }
      // The player cuts Points by these counts without checking again, so a mismatch has to stop
      // here: counts 3 and 4 pass with a total of 7 and raise with 6.
      if (sum != total) Damaged("polygon counts that do not add up");
      ReadPoints16(f, 32 + 4 * size_t(polys), total, r.Points);
      return true;
    }
    default: return false;
  }
}

// Walks the records by their stored sizes. The first must be the header, which gives the frame and
// units, and the end-of-file record ends the walk, so bytes after it are ignored. Running out of
// bytes before it raises.
void ReadEmf(std::string_view bytes, TEnhMetafile& mf, TRect& frame, double& unitX, double& unitY) {
  size_t at = 0;
  bool first = true;
  while (true) {
    if (bytes.size() - at < 8) Damaged("no end-of-file record");
    const TFields head(bytes.substr(at, 8));
    const uint32_t type = head.U32(0), size = head.U32(4);
    // A size below 8 would not even cover the type and size fields, and a size of 0 would keep the
    // loop on the same record for ever.
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) Damaged("a record size past the end");
    const TFields f(bytes.substr(at, size));
    at += size;
    if (first) {
      if (type != EMR_HEADER || f.U32(40) != kEmfSignature) Damaged("no header");
      frame = f.Rect32(24);
      // Hundredths of a millimetre per device pixel: 320 mm over 1280 pixels gives 25. A device
      // size of zero or less leaves the unit 0, and Read then leaves the picture's width and
      // height at 0.
      const int devW = f.I32(72), devH = f.I32(76), mmW = f.I32(80), mmH = f.I32(84);
      unitX = devW > 0 ? mmW * 100.0 / devW : 0;
      unitY = devH > 0 ? mmH * 100.0 / devH : 0;
      TEmfRecord r;
      r.Type = EMR_HEADER;
      r.Rect = frame;
      mf.Records.push_back(std::move(r));
      first = false;
      continue;
    }
    if (type == EMR_EOF) return;
    TEmfRecord r;
    if (ReadEmfRecord(f, type, r)) mf.Records.push_back(std::move(r));
  }
}

// ---- 16-bit metafiles -------------------------------------------------------

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

// Objects of a 16-bit metafile take the lowest free slot of its table; the
// enhanced records they become name slot + 1.
class TWmfSlots {
 public:
  // Returns the enhanced index, one above the slot. After three creates (1, 2, 3) and Free(1), the
  // next create returns 2 again. Creates and frees must run in file order, or later selects name
  // the wrong object.
  uint32_t Create() {
    size_t i = 0;
    while (i < used_.size() && used_[i]) ++i;
    if (i == used_.size()) used_.push_back(true);
    used_[i] = true;
    return uint32_t(i + 1);
  }
  // Index 0 is thus never given to an object of a 16-bit metafile.
  uint32_t Index(uint16_t slot) const { return uint32_t(slot) + 1; }
  void Free(uint16_t slot) {
    // A slot that was never handed out is ignored.
    if (slot < used_.size()) used_[slot] = false;
  }

 private:
  std::vector<bool> used_;
};

void ReadWmfPoints(const TFields& f, size_t at, uint32_t count, std::vector<TPoint>& out) {
  ReadPoints16(f, at, count, out);
}

// One 16-bit record (f: its bytes from the size field on) as enhanced
// records; answers false for records that are not played.
bool ReadWmfRecord(const TFields& f, uint16_t func, TWmfSlots& slots, TEmfRecord& r) {
  // Parameters are mostly stored last first, so y comes before x in the cases below.
  const size_t p = 6;  // parameters follow the size and function fields
  switch (func) {
    case 0x0106: r.Type = EMR_SETPOLYFILLMODE; r.A = f.U16(p); return true;
    case 0x0209: r.Type = EMR_SETTEXTCOLOR; r.A = TColor(f.U32(p) & 0xFFFFFF); return true;
    case 0x0213:
    case 0x0214:
      r.Type = func == 0x0214 ? EMR_MOVETOEX : EMR_LINETO;
      r.B = f.I16(p);
      r.A = f.I16(p + 2);
      return true;
    case 0x041B:
      r.Type = EMR_RECTANGLE;
      // Stored as bottom, right, top, left, hence the descending offsets.
      r.Rect = TRect{f.I16(p + 6), f.I16(p + 4), f.I16(p + 2), f.I16(p)};
      return true;
    case 0x0324:
    case 0x0325:
      r.Type = func == 0x0324 ? EMR_POLYGON16 : EMR_POLYPOLYLINE16;
      ReadWmfPoints(f, p + 2, f.U16(p), r.Points);
      // There is no record type here for a single polyline, so it becomes a poly-polyline with one
      // count covering its points.
      if (func == 0x0325) r.Counts.push_back(uint32_t(r.Points.size()));
      return true;
    case 0x0538: {
      r.Type = EMR_POLYPOLYGON16;
      const uint16_t polys = f.U16(p);
      f.NeedItems(p + 2, polys, 2);
      // 32 bits are enough: 65535 counts of 65535 add up to 4294836225. Points is read from this
      // very sum, so the counts match it as the player requires.
      uint32_t total = 0;
      for (uint16_t i = 0; i < polys; ++i) {
        r.Counts.push_back(f.U16(p + 2 + 2 * i));
        total += r.Counts.back();
      }
      ReadWmfPoints(f, p + 2 + 2 * size_t(polys), total, r.Points);
      return true;
    }
    case 0x012D: r.Type = EMR_SELECTOBJECT; r.Index = slots.Index(f.U16(p)); return true;
    case 0x01F0:
      r.Type = EMR_DELETEOBJECT;
      r.Index = slots.Index(f.U16(p));
      // The slot becomes free for the next create, while the player's table keeps the old object
      // until a create replaces it.
      slots.Free(f.U16(p));
      return true;
    case 0x02FA:
      r.Type = EMR_CREATEPEN;
      r.Style = f.U16(p);
      // The width is a point here too, so the colour follows its unused y at p + 6.
      r.Width = f.I16(p + 2);
      r.Color = TColor(f.U32(p + 6) & 0xFFFFFF);
      r.Index = slots.Create();
      return true;
    case 0x02FC:
      r.Type = EMR_CREATEBRUSHINDIRECT;
      r.Style = f.U16(p);
      r.Color = TColor(f.U32(p + 2) & 0xFFFFFF);
      r.Hatch = f.U16(p + 6);
      r.Index = slots.Create();
      return true;
    case 0x02FB: {
      r.Type = EMR_EXTCREATEFONTINDIRECTW;
      const int height = f.I16(p);
      r.Bold = f.I16(p + 8) > 600;
      r.Italic = f.U8(p + 10) != 0;
      std::string face;
      // The name ends at a zero, after 32 bytes or at the end of the record, whichever comes
      // first. A record with a shortened name field is therefore accepted.
      for (size_t i = p + 18; i < f.Size() && i < p + 50 && f.U8(i) != 0; ++i) face += char(f.U8(i));
      r.FaceName = face;  // the font's own 8-bit text, taken as the system's
      // The 16-bit height was widened to int, so even -32768 can be negated without clamping.
      r.Height = height < 0 ? -height : EmHeightFromCell(r.FaceName, height);
      r.Index = slots.Create();
      return true;
    }
    case 0x0521: {  // text out: count, string (padded to a word), y, x
      r.Type = EMR_EXTTEXTOUTW;
      const uint16_t n = f.U16(p);
      f.NeedItems(p + 2, n, 1);
      // An odd length is followed by a padding byte: 5 characters take 6 bytes, which puts y at
      // offset 14 and x at 16.
      const size_t after = p + 2 + ((size_t(n) + 1) & ~size_t(1));
      std::string text(n, '\0');
      for (uint16_t i = 0; i < n; ++i) text[i] = char(f.U8(p + 2 + i));
      r.Text = Cp936ToUtf16Lossy(text);
      r.B = f.I16(after);
      r.A = f.I16(after + 2);
      // An empty rectangle, which makes TextOrigin use the reference point in A and B.
      r.Rect = TRect{0, 0, -1, -1};
      return true;
    }
    case 0x0A32: {  // extended text out: y, x, count, options, [rect], string
      r.Type = EMR_EXTTEXTOUTW;
      r.B = f.I16(p);
      r.A = f.I16(p + 2);
      const uint16_t n = f.U16(p + 4), options = f.U16(p + 6);
      // The 8-byte rectangle is present only with one of these two options: the string then starts
      // at offset 22, otherwise at 14.
      const size_t at = p + 8 + ((options & (ETO_OPAQUE | ETO_CLIPPED)) ? 8 : 0);
      f.NeedItems(at, n, 1);
      std::string text(n, '\0');
      for (uint16_t i = 0; i < n; ++i) text[i] = char(f.U8(at + i));
      r.Text = Cp936ToUtf16Lossy(text);
      r.Rect = TRect{0, 0, -1, -1};
      return true;
    }
    case 0x00F7:  // palettes, pattern brushes and regions take a slot too
    case 0x01F9:
    case 0x0142:
    // No record comes out, but the slot must be counted. If one of these takes slot 0, the pen
    // created next gets index 2, which is what a select of slot 1 asks for.
    case 0x06FF: slots.Create(); return false;
    default: return false;
  }
}

// Reads an optional placeable header, the 18-byte metafile header and then the records. Box and
// units per inch come from the placeable header or, failing that, from the first window origin and
// extent.
void ReadWmf(std::string_view bytes, TEnhMetafile& mf, TRect& frame, double& unitX, double& unitY) {
  size_t at = 0;
  TRect box;
  int perInch = 0;
  if (TFields(bytes).U32(0) == kPlaceableKey) {
    const TFields f(bytes.substr(0, std::min<size_t>(bytes.size(), 22)));
    box = TRect{f.I16(6), f.I16(8), f.I16(10), f.I16(12)};
    perInch = f.U16(14);
    at = 22;
  }
  // The start is held to the input's length because substr throws its own exception beyond the
  // end. A header cut short then raises through U16 like other damage.
  const TFields header(bytes.substr(std::min(at, bytes.size())));
  const uint16_t kind = header.U16(0), headerWords = header.U16(2);
  if ((kind != 1 && kind != 2) || headerWords != 9) Damaged("no header");
  at += 18;
  TWmfSlots slots;
  bool haveOrigin = false, haveExtent = false;
  TPoint origin, extent;
  // Gathered aside because the frame may depend on window records met on the way, while the header
  // record that carries it must come first.
  std::vector<TEmfRecord> records;
  while (true) {
    // The jump over the header may have passed the end, so that is tested before the unsigned
    // subtraction.
    if (bytes.size() < at || bytes.size() - at < 6) Damaged("no end-of-file record");
    const TFields head(bytes.substr(at, 6));
    // Sizes count 16-bit words, the record's own 6-byte head included. Doubling in 32 bits would
    // turn 0x80000003 into a believable 6.
    const uint64_t size = uint64_t(head.U32(0)) * 2;
    const uint16_t func = head.U16(4);
    if (size < 6 || size > bytes.size() - at) Damaged("a record size past the end");
    const TFields f(bytes.substr(at, size));
    at += size;
    if (func == 0x0000) break;
    // Only the first origin and the first extent count, with y at 6 and x at 8. They serve the
    // frame alone: ReadWmfRecord answers false for both, so they are not replayed.
    if (func == 0x020B && !haveOrigin) {
      origin = {f.I16(8), f.I16(6)};
      haveOrigin = true;
    } else if (func == 0x020C && !haveExtent) {
      extent = {f.I16(8), f.I16(6)};
      haveExtent = true;
    }
    TEmfRecord r;
    if (ReadWmfRecord(f, func, slots, r)) records.push_back(std::move(r));
  }
  if (perInch == 0) {
    // A plain 16-bit metafile says its size through its window, in pixels.
    perInch = kScreenPixelsPerInch;
    if (haveExtent) box = Bounds(origin.X, origin.Y, extent.X, extent.Y);
  }
  // An inch is 2540 hundredths of a millimetre. At 1440 units per inch, a box from 0 to 1440
  // becomes a frame from 0 to 2540.
  unitX = unitY = 2540.0 / perInch;
  auto hundredths = [&](int v) { return ClampToInt(std::llround(v * unitX)); };
  // A box may be stored mirrored, with right below left or bottom above top; sorting the edges
  // gives an upright frame.
  frame = TRect{hundredths(std::min(box.Left, box.Right)), hundredths(std::min(box.Top, box.Bottom)),
                hundredths(std::max(box.Left, box.Right)), hundredths(std::max(box.Top, box.Bottom))};
  TEmfRecord h;
  h.Type = EMR_HEADER;
  h.Rect = frame;
  mf.Records.push_back(std::move(h));
  for (auto& r : records) mf.Records.push_back(std::move(r));
}

}  // namespace

TPoint TEmfRecord::TextOrigin() const {
  // Text from 16-bit metafiles comes this way, as its records carry an empty rectangle.
  if (Rect.IsEmpty()) return {A, B};
  return {Rect.Left, Rect.Top};
}

// Copies what the player needs of a create record. The style of a pen or brush and the hatch are
// not kept. Records of other types leave the table alone.
bool TEmfObjects::Take(const TEmfRecord& r) {
  TEmfObject o;
  switch (r.Type) {
    case EMR_CREATEPEN:
      o.Kind = TEmfObject::okPen;
      o.Width = r.Width;
      o.Color = r.Color;
      break;
    case EMR_CREATEBRUSHINDIRECT:
      o.Kind = TEmfObject::okBrush;
      o.Color = r.Color;
      break;
    case EMR_EXTCREATEFONTINDIRECTW:
      o.Kind = TEmfObject::okFont;
      o.FaceName = r.FaceName;
      o.Height = r.Height;
      o.Bold = r.Bold;
      o.Italic = r.Italic;
      break;
    default: return false;
  }
  objects_[r.Index] = std::move(o);
  return true;
}

// The pointer refers into the table, and a later Take at the same index overwrites the object it
// points to.
const TEmfObject* TEmfObjects::Find(uint32_t index) const {
  auto it = objects_.find(index);
  return it == objects_.end() ? nullptr : &it->second;
}

TEnhMetafile TEnhMetafile::Read(std::string_view bytes) {
  TEnhMetafile mf;
  const TFields f(bytes);
  // Lengths are tested before the reads, since U32 raises on short input. The plain 16-bit test
  // compares two fields at once: 0x00090001 is kind 1 in the low word and 9 header words in the
  // high one, which ReadWmf checks again.
  if (bytes.size() >= 44 && f.U32(0) == EMR_HEADER && f.U32(40) == kEmfSignature)
    ReadEmf(bytes, mf, mf.Frame, mf.UnitX, mf.UnitY);
  else if (bytes.size() >= 4 && (f.U32(0) == kPlaceableKey || f.U32(0) == 0x00090001 || f.U32(0) == 0x00090002))
    ReadWmf(bytes, mf, mf.Frame, mf.UnitX, mf.UnitY);
  else
    Damaged("not a Windows metafile");
  // Without a frame or units both sizes stay 0. Otherwise a frame 2540 wide gives 96 pixels, and a
  // very thin one still gets 1.
  if (!mf.Frame.IsEmpty() && mf.UnitX > 0 && mf.UnitY > 0) {
    // Worked out in doubles: a stored frame may be as wide as the int range.
    mf.width_ = std::max(1, ClampToInt(std::llround(double(mf.Frame.Width()) * kScreenPixelsPerInch / 2540.0)));
    mf.height_ = std::max(1, ClampToInt(std::llround(double(mf.Frame.Height()) * kScreenPixelsPerInch / 2540.0)));
  }
  return mf;
}

TTransform TEnhMetafile::FrameTransform(const TRect& dest) const {
  // Answers the identity before the divisions by the frame's size.
  if (Empty()) return {};
  // The frame's edges land on the centres of the first and last pixels, hence the 1 taken off here
  // and the 0.5 added below. A frame from 0 to 1000 with UnitX 10 on a dest from 10 to 111 gives
  // scale 1 and offset 10.5, so logical 100 falls at 110.5, the middle of the last column.
  const double sx = (dest.Width() - 1.0) / Frame.Width(), sy = (dest.Height() - 1.0) / Frame.Height();
  return {UnitX * sx, UnitY * sy, dest.Left - Frame.Left * sx + 0.5, dest.Top - Frame.Top * sy + 0.5};
}

namespace {

// Cubic Bézier from p0 through c1, c2 to p3 as a few line segments.
void FlattenBezier(TPoint p0, TPoint c1, TPoint c2, TPoint p3, std::vector<TPoint>& out) {
  // The start point is not added, as the caller's path already ends with it; the last step has t =
  // 1 and gives p3 itself. The points must stay by-value parameters: the player passes
  // path_.back() along with path_ as `out`, and growing the vector would leave a reference
  // dangling.
  constexpr int kSteps = 16;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = double(i) / kSteps, u = 1 - t;
    const double x = u * u * u * p0.X + 3 * u * u * t * c1.X + 3 * u * t * t * c2.X + t * t * t * p3.X;
    const double y = u * u * u * p0.Y + 3 * u * u * t * c1.Y + 3 * u * t * t * c2.Y + t * t * t * p3.Y;
    out.push_back({int(std::lround(x)), int(std::lround(y))});
  }
}

// The canvas player: the same drawing as the PDF page's playback. A pen or
// brush strokes or fills with its colour whatever its style; the current
// path is stroked closed by a line-to record and filled by a fill-path one.
class TCanvasPlayer {
 public:
  TCanvasPlayer(TCanvas& canvas, const TEnhMetafile& mf, const TRect& dest)
      : c_(canvas), base_(canvas.Transform().Compose(mf.FrameTransform(dest))) {
    // Playback starts from its own black pen, white brush and black text, not from the caller's
    // tools. The frame mapping is composed with the transform the canvas already has, so a picture
    // inside a scaled drawing scales with it.
    c_.SetTransform(base_);
    c_.Pen = TPen{clBlack, 0, TPenStyle::psSolid, TPenMode::pmCopy};
    c_.Brush = TBrush{};
    c_.Brush.Color = clWhite;
    c_.Font.Color = clBlack;
  }

  // Records must be played in order, since path, current point, fill mode, objects and tools carry
  // over from one to the next. Create records do nothing in the switch; they are stored by Take at
  // the end and take effect once selected.
  void Play(const TEmfRecord& r) {
    switch (r.Type) {
      case EMR_SETWINDOWEXTEX: window_ = {r.A, r.B}; break;
      case EMR_SETVIEWPORTEXTEX:
        // Guards the division when no usable window extent came before.
        if (window_.X != 0 && window_.Y != 0)
          c_.SetTransform(c_.Transform().Compose({double(r.A) / window_.X, double(r.B) / window_.Y, 0, 0}));
        break;
      case EMR_SETPOLYFILLMODE: mode_ = r.A; break;
      case EMR_SETTEXTCOLOR: c_.Font.Color = r.A; break;
      case EMR_MOVETOEX:
        // Starts a new path and drops any points not yet stroked or filled.
        path_.assign(1, TPoint{r.A, r.B});
        break;
      case EMR_SELECTOBJECT: Select(r.Index); break;
      case EMR_DELETEOBJECT:
        // The table still has the object after its deletion, so its kind can be asked. A brush
        // puts the fill colour back to the starting white; a pen or font changes nothing.
        if (const TEmfObject* o = objects_.Find(r.Index); o && o->Kind == TEmfObject::okBrush)
          c_.Brush.Color = clWhite;
        break;
      case EMR_RECTANGLE: c_.Rectangle(r.Rect); break;
      case EMR_LINETO:
        // Stroking empties the path, so a line that follows another starts at the current point.
        // After a move to (0,0), lines to (10,0) and (10,10) are stroked as two separate segments.
        if (path_.empty()) path_.push_back(current_);
        path_.push_back({r.A, r.B});
        StrokeClosed();
        current_ = {r.A, r.B};
        break;
      case EMR_FILLPATH:
        Fill(path_);
        path_.clear();
        break;
      case EMR_BITBLT: c_.FillRect(r.Rect); break;
      case EMR_EXTTEXTOUTW: {
        const TPoint at = r.TextOrigin();
        // ExtTextOut fills the text cell unless the brush style is clear, so the style is switched
        // for this call and put back for later shapes.
        const TBrushStyle style = c_.Brush.Style;
        c_.Brush.Style = TBrushStyle::bsClear;
        c_.ExtTextOut(at.X, at.Y, 0, nullptr, Utf16ToCp936Lossy(r.Text), nullptr);
        c_.Brush.Style = style;
        break;
      }
      case EMR_POLYGON16:
        if (r.Points.empty()) break;
        // In alternate mode the polygon goes through Fill and gets no outline; in any other mode
        // the current pen outlines it.
        if (mode_ == kAlternateFill)
          Fill(r.Points);
        else
          c_.Polygon(r.Points);
        break;
      case EMR_POLYBEZIERTO16:
        if (path_.empty()) path_.push_back(current_);
        // Each curve takes two control points and an end point, and starts where the path ends.
        // Six points make two curves, or 32 path points; one or two left over are ignored. Nothing
        // is drawn until a line-to or fill-path record arrives.
        for (size_t i = 0; i + 2 < r.Points.size(); i += 3) {
          FlattenBezier(path_.back(), r.Points[i], r.Points[i + 1], r.Points[i + 2], path_);
          current_ = r.Points[i + 2];
        }
        break;
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        size_t at = 0;
        for (uint32_t n : r.Counts) {
          // Relies on the counts adding up to no more than Points holds, which both readers
          // ensure. A record built by hand must keep to this too.
          std::vector<TPoint> poly(r.Points.begin() + at, r.Points.begin() + at + n);
          at += n;
          if (poly.empty()) continue;
          if (r.Type == EMR_POLYPOLYLINE16)
            c_.Polyline(poly);
          else
            Fill(poly);
        }
        break;
      }
      default: break;
    }
    if (r.Type == EMR_MOVETOEX) current_ = {r.A, r.B};
    objects_.Take(r);
  }

 private:
  void Select(uint32_t index) {
    const TEmfObject* o = objects_.Find(index);
    // An index without an object, such as a stock object's, leaves the tools unchanged.
    if (!o) return;
    switch (o->Kind) {
      case TEmfObject::okPen:
        c_.Pen.Width = o->Width;
        c_.Pen.Color = o->Color;
        break;
      case TEmfObject::okBrush: c_.Brush.Color = o->Color; break;
      case TEmfObject::okFont: {
        // The text colour is set by its own record and is no part of the font object, so it is
        // carried over while the rest of the font starts afresh.
        const TColor color = c_.Font.Color;
        c_.Font = TFont{};
        c_.Font.Name = o->FaceName;
        // The table holds em heights, which SetHeight takes as negative values; a positive one
        // would mean a cell height.
        c_.Font.SetHeight(-o->Height);
        c_.Font.Style = (o->Bold ? fsBold : 0) | (o->Italic ? fsItalic : 0);
        c_.Font.Color = color;
        break;
      }
      case TEmfObject::okNone: break;
    }
  }
  void StrokeClosed() {
    // The path must not be empty here, because front() needs a point. The line-to case sees to
    // that by adding its points first.
    std::vector<TPoint> closed = path_;
    closed.push_back(path_.front());
    c_.Polyline(closed);
    path_.clear();
  }
  // Filled with the brush, no outline.
  void Fill(const std::vector<TPoint>& points) {
    if (points.size() < 2) return;
    // Polygon outlines with the pen, so the pen is made clear for the call and then restored.
    const TPen pen = c_.Pen;
    c_.Pen.Style = TPenStyle::psClear;
    c_.Polygon(points);
    c_.Pen = pen;
  }

  TCanvas& c_;
  TTransform base_;
  TEmfObjects objects_;
  TPoint window_, current_;
  std::vector<TPoint> path_;
  // Until a record sets the alternate mode, single polygons are therefore outlined as well as
  // filled.
  int mode_ = kWindingFill;
};

}  // namespace

void TEnhMetafile::DrawOn(TCanvas& canvas, const TRect& dest) const {
  if (Empty() || dest.IsEmpty()) return;
  // The tools and transform must be saved before the player is made, because its constructor
  // already changes them.
  const TFont font = canvas.Font;
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  const TTransform transform = canvas.Transform();
  TCanvasPlayer player(canvas, *this, dest);
  for (const TEmfRecord& r : Records) player.Play(r);
  canvas.Font = font;
  canvas.Pen = pen;
  canvas.Brush = brush;
  canvas.SetTransform(transform);
}

}  // namespace vr
