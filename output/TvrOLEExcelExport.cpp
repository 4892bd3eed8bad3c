// TvrOLEExcelExport: workbooks over the grid of the layout matrix, written
// through TFrExcel.
#include "output/TvrOLEExcelExport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrProgress.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "engine/ValueFormatting.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/LibraryOnDemand.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/ShellOpen.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TExcelExportDialogFunc gExcelDialog = nullptr;

// The first day a workbook date cell can hold (1 March 1900) as our date-time.
constexpr double kFirstWorkbookDate = 61;

// The longest run of digits written as a number: more would not read back
// as the same text.
constexpr size_t kMaxNumberDigits = 15;

// Whether a cell text is a plain decimal number ("-12", "3.50"), which the
// workbook holds as a number, as a spreadsheet reads such a text typed in.
// A leading zero before further digits ("007") keeps the text: it is a code.
bool IsNumberText(const std::string& s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t first = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i == first) return false;
  if (s[first] == '0' && i - first > 1) return false;
  if (i < s.size() && s[i] == '.') {
    const size_t frac = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i == frac) return false;
  }
  return i == s.size() && digits <= kMaxNumberDigits;
}

// A run of literal bytes as a workbook number format shows it: the
// characters it shows as they are stay bare, every other run is quoted.
void QuoteLiteral(std::string& to, const std::string& literal) {
  static constexpr std::string_view kBare = "$-+():! ";
  bool open = false;
  for (char c : literal) {
    const bool bare = kBare.find(c) != std::string_view::npos;
    if (bare == open) {
      to += '"';
      open = !open;
    }
    if (c == '"') to += "\"\\\"\"";  // close, an escaped quote, open again
    else to += c;
  }
  if (open) to += '"';
}

// The length of the character at i of a CP936 text.
size_t CharAt(const AnsiString& s, size_t i) { return std::max<size_t>(1, CharLength(s, i)); }

// The quoted literal of a pattern that opens at i (with ' or "), up to its
// closing quote or the pattern's end, added to `literal`; answers the place
// after the closing quote.
size_t TakeQuoted(const AnsiString& pattern, size_t i, std::string& literal) {
  size_t e = pattern.find(pattern[i], i + 1);
  if (e == AnsiString::npos) e = pattern.size();
  literal += pattern.substr(i + 1, e - i - 1);
  return e + 1;
}

// One section of a number pattern (no ';') as a workbook format section:
// the literals before the first digit place, the integer places with the
// thousands separator where the workbook wants it (the report's patterns
// take a comma anywhere; after the last place the workbook would divide by
// a thousand), the decimal places, the exponent, and the literals after.
std::string NumberSection(const AnsiString& section) {
  std::string prefix, integer, fraction, exponent, suffix;
  bool started = false, separators = false, point = false;
  for (size_t i = 0; i < section.size();) {
    const char c = section[i];
    std::string& literal = started ? suffix : prefix;
    if (c == '"' || c == '\'') {
      i = TakeQuoted(section, i, literal);
      continue;
    }
    if (c == '0' || c == '#') {
      started = true;
      (!exponent.empty() ? exponent : point ? fraction : integer) += c;
      ++i;
      continue;
    }
    if (c == ',') {
      separators = true;
      ++i;
      continue;
    }
    if (c == '.' && !point && exponent.empty()) {
      started = point = true;
      ++i;
      continue;
    }
    if ((c == 'E' || c == 'e') && started && exponent.empty() && i + 1 < section.size() &&
        (section[i + 1] == '+' || section[i + 1] == '-')) {
      exponent = std::string("E") + section[i + 1];
      i += 2;
      continue;
    }
    const size_t n = CharAt(section, i);
    literal += section.substr(i, n);
    i += n;
  }
  std::string out;
  QuoteLiteral(out, prefix);
  if (started) {
    if (integer.empty()) integer = "#";
    if (separators) {
      while (integer.size() < 4) integer.insert(integer.begin(), '#');
      integer.insert(integer.size() - 3, 1, ',');
    }
    out += integer;
    if (!fraction.empty()) out += "." + fraction;
    if (!exponent.empty()) out += exponent.size() > 2 ? exponent : exponent + "0";
  }
  QuoteLiteral(out, suffix);
  return out;
}

// A date and time pattern of the report as a workbook format; false for
// one that has no workbook form (the short and long system forms,
// milliseconds), whose cell then keeps its text.
bool DateSection(const AnsiString& pattern, std::string& out) {
  std::string literal;
  auto flush = [&] {
    QuoteLiteral(out, literal);
    literal.clear();
  };
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    const char lc = static_cast<char>(c | 32);
    if (c == '\'' || c == '"') {
      i = TakeQuoted(pattern, i, literal);
      continue;
    }
    if (CharAt(pattern, i) > 1 || !(lc >= 'a' && lc <= 'z')) {
      const size_t n = CharAt(pattern, i);
      literal += c == '/' ? std::string("-") : pattern.substr(i, n);
      i += n;
      continue;
    }
    if (lc == 'a') {
      const AnsiString rest = LowerCase(pattern.substr(i, 5));
      flush();
      if (rest.rfind("am/pm", 0) == 0) {
        out += "AM/PM";
        i += 5;
      } else if (rest.rfind("a/p", 0) == 0) {
        out += "A/P";
        i += 3;
      } else if (rest.rfind("ampm", 0) == 0) {
        out += "AM/PM";
        i += 4;
      } else {
        literal += c;
        ++i;
      }
      continue;
    }
    size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 32) == lc) ++n;
    flush();
    switch (lc) {
      case 'y': out += n <= 2 ? "yy" : "yyyy"; break;
      case 'm': out += n <= 2 ? std::string(n, 'm') : "mmmm"; break;
      case 'd':
        if (n > 4) return false;
        out += std::string(n, 'd');
        break;
      case 'h': out += n >= 2 ? "hh" : "h"; break;
      case 'n': out += n >= 2 ? "mm" : "m"; break;
      case 's': out += n >= 2 ? "ss" : "s"; break;
      default: return false;
    }
    i += n;
  }
  flush();
  return true;
}

// A colour as the workbook takes it (0xRRGGBB) from ours (red low).
lxw_color_t WorkbookColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return (static_cast<lxw_color_t>(GetRValue(rgb)) << 16) | (static_cast<lxw_color_t>(GetGValue(rgb)) << 8) |
         GetBValue(rgb);
}

std::string Utf8(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

}  // namespace

bool WorkbookNumberFormat(int32_t formatCode, const AnsiString& formatText, std::string& code) {
  code.clear();
  const int category = FormatCategory(formatCode), index = FormatIndex(formatCode);
  const int decimals = std::min(FormatDecimals(formatCode), 30);
  AnsiString pattern;
  switch (category) {
    case kFormatCategoryText: return true;  // the general format
    case kFormatCategoryNumber:
      switch (index) {
        case kNumberPattern: code = decimals ? "0." + std::string(decimals, '#') : "0"; return true;
        case kNumberFixed: code = decimals ? "0." + std::string(decimals, '0') : "0"; return true;
        case kNumberPatternSep: code = decimals ? "#,##0." + std::string(decimals, '#') : "#,##0"; return true;
        case kNumberSeparated: code = decimals ? "#,##0." + std::string(decimals, '0') : "#,##0"; return true;
        case kFormatIndexCustom: {
          if (Trim(formatText).empty()) return true;
          // Up to three sections, positive;negative;zero, as the workbook has them.
          size_t from = 0;
          for (int k = 0; k < 3; ++k) {
            const size_t stop = formatText.find(';', from);
            if (k) code += ';';
            code += Utf8(AnsiString(NumberSection(formatText.substr(from, stop == AnsiString::npos ? AnsiString::npos : stop - from))));
            if (stop == AnsiString::npos) break;
            from = stop + 1;
          }
          return true;
        }
        default: return false;
      }
    case kFormatCategoryDate:
      if (index == kFormatIndexCustom) pattern = formatText;
      else if (index == kDateLong) pattern = "yyyy'\xC4\xEA'm'\xD4\xC2'd'\xC8\xD5'";  // yyyy年m月d日
      else if (index >= 0 && index < 4) pattern = LoadLocaleStr(kTextDateFormats + index);
      break;
    case kFormatCategoryTime:
      if (index == kFormatIndexCustom) pattern = formatText;
      else if (index >= 0 && index < 4) pattern = LoadLocaleStr(kTextTimeFormats + index);
      break;
    default: return false;
  }
  if (Trim(pattern).empty()) return false;
  std::string cp936;
  if (!DateSection(pattern, cp936)) return false;
  code = Utf8(AnsiString(cp936));
  return true;
}

// The libxlsxwriter functions the export calls, taken from the library when
// the first workbook is started (LibraryOnDemand.h): a program that writes
// none, as the main job writing a PDF, does not load the library.
#define VR_XLSX_FUNCTIONS(X) \
  X(format_set_align) \
  X(format_set_bg_color) \
  X(format_set_bold) \
  X(format_set_bottom) \
  X(format_set_font_color) \
  X(format_set_font_name) \
  X(format_set_font_size) \
  X(format_set_italic) \
  X(format_set_left) \
  X(format_set_num_format) \
  X(format_set_pattern) \
  X(format_set_right) \
  X(format_set_text_wrap) \
  X(format_set_top) \
  X(format_set_underline) \
  X(lxw_strerror) \
  X(workbook_add_format) \
  X(workbook_add_worksheet) \
  X(workbook_close) \
  X(workbook_new_opt) \
  X(worksheet_insert_image_buffer_opt) \
  X(worksheet_merge_range) \
  X(worksheet_set_column) \
  X(worksheet_set_landscape) \
  X(worksheet_set_margins) \
  X(worksheet_set_portrait) \
  X(worksheet_set_row) \
  X(worksheet_write_blank) \
  X(worksheet_write_number) \
  X(worksheet_write_string)

VR_LIBRARY_TABLE(TXlsxLibrary, VR_XLSX_FUNCTIONS);

constexpr const char* kXlsxLibraryName = "libxlsxwriter.so.4";  // its soname

const TXlsxLibrary& Xlsx() {
  static const TXlsxLibrary library =
      LoadLibraryTable<TXlsxLibrary, EInOutError>(kXlsxLibraryName, "writing workbooks", "");
  return library;
}

// The workbook calls of the export over libxlsxwriter. The workbook is
// written into a private file beside its target and put in the target's
// place only by a save that succeeded; a workbook never saved leaves
// nothing behind.
class TFrExcel {
 public:
  // Starts a workbook whose file will be saved in the folder of target.
  explicit TFrExcel(const AnsiString& target) {
    std::string tmpl = DiskPathForCreate(ExtractFilePath(NormalizeSlashes(target))) + ".vessa-xlsx-XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw EInOutError("cannot create a workbook beside " + Utf8(target) + ": " + std::strerror(errno));
    // The workbook gets the mode any new file of this process gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    temp_ = tmpl;
    target_ = target;
  }
  // Starts the workbook itself. With rowsInOrder the sheet's rows are
  // handed on to the file as they are finished, so the workbook holds no
  // cells in memory; every cell must then come row after row, and a row
  // once left is never written again.
  void Start(bool rowsInOrder) {
    lxw_workbook_options options{};
    options.constant_memory = rowsInOrder ? LXW_TRUE : LXW_FALSE;
    workbook_ = Xlsx().workbook_new_opt(temp_.c_str(), &options);
    if (!workbook_) throw EInOutError("cannot start a workbook beside " + Utf8(target_));
    sheet_ = Xlsx().workbook_add_worksheet(workbook_, nullptr);
    Opened = sheet_ != nullptr;
    if (!Opened) throw EInOutError("cannot start a workbook beside " + Utf8(target_));
  }
  ~TFrExcel() {
    if (workbook_) Xlsx().workbook_close(workbook_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  TFrExcel(const TFrExcel&) = delete;
  TFrExcel& operator=(const TFrExcel&) = delete;

  bool Opened = false;
  TExcelCellLook Look;  // what of a cell style the formats carry

  void SetRowHeight(int row, double height) {
    if (height > kExcelMaxRowHeight) height = kExcelMaxRowHeight;
    Check(Xlsx().worksheet_set_row(sheet_, static_cast<lxw_row_t>(row), height, nullptr), "row height");
  }
  void SetColumnWidth(int column, double width) {
    const auto c = static_cast<lxw_col_t>(column);
    Check(Xlsx().worksheet_set_column(sheet_, c, c, width, nullptr), "column width");
  }
  // Margins in points.
  void SetPageSetup(bool landscape, double left, double right, double top, double bottom) {
    Xlsx().worksheet_set_margins(sheet_, left / 72, right / 72, top / 72, bottom / 72);
    if (landscape)
      Xlsx().worksheet_set_landscape(sheet_);
    else
      Xlsx().worksheet_set_portrait(sheet_);
  }
  // The format of a cell: a cell style (null: none), frame sides, wrapping,
  // and the number format of a number or date cell (empty: general).
  lxw_format* Format(int styleIndex, const TvrIEMStyle* style, int frameSides, bool wrap,
                     const std::string& numberFormat = {}) {
    const auto key = std::make_tuple(style ? styleIndex : -1, frameSides, wrap, numberFormat);
    auto found = formats_.find(key);
    if (found != formats_.end()) return found->second;
    lxw_format* f = Xlsx().workbook_add_format(workbook_);
    if (style) {
      if (Look.FontStyle) {
        if (style->Font.Style & fsBold) Xlsx().format_set_bold(f);
        if (style->Font.Style & fsItalic) Xlsx().format_set_italic(f);
        if (style->Font.Style & fsUnderline) Xlsx().format_set_underline(f, LXW_UNDERLINE_SINGLE);
      }
      const std::string name = Utf8(style->Font.Name);
      if (Look.FontName) Xlsx().format_set_font_name(f, name.c_str());
      if (Look.FontSize) Xlsx().format_set_font_size(f, style->Font.Size);
      if (Look.FontColor) Xlsx().format_set_font_color(f, WorkbookColor(style->Font.Color));
      // A transparent fill has no colour in a workbook: the cell keeps none.
      if (Look.FillColor && style->FillColor != clNone) {
        Xlsx().format_set_pattern(f, LXW_PATTERN_SOLID);
        Xlsx().format_set_bg_color(f, WorkbookColor(style->FillColor));
      }
      const int a = style->Alignment;
      if (Look.Align) {
        Xlsx().format_set_align(f, (a & 3) == 3 ? LXW_ALIGN_JUSTIFY : (a & 1) ? LXW_ALIGN_RIGHT : (a & 2) ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
        Xlsx().format_set_align(f, (a & 8) ? LXW_ALIGN_VERTICAL_CENTER : (a & 16) ? LXW_ALIGN_VERTICAL_BOTTOM : LXW_ALIGN_VERTICAL_TOP);
      }
    }
    if (frameSides & frLeft) Xlsx().format_set_left(f, LXW_BORDER_THIN);
    if (frameSides & frRight) Xlsx().format_set_right(f, LXW_BORDER_THIN);
    if (frameSides & frTop) Xlsx().format_set_top(f, LXW_BORDER_THIN);
    if (frameSides & frBottom) Xlsx().format_set_bottom(f, LXW_BORDER_THIN);
    if (wrap) Xlsx().format_set_text_wrap(f);
    if (!numberFormat.empty()) Xlsx().format_set_num_format(f, numberFormat.c_str());
    formats_.emplace(key, f);
    return f;
  }
  // A cell: the number when there is one, else the text (read as a number
  // when it plainly is one and `guess` allows it).
  void WriteText(int row, int col, const std::string& text, lxw_format* format, const double* number = nullptr,
                 bool guess = true) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(col);
    if (number)
      Check(Xlsx().worksheet_write_number(sheet_, r, c, *number, format), "cell");
    else if (guess && IsNumberText(text))
      Check(Xlsx().worksheet_write_number(sheet_, r, c, std::strtod(text.c_str(), nullptr), format), "cell");
    else if (text.empty())
      Check(Xlsx().worksheet_write_blank(sheet_, r, c, format), "cell");
    else
      Check(Xlsx().worksheet_write_string(sheet_, r, c, text.c_str(), format), "cell");
  }
  void Merge(int row, int col, int rows, int cols, const std::string& text, lxw_format* format,
             const double* number = nullptr, bool guess = true) {
    Check(Xlsx().worksheet_merge_range(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                static_cast<lxw_row_t>(row + rows - 1), static_cast<lxw_col_t>(col + cols - 1), "",
                                format),
          "merged cells");
    WriteText(row, col, text, format, number, guess);
  }
  // Formats the cells of a range but its top-left one (whose text is
  // written apart), each in the format formatOf(column, row) gives for its
  // place in the range.
  template <class FormatOf>
  void FormatRange(int row, int col, int rows, int cols, const FormatOf& formatOf) {
    for (int y = row; y < row + rows; ++y)
      for (int x = col; x < col + cols; ++x)
        if (y != row || x != col)
          Check(Xlsx().worksheet_write_blank(sheet_, static_cast<lxw_row_t>(y), static_cast<lxw_col_t>(x),
                                      formatOf(x - col, y - row)),
                "cell");
  }
  void InsertPicture(int row, int col, const std::string& png, double scale) {
    lxw_image_options o{};
    o.x_scale = scale;
    o.y_scale = scale;
    Check(Xlsx().worksheet_insert_image_buffer_opt(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                            reinterpret_cast<const unsigned char*>(png.data()), png.size(), &o),
          "picture");
  }
  // Writes the workbook and puts it in the file's place. False with the
  // reason when it fails; the file is then not there.
  bool SaveAs(const AnsiString& fileName, AnsiString& error) {
    lxw_workbook* wb = workbook_;
    workbook_ = nullptr;
    if (!wb) {
      error = "the workbook was never started";
      return false;
    }
    const lxw_error e = Xlsx().workbook_close(wb);
    if (e != LXW_NO_ERROR) {
      error = AnsiString("the workbook could not be written: ") + Xlsx().lxw_strerror(e);
      return false;
    }
    const std::string target = DiskPathForCreate(fileName);
    if (::rename(temp_.c_str(), target.c_str()) != 0) {
      error = "the workbook could not be put in place as " + Utf8(fileName) + ": " + std::strerror(errno);
      return false;
    }
    temp_.clear();
    return true;
  }

 private:
  void Check(lxw_error e, const char* what) {
    if (e != LXW_NO_ERROR) throw EWriteError(std::string("workbook ") + what + ": " + Xlsx().lxw_strerror(e));
  }

  std::string temp_;  // UTF-8 disk path of the file being written
  AnsiString target_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::map<std::tuple<int, int, bool, std::string>, lxw_format*> formats_;  // owned by the workbook
};

void InstallExcelExportDialog(TExcelExportDialogFunc dialog) { gExcelDialog = dialog; }

TvrOLEExcelExport::TvrOLEExcelExport(TComponent* owner) : TvrExportFilter(owner) {
  // The workbooks are .xlsx files: the description says so.
  AnsiString desc = LoadLocaleStr(kExcelExportFilterDesc);
  const size_t at = desc.find("(*.xls)");
  if (at != AnsiString::npos) desc.replace(at, 7, "(*.xlsx)");
  RegisterExportFilter(this, desc, "*.xlsx");
  ShowDialog = true;
}

TvrOLEExcelExport::~TvrOLEExcelExport() { UnregisterExportFilter(this); }

void TvrOLEExcelExport::ApplyOptionString() {
  ReadOptionFields(OptionString, {{.Key = "Xls_Merged", .Flag = &CellsMerged},
                                  {.Key = "Xls_WrapWords", .Flag = &CellsWrapWords},
                                  {.Key = "Xls_Borders", .Flag = &CellsBorders},
                                  {.Key = "Xls_HQ", .Flag = &HighQuality},
                                  {.Key = "Xls_OpenAfter", .Flag = &OpenExcelAfterExport}});
}

int TvrOLEExcelExport::ShowOptionsDialog() {
  int result = mrOk;
  if (ShowDialog && gExcelDialog && UiService().HasScreen())
    result = gExcelDialog(*this);
  else
    ApplyOptionString();
  Pages = ParsePageRange(PageRange);
  return result;
}

void TvrOLEExcelExport::BeginExport() {
  matrix_ = std::make_unique<TvrIEMatrix>();
  matrix_->ShowProgress = true;
  matrix_->MaxCellHeight = kExcelMaxCellHeight;
  matrix_->Inaccuracy = kExcelInaccuracy;
  matrix_->Flat = true;
  OnAfterExport = [this](const AnsiString& fileName) { Writer(fileName); };
  saveError_.clear();
  excel_ = std::make_unique<TFrExcel>(FileName);
  excel_->Look = CellsLook;
  PageNo = 0;
  PictureCount = 0;
  notDrawn_ = 0;
}

void TvrOLEExcelExport::BeginPage() { ++PageNo; }

void TvrOLEExcelExport::ExportObject(int, int, TvrView* view) {
  if (view && matrix_ && PageSelected(Pages, PageNo)) {
    matrix_->PageBounds = PageBounds;
    matrix_->AddObject(*view);
  }
}

void TvrOLEExcelExport::EndPage() {
  if (matrix_ && PageSelected(Pages, PageNo)) matrix_->AddPage();
}

namespace {

// The frame sides that a cell of a framed range draws: only those on the
// range's own outer edges (cx, cy: the cell's place in a range of dx by dy
// cells), so a text framed over several cells has no lines inside.
int RangeEdgeSides(int frameTyp, int cx, int cy, int dx, int dy) {
  int sides = 0;
  if (cx == 0) sides |= frameTyp & frLeft;
  if (cx == dx - 1) sides |= frameTyp & frRight;
  if (cy == 0) sides |= frameTyp & frTop;
  if (cy == dy - 1) sides |= frameTyp & frBottom;
  return sides;
}

}  // namespace

bool TvrOLEExcelExport::WriteWorkbook() {
  TvrIEMatrix& m = *matrix_;
  TFrExcel& xl = *excel_;
  TvrReport* report = Engine().CurReport;
  if (report && report->EMFPages && report->EMFPages->Count() > 0) {
    const TvrEMFPage& first = report->EMFPages->Pages(0);
    const TRect& mg = first.pgMargins;
    xl.SetPageSetup(first.pgOr != 0, mg.Left / 4.0, mg.Right / 4.0, mg.Top / 4.0, mg.Bottom / 4.0);
  }
  if (report) report->Terminated = false;
  // The writer's window, one phase after the other: each starts it again
  // with its own number of steps and text, and each turn of its loop is a
  // step. A cancelled window ends the phase at its next turn and leaves the
  // later ones out.
  std::unique_ptr<TvrProgress> progress = CreateProgress();
  const auto phase = [&](int steps, int textId) {
    if (progress->Terminated()) return false;
    progress->Execute(steps, LoadLocaleStr(textId), true, true);
    return true;
  };
  const auto cancelled = [&] { return progress->Terminated(); };

  // Row heights. They are given to the sheet as each row is written below:
  // a workbook handed on row by row takes a row's height only while that
  // row is the current one. A stopped report ends this loop only.
  std::vector<double> heights(static_cast<size_t>(std::max(m.Height() - 1, 0)), -1);
  if (!phase(m.Height() - 1, kIEWaitText)) return false;
  for (int i = 1; i < m.Height(); ++i) {
    if (cancelled()) return false;
    if (report && report->Terminated) break;
    heights[static_cast<size_t>(i - 1)] =
        static_cast<double>(m.GetYPosById(i) - m.GetYPosById(i - 1)) * ScaleY / kExcelPixelsPerPoint;
    progress->Tick();
  }

  // Column widths.
  if (!phase(m.Width() - 1, kExcelColumnsText)) return false;
  for (int i = 1; i < m.Width(); ++i) {
    if (cancelled()) return false;
    xl.SetColumnWidth(i - 1,
                      static_cast<double>(m.GetXPosById(i) - m.GetXPosById(i - 1)) * ScaleX / kExcelPixelsPerCharacter);
    progress->Tick();
  }

  // The cell styles: each style's format (font, fill, alignment, its frame
  // sides when borders are asked for) made once, for every cell of it.
  if (!phase(m.StylesCount() - 1, kExcelStylesText)) return false;
  for (int i = 0; i < m.StylesCount(); ++i) {
    if (cancelled()) return false;
    const TvrIEMStyle* style = m.GetStyleById(i);
    xl.Format(i, HighQuality ? style : nullptr, CellsBorders ? style->FrameTyp : 0, CellsWrapWords);
    progress->Tick();
  }

  // The cells, row by row, each object once at its top-left cell.
  if (!phase(m.Height(), kExcelObjectsText)) return false;
  std::string text;  // a cell's text, its room kept from cell to cell
  // The workbook forms of the grid's value formats, as they are met.
  std::map<int, std::pair<bool, std::string>> cellFormats;
  const std::string noFormat;
  for (int y = 0; y < m.Height(); ++y) {
    if (cancelled()) return false;
    if (y + 1 < m.Height() && heights[static_cast<size_t>(y)] >= 0) xl.SetRowHeight(y, heights[static_cast<size_t>(y)]);
    m.LoadRow(y);
    for (int x = 0; x + 1 < m.Width(); ++x) {
      const int id = m.GetCell(x, y);
      if (id < 0) continue;
      TvrIEMObject& obj = *m.GetObjectById(id);
      if (obj.Counter != 0) continue;
      obj.Counter = 1;
      int px, py, dx, dy;
      m.GetObjectPos(id, px, py, dx, dy);
      if (obj.IsText || !obj.Image) {
        const int frame = CellsBorders ? obj.Style->FrameTyp : 0;
        // A number or a date the build knew becomes a number cell in the
        // format of its text; a text known to be one stays text.
        const double* number = nullptr;
        const std::string* numberFormat = &noFormat;
        if (obj.ValueKind >= TvrTypedValue::tvNumber && obj.ValueFormat >= 0) {
          auto known = cellFormats.find(obj.ValueFormat);
          if (known == cellFormats.end()) {
            const auto& [code, pattern] = m.GetValueFormat(obj.ValueFormat);
            std::string workbookCode;
            const bool ok = WorkbookNumberFormat(code, pattern, workbookCode);
            known = cellFormats.emplace(obj.ValueFormat, std::make_pair(ok, workbookCode)).first;
          }
          // The workbook's dates start at 1 March 1900 (its days before that
          // count a 29 February that never was).
          const bool dateOk = obj.ValueKind != TvrTypedValue::tvDateTime || obj.Value >= kFirstWorkbookDate;
          if (known->second.first && dateOk) {
            number = &obj.Value;
            numberFormat = &known->second.second;
          }
        }
        const bool guess = obj.ValueKind == TvrTypedValue::tvNone;
        const TvrIEMStyle* style = HighQuality ? obj.Style : nullptr;
        const auto cellFormat = [&](int cx, int cy) {
          return xl.Format(obj.StyleIndex, style, RangeEdgeSides(frame, cx, cy, dx, dy), CellsWrapWords, *numberFormat);
        };
        // The lines joined by LF: CR and character 1 removed, trailing
        // line ends dropped.
        text.clear();
        for (int i = 0; i < obj.Memo.Count(); ++i) {
          if (i) text += '\n';
          const AnsiString& line = obj.Memo[i];
          const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
          std::string converted;
          for (char c : ascii ? line : (converted = Utf8(line)))
            if (c != '\r' && c != '\x01') text += c;
        }
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // A value whose text came out empty shows nothing in the report:
        // the cell shows nothing either.
        if (text.empty()) number = nullptr;
        // A merged range's first cell holds the whole frame too: readers
        // that draw a merged area from its first cell draw it whole.
        const bool merge = CellsMerged && (dx > 1 || dy > 1);
        lxw_format* f = merge ? xl.Format(obj.StyleIndex, style, frame, CellsWrapWords, *numberFormat) : cellFormat(0, 0);
        if (merge)
          xl.Merge(y, x, dy, dx, text, f, number, guess);
        else
          xl.WriteText(y, x, text, f, number, guess);
        // The other cells of its range: the frame's sides on the range's
        // outer edges only.
        if (dx > 1 || dy > 1) xl.FormatRange(y, x, dy, dx, cellFormat);
      } else {
        ++PictureCount;
        TMemoryStream png;
        obj.Image->SaveToPng(png);
        xl.InsertPicture(y, x, png.Bytes(), (96.0 / 72.0) / kExcelPicturePixelsPerPoint);
      }
    }
    progress->Tick();
  }
  return !cancelled();
}

bool TvrOLEExcelExport::NeedsLaterRows() {
  // A text cell over several rows writes (merged or formatted) cells into
  // the rows below its own before the rest of its row is written.
  return matrix_->AnyPlacement(
      [](const TvrIEMObjectList& p) { return p.DY > 1 && (p.Obj.IsText || !p.Obj.Image); });
}

void TvrOLEExcelExport::Writer(const AnsiString& fileNameRef) {
  const AnsiString fileName = fileNameRef;
  struct TFree {
    TvrOLEExcelExport& f;
    ~TFree() {
      f.excel_.reset();
      f.matrix_.reset();
    }
  } release{*this};
  if (!ExportSucess || !matrix_ || !excel_) {  // a cancelled or failed page run
    ExportSucess = false;
    return;
  }
  matrix_->Prepare();
  notDrawn_ = matrix_->ObjectsNotDrawn;
  excel_->Start(!NeedsLaterRows());
  bool ok = false;
  std::exception_ptr failure;
  try {
    ok = WriteWorkbook();
  } catch (...) {
    failure = std::current_exception();
  }
  // The engine's empty file goes; the workbook takes its place only when
  // it was written whole.
  DeleteFile(fileName);
  if (failure) {
    ExportSucess = false;
    std::rethrow_exception(failure);
  }
  if (!ok) {
    ExportSucess = false;
    return;
  }
  if (!excel_->SaveAs(fileName, saveError_)) {
    ExportSucess = false;
    return;
  }
  if (OpenExcelAfterExport) ShellOpenDocument(AbsoluteFilePath(fileName));
}

}  // namespace vr
