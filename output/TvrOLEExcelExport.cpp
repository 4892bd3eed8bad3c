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
#include "engine/TOstraStringParser.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ShellOpen.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

TExcelExportDialogFunc gExcelDialog = nullptr;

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

// A colour as the workbook takes it (0xRRGGBB) from ours (red low).
lxw_color_t WorkbookColor(TColor c) {
  const TColor rgb = ColorToRGB(c);
  return (static_cast<lxw_color_t>(GetRValue(rgb)) << 16) | (static_cast<lxw_color_t>(GetGValue(rgb)) << 8) |
         GetBValue(rgb);
}

std::string Utf8(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

}  // namespace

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
    workbook_ = workbook_new_opt(temp_.c_str(), &options);
    if (!workbook_) throw EInOutError("cannot start a workbook beside " + Utf8(target_));
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    Opened = sheet_ != nullptr;
    if (!Opened) throw EInOutError("cannot start a workbook beside " + Utf8(target_));
  }
  ~TFrExcel() {
    if (workbook_) workbook_close(workbook_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  TFrExcel(const TFrExcel&) = delete;
  TFrExcel& operator=(const TFrExcel&) = delete;

  bool Opened = false;

  void SetRowHeight(int row, double height) {
    if (height > kExcelMaxRowHeight) height = kExcelMaxRowHeight;
    Check(worksheet_set_row(sheet_, static_cast<lxw_row_t>(row), height, nullptr), "row height");
  }
  void SetColumnWidth(int column, double width) {
    const auto c = static_cast<lxw_col_t>(column);
    Check(worksheet_set_column(sheet_, c, c, width, nullptr), "column width");
  }
  // Margins in points.
  void SetPageSetup(bool landscape, double left, double right, double top, double bottom) {
    worksheet_set_margins(sheet_, left / 72, right / 72, top / 72, bottom / 72);
    if (landscape)
      worksheet_set_landscape(sheet_);
    else
      worksheet_set_portrait(sheet_);
  }
  // The format of a cell: a cell style (null: none), frame sides, wrapping.
  lxw_format* Format(int styleIndex, const TvrIEMStyle* style, int frameSides, bool wrap) {
    const auto key = std::make_tuple(style ? styleIndex : -1, frameSides, wrap);
    auto found = formats_.find(key);
    if (found != formats_.end()) return found->second;
    lxw_format* f = workbook_add_format(workbook_);
    if (style) {
      if (style->Font.Style & fsBold) format_set_bold(f);
      if (style->Font.Style & fsItalic) format_set_italic(f);
      if (style->Font.Style & fsUnderline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
      const std::string name = Utf8(style->Font.Name);
      format_set_font_name(f, name.c_str());
      format_set_font_size(f, style->Font.Size);
      format_set_font_color(f, WorkbookColor(style->Font.Color));
      // A transparent fill has no colour in a workbook: the cell keeps none.
      if (style->FillColor != clNone) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, WorkbookColor(style->FillColor));
      }
      const int a = style->Alignment;
      format_set_align(f, (a & 3) == 3 ? LXW_ALIGN_JUSTIFY : (a & 1) ? LXW_ALIGN_RIGHT : (a & 2) ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
      format_set_align(f, (a & 8) ? LXW_ALIGN_VERTICAL_CENTER : (a & 16) ? LXW_ALIGN_VERTICAL_BOTTOM : LXW_ALIGN_VERTICAL_TOP);
    }
    if (frameSides & frLeft) format_set_left(f, LXW_BORDER_THIN);
    if (frameSides & frRight) format_set_right(f, LXW_BORDER_THIN);
    if (frameSides & frTop) format_set_top(f, LXW_BORDER_THIN);
    if (frameSides & frBottom) format_set_bottom(f, LXW_BORDER_THIN);
    if (wrap) format_set_text_wrap(f);
    formats_.emplace(key, f);
    return f;
  }
  // A text, as a number when it is one.
  void WriteText(int row, int col, const std::string& text, lxw_format* format) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(col);
    if (IsNumberText(text))
      Check(worksheet_write_number(sheet_, r, c, std::strtod(text.c_str(), nullptr), format), "cell");
    else if (text.empty())
      Check(worksheet_write_blank(sheet_, r, c, format), "cell");
    else
      Check(worksheet_write_string(sheet_, r, c, text.c_str(), format), "cell");
  }
  void Merge(int row, int col, int rows, int cols, const std::string& text, lxw_format* format) {
    Check(worksheet_merge_range(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                static_cast<lxw_row_t>(row + rows - 1), static_cast<lxw_col_t>(col + cols - 1), "",
                                format),
          "merged cells");
    WriteText(row, col, text, format);
  }
  // Formats the cells of a range that is not merged (its text is written apart).
  void FormatRange(int row, int col, int rows, int cols, lxw_format* format) {
    for (int y = row; y < row + rows; ++y)
      for (int x = col; x < col + cols; ++x)
        if (y != row || x != col)
          Check(worksheet_write_blank(sheet_, static_cast<lxw_row_t>(y), static_cast<lxw_col_t>(x), format), "cell");
  }
  void InsertPicture(int row, int col, const std::string& png, double scale) {
    lxw_image_options o{};
    o.x_scale = scale;
    o.y_scale = scale;
    Check(worksheet_insert_image_buffer_opt(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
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
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
      error = AnsiString("the workbook could not be written: ") + lxw_strerror(e);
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
    if (e != LXW_NO_ERROR) throw EWriteError(std::string("workbook ") + what + ": " + lxw_strerror(e));
  }

  std::string temp_;  // UTF-8 disk path of the file being written
  AnsiString target_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::map<std::tuple<int, int, bool>, lxw_format*> formats_;  // owned by the workbook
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
  if (Trim(OptionString).empty()) return;
  TOstraStringParser p;
  p.SetText(OptionString);
  TryOptionBool(p.GetValue(kXlsOptMerged), CellsMerged);
  TryOptionBool(p.GetValue(kXlsOptWrapWords), CellsWrapWords);
  TryOptionBool(p.GetValue(kXlsOptBorders), CellsBorders);
  TryOptionBool(p.GetValue(kXlsOptHighQuality), HighQuality);
  TryOptionBool(p.GetValue(kXlsOptOpenAfter), OpenExcelAfterExport);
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
  OnAfterExport = [this](const AnsiString& fileName) { Writer(fileName); };
  saveError_.clear();
  excel_ = std::make_unique<TFrExcel>(FileName);
  PageNo = 0;
  PictureCount = 0;
  notDrawn_ = 0;
}

void TvrOLEExcelExport::BeginPage() { ++PageNo; }

void TvrOLEExcelExport::ExportObject(int, int, TvrView* view) {
  if (view && matrix_ && PageSelected(Pages, PageNo)) matrix_->AddObject(*view);
}

void TvrOLEExcelExport::EndPage() {
  if (matrix_ && PageSelected(Pages, PageNo)) matrix_->AddPage();
}

bool TvrOLEExcelExport::WriteWorkbook(TvrProgressForm* progress) {
  TvrIEMatrix& m = *matrix_;
  TFrExcel& xl = *excel_;
  TvrReport* report = Engine().CurReport;
  if (report && report->EMFPages && report->EMFPages->Count() > 0) {
    const TvrEMFPage& first = report->EMFPages->Pages(0);
    const TRect& mg = first.pgMargins;
    xl.SetPageSetup(first.pgOr != 0, mg.Left / 4.0, mg.Right / 4.0, mg.Top / 4.0, mg.Bottom / 4.0);
  }
  if (report) report->Terminated = false;
  const auto cancelled = [&] { return progress && progress->ModalResult() == mrCancel; };
  const auto step = [&](int textId, int n) {
    if (!progress) return;
    progress->SetMessage(LoadLocaleStr(textId) + "  " + IntToStr(n));
    progress->ProcessMessages();
  };
  step(kExcelRowsText, m.Height() - 1);
  for (int i = 1; i < m.Width(); ++i) {
    if (cancelled()) return false;
    xl.SetColumnWidth(i - 1,
                      static_cast<double>(m.GetXPosById(i) - m.GetXPosById(i - 1)) * ScaleX / kExcelPixelsPerCharacter);
  }
  step(kExcelStylesText, m.StylesCount());
  // Row by row: its height, then its cells. A stopped report stops the
  // heights only; the cells are all written.
  bool heights = true;
  std::string text;  // a cell's text, its room kept from cell to cell
  for (int y = 0; y + 1 < m.Height(); ++y) {
    if (cancelled()) return false;
    if (heights && report && report->Terminated) heights = false;
    if (heights)
      xl.SetRowHeight(y, static_cast<double>(m.GetYPosById(y + 1) - m.GetYPosById(y)) * ScaleY / kExcelPixelsPerPoint);
    for (int x = 0; x + 1 < m.Width(); ++x) {
      const int id = m.GetCell(x, y);
      if (id < 0) continue;
      TvrIEMObject& obj = *m.GetObjectById(id);
      if (obj.Counter != 0) continue;
      obj.Counter = 1;
      int px, py, dx, dy;
      m.GetObjectPos(id, px, py, dx, dy);
      if (obj.IsText || !obj.Image) {
        const int sides = CellsBorders ? obj.Style->FrameTyp : 0;
        lxw_format* f = xl.Format(obj.StyleIndex, HighQuality ? obj.Style : nullptr, sides, CellsWrapWords);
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
        if (CellsMerged && (dx > 1 || dy > 1)) {
          xl.Merge(y, x, dy, dx, text, f);
        } else {
          xl.WriteText(y, x, text, f);
          if (dx > 1 || dy > 1) xl.FormatRange(y, x, dy, dx, f);
        }
      } else {
        ++PictureCount;
        TMemoryStream png;
        obj.Image->SaveToPng(png);
        xl.InsertPicture(y, x, png.Bytes(), (96.0 / 72.0) / kExcelPicturePixelsPerPoint);
      }
    }
    if ((y & 1023) == 0) step(kExcelObjectsText, y);
  }
  return !cancelled();
}

bool TvrOLEExcelExport::NeedsLaterRows() const {
  // A text cell over several rows writes (merged or formatted) cells into
  // the rows below its own before the rest of its row is written.
  const TvrIEMatrix& m = *matrix_;
  for (int id = 0; id < m.ObjectsCount(); ++id) {
    int x, y, dx, dy;
    m.GetObjectPos(id, x, y, dx, dy);
    if (dy <= 1) continue;
    const TvrIEMObject& obj = *m.GetObjectById(id);
    if (obj.IsText || !obj.Image) return true;
  }
  return false;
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
  std::unique_ptr<TvrProgressForm> progress = CreateProgressForm();
  progress->Caption = LoadLocaleStr(kIEWaitText);
  bool ok = false;
  std::exception_ptr failure;
  progress->Callback = [&] {
    try {
      ok = WriteWorkbook(progress.get());
    } catch (...) {
      failure = std::current_exception();
    }
    if (progress->ModalResult() != mrCancel) progress->SetModalResult(mrOk);
  };
  progress->Show(Engine().CurReport);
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
