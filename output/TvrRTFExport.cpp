// TvrRTFExport: the RTF layout of a page's rows and pictures.
#include "output/TvrRTFExport.h"

#include <algorithm>

#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrView.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TRtfExportDialogFunc gRtfDialog = nullptr;

constexpr const char* kCrLf = "\r\n";
// The font and colour tables are written in pieces shorter than this.
constexpr size_t kRtfTablePiece = 255;
// Twips per page pixel at scale 1 (20 twips a point, 1.3 pixels a point),
// and the picture's goal size per pixel in hundredths of a millimetre.
constexpr double kPixelsPerPoint = 1.3;
constexpr double kPictureUnitsPerPixel = 26.46875;
// The bytes of a bitmap file's own header, which the metafile leaves out.
constexpr size_t kBitmapFileHeader = 14;
// Bytes per line of a picture's hexadecimal data.
constexpr size_t kHexBytesPerLine = 64;

void Hex(std::string& out, uint32_t v, int bytes) {
  static const char* hex = "0123456789ABCDEF";
  for (int i = 0; i < bytes; ++i) {
    const unsigned b = (v >> (8 * i)) & 0xFF;
    out += hex[b >> 4];
    out += hex[b & 15];
  }
}

}  // namespace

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

TvrRTFExport::~TvrRTFExport() = default;  // the text filter's end unregisters this object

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

int TvrRTFExport::TwipsX(double x) const { return RoundToEven(x / (kPixelsPerPoint / ScaleX) * 20); }

void TvrRTFExport::BeginExport() {
  TvrTextExport::BeginExport();
  NotFirstPage = false;
  notDrawn_ = 0;
  FontNames.clear();
  Colors.clear();
  Pictures.clear();
  Body.clear();
  static const char kHead[] =
      "{\\rtf1\\ansi\\deflang1033\\deflangfe2052{\\f0\\fnil}\r\n\\margl600\\margr600\\margt600\\margb600\r\n";
  Stream->WriteBuffer(kHead, sizeof kHead - 1);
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

int TvrRTFExport::FontNumber(const AnsiString& name) {
  for (size_t i = 0; i < FontNames.size(); ++i)
    if (FontNames[i] == name) return static_cast<int>(i);
  FontNames.push_back(name);
  return static_cast<int>(FontNames.size() - 1);
}

int TvrRTFExport::ColorNumber(TColor color) {
  const AnsiString text = IntToStr(color);
  for (size_t i = 0; i < Colors.size(); ++i)
    if (Colors[i] == text) return static_cast<int>(i + 1);
  Colors.push_back(text);
  return static_cast<int>(Colors.size());
}

void TvrRTFExport::WritePicture(const TPictureBuffer& p) {
  std::string& o = Body;
  o += "\\pard\\phmrg\\posx" + std::to_string(TwipsX(p.X)) + "\\posy" +
       std::to_string(RoundToEven(p.Y * 20 / kPixelsPerPoint)) + "\\absh" + std::to_string(p.Height * 20) + "\\absw" +
       std::to_string(p.Width * 20) + "{\\pict\\wmetafile8\\picw" +
       std::to_string(RoundToEven(p.Width * kPictureUnitsPerPixel)) + "\\pich" +
       std::to_string(RoundToEven(p.Height * kPictureUnitsPerPixel)) + " \\picbmp\\picbpp4" + kCrLf;
  // A Windows metafile: header, window origin and extent, text and
  // background colours, stretch mode, and one stretch-bitmap record that
  // holds the bitmap.
  const auto r = static_cast<uint32_t>(p.Bitmap.size() / 2 + 7);
  const auto w = static_cast<uint32_t>(p.ImageWidth), h = static_cast<uint32_t>(p.ImageHeight);
  o += "010009000003";
  Hex(o, r + 36, 4);
  o += "0000";
  Hex(o, r, 4);
  o += "0000050000000b0200000000050000000c02";
  Hex(o, h, 2);
  Hex(o, w, 2);
  o += "05000000090200000000050000000102ffffff000400000007010300";
  Hex(o, r, 4);
  o += "430f2000cc000000";
  Hex(o, h, 2);
  Hex(o, w, 2);
  o += "00000000";
  Hex(o, h, 2);
  Hex(o, w, 2);
  o += "00000000";
  o += kCrLf;
  for (size_t i = kBitmapFileHeader, n = 0; i < p.Bitmap.size(); ++i) {
    Hex(o, static_cast<unsigned char>(p.Bitmap[i]), 1);
    if (++n % kHexBytesPerLine == 0) o += kCrLf;
  }
  o += "030000000000}\\par";
  o += kCrLf;
}

void TvrRTFExport::EndPage() {
  Guarded([&] {
    if (NotFirstPage && PageBreaks) Body += std::string("\\page") + kCrLf;
    if (ExportBitmaps)
      for (const TPictureBuffer& p : Pictures) WritePicture(p);
    const int lastRow = LastRow();
    for (int row = 0; row <= lastRow; ++row) {
      std::string line;
      std::string prefix = ConvertToTable ? "\\trowd \\trgaph108" : "\\pard";
      bool haveLast = false;
      AnsiString lastName;
      int lastSize = 0, lastStyle = 0;
      TColor lastColor = 0;
      std::string cells;  // the table row's cell boundaries
      int lastRight = 0, firstX = 0, cellStart = 0;
      bool empty = true;
      for (const TvrTextExportRec* r = FirstRec(row); r; r = r->NextRec()) {
        if (ConvertToTable) {
          // A right-aligned text's position is its right edge: its cell
          // begins at its rectangle's left edge, or it would have no width.
          // Cells never begin before the one to their left.
          int start = r->Alignment == alRight ? std::min(r->X, r->DrawRect.Left) : r->X;
          if (!empty) start = std::max(start, cellStart);
          cellStart = start;
          if (empty)
            firstX = start;
          else
            cells += "\\cellx" + std::to_string(TwipsX(start));
        } else {
          if (r->Alignment == alRight) prefix += "\\tqr";
          prefix += "\\tx" + std::to_string(TwipsX(r->X));
        }
        empty = false;
        const TColor color = (r->FontColor & 0xFFFFFF) == 0xFFFFFF ? 0 : r->FontColor;
        const bool all = ConvertToTable || !haveLast;
        std::string fmt;
        // Attributes are only switched on: the row's group ends them.
        if (all || r->FontName != lastName) fmt += "\\f" + std::to_string(FontNumber(r->FontName));
        if (all || r->FontSize != lastSize) fmt += "\\fs" + std::to_string(r->FontSize * 2);
        if (all || r->FontStyle != lastStyle) {
          if (r->FontStyle & 1) fmt += "\\i";
          if (r->FontStyle & 2) fmt += "\\b";
          if (r->FontStyle & 4) fmt += "\\ul";
        }
        if (all || color != lastColor) fmt += "\\cf" + std::to_string(ColorNumber(color));
        haveLast = true;
        lastName = r->FontName;
        lastSize = r->FontSize;
        lastStyle = r->FontStyle;
        lastColor = color;
        if (ConvertToTable)
          line += "{" + fmt + " " + RtfText(r->Text) + "}\\cell ";
        else
          line += "\\tab" + fmt + " " + RtfText(r->Text);
        lastRight = std::max(TwipsX(r->DrawRect.Right), TwipsX(cellStart));
      }
      if (KillEmptyLines && empty) continue;
      if (empty)
        Body += std::string("{\\pard \\par}") + kCrLf;
      else if (ConvertToTable)
        // The row's left edge goes before its cells: readers size the
        // cells from it as they come.
        Body += prefix + "\\trleft" + std::to_string(TwipsX(firstX)) + cells + "\\cellx" + std::to_string(lastRight) +
                " \\pard \\intbl " + line + "\\pard \\intbl \\row" + kCrLf;
      else
        Body += prefix + "{" + line + "\\par}" + kCrLf;
    }
    if (ConvertToTable) Body += std::string("\\pard") + kCrLf;
    NotFirstPage = true;
    Pictures.clear();
  });
}

void TvrRTFExport::WriteTable(const char* start, const std::vector<std::string>& entries) {
  std::string text = start;
  for (const std::string& e : entries) {
    if (text.size() + e.size() >= kRtfTablePiece) {
      text += kCrLf;
      Stream->WriteBuffer(text.data(), text.size());
      text.clear();
    }
    text += e;
  }
  text += "}";
  text += kCrLf;
  Stream->WriteBuffer(text.data(), text.size());
}

void TvrRTFExport::EndExport() {
  Guarded([&] {
    Body += "\\par}";
    std::vector<std::string> fonts, colors;
    for (size_t i = 0; i < FontNames.size(); ++i)
      fonts.push_back("{\\f" + std::to_string(i) + " " + RtfText(FontNames[i]) + "}");
    for (const AnsiString& c : Colors) {
      const auto v = static_cast<uint32_t>(StrToInt(c));
      colors.push_back("\\red" + std::to_string(v & 255) + "\\green" + std::to_string((v >> 8) & 255) + "\\blue" +
                       std::to_string((v >> 16) & 255) + ";");
    }
    WriteTable("{\\fonttbl", fonts);
    WriteTable("{\\colortbl;", colors);
    Stream->WriteBuffer(Body.data(), Body.size());
    Body.clear();
    FontNames.clear();
    Colors.clear();
    Pictures.clear();
  });
}

}  // namespace vr
