// TvrOLEView.
#include "objects/TvrOLEView.h"

#include <algorithm>
#include <cstring>

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPropertyTable.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPicture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TCompoundFile.h"

namespace vr {

namespace {

// Keeps an embedded object as the bytes of its container and derives a drawable picture from them.
// Blob fields and template records both end in SetOleData, which checks the bytes, stores them and
// looks through the compound file for a presentation that loads. Draw then uses that picture or a
// placeholder, and saving writes the stored bytes back, so the picture is never part of the
// record. The package functions are static and work on container bytes alone, one building the
// layout that the other reads.
constexpr uint32_t kClipMetafilePict = 3, kClipDib = 8, kClipEnhMetafile = 14;
// The class id of package objects, as the compound file stores it.
constexpr char kPackageClassId[] = "\x0C\x00\x03\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
constexpr char16_t kNativeStream[] = u"\x01Ole10Native";

// Builds the value byte by byte, so the host's byte order does not matter; the uint8_t casts stop
// bytes of 0x80 and above from being sign-extended. A read past the end throws, which SetOleData
// and PackageContents catch while they walk the streams.
uint32_t Le32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) throw EReadError("short presentation");
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
void Add32(std::string& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// The picture of a presentation stream: a metafile, an enhanced metafile or
// a device-independent bitmap.
std::string PresentationPicture(std::string_view p) {
  size_t at = 0;
  const uint32_t marker = Le32(p, at);
  at += 4;
  uint32_t format = 0;
  // Only after these two markers is the format a number. Any other stream gives an empty string,
  // which SetOleData takes as a sign to try the next one.
  if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) {
    format = Le32(p, at);
    at += 4;
  } else {
    at += marker;  // a named format: not a picture this reader draws
    return {};
  }
  const uint32_t device = Le32(p, at);
  // The device block's size counts its own four bytes, so 4 means an empty block and anything less
  // is damaged. Adding it to the position therefore skips the size field as well.
  if (device < 4 || device > p.size()) return {};
  at += device;
  at += 4 * 4;  // aspect, index, advise flags, reserved
  at += 2 * 4;  // width, height
  const uint32_t size = Le32(p, at);
  at += 4;
  // The min keeps the unsigned subtraction from wrapping round when the position is beyond the
  // end.
  if (size > p.size() - std::min(at, p.size())) return {};
  std::string data(p.substr(at, size));
  if (format == kClipMetafilePict || format == kClipEnhMetafile) return data;
  // The 40 bytes guarantee that the header fields read below, the last of them at offset 32, are
  // present.
  if (format == kClipDib && data.size() >= 40) {
    const uint32_t header = Le32(data, 0);
    const uint32_t bits = uint8_t(data[14]) | uint8_t(data[15]) << 8;
    const uint32_t used = Le32(data, 32), compression = Le32(data, 16);
    // A colour count of zero means the full palette for up to 8 bits per pixel, and no palette
    // above that.
    uint32_t palette = used ? used : (bits <= 8 ? 1u << bits : 0);
    // The pixels follow the 14-byte file header, the info header, the palette and, for bit-field
    // images with a 40-byte header, three 4-byte masks. An 8-bit image with a full palette gives
    // 14 + 40 + 1024 = 1078; a plain 24-bit one gives 54.
    uint32_t offset = 14 + header + 4 * palette + (compression == 3 && header == 40 ? 12 : 0);
    std::string file = "BM";
    Add32(file, static_cast<uint32_t>(14 + data.size()));
    Add32(file, 0);
    Add32(file, offset);
    return file + data;
  }
  return {};
}

}  // namespace

TvrOLEView::TvrOLEView() {
  // New objects start stretched, so SizeChanged leaves the extents alone until the flag is
  // cleared.
  Flags = flStretched;
  BaseName = "Ole";
}

TvrOLEView::~TvrOLEView() = default;

// Both go together, so that no picture outlives the data it was read from.
void TvrOLEView::ClearOle() {
  data_.clear();
  presentation_.reset();
}

// Both size checks come before anything is assigned, so rejected bytes leave the present object
// and its picture as they were.
void TvrOLEView::SetOleData(std::string bytes) {
  if (bytes.size() < kOleStreamHeader) throw EReadError("Corrupt OLE object record: its container data is cut short");
  const uint32_t size = Le32(bytes, 8);
  if (size != bytes.size() - kOleStreamHeader)
    throw EReadError("Corrupt OLE object record: its container data is not " + std::to_string(size) + " bytes");
  data_ = std::move(bytes);
  presentation_.reset();
  // The first presentation that reads is drawn.
  try {
    for (const TCompoundStream& s : ReadCompoundFile(std::string_view(data_).substr(kOleStreamHeader))) {
      // A prefix test, because the streams carry a number after this name.
      if (s.Name.rfind(u"\x02OlePres", 0) != 0) continue;
      std::string picture = PresentationPicture(s.Data);
      if (picture.empty()) continue;
      auto p = std::make_shared<TPicture>();
      try {
        p->LoadFromBytes(std::move(picture));
      } catch (const Exception&) {
        continue;
      }
      if (p->Graphic()) {
        presentation_ = std::move(p);
        break;
      }
    }
  } catch (const Exception&) {
    // Container data that is no compound file is kept; it draws the placeholder.
  }
}

namespace {
TvrOLEView& Ole(TvrObject& o) { return static_cast<TvrOLEView&>(o); }
const TvrPropertyDef kOleProperties[] = {
    {.Name = "OLE", .PropType = ptOneObject | ptEditor,
     .List = [](TvrObject& o, TvrPropListing& l) {
       TvrOLEView* v = &Ole(o);
       l.Editor = [v] { v->ShowEditor(); };
       return true;
     }},
    // Listed here; the value is the view's.
    {.Name = "Stretched", .PropType = ptBoolean},
    {.Name = "DataField", .PropType = ptOneObject | ptEditor | ptString,
     .List = [](TvrObject& o, TvrPropListing& l) {
       l.Editor = ViewEditor(o, Editor<TvrEditorId::DataField>(), true);
       return true;
     }},
};
}  // namespace

const TvrPropertyTable TvrOLEView::Properties = MakePropertyTable("TvrOLEView", &TvrView::Properties, kOleProperties);

void TvrOLEView::LoadFromBlob(const Variant& field) {
  if (field.IsNullOrEmpty()) ClearOle();
  else SetOleData(field.AsString());
}

void TvrOLEView::SizeChanged() {
  if ((Flags & flStretched) || !HasObject()) return;
  // There are 2540 hundredths of a millimetre in an inch, so a width of twice kScreenPixelsPerInch
  // gives 5080. The product is formed in 64 bits because it could overflow an int.
  ExtentX = static_cast<int32_t>(int64_t{Width} * 2540 / kScreenPixelsPerInch);
  ExtentY = static_cast<int32_t>(int64_t{Height} * 2540 / kScreenPixelsPerInch);
}

// ---- drawing ----------------------------------------------------------------------

void TvrOLEView::DrawPlaceholder(TCanvas& canvas) {
  // Puts the font, pen and brush back on return, so the changes below do not reach later drawing.
  TCanvasToolsRestore restore(canvas);
  canvas.Font = TFont{};
  canvas.Font.Name = "Arial";
  canvas.Font.Size = 8;
  canvas.Font.Color = clBlack;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.TextRect(DrawRect, Left + 20, Top + 3, "[OLE]");
  // The empty-object picture: a page with a turned-down corner.
  const int x = Left + 1, y = Top + 2;
  canvas.Pen = TPen{};
  canvas.Pen.Color = clGray;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWhite;
  canvas.Polygon({{x + 2, y + 1}, {x + 10, y + 1}, {x + 14, y + 5}, {x + 14, y + 15}, {x + 2, y + 15}});
  canvas.Polyline({{x + 10, y + 1}, {x + 10, y + 5}, {x + 14, y + 5}});
}

void TvrOLEView::Draw(TCanvas& canvas) {
  Canvas = &canvas;
  ApplyBandAlign(&canvas);
  BeginDraw();
  DrawBackground();
  if (Width > 0 && Height > 0) {
    canvas.SetClipRect(DrawRect);
    if (presentation_ && presentation_->Graphic()) canvas.StretchDraw(DrawRect, *presentation_->Graphic());
    else DrawPlaceholder(canvas);
    canvas.SetClipRegion(nullptr);
  }
  DrawFrame();
  EndDraw();
}

// ---- the record ---------------------------------------------------------------------

void TvrOLEView::SaveToStream(TStream& s) {
  TvrView::SaveToStream(s);
  WriteByte(s, HasObject() ? 1 : 0);
  // No length is written here, since data_ begins with the header that holds it.
  if (HasObject()) s.WriteBytes(data_);
}

void TvrOLEView::LoadFromStream(TStream& s) {
  TvrView::LoadFromStream(s);
  // Cleared before the flag is read, so a record without an object also removes one loaded
  // earlier.
  ClearOle();
  if (ReadByte(s) == 0) return;
  // The header says how long the container's data is; that many bytes must
  // follow, or the record is damaged.
  const int64_t start = s.Position();
  std::string header = s.ReadBytes(kOleStreamHeader);
  const uint32_t signature = Le32(header, 0), size = Le32(header, 8);
  if (signature != kOleStreamSignature)
    throw EReadError("Corrupt OLE object record: unknown container form at stream position " + std::to_string(start));
  // Checked before reading, so a damaged size is reported instead of being used as a read length.
  if (size > s.Size() - s.Position())
    throw EReadError("Corrupt OLE object record: its " + std::to_string(size) + " bytes of data run past the stream");
  SetOleData(header + s.ReadBytes(size));
}

// ---- packages -------------------------------------------------------------------------

std::string TvrOLEView::PackageContainer(const AnsiString& fileName, const std::string& contents) {
  const size_t slash = fileName.find_last_of("/\\");
  const AnsiString label = slash == AnsiString::npos ? fileName : fileName.substr(slash + 1);
  std::string native;
  // The length is given because the second byte is zero and would otherwise end the string.
  native += std::string("\x02\x00", 2);
  native += label + '\0';
  native += fileName + '\0';
  Add32(native, 0x00030000);
  // The length includes the closing NUL: a path of 8 characters is stored as 9.
  Add32(native, static_cast<uint32_t>(fileName.size() + 1));
  native += fileName + '\0';
  Add32(native, static_cast<uint32_t>(contents.size()));
  native += contents;
  std::string stream;
  Add32(stream, static_cast<uint32_t>(native.size()));
  stream += native;
  const std::string file = WriteCompoundFile({{kNativeStream, stream}}, std::string_view(kPackageClassId, 16));
  std::string out;
  Add32(out, kOleStreamSignature);
  Add32(out, kOleAspectContent);
  Add32(out, static_cast<uint32_t>(file.size()));
  return out + file;
}

// Use the results only when this returns true: fileName is filled before the size of the contents
// is checked.
bool TvrOLEView::PackageContents(const std::string& container, AnsiString& fileName, std::string& contents) {
  if (container.size() < kOleStreamHeader) return false;
  try {
    for (const TCompoundStream& s : ReadCompoundFile(std::string_view(container).substr(kOleStreamHeader))) {
      if (s.Name != kNativeStream) continue;
      const std::string_view n(s.Data);
      // Skips the 4-byte length and the two bytes that PackageContainer puts before the label.
      size_t at = 4 + 2;
      auto zstring = [&] {
        const size_t end = n.find('\0', at);
        if (end == std::string_view::npos) throw EReadError("short package");
        std::string v(n.substr(at, end - at));
        at = end + 1;
        return v;
      };
      zstring();  // the label
      fileName = zstring();
      // Skips the fixed value, then the path length; the path itself is found by its NUL.
      at += 4;
      at += 4;
      zstring();  // the temporary path
      const uint32_t size = Le32(n, at);
      at += 4;
      if (size > n.size() - std::min(at, n.size())) return false;
      contents = std::string(n.substr(at, size));
      return true;
    }
  } catch (const Exception&) {
  }
  return false;
}

void TvrOLEView::ShowEditor() {
  // Does nothing when no editor is registered.
  if (auto& editor = Editor<TvrEditorId::Ole>()) editor(this);
}

}  // namespace vr
