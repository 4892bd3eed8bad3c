// TvrHTMLTableExport: HTML tables over the grid of the layout matrix.
#include "output/TvrHTMLTableExport.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/EngineState.h"
#include "engine/Ostra_ConstUnit.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "engine/TOstraStringParser.h"
#include "engine/TvrProgressForm.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "output/HtmlToMht.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ShellOpen.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TWorkedAhead.h"
#include "platform/rtl/UiService.h"

namespace vr {

namespace {

THtmlExportDialogFunc gHtmlDialog = nullptr;

constexpr const char* kCrLf = "\r\n";
// Quality of the pictures beside a document: the JPEG library's own default.
constexpr int kHtmlPictureQuality = 75;
// The empty-cell style of the document (the browsers' quirks mode reads it).
constexpr const char* kZeroFont = " style={font-size:0px}";

AnsiString R(TvrIEMValue v) { return IntToStr(RoundToEven(static_cast<double>(v))); }

std::string Utf8(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

// A number appended as R writes it.
void AppendRounded(std::string& out, TvrIEMValue v) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, RoundToEven(static_cast<double>(v)));
  out.append(buffer, r.ptr);
}

void AppendInt(std::string& out, int v) {
  char buffer[16];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, r.ptr);
}

// A CP936 line appended as UTF-8: ASCII as it is, the rest converted.
void AppendUtf8(std::string& out, const AnsiString& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      out += Cp936ToUtf8Lossy(s);
      return;
    }
  out += s;
}

// A font name inside a style sheet: letters, digits, blanks, "-", "_" and
// every non-ASCII character as they are, anything else as a CSS escape, so
// a name cannot end the rule or the style element.
std::string CssText(const std::string& utf8) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
        c == '_' || c >= 0x80) {
      s += static_cast<char>(c);
    } else {
      s += '\\';
      s += hex[c >> 4];
      s += hex[c & 15];
      s += ' ';
    }
  }
  return s;
}

// A file name inside a reference: percent-encoded UTF-8.
std::string UrlPath(const std::string& utf8) { return PercentEncodePath(utf8); }

AnsiString FileStem(const AnsiString& fileName) { return ChangeFileExt(ExtractFileName(fileName), ""); }

// Lines written one after another, each with CR LF; an empty line is not
// written at all. They are gathered into blocks, so a long document costs
// few writes; Flush (or the end of the writer) writes the rest.
class TLineWriter {
 public:
  // The blocks go into `s`, and into `archive` too when there is one.
  explicit TLineWriter(TStream& s, TMhtArchive* archive = nullptr) : s_(s), archive_(archive) {}
  ~TLineWriter() {
    if (!buffer_.empty() && std::uncaught_exceptions() == 0) Flush();
  }
  void operator()(const std::string& line) {
    if (line.empty()) return;
    buffer_ += line;
    buffer_ += kCrLf;
    if (buffer_.size() >= kBlock) Flush();
  }
  // Text of whole lines, each with its CR LF already.
  void Append(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kBlock) Flush();
  }
  void Flush() {
    s_.WriteBuffer(buffer_.data(), buffer_.size());
    if (archive_) archive_->HandOverPage(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  TStream& s_;
  TMhtArchive* archive_;
  std::string buffer_;
};

const char* HorizontalAlign(int a) {
  if ((a & 3) == 3) return "justify";
  if (a & 1) return "right";
  if (a & 2) return "center";
  return "left";
}

const char* VerticalAlign(int a) {
  if (a & 8) return "middle";
  if (a & 16) return "bottom";
  return "top";
}

// A control character other than a tab or a line end has no place in a
// page's text (and no character reference stands for one): it is written
// as the replacement character U+FFFD, so that it shows without being sent
// to the browser raw.
constexpr const char* kHtmlReplacementCharacter = "\xEF\xBF\xBD";

bool IsHtmlControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
}

// A cell's text appended to out: the lines joined by CR LF, characters 1
// removed, one trailing line end dropped, escaped, line ends as <br>,
// other control characters as U+FFFD; "&nbsp" for none. `work` is room
// kept from cell to cell.
void AppendCellText(std::string& out, const TvrIEMText& memo, std::string& work) {
  std::string& t = work;
  t.clear();
  for (int i = 0; i < memo.Count(); ++i) {
    AppendUtf8(t, memo[i]);
    t += kCrLf;
  }
  t.erase(std::remove(t.begin(), t.end(), '\x01'), t.end());
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, kCrLf) == 0) t.resize(t.size() - 2);
  if (t.empty()) {
    out += "&nbsp";
    return;
  }
  // Escaping leaves CR and LF alone, so both steps go in one pass.
  for (size_t i = 0; i < t.size(); ++i) switch (t[i]) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r':
        if (i + 1 < t.size() && t[i + 1] == '\n') {
          out += "<br>";
          ++i;
          break;
        }
        out += '\r';
        break;
      default:
        if (IsHtmlControl(t[i])) out += kHtmlReplacementCharacter;
        else out += t[i];
    }
}

// No line holds more than blanks and control characters.
bool MemoBlank(const TvrIEMText& memo) {
  for (int i = 0; i < memo.Count(); ++i)
    for (char c : memo[i])
      if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// The line that opens row y of the grid.
void AppendRowHead(std::string& out, const TvrIEMatrix& m, int y, double scaleY) {
  out += "<tr height=\"";
  AppendRounded(out, (m.GetYPosById(y + 1) - m.GetYPosById(y)) * scaleY);
  out += "\">";
  out += kCrLf;
}

// The rows of a page of the grid, made apart from the document's writer:
// the page laid out, the rows' lines and where each row ends in them, and
// the page's pictures, encoded, each with the place in the lines where
// its reference goes (the writer numbers them, in order).
struct TPageRows {
  struct TPicture {
    size_t At = 0;
    std::string Jpeg;
  };
  TvrIEMPage Page;
  std::string Text;
  std::vector<size_t> RowEnds;
  std::vector<TPicture> Pictures;
  size_t PicturesUsed = 0;  // the room of further ones is kept
  std::string Work;         // a cell's text, its room kept
};

// The lines of rows from..to-1 of `page` (each object at its first cell),
// as the document has them.
void MakeRows(const TvrIEMatrix& m, const TvrIEMPage& page, int from, int to, double scaleX, double scaleY,
              bool styles, TPageRows& rows) {
  rows.Text.clear();
  rows.RowEnds.clear();
  rows.PicturesUsed = 0;
  std::string& out = rows.Text;
  for (int y = from; y < to; ++y) {
    AppendRowHead(out, m, y, scaleY);
    const size_t cellsAt = out.size();
    for (int x = 0; x + 1 < m.Width(); ++x) {
      const int id = page.GetCell(x, y);
      if (id < 0) {
        out += "<td";
        out += kZeroFont;
        out += " width=\"";
        AppendRounded(out, (m.GetXPosById(x + 1) - m.GetXPosById(x)) * scaleX);
        out += "\"/>";
        continue;
      }
      TvrIEMObject& obj = *page.GetObjectById(id);
      if (obj.Counter != 0) continue;
      obj.Counter = 1;
      int px, py, dx, dy;
      page.GetObjectPos(id, px, py, dx, dy);
      out += "<td width=\"";
      AppendRounded(out, static_cast<TvrIEMValue>(obj.Width) * scaleX);
      out += '"';
      if (dx > 1) {
        out += " colspan=\"";
        AppendInt(out, dx);
        out += '"';
      }
      if (dy > 1) {
        out += " rowspan=\"";
        AppendInt(out, dy);
        out += '"';
      }
      if (styles) {
        out += " class=\"s";
        AppendInt(out, obj.StyleIndex);
        out += '"';
      }
      if (MemoBlank(obj.Memo)) out += kZeroFont;
      out += ">";
      if (obj.IsText || !obj.Image) {
        AppendCellText(out, obj.Memo, rows.Work);
      } else {
        if (rows.Pictures.size() <= rows.PicturesUsed) rows.Pictures.emplace_back();
        TPageRows::TPicture& picture = rows.Pictures[rows.PicturesUsed++];
        picture.At = out.size();
        TMemoryStream jpeg;
        obj.Image->SaveToJpeg(jpeg, kHtmlPictureQuality);
        picture.Jpeg = jpeg.Bytes();
      }
      out += "</td>";
    }
    // No cells (every object met in a row above): no line.
    if (out.size() > cellsAt) out += kCrLf;
    out += "</tr>";
    out += kCrLf;
    rows.RowEnds.push_back(out.size());
  }
}

}  // namespace

AnsiString HtmlEscape(const AnsiString& utf8) {
  AnsiString s;
  s.reserve(utf8.size());
  for (char c : utf8) switch (c) {
      case '&': s += "&amp;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      default:
        if (IsHtmlControl(c)) s += kHtmlReplacementCharacter;
        else s += c;
    }
  return s;
}

void InstallHtmlExportDialog(THtmlExportDialogFunc dialog) { gHtmlDialog = dialog; }

TvrHTMLTableExport::TvrHTMLTableExport(TComponent* owner) : TvrExportFilter(owner) {
  RegisterExportFilter(this, LoadLocaleStr(kHtmlExportFilterDesc), "*.html");
  ShowDialog = true;
}

TvrHTMLTableExport::~TvrHTMLTableExport() { UnregisterExportFilter(this); }

void TvrHTMLTableExport::SetMhtpage(bool value) {
  mhtpage_ = value;
  if (!value) return;
  PageBreaks = false;
  PicsInSameFolder = true;
  Navigator = false;
  Multipage = false;
  MozillaFrames = false;
}

void TvrHTMLTableExport::ApplyOptionString() {
  // As with the other filters, a missing key (or a value that is not a
  // yes/no value) keeps the property, so options set by a program stay.
  if (Trim(OptionString).empty()) return;
  TOstraStringParser p;
  p.SetText(OptionString);
  auto read = [&](const char* key, bool& target) { TryOptionBool(p.GetValue(key), target); };
  read(kHtmlOptMozilla, MozillaFrames);
  read(kHtmlOptBorders, Borders);
  read(kHtmlOptPageBreaks, PageBreaks);
  read(kHtmlOptPicsSame, PicsInSameFolder);
  read(kHtmlOptHQ, Styles);
  read(kHtmlOptOpenAfter, OpenAfterExport);
  read(kHtmlOptFixWidth, FixedWidth);
  read(kHtmlOptNavigator, Navigator);
  read(kHtmlOptMultipage, Multipage);
  bool mht = mhtpage_;
  read(kHtmlOptMhtpage, mht);
  SetMhtpage(mht);
}

int TvrHTMLTableExport::ShowOptionsDialog() {
  int result = mrOk;
  if (ShowDialog && gHtmlDialog && UiService().HasScreen())
    result = gHtmlDialog(*this);
  else
    ApplyOptionString();
  // A range text that is not a list of numbers ends the export here,
  // before any file exists.
  Pages = ParsePageRange(PageRange);
  if (result != mrOk) return result;
  WorkFolder.clear();
  if (mhtpage_) {
    TargetName = FileName;
    WorkFolder = MakeExportWorkFolder("HtmlExport");
    FileName = WorkFolder + ExtractFileName(TargetName);
  }
  return result;
}

AnsiString TvrHTMLTableExport::CompanionFolder(const AnsiString& fileName, bool create) const {
  const AnsiString folder = ExtractFilePath(NormalizeSlashes(fileName));
  const AnsiString name = FileStem(fileName);
  if (PicsInSameFolder) return folder + name + "_";
  const AnsiString dir = folder + name + ".files/";
  if (create && !DirectoryExists(dir) && !ForceDirectories(dir))
    throw EInOutError("cannot create the folder " + Utf8(dir));
  return dir;
}

AnsiString TvrHTMLTableExport::RelativeCompanion(const AnsiString& fileName) const {
  const AnsiString name = FileStem(fileName);
  return PicsInSameFolder ? name + "_" : name + ".files/";
}

AnsiString TvrHTMLTableExport::PictureReferencePrefix(const AnsiString& fileName) const {
  if (PicsInSameFolder) return FileStem(fileName) + "_";
  if (Multipage || Navigator) return {};
  return FileStem(fileName) + ".files/";
}

int TvrHTMLTableExport::ObjectsNotDrawn() const { return notDrawn_; }

void TvrHTMLTableExport::BeginExport() {
  if (TvrReport* r = Engine().CurReport) r->Terminated = false;
  OnAfterExport = [this](const AnsiString& fileName) { Writer(fileName); };
  PageNo = 0;
  ImageNo = 0;
  notDrawn_ = 0;
  mhtError_.clear();
  archive_.reset();
  archiveFailure_.clear();
  exported_.clear();
  matrix_ = std::make_unique<TvrIEMatrix>();
  matrix_->ShowProgress = !Multipage;
  matrix_->Inaccuracy = kHtmlInaccuracy;
  matrix_->OptimizeFrames = true;
  // One document of every page: laid out a page at a time, on the other
  // cores too.
  matrix_->Flat = !Multipage;
  matrix_->LayoutThreads = Multipage ? 0 : TvrIEMatrix::OtherCoresForLayout();
}

void TvrHTMLTableExport::BeginPage() { ++PageNo; }

void TvrHTMLTableExport::ExportObject(int, int, TvrView* view) {
  if (view && matrix_ && PageSelected(Pages, PageNo)) {
    matrix_->PageBounds = PageBounds;
    matrix_->AddObject(*view);
  }
}

void TvrHTMLTableExport::EndPage() {
  TvrReport* report = Engine().CurReport;
  if ((report && report->Terminated) || !matrix_ || !PageSelected(Pages, PageNo)) return;
  exported_.push_back(PageNo);
  if (!Multipage) {
    matrix_->AddPage();
    return;
  }
  // One file per exported page, numbered by its place among them, so the
  // frameset's first page and the navigator's list always exist.
  matrix_->Prepare();
  const AnsiString page = CompanionFolder(FileName, true) + IntToStr(static_cast<long long>(exported_.size())) + ".html";
  WriteDocument(page, FileName, nullptr);
  notDrawn_ += matrix_->ObjectsNotDrawn;
  matrix_->ObjectsNotDrawn = 0;
  matrix_->Clear();
}

AnsiString TvrHTMLTableExport::Title(const AnsiString& fileName) const {
  TvrReport* report = Engine().CurReport;
  if (report && !report->ReportName.empty()) return report->ReportName;
  if (report && !report->FileName.empty()) return FileStem(report->FileName);
  return FileStem(fileName);
}

bool TvrHTMLTableExport::WriteDocument(const AnsiString& target, const AnsiString& exportFile,
                                       TvrProgressForm* progress) {
  TvrReport* report = Engine().CurReport;
  if (report && report->Terminated) return false;
  TvrIEMatrix& m = *matrix_;
  const auto cancelled = [&] {
    return (progress && progress->ModalResult() == mrCancel) || (report && report->Terminated);
  };
  bool complete = true;
  // A page of an archive is a work file of the export's private folder,
  // read back into the archive and removed with the folder: it is written
  // in place and not forced to the disk (KeepWorkPages does that when the
  // archive fails and the page stays). Any other page replaces its file only
  // once it is whole and on the disk.
  std::unique_ptr<TFileReplacement> file;
  std::unique_ptr<TFileStream> workPage;
  if (mhtpage_ && !WorkFolder.empty()) {
    workPage = std::make_unique<TFileStream>(target, fmCreate);
  } else {
    file = std::make_unique<TFileReplacement>(target);
  }
  TLineWriter line(workPage ? static_cast<TStream&>(*workPage) : file->Stream(),
                   target == exportFile ? archive_.get() : nullptr);
  line("<html>");
  line("<head>");
  line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
  line(std::string("<meta name=Generator content=\"VessaReports ") + kHtmlGeneratorAddress + "\">");
  line("<title>" + HtmlEscape(Utf8(Title(exportFile))) + "</title>");
  if (Styles) {
    line("<style type=\"text/css\"><!-- ");
    line(".page_break {page-break-before: always;}");
    for (int i = 0; i < m.StylesCount(); ++i) {
      const TvrIEMStyle& st = *m.GetStyleById(i);
      line(".s" + IntToStr(i) + " {");
      line(" font-family: " + CssText(Utf8(st.Font.Name)) + ";" + " font-size: " +
           IntToStr(RoundToEven(st.Font.Size * 96.0 / 72.0)) + "px;" + " color: " + ColorToHtmlColor(st.Font.Color) +
           ";" + ((st.Font.Style & fsBold) ? " font-weight: bold;" : "") +
           ((st.Font.Style & fsItalic) ? " font-style: italic;" : " font-style: normal;") +
           ((st.Font.Style & fsUnderline) ? " text-decoration: underline;" : ""));
      line(" background-color: " + ColorToHtmlColor(st.FillColor) + ";");
      if (Borders && st.FrameTyp != 0) {
        line(" border-color:" + ColorToHtmlColor(st.FrameColor) + ";" + " border-style: solid;");
        const AnsiString w = IntToStr(RoundToEven(st.FrameWidth));
        line(std::string(" border-left-width: ") + ((st.FrameTyp & frLeft) ? w : AnsiString("0px")) + ";");
        line(std::string(" border-right-width: ") + ((st.FrameTyp & frRight) ? w : AnsiString("0px")) + ";");
        line(std::string(" border-top-width: ") + ((st.FrameTyp & frTop) ? w : AnsiString("0px")) + ";");
        line(std::string(" border-bottom-width: ") + ((st.FrameTyp & frBottom) ? w : AnsiString("0px")) + ";");
      }
      line(std::string(" text-align: ") + HorizontalAlign(st.Alignment) + "; vertical-align: " +
           VerticalAlign(st.Alignment) + ";");
      line("}");
    }
    line("--></style>");
  }
  line("</head>");
  line("<body  bgcolor=\"#FFFFFF\" text=\"#000000\">");
  line("<a name=\"1\"></a>");
  const std::string table = "<table" +
                            (FixedWidth ? " width=\"" + R(m.MaxWidth() * ScaleX) + "\"" : std::string()) +
                            " border=\"0\" cellspacing=\"0\" cellpadding=\"0\"";
  line(table + ">");
  const std::string picturePrefix = UrlPath(Utf8(PictureReferencePrefix(exportFile)));
  // A flat grid's pages are laid out and their rows made on threads beside
  // this one, ahead of the page written here; the rows are written here in
  // order, with the page ends, the pictures' files and their numbers, the
  // progress and the cancel looked at before each row. A whole grid is one
  // page, made here.
  const size_t pages = m.LayoutPages();
  const int lastRow = m.Height() - 1;  // the bottom edge: no cells below it
  auto rowsOf = [&](const TvrIEMPage& page, TPageRows& rows) {
    MakeRows(m, page, page.FirstRow(), std::min(page.FirstRow() + page.Rows(), lastRow), ScaleX, ScaleY, Styles,
             rows);
  };
  const int layoutThreads = pages > 1 ? TvrIEMatrix::OtherCoresForLayout() : 0;
  TWorkedAhead<TPageRows> made(pages, layoutThreads, [&](size_t i, TPageRows& rows) {
    m.LayOutPage(i, rows.Page);
    rowsOf(rows.Page, rows);
  });
  TPageRows whole;
  int pageIndex = 0;
  std::string head;
  for (size_t i = 0; i < std::max<size_t>(pages, 1) && complete; ++i) {
    TPageRows& rows = pages == 0 ? whole : made.Take(i);
    const int firstRow = pages == 0 ? 0 : rows.Page.FirstRow();
    if (pages == 0) rowsOf(m.LaidOut(), rows);
    size_t written = 0, picture = 0;
    for (size_t r = 0; r < rows.RowEnds.size(); ++r) {
      const int y = firstRow + static_cast<int>(r);
      if (cancelled()) {
        complete = false;
        break;
      }
      bool endsPage = false;
      if (pageIndex < m.PagesCount() &&
          RoundToEven(static_cast<double>(m.GetYPosById(y + 1))) >=
              RoundToEven(static_cast<double>(m.GetPageBreak(pageIndex)))) {
        ++pageIndex;
        endsPage = true;
        if (progress) {
          progress->SetMessage(LoadLocaleStr(kIEWaitText) + "  " + IntToStr(pageIndex));
          progress->ProcessMessages();
        }
      }
      if (m.Width() > 1 && cancelled()) {
        // Cancelled before the row's first cell: the row ends empty.
        head.clear();
        AppendRowHead(head, m, y, ScaleY);
        line.Append(head);
        line("</tr>");
        complete = false;
        break;
      }
      const size_t end = rows.RowEnds[r];
      for (; picture < rows.PicturesUsed && rows.Pictures[picture].At <= end; ++picture) {
        const TPageRows::TPicture& p = rows.Pictures[picture];
        line.Append(std::string_view(rows.Text).substr(written, p.At - written));
        written = p.At;
        const AnsiString name = "img" + IntToStr(ImageNo) + ".jpg";
        SaveFileAtomically(CompanionFolder(exportFile, true) + name,
                           [&](TStream& s) { s.WriteBuffer(p.Jpeg.data(), p.Jpeg.size()); });
        line.Append("<img src=\"" + picturePrefix + UrlPath(name) + "\" alt=\"\"/>");
        ++ImageNo;
      }
      line.Append(std::string_view(rows.Text).substr(written, end - written));
      written = end;
      if (endsPage && y + 2 < m.Height()) {
        line("</table>");
        line("<a name=\"" + IntToStr(pageIndex + 1) + "\"></a>");
        line(table + " class=\"page_break\">");
      }
    }
  }
  line("</table>");
  line("</body>");
  line("</html>");
  line.Flush();
  if (workPage) workPage->Flush();
  else file->Commit();
  return complete;
}

void TvrHTMLTableExport::KeepWorkPages() {
  std::vector<AnsiString> files;
  std::error_code failed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DiskPath(WorkFolder), failed)) {
    if (!entry.is_regular_file(failed)) continue;
    const AnsiString name = FromDiskPath(entry.path().string());
    TFileStream(name, fmOpenReadWrite).Sync();
    files.push_back(name);
  }
  SyncFoldersToDisk(files);
}

void TvrHTMLTableExport::WriteNavigator(const AnsiString& fileName) {
  const int n = PagesExported();
  SaveFileAtomically(CompanionFolder(fileName, true) + "nav.html", [&](TStream& s) {
    TLineWriter line(s);
    line("<html><head>");
    line("<style type=\"text/css\"><!--");
    line(".s { font-family: Arial; font-size: 14px; font-weight: bold; font-style: normal;");
    line("text-align: center; vertical-align: middle; }");
    line("--></style>");
    if (PageBreaks) {
      const AnsiString prefix = PicsInSameFolder ? FileStem(fileName) + "_"
                                : MozillaFrames  ? RelativeCompanion(fileName)
                                                 : AnsiString();
      // The prefix is a file name inside a script string: percent-encoded,
      // it holds no quote or backslash.
      const std::string p = UrlPath(Utf8(prefix));
      const std::string u = Multipage ? "\"" + p + "\" + pagenum + \".html\"" : "\"" + p + "\" + \"main.html#\" + pagenum";
      line("<Script>");
      line("<!--");
      line("var  PageIndex = 1;");
      line("function gotoPage(pagenum) {   parent.mainFrame.location= " + u + "; return true; }");
      line("function FirstPage(){  PageIndex = 1;  gotoPage(PageIndex);}");
      line("function NextPage(){ if (PageIndex < " + IntToStr(n) + ") PageIndex = PageIndex + 1;  gotoPage(PageIndex);}");
      line("function PrivPage(){ if (PageIndex > 1) PageIndex = PageIndex - 1;  gotoPage(PageIndex);}");
      line("function LastPage(){  PageIndex = " + IntToStr(n) + ";  gotoPage(PageIndex);}");
      line("-->");
      line("</Script>");
    }
    line("</head><body  bgcolor=\"#FFFFFF\" text=\"#000000\" leftmargin=\"0\" topmargin=\"4\">");
    line("<table border=\"0\" cellspacing=\"0\" cellpadding=\"0\" align=\"center\"><tr><td class=\"s\">");
    if (PageBreaks) {
      line("<a href=\"#\" target=\"mainFrame\" onclick=\"javascript:FirstPage();return false;\">First</a>&nbsp");
      line("<a href=\"#\" target=\"mainFrame\" onclick=\"javascript:NextPage();return false;\">Next</a>&nbsp");
      line("<a href=\"#\" target=\"mainFrame\" onclick=\"javascript:PrivPage();return false;\">Previous</a>&nbsp");
      line("<a href=\"#\" target=\"mainFrame\" onclick=\"javascript:LastPage();return false;\">Last</a>&nbsp");
      line("Go:");
      line("<select name=\"gototext\" id=\"gototext\"  onChange=\"javascript:gotoPage(document.all('gototext').value);\">");
      // One entry per exported page: its place among them, shown with the
      // page's own number.
      for (int i = 1; i <= n; ++i)
        line("<option value=\"" + IntToStr(i) + "\">" + IntToStr(exported_[static_cast<size_t>(i - 1)]) + "</option>");
      line("</select>");
    }
    line("</td></tr></table></body></html>");
  });
}

void TvrHTMLTableExport::WriteFrameset(const AnsiString& fileName) {
  SaveFileAtomically(fileName, [&](TStream& s) {
    TLineWriter line(s);
    const std::string rel = UrlPath(Utf8(RelativeCompanion(fileName)));
    line("<html><head>");
    line("<title>" + HtmlEscape(Utf8(Title(fileName))) + "</title>");
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>");
    line("<frameset rows=\"*,26\" frameborder=\"YES\" border=\"1\" framespacing=\"0\" cols=\"*\">");
    line("<frame name=\"mainFrame\" src=\"" + rel + (Multipage ? "1.html" : "main.html") + "\">");
    line("<frame name=\"bottomFrame\" src=\"" + rel + "nav.html\">");
    line("</frameset><noframes><body bgcolor=\"#FFFFFF\" text=\"#000000\"></body></noframes>");
  });
}

void TvrHTMLTableExport::Writer(const AnsiString& fileNameRef) {
  const AnsiString fileName = fileNameRef;  // FileName may change below
  TvrReport* report = Engine().CurReport;
  // What was written for an archive that will not be made goes with its
  // work folder.
  auto dropWork = [this] {
    if (mhtpage_ && !WorkFolder.empty()) DeleteDirectoryTree(WorkFolder, true);
  };
  try {
    // A cancelled or failed page run: nothing is written.
    if (!ExportSucess || !matrix_ || (report && report->Terminated)) {
      ExportSucess = false;
      matrix_.reset();
      dropWork();
      return;
    }
    bool complete = true;
    if (!Multipage) {
      std::unique_ptr<TvrProgressForm> progress = CreateProgressForm();
      progress->Caption = LoadLocaleStr(kIEWaitText);
      matrix_->Prepare();
      notDrawn_ += matrix_->ObjectsNotDrawn;
      DeleteFile(fileName);
      const AnsiString target = Navigator ? CompanionFolder(fileName, true) + "main.html" : fileName;
      // An archive of the one document is made as the document is written.
      if (mhtpage_ && !Navigator) {
        try {
          archive_ = std::make_unique<TMhtArchive>(fileName, ChangeFileExt(TargetName, ".mht"));
        } catch (const std::exception& e) {
          archiveFailure_ = e.what();
        }
      }
      std::exception_ptr failure;
      progress->Callback = [&] {
        try {
          complete = WriteDocument(target, fileName, progress.get());
        } catch (...) {
          failure = std::current_exception();
        }
        if (progress->ModalResult() != mrCancel) progress->SetModalResult(mrOk);
      };
      progress->Show(report);
      if (failure) std::rethrow_exception(failure);
    }
    if (!complete) {
      // Cancelled: the document holds the rows written so far and is closed;
      // no navigator, no archive, and the export did not succeed.
      ExportSucess = false;
      matrix_.reset();
      archive_.reset();
      dropWork();
      return;
    }
    // The grid is written out: its memory goes before the archive takes in
    // the page's files.
    matrix_.reset();
    if (Navigator) {
      WriteNavigator(fileName);
      WriteFrameset(fileName);
    }
    AnsiString shown = (!Multipage || Navigator) ? fileName : CompanionFolder(fileName, false) + "1.html";
    if (mhtpage_) {
      const AnsiString mht = ChangeFileExt(TargetName, ".mht");
      AnsiString why = archiveFailure_;
      archiveFailure_.clear();
      std::unique_ptr<TMhtArchive> archive = std::move(archive_);
      const bool packed = archive           ? archive->Finish(&why)
                          : why.empty()     ? HtmlToMht(fileName, mht, &why)
                                            : false;
      archive.reset();
      if (packed) {
        FileName = mht;
        shown = mht;
        DeleteDirectoryTree(WorkFolder, true);
      } else {
        // The HTML stays where it was written: it is the only copy, and
        // is made durable now.
        AnsiString notKept;
        try {
          KeepWorkPages();
        } catch (const std::exception& e) {
          notKept = AnsiString(", but it could not be made durable (") + e.what() + ")";
        }
        ExportSucess = false;
        FileName = fileName;
        mhtError_ =
            "the MHT archive " + mht + " was not written (" + why + "); the HTML is kept in " + WorkFolder + notKept;
        matrix_.reset();
        return;
      }
    }
    if (OpenAfterExport) ShellOpenDocument(AbsoluteFilePath(shown));
  } catch (...) {
    ExportSucess = false;
    matrix_.reset();
    archive_.reset();  // an archive begun is not written
    dropWork();
    throw;
  }
  matrix_.reset();
}

}  // namespace vr
