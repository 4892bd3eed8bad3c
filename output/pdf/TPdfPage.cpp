// TPdfPage: the page's coordinate system, colour caches and word list.
#include "output/pdf/TPdfPage.h"

#include <cstring>

#include "output/pdf/TPdfArray.h"
#include "output/pdf/TPdfContext.h"
#include "output/TFontManager.h"
#include "output/pdf/TPdfWord.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TBidi.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TEnhMetafile.h"
#include "platform/graphics/TJpegImage.h"
#include "platform/rtl/Cp936.h"

namespace vr {

// PDF measures y upward from the bottom. This matrix flips it, so that all later content can use y
// downward from the top: on a page 800 high, y = 0 lands at 800 and y = 800 at 0.
TPdfPage::TPdfPage(int width, int height) : Width(width), Height(height) {
  AppendFormat("1 0 0 -1 0 %d cm", height);
}

TPdfPage::~TPdfPage() = default;

void TPdfPage::SetFillColor(int32_t color) {
  // The cache holds converted colours, so the conversion has to come before the comparison.
  color = ColorToRGB(color);
  if (color == LastFill) return;
  // Red sits in the low byte: 0x0000FF is written as " 1.000 0.000 0.000 rg".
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

void TPdfPage::FillBar(double x, double y, double w, double h) {
  AppendFormat(" %.2f %.2f %.2f %.2f re f", x, y, w, h);
}

void TPdfPage::Line(int x, int y, int w, int h) { AppendFormat(" %d %d m %d %d l S", x, y, x + w, y + h); }

// The restore brings back colours the caches know nothing of. Without forgetting them, a later
// call with the cached colour would write nothing and the drawing would take the restored one.
void TPdfPage::RestoreState() {
  AppendText(" Q");
  ForgetColors();
}

// Raw state text may contain a restore, which upsets the colour caches just as RestoreState does.
// The operator must stand alone: " Q" at the end or before a space counts, while " Qx" does not.
// One match is enough, as forgetting twice adds nothing.
void TPdfPage::AppendStateText(std::string_view text) {
  AppendText(text);
  // State texts are operators each led by a space: " Q" is a restore.
  for (size_t at = text.find(" Q"); at != std::string_view::npos; at = text.find(" Q", at + 1))
    if (at + 2 == text.size() || text[at + 2] == ' ') {
      ForgetColors();
      break;
    }
}

// Metafiles are replayed as page operators, JPEGs that pass as they are keep their own bytes, and
// the rest becomes pixels. forceBitmap sends every kind down the pixel path. An empty graphic
// writes nothing and returns false.
bool TPdfPage::DrawImage(int x, int y, int w, int h, const TGraphic& graphic, bool forceBitmap) {
  if (graphic.Empty()) return false;
  if (auto* metafile = dynamic_cast<const TEnhMetafile*>(&graphic); metafile && !forceBitmap) {
    PlayMetafile(x, y, w, h, *metafile);
    return true;
  }
  TPdfImage* image = nullptr;
  if (auto* jpeg = dynamic_cast<const TJpegImage*>(&graphic); jpeg && !forceBitmap && jpeg->PassesAsIs())
    image = PdfNew<TPdfJpeg>(*jpeg);
  else
    image = PdfNew<TPdfBitmap>(graphic);
  SaveState();
  // An image fills the unit square with its top at 1. The negative height undoes the page's flip:
  // the image's bottom edge goes to y + h and its top edge to y, so it stands upright.
  AppendFormat(" %d 0 0 %d %d %d cm /X%d Do", w, -h, x, y + h, image->ImageNumber);
  RestoreState();
  return true;
}

TPdfImage::TPdfImage(const TGraphic& graphic)
    : TPdfStream(TPdfValues{"Type", "XObject", "Subtype", "Image", "Width", graphic.Width(), "Height",
                            graphic.Height(), "ColorSpace", "DeviceRGB", "BitsPerComponent", 8}),
      Graphic(&graphic) {
  TPdfContext* ctx = Context;
  // The image is added before the count is read, so its number is its one-based place in the list.
  // DrawImage uses the same number for the /X name, so the two must stay in step.
  ctx->Images->Add(this);
  ImageNumber = ctx->Images->Count();
  SetEntry("Name", PdfNew<TPdfObject>("X" + IntToStr(ImageNumber)));
}

std::string PdfRgbPixels(const TBitmap& bitmap) {
  std::string data;
  // Widening before the multiplication keeps a large bitmap from overflowing int.
  const size_t n = size_t(bitmap.Width()) * size_t(bitmap.Height());
  data.resize(n * 3);
  const uint32_t* px = bitmap.Bits();
  for (size_t i = 0; i < n; ++i) {
    // Here red is in bits 16 to 23, unlike the colours of SetFillColor: pixel 0x00FF8000 becomes
    // the bytes FF 80 00. The top byte is dropped.
    data[3 * i] = char(uint8_t(px[i] >> 16));
    data[3 * i + 1] = char(uint8_t(px[i] >> 8));
    data[3 * i + 2] = char(uint8_t(px[i]));
  }
  return data;
}

TPdfJpeg::TPdfJpeg(const TJpegImage& jpeg) : TPdfImage(jpeg) {
  Data = jpeg.JpegBytes();
  // This replaces the DeviceRGB entry that the base constructor set, because the colour space must
  // agree with the one component in the JPEG data.
  if (jpeg.Info().Components == 1) SetEntry("ColorSpace", PdfNew<TPdfObject>("DeviceGray"));
  // With a filter named, the stream writer writes the data as they are.
  SetEntry("Filter", PdfNew<TPdfObject>("DCTDecode"));
}

TPdfBitmap::TPdfBitmap(const TGraphic& graphic) : TPdfImage(graphic) {
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) {
    Data = PdfRgbPixels(*bitmap);
    return;
  }
  // Graphics that are not bitmaps are drawn on a white ground, so whatever they leave uncovered
  // comes out white.
  TBitmap drawn(graphic.Width(), graphic.Height(), clWhite);
  graphic.DrawOn(drawn.Canvas(), TRect{0, 0, graphic.Width(), graphic.Height()});
  Data = PdfRgbPixels(drawn);
}

namespace {

// One playback of a stored metafile onto a page. PDF paths need a current
// point: a record that continues a path after the last one was painted
// starts a new one at the metafile's current position, and closing or
// filling with no path open writes nothing.
class TPdfMetafilePlayer {
 public:
  TPdfMetafilePlayer(TPdfPage& page, const TEnhMetafile& mf, const TRect& target)
      : page_(page), mf_(mf), target_(target) {}

  void Play(const TEmfRecord& r) {
    switch (r.Type) {
      case EMR_HEADER: {
        // This maps the metafile's frame onto the target rectangle. It has to be written ahead of
        // the drawing records, whose coordinates are emitted unchanged and rely on the matrix.
        const TTransform t = mf_.FrameTransform(target_);
        Transform(" %.5f 0 0 %.5f %.3f %.3f cm", t.ScaleX, t.ScaleY, t.OffsetX, t.OffsetY);
        break;
      }
      case EMR_SETWINDOWEXTEX: window_ = {r.A, r.B}; break;
      // The scale is viewport over window: a window of 1000 with a viewport of 500 gives 0.5. The
      // window extent itself writes nothing and is only kept for this step.
      case EMR_SETVIEWPORTEXTEX:
        // Before any window extent there is nothing to scale against.
        if (window_.X != 0 && window_.Y != 0)
          Transform(" %.5f 0 0 %.5f %.0f %.0f cm", double(r.A) / window_.X, double(r.B) / window_.Y, 0.0, 0.0);
        break;
      case EMR_SETPOLYFILLMODE: mode_ = r.A; break;
      // The text colour goes to the context, where AddWord picks it up; the page's fill colour
      // stays as it is.
      case EMR_SETTEXTCOLOR: page_.Context->TextColor = r.A; break;
      case EMR_MOVETOEX:
        page_.AppendFormat(" %d %d m", r.A, r.B);
        open_ = true;
        break;
      case EMR_SELECTOBJECT: Select(r.Index); break;
      case EMR_DELETEOBJECT:
        if (const TEmfObject* o = objects_.Find(r.Index); o && o->Kind == TEmfObject::okBrush)
          page_.SetFillColor(clWhite);
        break;
      case EMR_RECTANGLE:
        // The "b" operator closes, fills and strokes, which uses up the path, so none is open
        // afterwards.
        page_.AppendFormat(" %d %d %d %d re b", r.Rect.Left, r.Rect.Top, r.Rect.Width(), r.Rect.Height());
        open_ = false;
        break;
      case EMR_LINETO:
        // Each line is painted at once, so the next one needs a new start. Moving to 0,0 and
        // drawing to 10,0 and 10,10 gives " 0 0 m 10 0 l s 10 0 m 10 10 l s".
        StartAtCurrent();
        page_.AppendFormat(" %d %d l s", r.A, r.B);
        open_ = false;
        break;
      case EMR_CLOSEFIGURE:
        // Closing does not paint, so the path stays open for a fill record to follow.
        if (open_) page_.AppendText(" h");
        break;
      case EMR_FILLPATH:
        if (open_) page_.AppendText(mode_ == kAlternateFill ? " f*" : " f");
        open_ = false;
        break;
      // The destination rectangle is filled with the current fill colour; no source pixels are
      // read.
      case EMR_BITBLT: page_.FillRect(r.Rect.Left, r.Rect.Top, r.Rect.Width(), r.Rect.Height()); break;
      case EMR_EXTTEXTOUTW: {
        const TPoint at = r.TextOrigin();
        // A line in a right-to-left script in the order it is drawn.
        page_.AddWord(VisualUtf16(r.Text, false), ClampToInt(int64_t{at.X} * 100), ClampToInt(int64_t{at.Y} * 100));
        break;
      }
      case EMR_POLYGON16:
        if (r.Points.empty()) break;
        Subpath(r.Points.data(), r.Points.size());
        page_.AppendText(mode_ == kAlternateFill ? " f*" : " b");
        open_ = false;
        break;
      case EMR_POLYBEZIERTO16:
        // Each curve takes three points, two controls and an end; an incomplete group at the end
        // is ignored. As open_ is set after the first curve, the later ones continue the same
        // path.
        for (size_t i = 0; i + 2 < r.Points.size(); i += 3) {
          StartAtCurrent();
          page_.AppendFormat(" %d %d %d %d %d %d c", r.Points[i].X, r.Points[i].Y, r.Points[i + 1].X,
                             r.Points[i + 1].Y, r.Points[i + 2].X, r.Points[i + 2].Y);
          open_ = true;
        }
        break;
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16: {
        // Points is one flat array cut up by Counts: counts of 3 and 4 take points 0 to 2 and 3 to
        // 6. Their sum must stay within the array. All parts form one path, painted once, so that
        // the fill rule can act between them.
        size_t at = 0;
        bool any = false;
        for (uint32_t n : r.Counts) {
          if (n) Subpath(r.Points.data() + at, n);
          any = any || n;
          at += n;
        }
        // A polyline stays open: stroked, never closed.
        if (any) page_.AppendText(r.Type == EMR_POLYPOLYLINE16 ? " S" : (mode_ == kAlternateFill ? " f*" : " f"));
        open_ = false;
        break;
      }
      default: break;
    }
    if (r.Type == EMR_MOVETOEX || r.Type == EMR_LINETO) current_ = {r.A, r.B};
    // This is the end of the last whole curve: with 7 points, 7 / 3 * 3 - 1 = 5, and the stray
    // seventh is passed over.
    if (r.Type == EMR_POLYBEZIERTO16 && r.Points.size() >= 3) current_ = r.Points[r.Points.size() / 3 * 3 - 1];
    // The object table is updated last, so a delete record can still find its brush in the switch
    // above.
    objects_.Take(r);
  }

 private:
  // The matrix goes into the content now and, as a word state, before the
  // text written at the end.
  void Transform(const char* format, double a, double d, double e, double f) {
    // Remembering where the new text starts lets the word list receive exactly the characters
    // written to the content, so both use the same rounded matrix.
    const size_t at = page_.Data.size();
    page_.AppendFormat(format, a, d, e, f);
    page_.AddWordState(page_.Data.substr(at));
  }
  void StartAtCurrent() {
    // open_ is left to the caller, which either paints the path at once or sets the flag.
    if (!open_) page_.AppendFormat(" %d %d m", current_.X, current_.Y);
  }
  void Subpath(const TPoint* p, size_t n) {
    // The first point is read without a test, so n must be at least 1; both callers check this.
    page_.AppendFormat(" %d %d m", p[0].X, p[0].Y);
    for (size_t i = 1; i < n; ++i) page_.AppendFormat(" %d %d l", p[i].X, p[i].Y);
  }
  void Select(uint32_t index) {
    const TEmfObject* o = objects_.Find(index);
    if (!o) return;  // stock objects
    switch (o->Kind) {
      // The font goes to the context and takes effect for words added later; pens and brushes
      // write to the page content at once.
      case TEmfObject::okFont: page_.Context->SelectFont(o->FaceName, o->Height, o->Bold, o->Italic); break;
      case TEmfObject::okPen:
        page_.SetLineWidth(o->Width);
        page_.SetStrokeColor(o->Color);
        break;
      case TEmfObject::okBrush: page_.SetFillColor(o->Color); break;
      case TEmfObject::okNone: break;
    }
  }

  TPdfPage& page_;
  const TEnhMetafile& mf_;
  TRect target_;
  TEmfObjects objects_;
  TPoint window_, current_;
  int mode_ = kWindingFill;
  // True while the content holds a path that has been started but not yet painted.
  bool open_ = false;
};

}  // namespace

void TPdfPage::PlayMetafile(int x, int y, int w, int h, const TEnhMetafile& metafile) {
  // Leaving before anything is written keeps the save and restore pairs balanced in both the
  // content and the word list.
  if (metafile.Empty()) return;
  SetFillColor(clWhite);
  SetStrokeColor(clBlack);
  SetLineWidth(0);
  SaveState();
  AppendText(" 2 j");
  // Words are written at the end, apart from the content, so they need a save and restore of their
  // own. Without the pair, the matrices that Transform adds would also move the words that follow
  // the metafile.
  AddWordState(" q");
  TPdfMetafilePlayer player(*this, metafile, Bounds(x, y, w, h));
  for (const TEmfRecord& r : metafile.Records) player.Play(r);
  // The metafile's pens and brushes end with its state: what is drawn next
  // writes its colours again.
  RestoreState();
  AddWordState(" Q");
}

// The word is only recorded here, with the context's font, size, colour and ascent of this moment;
// later changes do not touch it. The measured width is returned to the caller.
int TPdfPage::AddWord(const std::u16string& text, int x, int y) {
  TFontManager& fonts = Context->Fonts();
  const int width = fonts.TextWidth(text);  // registers the characters with the font
  Words.Add(text, fonts.Current(), Context->FontSize, Context->TextColor, x, y, Context->TextAscent());
  return width;
}

int TPdfPage::AddAsciiWord(std::string_view text, int x, int y) {
  TFontManager& fonts = Context->Fonts();
  const int width = fonts.AsciiTextWidth(text);  // registers the characters with the font
  Words.AddAscii(text, fonts.Current(), Context->FontSize, Context->TextColor, x, y, Context->TextAscent());
  return width;
}

void TPdfPage::AddWordState(const AnsiString& text) { Words.AddState(text); }

// Writes the head of a word: style, x, y and length. The buffer at must have room for four numbers
// of kMaxNumberBytes each, and the returned pointer is where the characters go.
char* TPdfWordList::PutHead(char* at, TLogicalFont* font, int size, int32_t color, int x, int y, int ascent,
                            size_t length) {
  // Words share a few styles: the latest ones are looked at before a new one is kept.
  size_t style = styles_.size();
  // The search runs backwards over at most 16 styles, which bounds the cost per word. An equal
  // style further back is not found and is stored again under a new index.
  for (size_t i = styles_.size(), seen = 0; i > 0 && seen < 16; --i, ++seen) {
    const TStyle& st = styles_[i - 1];
    if (st.Font == font && st.Size == size && st.Color == color && st.Ascent == ascent) {
      style = i - 1;
      break;
    }
  }
  if (style == styles_.size()) styles_.push_back({font, size, color, ascent});
  // The low bit tells entries apart: style 3 is written as 6, always even, while AddState writes
  // 1.
  at = PutNumber(at, uint64_t{style} << 1);
  // Positions are stored relative to the previous word, so entries can be read back only in order
  // from the start, and none can be removed or moved alone.
  at = PutNumber(at, StepNumber(lastX_, x));
  at = PutNumber(at, StepNumber(lastY_, y));
  at = PutNumber(at, length);
  lastX_ = x;
  lastY_ = y;
  ++count_;
  return at;
}

void TPdfWordList::Add(std::u16string_view text, TLogicalFont* font, int size, int32_t color, int x, int y,
                       int ascent) {
  // A short word is put together here and appended at once (a character
  // takes at most three bytes); a long one goes in pieces.
  constexpr size_t kShortWord = 40;
  // Room for the four head numbers and 40 characters of three bytes. The length counts UTF-16
  // units, so a surrogate pair counts as two.
  char entry[4 * kMaxNumberBytes + 3 * kShortWord];
  char* at = PutHead(entry, font, size, color, x, y, ascent, text.size());
  if (text.size() <= kShortWord) {
    for (char16_t c : text) at = PutNumber(at, c);
    data_.append(entry, static_cast<size_t>(at - entry));
  } else {
    data_.append(entry, static_cast<size_t>(at - entry));
    for (char16_t c : text) PutNumber(c);
  }
}

void TPdfWordList::AddAscii(std::string_view text, TLogicalFont* font, int size, int32_t color, int x, int y,
                            int ascent) {
  // The entry carries no mark to tell it from one made by Add, so the bytes copied here must equal
  // what Add would write for the same characters. The text must therefore be pure ASCII.
  constexpr size_t kShortWord = 40;
  char entry[4 * kMaxNumberBytes + kShortWord];
  char* at = PutHead(entry, font, size, color, x, y, ascent, text.size());
  if (text.size() <= kShortWord) {
    std::memcpy(at, text.data(), text.size());
    data_.append(entry, static_cast<size_t>(at - entry) + text.size());
  } else {
    data_.append(entry, static_cast<size_t>(at - entry));
    data_.append(text.data(), text.size());
  }
}

void TPdfWordList::AddState(const AnsiString& text) {
  // The odd first number marks a state. The last position is left alone, so the next word still
  // steps from the word before the state. count_ covers states as well as words.
  PutNumber(1);
  PutNumber(text.size());
  data_ += text;
  ++count_;
}

void TPdfWordList::Clear() {
  // Swapping with an empty temporary gives the memory back, whereas clear() may keep the capacity.
  std::string().swap(data_);
  std::vector<TStyle>().swap(styles_);
  count_ = 0;
  // The first word after this steps from 0,0 again, as in a new list.
  lastX_ = lastY_ = 0;
}

}  // namespace vr
