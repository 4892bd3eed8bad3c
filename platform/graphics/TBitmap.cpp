// TBitmap: pixels, Windows bitmap files, JPEG and PNG files, and the raster
// canvas that the installed drawing backend makes.
#include "platform/graphics/TBitmap.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Files.h"

namespace vr {
namespace {

// Holds a picture as 32-bit 0xAARRGGBB values, top row first, and converts it to and from BMP,
// JPEG and PNG streams. Each loader decodes into a local buffer and moves it into the bitmap only
// at the end, so a read that throws leaves the old picture in place. Drawing goes through a canvas
// that is made on first use by a process-wide factory, which has to be installed before then. The
// canvas is dropped whenever the pixel buffer is replaced, by resizing, assigning or loading. PNG
// carries the alpha byte both ways, while BMP and JPEG pictures load as opaque and are saved
// without it.
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"
constexpr uint32_t BI_RGB = 0, BI_BITFIELDS = 3;

// The sizes come in as 64-bit values so that the product of two 32-bit dimensions cannot overflow
// before it is compared. A picture of exactly kMaxPixels is still accepted.
void CheckSize(int64_t w, int64_t h, const char* format) {
  if (w <= 0 || h <= 0 || w * h > TBitmap::kMaxPixels)
    throw EInvalidGraphic(std::string(format) + " picture has an invalid size " + std::to_string(w) + " x " +
                          std::to_string(h));
}

// Process-wide: the Qt backend installs it at start-up.
TBitmapCanvasFactory& InstalledBitmapCanvasFactory() {
  static TBitmapCanvasFactory factory = nullptr;
  return factory;
}

}  // namespace

// Hands back the factory it replaces, so a caller can put that one back later; installing null
// makes CanDrawIntoBitmaps false again.
TBitmapCanvasFactory InstallBitmapCanvasFactory(TBitmapCanvasFactory factory) {
  TBitmapCanvasFactory previous = InstalledBitmapCanvasFactory();
  InstalledBitmapCanvasFactory() = factory;
  return previous;
}

bool CanDrawIntoBitmaps() { return InstalledBitmapCanvasFactory() != nullptr; }

// Throws without a backend, so code that can do without drawing asks CanDrawIntoBitmaps first.
std::unique_ptr<TCanvas> CreateBitmapCanvas(TBitmap& bitmap) {
  TBitmapCanvasFactory factory = InstalledBitmapCanvasFactory();
  if (!factory) throw EInvalidGraphic("No drawing backend is installed: a picture cannot be drawn into");
  return factory(bitmap);
}

TBitmap::TBitmap() = default;
TBitmap::TBitmap(int width, int height, TColor fill) { SetSize(width, height, fill); }
TBitmap::~TBitmap() = default;
// The canvas is left out of the copy because it was made for the other bitmap; the copy gets its
// own on the first call of Canvas.
TBitmap::TBitmap(const TBitmap& o) : width_(o.width_), height_(o.height_), pixels_(o.pixels_) {}
TBitmap& TBitmap::operator=(const TBitmap& o) {
  // Assigning a bitmap to itself keeps its canvas, and with it any reference a caller holds.
  if (this != &o) {
    canvas_.reset();
    width_ = o.width_;
    height_ = o.height_;
    pixels_ = o.pixels_;
  }
  return *this;
}

// Drops the old canvas and picture and fills the new area with one colour. Negative dimensions
// become 0, which leaves no pixels. References from an earlier Canvas call are dead afterwards.
void TBitmap::SetSize(int width, int height, TColor fill) {
  canvas_.reset();
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  const size_t n = static_cast<size_t>(width_) * height_;
  const uint32_t argb = ColorToArgb(fill);
  // Multiplying the low byte by 0x01010101 repeats it in all four bytes: 0xFF gives 0xFFFFFFFF,
  // which equals an opaque white, so the quick fill applies. An opaque red, 0xFFFF0000, has the
  // low byte 0 and goes the slower way.
  if ((argb & 0xFFu) * 0x01010101u == argb) {
    // Four equal bytes (white, black): one byte set throughout, several
    // times quicker than a pixel at a time on a page made white again for
    // each page.
    pixels_.resize(n);
    // The guard keeps memset from being handed the pointer of an empty vector, which may be null.
    if (n > 0) std::memset(pixels_.data(), static_cast<int>(argb & 0xFFu), n * sizeof(uint32_t));
  } else {
    pixels_.assign(n, argb);
  }
}

// Outside the picture the answer is clNone rather than an error, so callers may probe past the
// edges.
TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  // The cast comes first so that the row offset is computed in size_t and not in int.
  return ArgbToColor(pixels_[static_cast<size_t>(y) * width_ + x]);
}

// Writes outside the picture are ignored. The pixel is stored directly, without making a canvas.
void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = ColorToArgb(color);
}

// The reference holds only until the next SetSize, load or assignment from another bitmap, each of
// which destroys the canvas. Fetch it again after those.
TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = CreateBitmapCanvas(*this);
  return *canvas_;
}

// The second half of a double dispatch: TCanvas::StretchDraw calls this with itself, and the
// bitmap answers by naming the canvas method for its own kind.
void TBitmap::DrawOn(TCanvas& canvas, const TRect& dest) const { canvas.DrawBitmap(dest, *this); }

// ---- Windows bitmap files ----------------------------------------------------

void TBitmap::LoadFromStream(TStream& s) {
  // Offsets in the file count from the BM signature, so the start is kept for pictures that lie
  // inside a larger stream.
  int64_t start = s.Position();
  // 54 bytes are the 14-byte file header and the smallest accepted info header of 40.
  if (s.Remaining() < 54) throw EInvalidGraphic("Bitmap file is truncated");
  if (s.ReadU16() != kBmpMagic) throw EInvalidGraphic("Not a bitmap file (no BM signature)");
  s.ReadU32();  // file size: not trusted
  s.ReadU32();  // reserved
  uint32_t dataOffset = s.ReadU32();
  uint32_t headerSize = s.ReadU32();
  if (headerSize < 40 || headerSize > 1024) throw EInvalidGraphic("Bitmap file has an unknown header");
  int32_t w = s.ReadI32(), h = s.ReadI32();
  s.ReadU16();  // planes
  uint16_t bpp = s.ReadU16();
  uint32_t compression = s.ReadU32();
  s.ReadU32();  // image size
  s.ReadI32();
  s.ReadI32();  // resolution
  uint32_t colorsUsed = s.ReadU32();
  s.ReadU32();  // important colours
  // A negative height marks rows stored top to bottom. It is negated in 64 bits because the lowest
  // 32-bit value has no positive counterpart.
  bool topDown = h < 0;
  int64_t height = topDown ? -static_cast<int64_t>(h) : h;
  CheckSize(w, height, "Bitmap");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic("Bitmap file has an unsupported bit depth " + std::to_string(bpp));
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && bpp == 32))
    throw EInvalidGraphic("Compressed bitmap files are not supported");
  // Palette (after the header; bit-field masks for 32 bits are ignored: BGRA).
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    // A count of 0 means the full palette for the depth, for example 16 entries at 4 bits. The
    // limit of 256 also bounds the read below.
    uint32_t n = colorsUsed ? colorsUsed : (1u << bpp);
    if (n > 256) throw EInvalidGraphic("Bitmap file has an invalid palette");
    // The palette follows the info header, whose length varies, so its place is computed instead
    // of reading on from the current position.
    s.SetPosition(start + 14 + headerSize);
    std::string pal = s.ReadBytes(n * 4);
    for (uint32_t i = 0; i < n; ++i) {
      const auto* p = reinterpret_cast<const uint8_t*>(pal.data() + i * 4);
      // Entries lie as blue, green, red and an unused byte; the alpha is set to opaque.
      palette.push_back(0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]);
    }
  }
  // Rows are padded to a multiple of 4 bytes. A width of 3 at 24 bits is 72 bits: (72 + 31) / 32 =
  // 3 words, so 12 bytes, of which 9 hold pixels.
  int64_t stride = ((static_cast<int64_t>(w) * bpp + 31) / 32) * 4;
  s.SetPosition(start + dataOffset);
  // Checked before the read, so the row loop can index the data without testing its length.
  if (s.Remaining() < stride * height) throw EInvalidGraphic("Bitmap file is truncated");
  std::string data = s.ReadBytes(static_cast<size_t>(stride * height));
  std::vector<uint32_t> px(static_cast<size_t>(w) * height);
  for (int64_t row = 0; row < height; ++row) {
    const auto* src = reinterpret_cast<const uint8_t*>(data.data() + row * stride);
    // Bottom-up files give the last row first: with a height of 3, row 0 of the file goes to y =
    // 2.
    int64_t y = topDown ? row : height - 1 - row;
    uint32_t* dst = px.data() + y * w;
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      switch (bpp) {
        case 32: v = 0xFF000000u | (src[x * 4 + 2] << 16) | (src[x * 4 + 1] << 8) | src[x * 4]; break;
        case 24: v = 0xFF000000u | (src[x * 3 + 2] << 16) | (src[x * 3 + 1] << 8) | src[x * 3]; break;
        default: {
          // Packed pixels run from the high bits down. At 4 bits, x = 0 is the upper half of byte
          // 0 and x = 1 the lower; at 1 bit, x = 0 is bit 7.
          unsigned index;
          if (bpp == 8) index = src[x];
          else if (bpp == 4) index = (src[x / 2] >> (x % 2 ? 0 : 4)) & 15;
          else index = (src[x / 8] >> (7 - x % 8)) & 1;
          // The palette may be shorter than the depth allows, so an index past its end gives
          // opaque black.
          v = index < palette.size() ? palette[index] : 0xFF000000u;
        }
      }
      dst[x] = v;
    }
  }
  canvas_.reset();
  width_ = w;
  height_ = static_cast<int>(height);
  pixels_ = std::move(px);
}

// Writes an uncompressed 24-bit file with the rows bottom-up, as the positive height in the header
// says. The alpha byte is lost.
void TBitmap::SaveToStream(TStream& s) const {
  uint32_t stride = ((width_ * 24 + 31) / 32) * 4;
  uint32_t imageSize = stride * height_;
  s.WriteU16(kBmpMagic);
  s.WriteU32(54 + imageSize);
  s.WriteU32(0);
  s.WriteU32(54);
  s.WriteU32(40);
  s.WriteI32(width_);
  s.WriteI32(height_);
  s.WriteU16(1);
  s.WriteU16(24);
  s.WriteU32(BI_RGB);
  s.WriteU32(imageSize);
  s.WriteI32(3780);  // 96 dpi in pixels per metre
  s.WriteI32(3780);
  s.WriteU32(0);
  s.WriteU32(0);
  // One buffer serves every row. Its padding bytes are never written to, so they stay zero.
  std::string row(stride, '\0');
  for (int y = height_ - 1; y >= 0; --y) {
    const uint32_t* src = pixels_.data() + static_cast<size_t>(y) * width_;
    for (int x = 0; x < width_; ++x) {
      row[x * 3] = static_cast<char>(src[x]);
      row[x * 3 + 1] = static_cast<char>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<char>(src[x] >> 16);
    }
    s.WriteBytes(row);
  }
}

void TBitmap::LoadFromFile(const AnsiString& fileName) {
  TFileStream f(fileName, fmOpenRead);
  LoadFromStream(f);
}

void TBitmap::SaveToFile(const AnsiString& fileName) const {
  SaveFileAtomically(fileName, [this](TStream& s) { SaveToStream(s); });
}

// ---- JPEG --------------------------------------------------------------------

namespace {
struct TJpegError {
  // Must stay the first member: libjpeg only knows the address of Mgr, and JpegErrorExit casts it
  // back to the whole struct.
  jpeg_error_mgr Mgr;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};
// libjpeg requires that this handler does not return. It formats the message while the decoder or
// encoder still exists, then jumps to the setjmp of the method that is running, where the message
// is thrown as an exception.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->Message);
  longjmp(e->Jump, 1);
}
}  // namespace

void TBitmap::LoadFromJpeg(TStream& s, TJpegInfo* info) {
  // libjpeg reads straight from this buffer, so it has to outlive the decompressor.
  std::string bytes = s.ReadBytes(static_cast<size_t>(s.Remaining()));
  jpeg_decompress_struct cinfo{};
  TJpegError err{};
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  // Silences libjpeg's warnings, which would otherwise go to stderr.
  err.Mgr.output_message = [](j_common_ptr) {};
  // Everything with a destructor lives before setjmp: the error path jumps
  // back here.
  std::vector<uint32_t> px;
  std::vector<unsigned char> row;
  int w = 0, h = 0;
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    throw EInvalidGraphic(std::string("JPEG picture cannot be read: ") + err.Message);
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  if (static_cast<int64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels || cinfo.image_width == 0 ||
      cinfo.image_height == 0) {
    // The decoder is released first because CheckSize throws here: its test covers the same cases
    // as the condition above.
    jpeg_destroy_decompress(&cinfo);
    CheckSize(cinfo.image_width, cinfo.image_height, "JPEG");
  }
  // Taken from the file's header, so Components tells how the file stores its colours, not the
  // three channels asked for below.
  TJpegInfo header;
  header.Components = cinfo.num_components;
  header.Precision = cinfo.data_precision;
  header.Arithmetic = cinfo.arith_code != 0;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = cinfo.output_width;
  h = cinfo.output_height;
  px.resize(static_cast<size_t>(w) * h);
  row.resize(static_cast<size_t>(w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* rows[1] = {row.data()};
    // Read before the call, which moves output_scanline on.
    int y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    uint32_t* dst = px.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x)
      dst[x] = 0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  canvas_.reset();
  width_ = w;
  height_ = h;
  pixels_ = std::move(px);
  if (info) *info = header;
}

// Whether the coder reads the pixels as they lie (blue, green, red and a
// byte it skips): the same colours, so the same file, as rows of red, green
// and blue.
#if defined(JCS_EXTENSIONS) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kJpegPixelsAsTheyLie = true;
#else
constexpr bool kJpegPixelsAsTheyLie = false;
#endif

void TBitmap::SaveToJpeg(TStream& s, int quality) const {
  if (width_ <= 0 || height_ <= 0) throw EInvalidGraphic("An empty picture cannot be written as JPEG");
  jpeg_compress_struct cinfo{};
  TJpegError err{};
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  // Starting from null makes jpeg_mem_dest allocate the buffer with malloc; it belongs to the
  // caller, hence free and not delete.
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  std::vector<unsigned char> row(kJpegPixelsAsTheyLie ? 0 : static_cast<size_t>(width_) * 3);
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    throw EInvalidGraphic(std::string("JPEG picture cannot be written: ") + err.Message);
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = width_;
  cinfo.image_height = height_;
#if defined(JCS_EXTENSIONS) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // A pixel 0xAARRGGBB lies in little-endian memory as blue, green, red, alpha, which is the BGRX
  // order; the coder skips the fourth byte.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
#else
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
#endif
  // Has to follow the choice of the input colour space, from which libjpeg derives its defaults.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = pixels_.data() + static_cast<size_t>(cinfo.next_scanline) * width_;
    if (kJpegPixelsAsTheyLie) {
      // Rows of the bitmap itself, as many as the coder takes at once.
      constexpr JDIMENSION kRowsAtOnce = 16;
      unsigned char* rows[kRowsAtOnce];
      // The last batch may be shorter: 40 rows go out as 16, 16 and 8. The loop goes by
      // next_scanline, so it also copes with the coder taking fewer rows than offered.
      const JDIMENSION n = std::min<JDIMENSION>(kRowsAtOnce, cinfo.image_height - cinfo.next_scanline);
      for (JDIMENSION r = 0; r < n; ++r)
        rows[r] = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(src + static_cast<size_t>(r) * width_));
      jpeg_write_scanlines(&cinfo, rows, n);
      continue;
    }
    for (int x = 0; x < width_; ++x) {
      row[x * 3] = static_cast<unsigned char>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
    }
    unsigned char* rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  s.WriteBuffer(out, outSize);
  free(out);
}

// ---- PNG (libpng's simplified interface) ------------------------------------------

void TBitmap::LoadFromPng(TStream& s) {
  std::string bytes = s.ReadBytes(static_cast<size_t>(s.Remaining()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw EInvalidGraphic(std::string("PNG picture cannot be read: ") + image.message);
  if (static_cast<int64_t>(image.width) * image.height > kMaxPixels) {
    // A successful begin leaves libpng's read state allocated. Finishing the read would release
    // it, so leaving early has to do so by hand.
    png_image_free(&image);
    throw EInvalidGraphic("PNG picture is too large");
  }
  // Set after the header is read and before the buffer is sized: PNG_IMAGE_SIZE depends on it, and
  // libpng converts any kind of PNG to these four bytes per pixel.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG picture cannot be read: ") + image.message);
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) {
    const unsigned char* p = rgba.data() + i * 4;
    // The bytes 10 20 30 80 (hexadecimal red, green, blue, alpha) become 0x80102030.
    px[i] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  }
  canvas_.reset();
  width_ = w;
  height_ = h;
  pixels_ = std::move(px);
}

void TBitmap::SaveToPng(TStream& s) const {
  if (width_ <= 0 || height_ <= 0) throw EInvalidGraphic("An empty picture cannot be written as PNG");
  // libpng wants bytes in the order red, green, blue, alpha, so the pixels are unpacked by shifts,
  // which works the same on any byte order.
  std::vector<unsigned char> rgba(pixels_.size() * 4);
  for (size_t i = 0; i < pixels_.size(); ++i) {
    const uint32_t v = pixels_[i];
    unsigned char* p = rgba.data() + i * 4;
    p[0] = static_cast<unsigned char>(v >> 16);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v);
    p[3] = static_cast<unsigned char>(v >> 24);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer given, this call only works out the size needed. The second call writes the
  // file and sets size to the bytes used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG picture cannot be written: ") + image.message);
  std::vector<unsigned char> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
    throw EInvalidGraphic(std::string("PNG picture cannot be written: ") + image.message);
  s.WriteBuffer(out.data(), size);
}

}  // namespace vr
