// TPdfPage: the content stream of one page. Page units are PDF units with
// the origin at the top-left corner and y growing downward: every content
// starts with the matrix that flips the page. Drawing operators are appended
// at once; text is collected as words and written above the graphics when
// the document is finished.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/pdf/TPdfStream.h"
#include "output/pdf/TPdfWord.h"

namespace vr {

class TGraphic;
class TBitmap;
class TEnhMetafile;
class TJpegImage;

// An image XObject of the document: {Type /XObject, Subtype /Image, Width,
// Height, ColorSpace /DeviceRGB (a grey JPEG: /DeviceGray), BitsPerComponent
// 8}. Making one appends it
// to the context's Images, whose position (1-based) names it /X<n>.
class TPdfImage : public TPdfStream {
 public:
  VR_CLASS_NAME(TPdfImage)
  explicit TPdfImage(const TGraphic& graphic);
  const TGraphic* Graphic;  // the picture it was made from; not owned
  int ImageNumber = 0;      // position in the context's Images, 1-based
};

// The picture as raw pixels: rows from the top down, three bytes per pixel
// (red, green, blue), packed without gaps.
class TPdfBitmap : public TPdfImage {
 public:
  VR_CLASS_NAME(TPdfBitmap)
  explicit TPdfBitmap(const TGraphic& graphic);
};

// A JPEG picture as its stored file: the bytes go into the stream as they
// are, read back through /DCTDecode. A grey JPEG is /DeviceGray, which its
// one component needs.
class TPdfJpeg : public TPdfImage {
 public:
  VR_CLASS_NAME(TPdfJpeg)
  explicit TPdfJpeg(const TJpegImage& jpeg);
};

// The RGB bytes of a bitmap as an image stream holds them.
std::string PdfRgbPixels(const TBitmap& bitmap);

class TLogicalFont;

// A page's text written ahead: the content deflated, and what it was made
// of. It is the page's final content when, at the end of the document,
// each font it used holds the same characters under the same number (a
// font's characters only ever grow, so the same count is the same
// characters at the same places) and no other font merged into it.
struct TPdfAhead {
  struct TFontUse {
    TLogicalFont* Font;
    int Codes;   // its characters when the text was written
    int Number;  // its number then
  };
  std::vector<TFontUse> Fonts;
  size_t TextAt = 0;      // where the text began in the page's content
  size_t Plain = 0;       // the content's length with its text
  std::string Packed;     // the content deflated (empty while spilled)
  size_t SpilledPacked = 0;  // its length in the spill file, after the words
  int Missing = 0;        // what the text found that no installed face has
  std::vector<int> MissingCodes;
};

class TPdfPage : public TPdfStream {
 public:
  VR_CLASS_NAME(TPdfPage)
  TPdfPage(int width, int height);
  ~TPdfPage() override;

  // Colours are 0x00BBGGRR or system colours (resolved to their current
  // RGB); an operator is written only on a change.
  void SetFillColor(int32_t color);
  void SetStrokeColor(int32_t color);
  // A filled rectangle at fractional page units (the strokes of underlined
  // and struck-out text), two decimals.
  void FillBar(double x, double y, double w, double h);
  // " %d w", always written.
  void SetLineWidth(int width);
  void StrokeRect(int x, int y, int w, int h);
  void FillRect(int x, int y, int w, int h);
  // A segment from (x, y) to (x + w, y + h).
  void Line(int x, int y, int w, int h);
  // A new image XObject of the picture placed upright over the rectangle.
  // A stored metafile, unless forceBitmap, is played as vector drawing and
  // text; a JPEG picture, unless forceBitmap, keeps its JPEG data (when a
  // reader's DCT filter takes them as they are); every other picture
  // becomes raw RGB pixels. A picture without width or height is no valid
  // image and is not drawn; answers whether anything was drawn.
  bool DrawImage(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap = false);
  // The metafile's drawing stretched over the rectangle: paths and fills
  // now, its text as words with the page's other text, all under the
  // metafile's own transforms (saved and restored around it).
  void PlayMetafile(int x, int y, int w, int h, const TEnhMetafile& metafile);
  // Collects text (UTF-16) at its top-left corner, in hundredths of a page
  // unit, in the context's current font, size and colour. Answers the
  // text's width in thousandths of the em (times the size: page units).
  int AddWord(const std::u16string& text, int x, int y);
  // The same for a text of ASCII characters only, given as its bytes.
  int AddAsciiWord(std::string_view text, int x, int y);
  // Graphics-state text to replay between text blocks.
  void AddWordState(const AnsiString& text);

  // " q" and " Q" around drawing in a graphics state of its own. A restore
  // brings back the colours (and line width and font) of the matching save,
  // whatever was written between, so the caches no longer tell what the
  // state holds: they are forgotten, and the next colour is written.
  void SaveState() { AppendText(" q"); }
  void RestoreState();
  // Appends a state text (a word state replayed among the text): a restore
  // in it forgets the caches as RestoreState does.
  void AppendStateText(std::string_view text);
  // Makes the next SetFillColor and SetStrokeColor write their colour.
  void ForgetColors() { LastFill = LastStroke = kPdfUnknownColor; }

  // A cache value that no colour resolves to: the colour in the graphics
  // state is not known.
  static constexpr int32_t kPdfUnknownColor = -1;

  TPdfWordList Words;
  // The page's text written and deflated while the document went on
  // (TPdfContext::WriteAhead); none when it is written at the end.
  std::unique_ptr<TPdfAhead> Ahead;
  // Where the content and the packed words wait in the context's spill
  // file once the page is complete (Spilled: they are there, not here).
  bool Spilled = false;
  int64_t SpillAt = 0;
  size_t SpilledData = 0;
  size_t SpilledWords = 0;
  // The fill and stroke colours the graphics state holds (RGB), as last
  // written; kPdfUnknownColor after a restore.
  int32_t LastFill = 0;
  int32_t LastStroke = 0;
  int Width;
  int Height;
};

}  // namespace vr
