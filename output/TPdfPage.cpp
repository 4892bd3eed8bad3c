// TPdfPage: the page's coordinate system, colour caches and word list.
#include "output/TPdfPage.h"

#include "output/TPdfArray.h"
#include "output/TPdfContext.h"
#include "output/TFontManager.h"
#include "output/TPdfWord.h"
#include "output/TPdfWordState.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"

namespace vr {

// Opens the content with the matrix that maps (x, y) to (x, height - y): at height 842, y 0 lands
// on 842 and y 842 on 0. Operators appended later begin with a blank, which keeps them apart from
// what came before.
TPdfPage::TPdfPage(int width, int height) : Width(width), Height(height) {
  AppendFormat("1 0 0 -1 0 %d cm", height);
}

TPdfPage::~TPdfPage() = default;

void TPdfPage::SetFillColor(int32_t color) {
  color = ColorToRGB(color);
  // LastFill starts at 0, black, which is also the colour a PDF page begins with, so a first black
  // fill needs no operator. The low byte is red: 0x0080FF gives "1.000 0.502 0.000 rg".
  if (color == LastFill) return;
  AppendFormat(" %1.3f %1.3f %1.3f rg", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastFill = color;
}

void TPdfPage::SetStrokeColor(int32_t color) {
  color = ColorToRGB(color);
  if (color == LastStroke) return;
  AppendFormat(" %1.3f %1.3f %1.3f RG", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
               ((color >> 16) & 0xFF) / 255.0);
  LastStroke = color;
}

void TPdfPage::SetLineWidth(int width) { AppendFormat(" %d w", width); }

void TPdfPage::StrokeRect(int x, int y, int w, int h) { AppendFormat(" %d %d %d %d re S", x, y, w, h); }

void TPdfPage::FillRect(int x, int y, int w, int h) { AppendFormat(" %d %d %d %d re f", x, y, w, h); }

void TPdfPage::Line(int x, int y, int w, int h) { AppendFormat(" %d %d m %d %d l S", x, y, x + w, y + h); }

bool TPdfPage::DrawImage(int x, int y, int w, int h, const TGraphic& graphic, bool /*forceBitmap*/) {
  if (graphic.Empty()) return false;
  TPdfImage* image = PdfNew<TPdfBitmap>(graphic);
  // PDF draws an image in the unit square with its top row at y 1, so the negative height and the
  // offset y + h bring that row to y. For x 10, y 20, w 100, h 50 the matrix is "100 0 0 -50 10
  // 70"; q and Q confine it to this image.
  AppendFormat(" q %d 0 0 %d %d %d cm /X%d Do Q", w, -h, x, y + h, image->ImageNumber);
  return true;
}

TPdfImage::TPdfImage(const TGraphic& graphic)
    : TPdfStream(TPdfValues{"Type", "XObject", "Subtype", "Image", "Width", graphic.Width(), "Height",
                            graphic.Height(), "ColorSpace", "DeviceRGB", "BitsPerComponent", 8}),
      Graphic(&graphic) {
  TPdfContext* ctx = Context;
  ctx->Images->Add(this);
  // Must follow Add: the count then includes this image, and DrawImage refers to it by the same
  // number.
  ImageNumber = ctx->Images->Count();
  SetEntry("Name", PdfNew<TPdfObject>("X" + IntToStr(ImageNumber)));
}

std::string PdfRgbPixels(const TBitmap& bitmap) {
  std::string data;
  const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
  data.resize(n * 3);
  const uint32_t* px = bitmap.Bits();
  for (size_t i = 0; i < n; ++i) {
    // Red sits in bits 16 to 23, the reverse of page colours: 0x123456 becomes the bytes 12 34 56.
    data[3 * i] = char(uint8_t(px[i] >> 16));
    data[3 * i + 1] = char(uint8_t(px[i] >> 8));
    data[3 * i + 2] = char(uint8_t(px[i]));
  }
  return data;
}

TPdfBitmap::TPdfBitmap(const TGraphic& graphic) : TPdfImage(graphic) {
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
    Data = PdfRgbPixels(*bitmap);
    return;
  }
  // Other graphics are drawn at their own size; pixels they leave untouched stay white.
  TBitmap drawn(graphic.Width(), graphic.Height(), clWhite);
  graphic.DrawOn(drawn.Canvas(), TRect{0, 0, graphic.Width(), graphic.Height()});
  Data = PdfRgbPixels(drawn);
}

void TPdfPage::AddWord(const std::u16string& text, int x, int y) {
  TFontManager& fonts = PdfFontManager();
  auto word = std::make_unique<TPdfWord>();
  word->Text = text;
  // Font, size, colour and ascent are taken now, because the context will have moved on to other
  // text by the time the words are written.
  word->Font = fonts.Current();
  word->Size = Context->FontSize;
  word->Width = fonts.TextWidth(text);
  word->Color = Context->TextColor;
  word->X = x;
  word->Y = y;
  word->Ascent = Context->TextAscent();
  Words.push_back(std::move(word));
}

void TPdfPage::AddWordState(const AnsiString& text) { Words.push_back(std::make_unique<TPdfWordState>(text)); }

}  // namespace vr
