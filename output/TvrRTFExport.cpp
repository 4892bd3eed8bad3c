// TvrRTFExport: the RTF layout of a page's rows and pictures.
#include "output/TvrRTFExport.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/Registries.h"
#include "engine/StreamRecords.h"
#include "engine/TSpillFile.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrView.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TRtfExportDialogFunc gRtfDialog = nullptr;

constexpr const char* kCrLf = "\r\n";
// What the document begins with, before its font and colour tables.
constexpr const char* kHead =
    "{\\rtf1\\ansi\\deflang1033\\deflangfe2052{\\f0\\fnil}\r\n\\margl600\\margr600\\margt600\\margb600\r\n";
// The font and colour tables are written in pieces shorter than this.
constexpr size_t kRtfTablePiece = 255;
// The document's body goes out (into Stream, or aside) in pieces of about
// this size (and is read back in pieces of it).
constexpr int64_t kRtfBodyPiece = 4 << 20;
// Twips per page pixel at scale 1 (1440 twips an inch), and the picture's
// size per pixel in hundredths of a millimetre.
constexpr double kTwipsPerPixel = 1440.0 / kDesignPixelsPerInch;
constexpr double kTwipsPerScreenPixel = 1440.0 / kScreenPixelsPerInch;
constexpr double kPictureUnitsPerPixel = 2540.0 / kDesignPixelsPerInch;
// The paper of a page whose size is not known: A4 portrait, in page pixels.
constexpr double kA4Width = 210 / 25.4 * kDesignPixelsPerInch, kA4Height = 297 / 25.4 * kDesignPixelsPerInch;
// A text line's frame or cell is this many times its font's size high
// (room for the ascent and descent of any face a reader may take).
constexpr double kLineHeightPerSize = 1.5;
// A text needs this many times its font's size of its table row's height.
constexpr double kTextHeightPerSize = 1.2;
// Texts of a row of the page whose tops lie this close share a table row.
constexpr int kSameRowTwips = 40;
// The paragraph that holds a page's frames (and its page break): one
// twip-high line of a 1-point font, so that it never takes room.
// The properties of a text box: a rectangle, neither filled nor outlined,
// its text at its edges (its size is its own, and it stands in front of
// the text, by default).
constexpr char kTextBoxProperties[] =
    "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
    "{\\sp{\\sn dxTextLeft}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dxTextRight}{\\sv 0}}"
    "{\\sp{\\sn dyTextBottom}{\\sv 0}}";
// Shape ids count on from this one.
constexpr int kFirstShapeId = 1024;
constexpr const char* kAnchorParagraph = "\\pard\\plain\\sl-20\\slmult0\\fs2";
// The bytes of a bitmap file's own header, which the metafile leaves out.
constexpr size_t kBitmapFileHeader = 14;
// Latin runs whose spread a page thread keeps, at most (then it starts anew).
constexpr size_t kMostSpreadsKept = 8192;
// Bytes per line of a picture's hexadecimal data.
constexpr size_t kHexBytesPerLine = 64;

// A number of a page's text that the pages before it settle: its kind and
// the page's own number, between two control bytes (which no text of the
// document holds: RtfText writes those as escapes).
constexpr char kOpenStart = '\x01', kOpenEnd = '\x02';
enum TOpenKind : char {
  okFont = 'f',     // a font's number in the font table
  okColor = 'c',    // a colour's number in the colour table
  okShape = 'z',    // a shape's place in the document's order
  okShapeId = 'i',  // a shape's id
  okBreak = 'b',    // the page's break before its table, or nothing
};

std::string Open(TOpenKind kind, int n) {
  std::string s(1, kOpenStart);
  s += static_cast<char>(kind);
  s += std::to_string(n);
  s += kOpenEnd;
  return s;
}

void AppendNumber(std::string& out, int v) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, static_cast<size_t>(r.ptr - buffer));
}

// A run of the text in RTF: as RtfText writes it, ASCII that needs no
// escape appended as it stands.
void AppendRtfText(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x80 || c == '\\' || c == '{' || c == '}') {
      out += RtfText(AnsiString(text));
      return;
    }
  }
  out += text;
}

// Writes into room made at the end of a string: pieces of known length are
// copied without a call each, and the string is cut to what was written when
// the writer goes. The room asked for must hold all that is written.
class TRoomWriter {
 public:
  TRoomWriter(std::string& out, size_t room) : out_(out) {
    const size_t from = out.size();
    out.resize(from + room);
    at_ = out.data() + from;
    end_ = at_ + room;
  }
  ~TRoomWriter() { out_.resize(static_cast<size_t>(at_ - out_.data())); }
  TRoomWriter(const TRoomWriter&) = delete;
  TRoomWriter& operator=(const TRoomWriter&) = delete;
  template <size_t N>
  void Put(const char (&text)[N]) {
    Put(std::string_view(text, N - 1));
  }
  void Put(std::string_view text) {
    assert(static_cast<size_t>(end_ - at_) >= text.size());
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void Number(int v) { at_ = std::to_chars(at_, end_, v).ptr; }
  void Open(TOpenKind kind, int n) {
    *at_++ = kOpenStart;
    *at_++ = static_cast<char>(kind);
    Number(n);
    *at_++ = kOpenEnd;
  }

 private:
  std::string& out_;
  char* at_;
  char* end_;
};

// A run's layout as Layout gives it; a short run's (every run of most
// texts) the one the metrics keep, without the copy.
std::shared_ptr<const TTextLayout> RunLayout(TTextMetrics& metrics, const TFont& font, const AnsiString& run) {
  constexpr size_t kShortRun = 64;
  if (run.size() <= kShortRun) return metrics.SharedLayout(font, run);
  return std::make_shared<const TTextLayout>(metrics.Layout(font, run));
}

void Hex(std::string& out, uint32_t v, int bytes) {
  static const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < bytes; ++i) {
    const unsigned b = (v >> (8 * i)) & 0xFF;
    out += hex[b >> 4];
    out += hex[b & 15];
  }
}

}  // namespace

// The fonts, colours and shapes of a page are numbered among its own, in
// the order it names them first; the document numbers those it has not
// met yet in that same order, so the numbers are those of a document
// written a page after the other.
// The spreads of the Latin runs measured last, by run, font, size, style
// and kind of layout (Key: the one asked about).
struct TvrRTFExport::TSpreads {
  std::unordered_map<std::string, int> Spreads;
  std::string Key;
};

struct TvrRTFExport::TWriter {
  std::string Writing;           // the piece being written
  std::future<void> Write;       // its write; ends before Writing goes
  std::exception_ptr Error;      // what a write raised, once the pages were in
};

struct TvrRTFExport::TPage : TvrPagePiece {
  TRect Paper;
  std::string Body;  // with its numbers open (Open)
  std::vector<AnsiString> FontNames;
  std::vector<int> FontCharsets;  // beside FontNames, as the page gave them
  std::vector<TColor> Colors;
  int Shapes = 0;
};

void InstallRtfExportDialog(TRtfExportDialogFunc dialog) { gRtfDialog = dialog; }

TvrRTFExport::TvrRTFExport(TComponent* owner) : TvrTextExport(owner, TNoRegistration{}) {
  RegisterExportFilter(this, LoadLocaleStr(kRtfExportFilterDesc) + " (*.rtf)", "*.rtf");
  ShowDialog = true;
  ScaleX = ScaleY = 1.0;
  KillEmptyLines = false;
  ExportBitmaps = false;
  ConvertToTable = false;
  PageBreaks = false;
}

TvrRTFExport::TvrRTFExport(TWorkerOf) : TvrTextExport(nullptr, TNoRegistration{}) { worker_ = true; }

TvrRTFExport::~TvrRTFExport() = default;  // the text filter's end unregisters this object

std::unique_ptr<TvrExportFilter> TvrRTFExport::MakePageWorker() {
  // The drawing backend starts here, on the export's thread, if it has not
  // yet: a picture drawn on a worker's thread would start it there.
  if (ExportBitmaps && CanDrawIntoBitmaps()) {
    TBitmap probe(1, 1);
    probe.Canvas();
  }
  std::unique_ptr<TvrRTFExport> w(new TvrRTFExport(TWorkerOf{}));
  w->FileName = FileName;
  w->ScaleX = ScaleX;
  w->ScaleY = ScaleY;
  w->KillEmptyLines = KillEmptyLines;
  w->ConvertToOEM = ConvertToOEM;
  w->ExportFrames = ExportFrames;
  w->UsePseudographic = UsePseudographic;
  w->PageBreaks = PageBreaks;
  w->ExportBitmaps = ExportBitmaps;
  w->ConvertToTable = ConvertToTable;
  return w;
}

void TvrRTFExport::AdoptPageWorker(TvrExportFilter& worker) {
  notDrawn_ += dynamic_cast<const TvrRTFExport&>(worker).notDrawn_;
  // Every page is in: the rest is written on the export's thread.
  writeBehind_ = false;
  try {
    WaitForWriter();
  } catch (...) {
    writer_->Error = std::current_exception();
  }
}

void TvrRTFExport::DropPageWorkers() {
  // The pages apart raised: the piece being written ends before the error
  // reaches the caller (which then drops Stream); what it raised is not the
  // error that goes on.
  writeBehind_ = false;
  try {
    WaitForWriter();
  } catch (...) {
  }
}

void TvrRTFExport::WaitForWriter() {
  if (!writer_ || !writer_->Write.valid()) return;
  std::future<void> write = std::move(writer_->Write);
  write.get();
}

std::unique_ptr<TvrPagePiece> TvrRTFExport::TakePagePiece() { return std::move(page_); }

void TvrRTFExport::AdoptPagePiece(int, TvrPagePiece& piece) {
  // The pages come from the workers: the body's pieces are written behind.
  writeBehind_ = true;
  Guarded([&] { PutPage(dynamic_cast<const TPage&>(piece)); });
}

void TvrRTFExport::ApplyOptionString() {
  TvrTextExport::ApplyOptionString();
  if (Trim(OptionString).empty()) return;
  TOstraStringParser p;
  p.SetText(OptionString);
  TryOptionBool(p.GetValue(kRtfOptExportBitmaps), ExportBitmaps);
  TryOptionBool(p.GetValue(kRtfOptConvertToTable), ConvertToTable);
  TryOptionBool(p.GetValue(kRtfOptKillEmptyLines), KillEmptyLines);
  TryOptionBool(p.GetValue(kRtfOptPageBreaks), PageBreaks);
}

int TvrRTFExport::ShowOptionsDialog() {
  if (ShowDialog && gRtfDialog && UiService().HasScreen()) return gRtfDialog(*this);
  ApplyOptionString();
  return mrOk;
}

int TvrRTFExport::TwipsX(double x) const { return RoundToEven(x * ScaleX * kTwipsPerPixel); }
int TvrRTFExport::TwipsY(double y) const { return RoundToEven(y * ScaleY * kTwipsPerPixel); }

void TvrRTFExport::BeginExport() {
  TvrTextExport::BeginExport();
  NotFirstPage = false;
  notDrawn_ = 0;
  FontNames.clear();
  FontCharsets.clear();
  Colors.clear();
  Pictures.clear();
  Body.clear();
  bodyAside_.reset();
  tablesAt_ = -1;
  tablesWritten_.clear();
  writeBehind_ = false;
  writer_.reset();
  page_.reset();
  spreads_.reset();  // measured at the scale of the export before
  lastPaper_ = TRect{};
  shapes_ = 0;
  Stream->WriteBuffer(kHead, std::strlen(kHead));
}

void TvrRTFExport::ExportObject(int left, int top, TvrView* view) {
  auto* pv = dynamic_cast<TvrPictureView*>(view);
  if (!pv || pv->Picture.Empty() || !pv->Picture.Graphic()) return;
  const TGraphic& g = *pv->Picture.Graphic();
  if (g.Empty()) return;
  TPictureBuffer b{left, top, view->GetWidth(), view->GetHeight(), g.Width(), g.Height(), {}};
  if (pv->Picture.Kind() == TPictureKind::pkBitmap) {
    b.Bitmap = pv->Picture.Bytes();
  } else {
    // Not a bitmap file: the picture as a 24-bit bitmap of its own size.
    TMemoryStream s;
    if (auto* bitmap = dynamic_cast<const TBitmap*>(&g)) {
      bitmap->SaveToStream(s);
    } else if (CanDrawIntoBitmaps()) {
      if (int64_t(g.Width()) * g.Height() > TBitmap::kMaxPixels) return;
      TBitmap drawn(g.Width(), g.Height(), clWhite);
      g.DrawOn(drawn.Canvas(), TRect{0, 0, g.Width(), g.Height()});
      drawn.SaveToStream(s);
    } else {
      ++notDrawn_;
      return;
    }
    b.Bitmap = s.Bytes();
  }
  if (b.Bitmap.size() <= kBitmapFileHeader) return;
  Pictures.push_back(std::move(b));
}

int TvrRTFExport::FontNumber(const AnsiString& name, int charset) {
  TPage& p = *page_;
  for (size_t i = 0; i < p.FontNames.size(); ++i)
    if (p.FontNames[i] == name) return static_cast<int>(i);
  p.FontNames.push_back(name);
  p.FontCharsets.push_back(charset);
  return static_cast<int>(p.FontNames.size() - 1);
}

int TvrRTFExport::ColorNumber(TColor color) {
  TPage& p = *page_;
  for (size_t i = 0; i < p.Colors.size(); ++i)
    if (p.Colors[i] == color) return static_cast<int>(i);
  p.Colors.push_back(color);
  return static_cast<int>(p.Colors.size() - 1);
}

int TvrRTFExport::DocumentFont(const AnsiString& name, int charset) {
  for (size_t i = 0; i < FontNames.size(); ++i)
    if (FontNames[i] == name) return static_cast<int>(i);
  // The font's character set as the report gives it; the default set (1)
  // names none, so a name in Chinese characters gets GB2312's.
  if (charset == DEFAULT_CHARSET || charset < 0 || charset > 255) {
    charset = 0;
    for (const char c : name)
      if (static_cast<unsigned char>(c) >= 0x80) charset = GB2312_CHARSET;
  }
  FontNames.push_back(name);
  FontCharsets.push_back(charset);
  return static_cast<int>(FontNames.size() - 1);
}

int TvrRTFExport::DocumentColor(TColor color) {
  const AnsiString text = IntToStr(color);
  for (size_t i = 0; i < Colors.size(); ++i)
    if (Colors[i] == text) return static_cast<int>(i + 1);
  Colors.push_back(text);
  return static_cast<int>(Colors.size());
}

// A font for every script of the text: a reader that keeps one font for
// Latin letters and another for Chinese (the double-byte font) would
// otherwise draw the Latin letters, spaces and digits of a Chinese face with
// a stand-in of other widths, and the words after them move.
void TvrRTFExport::AppendFontSelect(std::string& out, int font) {
  TRoomWriter w(out, 64);
  w.Put("\\f");
  w.Open(okFont, font);
  w.Put("\\dbch\\af");
  w.Open(okFont, font);
  w.Put("\\loch\\f");
  w.Open(okFont, font);
}

void TvrRTFExport::AppendFormat(std::string& out, const TvrTextExportRec& r) {
  // White text would vanish on white paper: it is written black.
  const TColor color = (r.FontColor & 0xFFFFFF) == 0xFFFFFF ? 0 : r.FontColor;
  AppendFontSelect(out, FontNumber(r.FontName, r.FontCharset));
  const int colorNumber = ColorNumber(color);
  TRoomWriter w(out, 64);
  w.Put("\\fs");
  w.Number(r.FontSize * 2);
  if (r.FontStyle & 1) w.Put("\\i");
  if (r.FontStyle & 2) w.Put("\\b");
  if (r.FontStyle & 4) w.Put("\\ul");
  if (r.FontStyle & 8) w.Put("\\strike");
  w.Put("\\cf");
  w.Open(okColor, colorNumber);
}

void TvrRTFExport::AppendText(std::string& out, const TvrTextExportRec& r) {
  // A text object's line is as long as its font measures it at its size;
  // a rich text's line as long as the report lays it out in page pixels
  // (measured at the screen's 96 pixels an inch on a page of fewer pixels
  // an inch: longer on the paper). The report also gives its Chinese faces
  // half-width Latin letters, which the installed face that stands in for
  // them may not have. Each run of Latin and of other characters is spaced
  // by the difference between the report's length and the installed face's,
  // spread over its characters, so that the words after it stay at their
  // places (most runs need nothing).
  if (r.FontSize <= 0) {
    out += ' ';
    AppendRtfText(out, r.Text);
    return;
  }
  TFont font;
  font.Size = r.FontSize;
  font.Style = IntToFontStyle(r.FontStyle);
  // The installed face of the record's font, as the last record asked it.
  if (!readerKnown_ || readerOf_ != r.FontName) {
    readerKnown_ = true;
    readerOf_ = r.FontName;
    reader_ = Utf8ToCp936(SubstituteFontFamily(r.FontName));
  }
  const AnsiString& reader = reader_;
  TTextMetrics& metrics = TTextMetrics::Instance();
  for (size_t from = 0; from < r.Text.size();) {
    const bool latin = static_cast<unsigned char>(r.Text[from]) < 0x80;
    size_t to = from, characters = 0;
    while (to < r.Text.size() && (static_cast<unsigned char>(r.Text[to]) < 0x80) == latin) {
      to += CharLength(r.Text, to);
      ++characters;
    }
    // The whole text is most often one run: measured as it stands.
    AnsiString part;
    if (from != 0 || to != r.Text.size()) part = r.Text.substr(from, to - from);
    const AnsiString& run = from == 0 && to == r.Text.size() ? r.Text : part;
    int selectFont = -1;
    const auto measure = [&] {
      font.Name = r.FontName;
      const std::shared_ptr<const TTextLayout> report = RunLayout(metrics, font, run);
      double reportTwips = report->Width * (r.PixelLayout ? ScaleX * kTwipsPerPixel : kTwipsPerScreenPixel);
      // Characters the text's face lacks are drawn everywhere else with the
      // face the layout takes them from: the run names that face, so that a
      // reader does not pick a stand-in of its own with other widths.
      const AnsiString* runFace = &reader;
      AnsiString face;
      if (!latin && !report->Glyphs.empty()) {
        const TFontFileRef chosen = FindFontFile(r.FontName, font.Style & fsBold, font.Style & fsItalic);
        if (metrics.FaceFile(report->Glyphs[0].FaceId) != chosen.Path) {
          const TFontFileRef fallback = metrics.FallbackFaceFile(report->Glyphs[0].Code);
          // The Chinese faces are named as reports name them, so that the
          // font table gives the installed face with the report's name beside it.
          face = fallback.Family.empty() ? AnsiString() : Utf8ToCp936(fallback.Family);
          for (const char* chinese : {"宋体", "黑体"})
            if (fallback.Path == FindFontFile(Utf8ToCp936(chinese), false, false).Path) face = Utf8ToCp936(chinese);
          if (!face.empty()) {
            runFace = &face;
            selectFont = FontNumber(face, GB2312_CHARSET);
          }
        }
      }
      font.Name = *runFace;
      // The layout measures at the font's whole pixel height; a reader draws
      // the face at its point size, a little smaller or larger.
      const double atSize = font.Height() ? (font.Size * double(kScreenPixelsPerInch) / 72.0) / -font.Height() : 1.0;
      const double readerTwips = RunLayout(metrics, font, run)->Width * kTwipsPerScreenPixel * atSize;
      if (!r.PixelLayout) reportTwips *= atSize;  // a text object's line: its font at its size
      return RoundToEven((reportTwips - readerTwips) / static_cast<double>(characters));
    };
    // A Latin run's spread depends on its font and text only: one measured
    // before on this page's thread is taken as it was.
    int spread;
    if (latin) {
      if (!spreads_) spreads_ = std::make_unique<TSpreads>();
      std::string& key = spreads_->Key;
      key.assign(run);
      key += '\0';
      key += r.FontName;
      key += '\0';
      AppendNumber(key, r.FontSize);
      key += '/';
      AppendNumber(key, r.FontStyle);
      key += r.PixelLayout ? 'p' : 't';
      const auto known = spreads_->Spreads.find(key);
      if (known != spreads_->Spreads.end()) {
        spread = known->second;
      } else {
        spread = measure();
        if (spreads_->Spreads.size() >= kMostSpreadsKept) spreads_->Spreads.clear();
        spreads_->Spreads.emplace(key, spread);
      }
    } else {
      spread = measure();
    }
    out += '{';
    if (selectFont >= 0) {
      AppendFontSelect(out, selectFont);
      out += ' ';
    }
    if (spread != 0) {
      out += "\\expndtw";
      AppendNumber(out, spread);
      out += ' ';
    }
    AppendRtfText(out, run);
    out += '}';
    from = to;
  }
}

void TvrRTFExport::WritePicture(const TPictureBuffer& p) {
  std::string& o = page_->Body;
  // A frame on the page at the picture's place and of its size; the
  // picture's goal size is the frame's.
  const int w = TwipsX(p.X + p.Width) - TwipsX(p.X), h = TwipsY(p.Y + p.Height) - TwipsY(p.Y);
  o += std::string("\\pard\\plain\\pvpg\\phpg\\posx") + std::to_string(TwipsX(p.X)) + "\\posy" +
       std::to_string(TwipsY(p.Y)) + "\\absh-" + std::to_string(h) + "\\absw" + std::to_string(w) +
       "\\abslock1\\nowrap{\\pict\\wmetafile8\\picw" + std::to_string(RoundToEven(p.Width * kPictureUnitsPerPixel)) +
       "\\pich" + std::to_string(RoundToEven(p.Height * kPictureUnitsPerPixel)) + "\\picwgoal" + std::to_string(w) +
       "\\pichgoal" + std::to_string(h) + " \\picbmp\\picbpp4" + kCrLf;
  // A Windows metafile: header, window origin and extent, text and
  // background colours, stretch mode, and one stretch-bitmap record that
  // holds the bitmap.
  const auto r = static_cast<uint32_t>(p.Bitmap.size() / 2 + 7);
  const auto iw = static_cast<uint32_t>(p.ImageWidth), ih = static_cast<uint32_t>(p.ImageHeight);
  o += "010009000003";
  Hex(o, r + 36, 4);
  o += "0000";
  Hex(o, r, 4);
  o += "0000050000000b0200000000050000000c02";
  Hex(o, ih, 2);
  Hex(o, iw, 2);
  o += "05000000090200000000050000000102ffffff000400000007010300";
  Hex(o, r, 4);
  o += "430f2000cc000000";
  Hex(o, ih, 2);
  Hex(o, iw, 2);
  o += "00000000";
  Hex(o, ih, 2);
  Hex(o, iw, 2);
  o += "00000000";
  o += kCrLf;
  for (size_t i = kBitmapFileHeader, n = 0; i < p.Bitmap.size(); ++i) {
    Hex(o, static_cast<unsigned char>(p.Bitmap[i]), 1);
    if (++n % kHexBytesPerLine == 0) o += kCrLf;
  }
  o += "030000000000}\\par";
  o += kCrLf;
}

TRect TvrRTFExport::Paper() const {
  if (!PageBounds.IsEmpty()) return PageBounds;
  return TRect{0, 0, RoundToEven(kA4Width), RoundToEven(kA4Height)};
}

void TvrRTFExport::WritePageSetup(const TRect& paper) {
  // The paper's own size at scale 1 (the positions on it are scaled), no
  // margins: every position is measured from the paper's edge.
  const int w = RoundToEven(paper.Width() * kTwipsPerPixel), h = RoundToEven(paper.Height() * kTwipsPerPixel);
  const std::string size = std::to_string(w) + "\\pghsxn" + std::to_string(h);
  const std::string section = "\\sectd\\sbkpage\\pgwsxn" + size + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0" +
                              (w > h ? "\\lndscpsxn" : "");
  if (!NotFirstPage)
    Body += "\\paperw" + std::to_string(w) + "\\paperh" + std::to_string(h) + "\\margl0\\margr0\\margt0\\margb0" +
            (w > h ? "\\landscape" : "") + section + kCrLf;
  else
    Body += "\\par\\sect" + section + kCrLf;
  lastPaper_ = paper;
}

void TvrRTFExport::AppendTextBox(std::string& out, const TvrTextExportRec& rec, const TRect& paper) {
  const TvrTextExportRec* r = &rec;
  const int paperW = TwipsX(paper.Right), paperH = TwipsY(paper.Bottom);
  // The box reaches beyond the text's rectangle on the side its text
  // may grow to, so that a reader's face a little wider than the
  // report's never wraps a line. Boxes are transparent: one reaching
  // over its neighbour hides nothing.
  const TRect& d = r->DrawRect;
  int x0, x1;
  const char* align = "\\ql";
  if (r->TextAlign == alRight) {
    x1 = TwipsX(d.Right - 1 - r->GapX);
    x0 = std::max(0, x1 - 2 * (x1 - TwipsX(d.Left)));
    align = "\\qr";
  } else if (r->TextAlign == alCenter) {
    const int c = TwipsX((d.Left + d.Right) / 2.0);
    const int half = std::min({TwipsX(d.Right) - TwipsX(d.Left), c, std::max(0, paperW - c)});
    x0 = c - half;
    x1 = c + half;
    align = "\\qc";
  } else {
    x0 = TwipsX(r->LineX);
    x1 = std::max(TwipsX(d.Right), std::min(x0 + 2 * (TwipsX(d.Right) - x0), paperW));
  }
  // A box that reaches past the paper's edge is moved back onto it by
  // readers: it ends at the edge.
  x1 = std::min(x1, paperW);
  const int y = std::max(0, TwipsY(r->Y));
  int h = RoundToEven(std::max(r->FontSize, 1) * 20 * kLineHeightPerSize);
  if (paperH > y) h = std::min(h, paperH - y);
  if (x1 - x0 < 20) x1 = x0 + 20;
  if (h < 20) h = 20;
  // The format first: its font takes its number before the text's runs add theirs.
  std::string& text = boxText_;
  text.assign(align);
  text += '{';
  AppendFormat(text, *r);
  AppendText(text, *r);
  text += "}\\par";
  // A text box on the page; readers that know no shapes take the
  // positioned paragraph of its result instead. Its words, numbers and
  // text fit in the room of its text twice and a kilobyte.
  const int shape = ++page_->Shapes;
  TRoomWriter w(out, 2 * text.size() + 1024);
  w.Put("{\\shp{\\*\\shpinst\\shpleft");
  w.Number(x0);
  w.Put("\\shptop");
  w.Number(y);
  w.Put("\\shpright");
  w.Number(x1);
  w.Put("\\shpbottom");
  w.Number(y + h);
  w.Put("\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpz");
  w.Open(okShape, shape);
  w.Put("\\shplid");
  w.Open(okShapeId, shape);
  w.Put(kTextBoxProperties);
  w.Put("{\\shptxt\\pard\\plain");
  w.Put(text);
  w.Put("}}{\\shprslt\\pard\\plain\\pvpg\\phpg\\posx");
  w.Number(x0);
  w.Put("\\posy");
  w.Number(y);
  w.Put("\\absw");
  w.Number(x1 - x0);
  w.Put("\\absh-");
  w.Number(h);
  w.Put("\\abslock1");
  w.Put(text);
  w.Put("}}\r\n");
}

void TvrRTFExport::WriteFrames(const TRect& paper) {
  for (int row = 0, last = LastRow(); row <= last; ++row)
    for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) AppendTextBox(page_->Body, *r, paper);
}

std::string TvrRTFExport::FrameLines() {
  // Each side of an object's frame once, as a line shape along its
  // rectangle (the lines of a text of several lines each carry a part of
  // the sides).
  std::string out;
  std::set<std::tuple<int, int, int, int, int>> drawn;
  for (int row = 0, last = LastRow(); row <= last; ++row)
    for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) {
      const TRect& d = r->DrawRect;
      for (const int side : {frLeft, frTop, frRight, frBottom}) {
        if (!(r->FrameTyp & side) || !drawn.insert({d.Left, d.Top, d.Right, d.Bottom, side}).second) continue;
        const int x0 = TwipsX(side == frRight ? d.Right : d.Left), x1 = TwipsX(side == frLeft ? d.Left : d.Right);
        const int y0 = TwipsY(side == frBottom ? d.Bottom : d.Top), y1 = TwipsY(side == frTop ? d.Top : d.Bottom);
        // The line's width in EMUs (12700 a point).
        const long width = std::lround(std::max(r->FrameWidth, 0.5f) * ScaleX * kTwipsPerPixel / 20 * 12700);
        const int shape = ++page_->Shapes;
        out += "{\\shp{\\*\\shpinst\\shpleft" + std::to_string(x0) + "\\shptop" + std::to_string(y0) + "\\shpright" +
               std::to_string(x1) + "\\shpbottom" + std::to_string(y1) +
               "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpz" +
               Open(okShape, shape) + "\\shplid" + Open(okShapeId, shape) +
               "{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn lineColor}{\\sv " + std::to_string(r->FrameColor & 0xFFFFFF) +
               "}}{\\sp{\\sn lineWidth}{\\sv " + std::to_string(width) + "}}}}" + kCrLf;
      }
    }
  return out;
}

void TvrRTFExport::WriteTableRows(const TRect& paper) {
  const int paperW = TwipsX(paper.Right);
  // The table rows: the texts of a row of the page that stand at one height
  // (within kSameRowTwips), each table row at the top of its highest text.
  // Texts of one row of the page at other heights make rows of their own:
  // readers place a row's cells at its top whatever their padding.
  struct Row {
    int Top, Height;
    std::vector<const TvrTextExportRec*> Recs;
  };
  std::vector<Row> rows;
  for (int row = 0, last = LastRow(); row <= last; ++row) {
    std::vector<Row> here;
    for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) {
      const int y = std::max(0, TwipsY(r->Y));
      auto same = std::find_if(here.begin(), here.end(), [&](const Row& h) { return std::abs(h.Top - y) <= kSameRowTwips; });
      if (same == here.end()) {
        here.push_back({y, 0, {}});
        same = here.end() - 1;
      }
      same->Top = std::min(same->Top, y);
      same->Recs.push_back(r);  // in the order of X, as the page's row
    }
    std::sort(here.begin(), here.end(), [](const Row& a, const Row& b) { return a.Top < b.Top; });
    for (Row& h : here) rows.push_back(std::move(h));
  }
  // Each row is exactly as high as the distance to the next, so every row
  // stands at its own place on the page (a text taller than its row reaches
  // into the next, as on the page); the last row as high as its text.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 < rows.size()) {
      rows[i].Height = std::max(1, rows[i + 1].Top - rows[i].Top);
    } else {
      int size = 1;
      for (const TvrTextExportRec* r : rows[i].Recs) size = std::max(size, r->FontSize);
      rows[i].Height = RoundToEven(size * 20 * kLineHeightPerSize);
    }
  }
  // The frames of the objects are line shapes in the spacer's paragraph.
  std::string boxes = FrameLines();
  // A row lower than a text of it would cut the text (readers clip a row of
  // exact height): such a text is a text box at its place instead, in the
  // spacer's paragraph.
  for (size_t i = 0; i + 1 < rows.size(); ++i) {
    std::vector<const TvrTextExportRec*>& recs = rows[i].Recs;
    for (auto it = recs.begin(); it != recs.end();) {
      if (rows[i].Height < RoundToEven((*it)->FontSize * 20 * kTextHeightPerSize)) {
        AppendTextBox(boxes, **it, paper);
        it = recs.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The spacer: as high as the first row is low.
  std::string& body = page_->Body;
  // The break before the table is the document's to settle (okBreak).
  body += std::string("\\pard\\plain") + Open(okBreak, 0) + "\\sl-" +
          std::to_string(std::max(1, rows.empty() ? 1 : rows[0].Top)) + "\\slmult0\\fs2" + kCrLf + boxes +
          "\\par" + kCrLf;
  if (ExportBitmaps)
    for (const TPictureBuffer& p : Pictures) WritePicture(p);
  for (const Row& row : rows) {
    const std::vector<const TvrTextExportRec*>& recs = row.Recs;
    // A left-aligned text fixes its cell's start, a right-aligned one its
    // end, a centred one both; the open sides reach the neighbours. Gaps
    // between cells are empty cells.
    std::string defs, cells;
    int at = 0;
    auto cell = [&](int end, const std::string& content) {
      if (end <= at) end = at + 20;
      defs += "\\cellx" + std::to_string(end);
      cells += "\\pard\\plain\\intbl" + content + "\\cell ";
      at = end;
    };
    // Every row spans the paper from edge to edge (readers give all rows of
    // a table one left edge and one width): empty cells fill the sides.
    for (size_t k = 0; k < recs.size(); ++k) {
      const TvrTextExportRec& r = *recs[k];
      const TRect& d = r.DrawRect;
      int start, end;
      const char* align = "\\ql";
      if (r.TextAlign == alRight) {
        end = TwipsX(d.Right - 1 - r.GapX);
        start = k == 0 ? std::max(0, end - 2 * (end - TwipsX(d.Left))) : at;
        align = "\\qr";
      } else if (r.TextAlign == alCenter) {
        start = TwipsX(d.Left);
        end = TwipsX(d.Right);
        align = "\\qc";
      } else {
        start = TwipsX(r.LineX);
        if (k + 1 == recs.size()) {
          end = std::max(TwipsX(d.Right), paperW);
        } else {
          const TvrTextExportRec& n = *recs[k + 1];
          if (n.TextAlign == alRight) end = std::min(TwipsX(d.Right), TwipsX(n.DrawRect.Left));
          else if (n.TextAlign == alCenter) end = TwipsX(n.DrawRect.Left);
          else end = TwipsX(n.LineX);
          end = std::max(end, start + 20);
        }
      }
      if (start > at) cell(start, "");
      std::string content = std::string(align) + "{";
      AppendFormat(content, r);  // before the runs' fonts
      AppendText(content, r);
      cell(end, content + "}");
    }
    if (at < paperW) cell(paperW, "");
    body += "\\trowd\\trgaph0\\trleft0\\trrh-" + std::to_string(row.Height) +
            "\\trpaddl0\\trpaddr0\\trpaddt0\\trpaddb0\\trpaddfl3\\trpaddfr3\\trpaddft3\\trpaddfb3" + defs + " " + cells +
            "\\row" + kCrLf;
  }
}

namespace {

// The spaces at the ends of a line that its alignment leaves visible room
// for in the report but readers do not (they let spaces at a line's end
// hang): they are dropped and the text's place moved by their length, so
// that the visible text keeps its place.
void DropOuterSpaces(TvrTextExportRec& r) {
  if (r.FontSize <= 0) return;
  const size_t first = r.Text.find_first_not_of(' ');
  if (first == AnsiString::npos) return;
  const size_t last = r.Text.find_last_not_of(' ');
  TFont font;
  font.Name = r.FontName;
  font.Size = r.FontSize;
  font.Style = IntToFontStyle(r.FontStyle);
  TTextMetrics& metrics = TTextMetrics::Instance();
  auto length = [&](size_t n) { return n ? RoundToEven(metrics.Layout(font, AnsiString(n, ' ')).Width) : 0; };
  const int lead = length(first), trail = length(r.Text.size() - 1 - last);
  if (r.TextAlign == alRight) {
    r.GapX += trail;
    r.Text = r.Text.substr(0, last + 1);
  } else if (r.TextAlign == alCenter) {
    const int shift = (lead - trail) / 2;
    r.DrawRect.Left += shift;
    r.DrawRect.Right += shift;
    r.Text = r.Text.substr(first, last + 1 - first);
  } else {
    r.LineX += lead;
    r.Text = r.Text.substr(first);
  }
}

}  // namespace

void TvrRTFExport::EndPage() {
  Guarded([&] {
    MakePage();
    // A worker's page goes to its filter (TakePagePiece).
    if (worker_) return;
    PutPage(*page_);
    page_.reset();
  });
}

void TvrRTFExport::MakePage() {
  page_ = std::make_unique<TPage>();
  TPage& page = *page_;
  for (int row = 0, last = LastRow(); row <= last; ++row)
    for (TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) DropOuterSpaces(*r);
  page.Paper = Paper();
  if (ConvertToTable) {
    WriteTableRows(page.Paper);
  } else {
    if (ExportBitmaps)
      for (const TPictureBuffer& p : Pictures) WritePicture(p);
    // The page's paragraph, which holds its text boxes.
    (page.Body += kAnchorParagraph) += kCrLf;
    WriteFrames(page.Paper);
    page.Body += FrameLines();
  }
  Pictures.clear();
}

void TvrRTFExport::PutPage(const TPage& page) {
  const TRect& paper = page.Paper;
  const bool newPaper = !NotFirstPage || paper.Width() != lastPaper_.Width() || paper.Height() != lastPaper_.Height();
  const bool breakBefore = ConvertToTable && NotFirstPage && PageBreaks && !newPaper;
  if (ConvertToTable) {
    // A later page of another paper: the section ends below the table.
    if (newPaper && NotFirstPage) Body += kAnchorParagraph;
    if (newPaper) WritePageSetup(paper);
  } else {
    // The paragraph of the page before ends with the break to this one:
    // boxes on the paper of pages not apart would lie on one another, so
    // running text always breaks its pages.
    if (newPaper) WritePageSetup(paper);
    else Body += "\\page\\par\r\n";
  }
  // The page's own numbers as the document's, written out once.
  std::vector<std::string> fonts(page.FontNames.size()), colors(page.Colors.size());
  for (size_t i = 0; i < fonts.size(); ++i)
    AppendNumber(fonts[i], DocumentFont(page.FontNames[i], page.FontCharsets[i]));
  for (size_t i = 0; i < colors.size(); ++i) AppendNumber(colors[i], DocumentColor(page.Colors[i]));
  const char* at = page.Body.data();
  const char* const end = at + page.Body.size();
  for (const char* open; (open = static_cast<const char*>(std::memchr(at, kOpenStart, end - at)));) {
    Body.append(at, static_cast<size_t>(open - at));
    // The page's number: decimal digits up to the end byte.
    const char* close = open + 2;
    size_t n = 0;
    for (; *close != kOpenEnd; ++close) n = n * 10 + static_cast<size_t>(*close - '0');
    switch (static_cast<TOpenKind>(open[1])) {
      case okFont: Body += fonts[n]; break;
      case okColor: Body += colors[n]; break;
      case okShape: AppendNumber(Body, shapes_ + static_cast<int>(n)); break;
      case okShapeId: AppendNumber(Body, kFirstShapeId + shapes_ + static_cast<int>(n)); break;
      case okBreak:
        if (breakBefore) Body += "\\pagebb";
        break;
    }
    at = close + 1;
  }
  Body.append(at, static_cast<size_t>(end - at));
  shapes_ += page.Shapes;
  NotFirstPage = true;
  PutBodyAside();
}

void TvrRTFExport::PutBodyAside() {
  if (Body.size() < static_cast<size_t>(kRtfBodyPiece)) return;
  if (tablesAt_ < 0 && !bodyAside_ && StreamReadsBack()) {
    tablesAt_ = Stream->Position();
    tablesWritten_ = Tables();
    Stream->WriteBuffer(tablesWritten_.data(), tablesWritten_.size());
  }
  if (tablesAt_ >= 0 && writeBehind_) {
    if (!writer_) writer_ = std::make_unique<TWriter>();
    WaitForWriter();
    writer_->Writing.swap(Body);
    writer_->Write = std::async(std::launch::async, [this] {
      Stream->WriteBuffer(writer_->Writing.data(), writer_->Writing.size());
    });
  } else if (tablesAt_ >= 0) {
    Stream->WriteBuffer(Body.data(), Body.size());
  } else {
    if (!bodyAside_) bodyAside_ = std::make_unique<TSpillFile>("the RTF document being written", "rtf");
    bodyAside_->Append(Body);
  }
  Body.clear();
}

// Whether Stream gives back what was written to it: the head written at its
// start is read again (a pipe or a device fails here, before any body went
// out, and the body goes aside instead).
bool TvrRTFExport::StreamReadsBack() {
  const int64_t end = Stream->Position();
  const size_t head = std::strlen(kHead);
  if (end < static_cast<int64_t>(head) || Stream->Seek(end - static_cast<int64_t>(head), TSeekOrigin::soBeginning) !=
                                               end - static_cast<int64_t>(head))
    return false;
  std::string back(head, '\0');
  const bool same = Stream->Read(back.data(), head) == head && back == kHead;
  return Stream->Seek(end, TSeekOrigin::soBeginning) == end && same;
}

void TvrRTFExport::MoveStreamUp(int64_t from, int64_t by) {
  const int64_t end = Stream->Seek(0, TSeekOrigin::soEnd);
  std::string piece;
  for (int64_t at = end; at > from;) {
    const int64_t n = std::min<int64_t>(kRtfBodyPiece, at - from);
    at -= n;
    piece.resize(static_cast<size_t>(n));
    Stream->SetPosition(at);
    Stream->ReadBuffer(piece.data(), piece.size());
    Stream->SetPosition(at + by);
    Stream->WriteBuffer(piece.data(), piece.size());
  }
  Stream->SetPosition(end + by);
}

std::string TvrRTFExport::Tables() const {
  std::string out;
  const auto table = [&](const char* start, const std::vector<std::string>& entries) {
    std::string text = start;
    for (const std::string& e : entries) {
      if (text.size() + e.size() >= kRtfTablePiece) {
        text += kCrLf;
        out += text;
        text.clear();
      }
      text += e;
    }
    text += "}";
    text += kCrLf;
    out += text;
  };
  std::vector<std::string> fonts, colors;
  for (size_t i = 0; i < FontNames.size(); ++i) {
    // The face the report is measured and drawn with here, so that a
    // reader on this machine lays the texts out as the report does; the
    // report's own face name as the alternative a reader elsewhere takes.
    const AnsiString installed = Utf8ToCp936(SubstituteFontFamily(FontNames[i]));
    std::string entry = "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(FontCharsets[i]) + " " +
                        RtfText(installed.empty() ? FontNames[i] : installed);
    if (!installed.empty() && installed != FontNames[i]) entry += "{\\*\\falt " + RtfText(FontNames[i]) + "}";
    fonts.push_back(entry + ";}");
  }
  for (const AnsiString& c : Colors) {
    const auto v = static_cast<uint32_t>(StrToInt(c));
    colors.push_back("\\red" + std::to_string(v & 255) + "\\green" + std::to_string((v >> 8) & 255) + "\\blue" +
                     std::to_string((v >> 16) & 255) + ";");
  }
  table("{\\fonttbl", fonts);
  table("{\\colortbl;", colors);
  return out;
}

void TvrRTFExport::EndExport() {
  Guarded([&] {
    writeBehind_ = false;
    WaitForWriter();
    if (writer_ && writer_->Error) std::rethrow_exception(std::exchange(writer_->Error, nullptr));
    // The paragraph that holds the last page's frames, or that ends the
    // last table.
    if (ConvertToTable || !NotFirstPage) Body += kAnchorParagraph;
    Body += "\\par}";
    const std::string tables = Tables();
    if (tablesAt_ >= 0) {
      // The body went straight into Stream after the tables of its first
      // piece; a table that grew since takes its room now.
      Stream->WriteBuffer(Body.data(), Body.size());
      if (tables != tablesWritten_) {
        // Fonts and colours are only ever added, so the tables only grow.
        assert(tables.size() > tablesWritten_.size());
        MoveStreamUp(tablesAt_ + static_cast<int64_t>(tablesWritten_.size()),
                     static_cast<int64_t>(tables.size() - tablesWritten_.size()));
        const int64_t end = Stream->Position();
        Stream->SetPosition(tablesAt_);
        Stream->WriteBuffer(tables.data(), tables.size());
        Stream->SetPosition(end);
      }
    } else {
      Stream->WriteBuffer(tables.data(), tables.size());
      // The pieces put aside, in order, then the rest.
      if (bodyAside_) {
        for (int64_t at = 0; at < bodyAside_->Size(); at += kRtfBodyPiece) {
          const std::string piece =
              bodyAside_->Read(at, std::min<int64_t>(kRtfBodyPiece, bodyAside_->Size() - at));
          Stream->WriteBuffer(piece.data(), piece.size());
        }
        bodyAside_.reset();
      }
      Stream->WriteBuffer(Body.data(), Body.size());
    }
    Body.clear();
    FontNames.clear();
    FontCharsets.clear();
    Colors.clear();
    Pictures.clear();
  });
}

}  // namespace vr
