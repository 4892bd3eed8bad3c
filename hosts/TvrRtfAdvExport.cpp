// TvrRtfAdvExport: one RTF table over the grid of the layout matrix.
#include "hosts/TvrRtfAdvExport.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrProgress.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TWorkedAhead.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TRtfAdvExportDialogFunc gRtfAdvDialog = nullptr;

constexpr const char* kCrLf = "\r\n";
// Margins of a page that names none, in stored page units.
constexpr int kDefaultSideMargin = 40;
constexpr int kDefaultTopMargin = 10;
// Alignment bits of a cell style.
constexpr int kAlignRight = 1, kAlignCenter = 2, kAlignTop = 4, kAlignMiddle = 8, kAlignBottom = 16;
// Frame bits, in the order the borders are written.
constexpr struct {
  int bit;
  const char* word;
} kBorders[] = {{8, "\\clbrdrt"}, {4, "\\clbrdrl"}, {2, "\\clbrdrb"}, {1, "\\clbrdrr"}};

// Windows metafile record functions and values the picture uses.
constexpr uint16_t kMetaSetWindowOrg = 0x020B, kMetaSetWindowExt = 0x020C, kMetaSetTextColor = 0x0209,
                   kMetaSetBkColor = 0x0201, kMetaSetStretchBltMode = 0x0107, kMetaStretchDib = 0x0F43;
constexpr uint32_t kRopSrcCopy = 0x00CC0020;
constexpr uint16_t kStretchModeColorOnColor = 3;
constexpr size_t kBitmapFileHeader = 14;
constexpr size_t kPictureHexLineBytes = 64;

long long Round(double v) { return std::llround(std::nearbyint(v)); }  // halves to even (default rounding mode)
std::string N(long long v) { return std::to_string(v); }

// Rows: grid pixels to twips with the vertical scale; columns likewise.
long long RowTwips(TvrIEMValue v, double scale) { return Round(static_cast<double>(v) * scale * kRtfAdvRowTwips); }
long long ColumnTwips(TvrIEMValue v, double scale) {
  return Round(static_cast<double>(v) * scale * kRtfAdvColumnTwips);
}
long long PageTwips(double v) { return Round(v * kRtfAdvPageTwips); }

AnsiString ColorText(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return "\\red" + N(rgb & 0xFF) + "\\green" + N((rgb >> 8) & 0xFF) + "\\blue" + N((rgb >> 16) & 0xFF) + ";";
}

// One character outside ASCII: the bytes of a code-page character as \'hh
// escapes, a four-byte character as its \u escape.
void AppendWideChar(std::string& out, std::string_view ch) {
  static const char* hex = "0123456789abcdef";
  if (ch.size() <= 2) {
    for (unsigned char b : ch) {
      out += "\\'";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    return;
  }
  const std::string u = Cp936ToUtf8Lossy(ch);
  uint32_t cp = 0;
  if (u.size() == 4)
    cp = ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
  else if (u.size() == 3)
    cp = ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  else
    cp = '?';
  auto unit = [&](uint32_t v) { out += "\\u" + N(static_cast<int16_t>(static_cast<uint16_t>(v))) + "?"; };
  if (cp >= 0x10000) {
    cp -= 0x10000;
    unit(0xD800 + (cp >> 10));
    unit(0xDC00 + (cp & 0x3FF));
  } else {
    unit(cp);
  }
}

// A name inside a table entry or the title: escaped like cell text, and
// without the semicolon that would end a table entry.
std::string EscapeName(const AnsiString& name) {
  std::string s;
  for (size_t i = 0; i < name.size();) {
    const size_t len = CharLength(name, i);
    const char c = name[i];
    if (len > 1) {
      AppendWideChar(s, std::string_view(name).substr(i, len));
    } else if (c == '\\' || c == '{' || c == '}') {
      s += '\\';
      s += c;
    } else if (c != ';' && static_cast<unsigned char>(c) >= ' ') {
      s += c;
    }
    i += len;
  }
  return s;
}

bool Blank(const AnsiString& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// Entries of a table group written with no line longer than the limit.
void WriteTable(TStream& s, std::string line, const std::vector<std::string>& entries, const char* close) {
  auto put = [&](const std::string& text) {
    s.WriteBuffer(text.data(), text.size());
    s.WriteBuffer(kCrLf, 2);
  };
  for (const std::string& e : entries) {
    if (line.size() + e.size() > kRtfAdvTableLine && !line.empty()) {
      put(line);
      line.clear();
    }
    line += e;
  }
  if (line.size() + 1 > kRtfAdvTableLine && !line.empty()) {
    put(line);
    line.clear();
  }
  put(line + close);
}

void Put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void AppendHex(std::string& out, std::string_view bytes) {
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : bytes) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
}

// The end of the group that opens at `open` (a '{'), escapes skipped;
// npos when it never closes.
size_t GroupEnd(const AnsiString& text, size_t open) {
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i;
    }
  }
  return AnsiString::npos;
}

// The number after a control word at pos (digits, perhaps a minus).
bool ReadNumber(const AnsiString& text, size_t& pos, int& value) {
  const size_t start = pos;
  if (pos < text.size() && text[pos] == '-') ++pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  if (pos == start || (pos == start + 1 && text[start] == '-')) {
    pos = start;
    return false;
  }
  // Digits beyond what a number of a table can be saturate.
  long long v = 0;
  for (size_t i = start; i < pos; ++i)
    if (text[i] != '-') v = std::min<long long>(v * 10 + (text[i] - '0'), 1LL << 31);
  value = static_cast<int>(std::min<long long>(v, INT32_MAX)) * (text[start] == '-' ? -1 : 1);
  return true;
}

// The rows of a page made apart: the page laid out, the rows' text and
// where each row ends in it.
struct TPageRows {
  TvrIEMPage Page;
  std::string Text;
  std::vector<size_t> RowEnds;
};

}  // namespace

void InstallRtfAdvExportDialog(TRtfAdvExportDialogFunc dialog) { gRtfAdvDialog = dialog; }

TvrRtfAdvExport::TvrRtfAdvExport(TComponent* owner) : TvrExportFilter(owner) {
  RegisterExportFilter(this, LoadLocaleStr(kRtfAdvFilterDesc), "*.rtf");
  ShowDialog = true;
}

TvrRtfAdvExport::~TvrRtfAdvExport() { UnregisterExportFilter(this); }

int TvrRtfAdvExport::ShowOptionsDialog() {
  if (!ShowDialog) {
    Pages = ParsePageRange(PageRange);
    return mrOk;
  }
  int result = mrOk;
  if (gRtfAdvDialog && UiService().HasScreen()) result = gRtfAdvDialog(*this);
  // A range that is not a list of numbers stops the export before it starts.
  Pages = ParsePageRange(PageRange);
  return result;
}

void TvrRtfAdvExport::BeginExport() {
  if (TvrReport* r = Engine().CurReport) r->Terminated = false;
  matrix_ = std::make_unique<TvrIEMatrix>();
  matrix_->ShowProgress = false;
  matrix_->Inaccuracy = 1.0;
  matrix_->ExportRichText = true;
  matrix_->RichPlainText = false;
  matrix_->FillBackground = true;
  // A page at a time: the grid of a long report is never held whole.
  matrix_->Flat = true;
  matrix_->LayoutThreads = TvrIEMatrix::OtherCoresForLayout();
  fontNames_.Clear();
  colors_.Clear();
  fontNumbers_.clear();
  colorNumbers_.clear();
  PageNo = 0;
  OnAfterExport = [this](const AnsiString& fileName) { Writer(fileName); };
}

void TvrRtfAdvExport::BeginPage() { ++PageNo; }

void TvrRtfAdvExport::ExportObject(int, int, TvrView* view) {
  if (!view || !matrix_ || !PageSelected(Pages, PageNo)) return;
  if (dynamic_cast<TvrMemoView*>(view) || ExportPictures) matrix_->AddObject(*view);
}

void TvrRtfAdvExport::EndPage() {
  if (matrix_ && PageSelected(Pages, PageNo)) matrix_->AddPage();
}

namespace {

[[noreturn]] void Unnumbered(const char* what) {
  throw EListError(std::string("the RTF table's rows name a ") + what + " its tables do not hold");
}

}  // namespace

int TvrRtfAdvExport::FontNumber(const AnsiString& name) {
  // A name's number never changes once it has one (the table only grows):
  // each cell asks for its font, and the table is looked through once a name.
  if (auto known = fontNumbers_.find(name); known != fontNumbers_.end()) return known->second;
  if (numbered_) Unnumbered("font");
  const int i = fontNames_.IndexOf(name);
  const int n = i >= 0 ? i : fontNames_.Add(name);
  fontNumbers_.emplace(name, n);
  return n;
}

int TvrRtfAdvExport::ColorNumber(const AnsiString& text) {
  const int i = colors_.IndexOf(text);
  if (i < 0 && numbered_) Unnumbered("colour");
  return (i >= 0 ? i : colors_.Add(text)) + 1;
}

int TvrRtfAdvExport::ColorNumber(TColor color) {
  // As a font's: each cell asks for its colours several times.
  if (auto known = colorNumbers_.find(color); known != colorNumbers_.end()) return known->second;
  if (numbered_) Unnumbered("colour");
  const int n = ColorNumber(ColorText(color));
  colorNumbers_.emplace(color, n);
  return n;
}

std::string TvrRtfAdvExport::EscapeText(const AnsiString& source) {
  AnsiString text;
  text.reserve(source.size());
  for (char c : source)
    if (c != '\x01') text += c;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0) text.resize(text.size() - 2);
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t len = CharLength(text, i);
    const char c = text[i];
    if (len > 1) {
      AppendWideChar(out, std::string_view(text).substr(i, len));
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += c;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\line\r\n";
      ++i;
    } else {
      out += c;
    }
    i += len;
  }
  return out;
}

AnsiString TvrRtfAdvExport::RewriteRichText(const AnsiString& rtf) {
  size_t headerEnd = 0;  // just past the last of the header groups
  std::unordered_map<int, int> fontMap, colorMap;
  if (size_t at = rtf.find("{\\fonttbl"); at != AnsiString::npos) {
    const size_t end = GroupEnd(rtf, at);
    if (end != AnsiString::npos) {
      // Entries "{\fN ... name;}" of the table.
      for (size_t p = at + 1; p < end;) {
        const size_t open = rtf.find('{', p);
        if (open == AnsiString::npos || open >= end) break;
        const size_t close = GroupEnd(rtf, open);
        if (close == AnsiString::npos || close > end) break;
        const AnsiString entry = rtf.substr(open + 1, close - open - 1);
        size_t q = 0;
        int number = 0;
        if (entry.compare(0, 2, "\\f") == 0 && (q = 2, ReadNumber(entry, q, number))) {
          const size_t space = entry.find(' ');
          AnsiString name = space == AnsiString::npos ? AnsiString() : entry.substr(space + 1);
          while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
          fontMap[number] = FontNumber(name);
        }
        p = close + 1;
      }
      headerEnd = std::max(headerEnd, end + 1);
    }
  }
  if (size_t at = rtf.find("{\\colortbl"); at != AnsiString::npos) {
    const size_t end = GroupEnd(rtf, at);
    if (end != AnsiString::npos) {
      // Entries end with ";"; the first (empty) one is the automatic colour.
      const AnsiString body = rtf.substr(at + 10, end - at - 10);
      int position = 0;
      size_t from = 0;
      for (size_t semi; (semi = body.find(';', from)) != AnsiString::npos; from = semi + 1, ++position) {
        AnsiString entry = body.substr(from, semi - from + 1);
        while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\r' || entry.front() == '\n'))
          entry.erase(0, 1);
        if (position > 0) colorMap[position] = ColorNumber(entry);
      }
      headerEnd = std::max(headerEnd, end + 1);
    }
  }
  if (size_t at = rtf.find("{\\stylesheet"); at != AnsiString::npos) {
    const size_t end = GroupEnd(rtf, at);
    if (end != AnsiString::npos) headerEnd = std::max(headerEnd, end + 1);
  }
  // The body with its font and colour words renumbered, each word once.
  AnsiString out;
  const AnsiString body = rtf.substr(headerEnd);
  for (size_t i = 0; i < body.size();) {
    if (body[i] == '\\' && i + 1 < body.size()) {
      const bool cf = body.compare(i + 1, 2, "cf") == 0;
      const bool f = !cf && body[i + 1] == 'f';
      size_t q = i + (cf ? 3 : 2);
      int number = 0;
      if ((cf || f) && ReadNumber(body, q, number) && !(q < body.size() && std::isalpha(static_cast<unsigned char>(body[q])))) {
        const auto& map = cf ? colorMap : fontMap;
        const auto it = map.find(number);
        if (it != map.end()) {
          out += cf ? "\\cf" : "\\f";
          out += N(it->second);
          i = q;
          continue;
        }
      }
      // Any other escape is copied with its next byte, so "\\" stays whole.
      out += body[i];
      out += body[i + 1];
      i += 2;
      continue;
    }
    out += body[i++];
  }
  for (size_t at; (at = out.find("\\pard")) != AnsiString::npos;) out.erase(at, 5);
  out.resize(out.size() >= 3 ? out.size() - 3 : 0);
  return out;
}

std::string TvrRtfAdvExport::PictureMetafileHex(const TBitmap& image) {
  TMemoryStream file;
  image.SaveToStream(file);
  const std::string& bmp = file.Bytes();
  const uint32_t S = static_cast<uint32_t>(bmp.size() / 2 + 7);
  const uint16_t w = static_cast<uint16_t>(image.Width()), h = static_cast<uint16_t>(image.Height());
  std::string head;
  // Header: type 1 (memory), 9 words, version 3.0, size, no objects, the
  // largest record, no parameters.
  Put16(head, 1);
  Put16(head, 9);
  Put16(head, 0x0300);
  Put32(head, S + 36);
  Put16(head, 0);
  Put32(head, S);
  Put16(head, 0);
  auto record = [&](uint16_t function, std::initializer_list<uint16_t> params) {
    Put32(head, static_cast<uint32_t>(3 + params.size()));
    Put16(head, function);
    for (uint16_t p : params) Put16(head, p);
  };
  record(kMetaSetWindowOrg, {0, 0});
  record(kMetaSetWindowExt, {h, w});
  record(kMetaSetTextColor, {0, 0});
  record(kMetaSetBkColor, {0xFFFF, 0x00FF});
  record(kMetaSetStretchBltMode, {kStretchModeColorOnColor});
  Put32(head, S);
  Put16(head, kMetaStretchDib);
  Put32(head, kRopSrcCopy);
  for (uint16_t p : {uint16_t(0), h, w, uint16_t(0), uint16_t(0), h, w, uint16_t(0), uint16_t(0)}) Put16(head, p);
  std::string hex;
  AppendHex(hex, head);
  hex += kCrLf;
  const std::string_view dib = std::string_view(bmp).substr(std::min(bmp.size(), kBitmapFileHeader));
  for (size_t i = 0; i < dib.size(); i += kPictureHexLineBytes) {
    AppendHex(hex, dib.substr(i, kPictureHexLineBytes));
    hex += kCrLf;
  }
  return hex;
}

void TvrRtfAdvExport::Writer(const AnsiString& fileName) {
  TvrReport* report = Engine().CurReport;
  try {
    if (!ExportSucess || !matrix_ || (report && report->Terminated)) {
      ExportSucess = false;
      matrix_.reset();
      return;
    }
    matrix_->Prepare();
    // The writer's window: a bar of one step per grid row and a cancel
    // button, which stops the writing before the next row.
    std::unique_ptr<TvrProgress> progress = CreateProgress();
    progress->Execute(matrix_->Height() - 2, LoadLocaleStr(kIEWaitText), true, true);
    const bool complete = WriteDocument(fileName, progress.get());
    if (!complete) ExportSucess = false;
  } catch (...) {
    ExportSucess = false;
    matrix_.reset();
    throw;
  }
  matrix_.reset();
}

void TvrRtfAdvExport::NumberPage(const TvrIEMPage& page, std::vector<uint8_t>& styles) {
  // An object once, at its first cell: its colours, font and those its
  // rich text names. A style's colours and font have their numbers once
  // asked for (asked again, they keep them): each style is asked once.
  enum : uint8_t { kColors = 1, kFont = 2 };
  const TvrIEMatrix& m = *matrix_;
  for (int y = page.FirstRow(); y < page.FirstRow() + page.Rows(); ++y)
    for (int x = 0; x < m.Width(); ++x) {
      const int id = page.GetCell(x, y);
      if (id < 0) continue;
      int px, py, dx, dy;
      page.GetObjectPos(id, px, py, dx, dy);
      if (px != x || py != y) continue;
      TvrIEMObject& obj = *page.GetObjectById(id);
      const auto style = static_cast<size_t>(obj.StyleIndex);
      if (styles.size() <= style) styles.resize(style + 1, 0);
      if (!(styles[style] & kColors)) {
        if (obj.Style->FillColor != clNone) ColorNumber(obj.Style->FillColor);
        ColorNumber(obj.Style->FrameColor);
        styles[style] |= kColors;
      }
      if (!obj.IsText) continue;
      if (!(styles[style] & kFont)) {
        ColorNumber(obj.Style->Font.Color);
        FontNumber(obj.Style->Font.Name);
        styles[style] |= kFont;
      }
      if (obj.IsRich) RewriteRichText(obj.Memo.Text());
    }
}

void TvrRtfAdvExport::WriteRows(const TvrIEMPage& page, int from, int to, int pageMark, std::string& out,
                                std::vector<size_t>& rowEnds) {
  const TvrIEMatrix& m = *matrix_;
  const int white = ColorNumber(clWhite);
  // A row is three lines, made in place: a document of a million rows is
  // made of no temporary strings.
  std::string rowDef, cells;
  auto rowLine = [&](const std::string& text) {
    if (text.empty()) return;
    out += text;
    out += kCrLf;
  };
  auto number = [](std::string& to, long long v) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    to.append(digits, end);
  };
  for (int y = from; y < to; ++y) {
    if (PageBreaks && pageMark < m.PagesCount() && m.GetPageBreak(pageMark) <= m.GetYPosById(y) && y > 0) {
      rowLine("{\\page\\fs1\\par}");
      ++pageMark;
    }
    const long long h = RowTwips(m.GetYPosById(y + 1) - m.GetYPosById(y), ScaleY);
    const long long emptyFs = h < 336 ? h / 16 : 20;
    rowDef.assign("\\trowd \\trrh");
    number(rowDef, h);
    rowDef += "\\trgaph15";
    cells.clear();
    for (int x = 0; x + 1 < m.Width(); ++x) {
      const int id = page.GetCell(x, y);
      if (id < 0) continue;
      TvrIEMObject& obj = *page.GetObjectById(id);
      const TvrIEMStyle& st = *obj.Style;
      int px, py, dx, dy;
      page.GetObjectPos(id, px, py, dx, dy);
      auto borders = [&] {
        for (const auto& b : kBorders)
          if (st.FrameTyp & b.bit) {
            rowDef += b.word;
            rowDef += "\\brdrs\\brdrw";
            number(rowDef, Round(st.FrameWidth * 20.0));
            rowDef += " \\brdrcf";
            number(rowDef, ColorNumber(st.FrameColor));
            rowDef += ' ';
          }
      };
      const long long cellx =
          ColumnTwips(static_cast<TvrIEMValue>(obj.Left) + static_cast<TvrIEMValue>(obj.Width), ScaleX);
      auto emptyCell = [&] {
        cells += "{\\fs";
        number(cells, emptyFs);
        cells += " \\cell}";
      };
      if (px == x && py == y) {
        if (dy > 1) rowDef += "\\clvmgf";
        rowDef += "\\clcbpat";
        number(rowDef, st.FillColor == clNone ? white : ColorNumber(st.FillColor));
        rowDef += (st.Alignment & kAlignTop)      ? "\\clvertalt"
                  : (st.Alignment & kAlignMiddle) ? "\\clvertalc"
                  : (st.Alignment & kAlignBottom) ? "\\clvertalb"
                                                  : "\\ql";
        borders();
        rowDef += "\\cltxlrtb\\cellx";
        number(rowDef, cellx);
        if (obj.IsText) {
          // Its fonts and colours were all numbered by the pre-pass.
          const AnsiString rich = obj.IsRich ? RewriteRichText(obj.Memo.Text()) : AnsiString();
          const AnsiString plain = obj.IsRich ? AnsiString() : obj.Memo.Text();
          const bool blank = obj.IsRich ? Blank(rich) : Blank(plain);
          if (st.Alignment & kAlignRight) cells += "\\qr";
          if (st.Alignment & kAlignCenter) cells += "\\qc";
          if (!(st.Alignment & (kAlignRight | kAlignCenter))) cells += "\\ql";
          if (!blank) {
            cells += "\\sl";
            number(cells, st.Font.Size * 20LL + 40);
          }
          cells += "{\\f";
          number(cells, FontNumber(st.Font.Name));
          cells += "\\fs";
          number(cells, obj.Memo.Empty() ? emptyFs : 2LL * st.Font.Size);
          if (st.Font.Style & fsItalic) cells += "\\i";
          if (st.Font.Style & fsBold) cells += "\\b";
          if (st.Font.Style & fsUnderline) cells += "\\ul";
          cells += "\\cf";
          number(cells, ColorNumber(st.Font.Color));
          cells += ' ';
          cells += obj.IsRich ? std::string(rich) : EscapeText(plain);
          cells += "\\cell}";
        } else if (obj.Image && obj.Image->Width() > 0 && obj.Image->Height() > 0) {
          cells += "{\\sl000 {\\pict\\wmetafile8\\picw" + N(Round(Round(obj.Width) * 25.3)) + "\\pich" +
                   N(Round(Round(obj.Height) * 25.3)) + " \\picbmp\\picbpp4\r\n" + PictureMetafileHex(*obj.Image) +
                   "030000000000}\\cell}\r\n";
        } else {
          // A picture that has no pixels here still closes its cell, so
          // the cells after it keep their places.
          emptyCell();
        }
      } else if (dy > 1 && px == x) {
        // A row further down a cell merged over several rows.
        rowDef += "\\clvmrg";
        borders();
        rowDef += "\\cltxlrtb\\cellx";
        number(rowDef, cellx);
        emptyCell();
      }
    }
    rowDef += "\\pard \\intbl";
    rowLine(rowDef);
    if (!cells.empty()) {
      if (cells.size() >= 2 && cells.compare(cells.size() - 2, 2, kCrLf) == 0) cells.resize(cells.size() - 2);
      rowLine(cells);
    }
    rowLine("\\pard {\\row}");
    rowEnds.push_back(out.size());
  }
}

bool TvrRtfAdvExport::WriteDocument(const AnsiString& fileName, TvrProgress* progress) {
  TvrIEMatrix& m = *matrix_;
  TvrReport* report = Engine().CurReport;
  ColorNumber(clWhite);
  // A flat grid's pages are laid out on threads beside this one, ahead of
  // the page read here, twice: first for the numbers of the fonts and
  // colours (given here, in the pages' order, as the tables come first),
  // then with their rows made there too. A whole grid is one page.
  const size_t pages = m.LayoutPages();
  const int threads = pages > 1 ? TvrIEMatrix::OtherCoresForLayout() : 0;
  {
    TWorkedAhead<TvrIEMPage> laidOut(pages, threads, [&m](size_t i, TvrIEMPage& page) { m.LayOutPage(i, page); });
    std::vector<uint8_t> styles;  // what each style had numbered (NumberPage)
    if (pages == 0) NumberPage(m.LaidOut(), styles);
    for (size_t i = 0; i < pages; ++i) NumberPage(laidOut.Take(i), styles);
  }
  // The page mark each page's rows meet first: a row past a mark breaks
  // the page before it, one mark a row.
  std::vector<int> pageMarks(std::max<size_t>(pages, 1), 0);
  {
    int pageMark = 0;
    size_t next = 0;
    for (int y = 0; y + 1 < m.Height(); ++y) {
      while (next < pages && m.LayoutPageRow(next) <= y) pageMarks[next++] = pageMark;
      if (PageBreaks && pageMark < m.PagesCount() && m.GetPageBreak(pageMark) <= m.GetYPosById(y) && y > 0)
        ++pageMark;
    }
  }

  TFileReplacement file(fileName);
  TStream& s = file.Stream();
  auto line = [&](const std::string& text) {
    if (text.empty()) return;
    s.WriteBuffer(text.data(), text.size());
    s.WriteBuffer(kCrLf, 2);
  };
  line("{\\rtf1\\ansi");
  std::vector<std::string> entries;
  for (int i = 0; i < fontNames_.Count(); ++i)
    entries.push_back("{\\f" + N(i) + "\\fmodern\\fprq6\\fcharset134 " + EscapeName(fontNames_[i]) + ";}");
  WriteTable(s, "{\\fonttbl", entries, "}");
  entries.clear();
  for (int i = 0; i < colors_.Count(); ++i) entries.push_back(colors_[i]);
  WriteTable(s, "{\\colortbl;", entries, "}");
  line("{\\info{\\title " + EscapeName(report ? report->ReportName : AnsiString()) +
       "}{\\author VessaReports}{\\creatim\\yr2004\\mo4\\dy20\\hr11\\min11}}");
  if (report && report->EMFPages && report->EMFPages->Count() > 0) {
    const TvrEMFPage& first = report->EMFPages->Pages(0);
    const TRect& mg = first.pgMargins;
    auto margin = [](int v, int def) { return PageTwips(v != 0 ? v : def); };
    line("\\paperw" + N(PageTwips(first.pgWidth)) + "\\paperh" + N(PageTwips(first.pgHeight)) + "\\margl" +
         N(margin(mg.Left, kDefaultSideMargin)) + "\\margr" + N(margin(mg.Right, kDefaultSideMargin)) + "\\margt" +
         N(margin(mg.Top, kDefaultTopMargin)) + "\\margb" + N(margin(mg.Bottom, kDefaultTopMargin)));
    if (first.pgOr != 0) line("\\lndscpsxn");
  }

  // The rows: each page's made beside, written here in order, a row at a
  // time ticked and the cancel looked at before it.
  struct TNumbered {
    bool& Set;
    explicit TNumbered(bool& set) : Set(set) { Set = true; }
    ~TNumbered() { Set = false; }
  } numbered(numbered_);
  const int lastRow = m.Height() - 1;  // the bottom edge: no cells below it
  auto rowsOf = [&](size_t i, const TvrIEMPage& page, TPageRows& rows) {
    rows.Text.clear();
    rows.RowEnds.clear();
    WriteRows(page, page.FirstRow(), std::min(page.FirstRow() + page.Rows(), lastRow), pageMarks[i], rows.Text,
              rows.RowEnds);
  };
  TWorkedAhead<TPageRows> made(pages, threads, [&](size_t i, TPageRows& rows) {
    m.LayOutPage(i, rows.Page);
    rowsOf(i, rows.Page, rows);
  });
  TPageRows whole;
  bool complete = true;
  for (size_t i = 0; i < std::max<size_t>(pages, 1) && complete; ++i) {
    TPageRows& rows = pages == 0 ? whole : made.Take(i);
    if (pages == 0) rowsOf(0, m.LaidOut(), rows);
    size_t written = 0;
    for (size_t end : rows.RowEnds) {
      if (progress) progress->Tick();
      if ((progress && progress->Terminated()) || (report && report->Terminated)) {
        complete = false;
        break;
      }
      written = end;
    }
    s.WriteBuffer(rows.Text.data(), written);
  }
  line("}");
  file.Commit();
  return complete;
}

}  // namespace vr
