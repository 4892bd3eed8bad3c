// vessa-run: the command-line main job. It prepares report templates over a
// database reached through the ODBC layer and writes the outputs asked for:
// the prepared pages (.lhp) and exports to PDF, text, CSV, RTF, workbooks,
// HTML, MHT and JPEG pages. Pictures, charts and drawn objects are drawn by the raster
// canvas of the headless backend, which starts Qt (offscreen, no windows)
// only when the first bitmap is drawn.
//
//   vessa-run
//       every bundled sample report over the bundled sample database, into
//       ./vessa-output
//   vessa-run TEMPLATE CONNECTION OUTPUT-FOLDER NAME=SELECT... [NAME=SELECT...]
//       one template; each NAME=SELECT ... becomes a data set of that name
//       that the template's bands and fields name. A query with a :param
//       parameter takes it from the nearest earlier query that has a field
//       of that name (master and detail).
//   vessa-run PROJECT.ldr REPORT OUTPUT-FOLDER [NAME=VALUE...]
//       one report of a designer's project, as the designer and the batch
//       tool run it (see TProjectRun.h); NAME=VALUE sets a parameter.
//   --pdf NAME=VALUE (before the other arguments, repeatable)
//       an option of the PDF export (protection, permissions, document
//       information); passwords come from the environment.
//   --format LIST (before the other arguments)
//       the outputs to write, a comma list of lhp (the prepared pages), pdf,
//       txt, csv, rtf, rtftable, xlsx, html, mht, jpg, or all (every one but
//       rtftable); default lhp,pdf.
//   --threads N (before the other arguments)
//       1: the report is built and its outputs written on one thread; 0
//       (default): with more than one core the PDF, text and CSV exports
//       run beside the build, each page exported once it is finished, the
//       PDF's pages are compressed and the JPEG pages drawn on every core.
//   --set NAME=VALUE (before the other arguments, repeatable)
//       sets a report property that the template does not carry
//       (PrintIfEmpty, ShowProgress, Title, ...) on every report run.
//   --preview (before the other arguments)
//       opens the preview window on each report once it is built and saved;
//       the window is the separate program vessa-preview beside this one,
//       so that the main job itself links no windows. Without a screen the
//       run stops before anything is built.
//   --viewer ADDRESS|PACKAGE-FILE [ARGUMENT...]
//       the web viewer: runs the program vessa-viewer in this process's
//       place, on a report server's page or a package file, with the
//       arguments as they are.
//   --help (or -h), --version
//       prints the usage, or the program's version.
// Every option takes its value either as the next argument or in the same
// word after "=" (--format=pdf).
//
// A run changes nothing it was not asked to: its queries run inside one
// transaction that is rolled back when the report is done, and its outputs
// are written into a private folder inside the output folder and moved over
// the old ones only once all of them are complete. A failed run leaves the
// old outputs as they were and says why; it exits non-zero.
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/DataSetHelpers.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TSpillFile.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrExportFilterThread.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrLineView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReportBuild.h"
#include "tool/run/ReportSettings.h"
#include "tool/run/ServerPackage.h"
#include "tool/run/TProjectRun.h"
#include "tool/run/TStagingFolder.h"
#include "tool/run/TemplateFields.h"
#include "tool/run/ViewPackage.h"
#include "output/TOstraFrPDFExport.h"
#include "output/pdf/TPdfContext.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrRTFExport.h"
#include "output/TvrTextExport.h"
#include "hosts/TvrRtfAdvExport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/headless/HeadlessGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

using namespace vr;

namespace {

// Wrong arguments: the usage is shown and the exit status is 2.
VR_EXCEPTION(EUsageError, Exception)

// Names of the run's own components, which no query may take.
constexpr const char* kOwnerName = "ReportData";
constexpr const char* kConnectionName = "Connection";
constexpr const char* kReportName = "Report";
constexpr const char* kHiddenPrefix = "OstraHidden__";

struct Query {
  AnsiString Name;
  AnsiString Sql;
};

std::string U(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

void Warn(const std::string& text) { std::fprintf(stderr, "vessa-run: warning: %s\n", text.c_str()); }

// Progress on a terminal: while a report is built and exported, one line on
// standard error says how many pages are done, rewritten in place and left
// with its last count when the step ends. When standard error is no
// terminal (a file, a pipe, a log) nothing of it is written.
class TTerminalProgress {
 public:
  TTerminalProgress() : on_(::isatty(STDERR_FILENO) == 1) {}
  bool On() const { return on_; }
  // A step whose count is shown as "label N pages" ("N of TOTAL" when the
  // total is known).
  void Begin(std::string label, int total = 0) {
    label_ = std::move(label);
    total_ = total;
    count_ = 0;
    shown_ = {};
  }
  void Step(int n) {
    count_ = n;
    // A redraw at most every 50 ms, so that a long report is not slowed by
    // the terminal.
    const auto now = std::chrono::steady_clock::now();
    if (now - shown_ < std::chrono::milliseconds(50)) return;
    shown_ = now;
    Show();
  }
  void End() {
    if (!on_ || label_.empty()) return;
    Show();
    std::fputc('\n', stderr);
    label_.clear();
  }

 private:
  void Show() const {
    if (!on_) return;
    if (total_ > 0)
      std::fprintf(stderr, "\r%s %d of %d page(s)\033[K", label_.c_str(), count_, total_);
    else
      std::fprintf(stderr, "\r%s %d page(s)\033[K", label_.c_str(), count_);
    std::fflush(stderr);
  }
  bool on_;
  std::string label_;
  int total_ = 0, count_ = 0;
  std::chrono::steady_clock::time_point shown_;
};

// An argument as the system's text; one that does not convert exactly is
// refused, never changed (a changed path could name another, existing file).
AnsiString ArgText(const std::string& arg, const char* what) {
  try {
    return Utf8ToCp936(arg);
  } catch (const EEncodingError& e) {
    throw EUsageError(std::string("the ") + what + " \"" + arg + "\" cannot be converted exactly to the system's text (" +
                      e.Message() + ")");
  }
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: vessa-run [--preview] [--threads N] [--format LIST] [--set NAME=VALUE]... [--pdf NAME=VALUE]... [--rtf NAME=VALUE]...\n"
               "       vessa-run [--preview] [--format LIST] [--set NAME=VALUE]... [--pdf NAME=VALUE]... [--rtf NAME=VALUE]... TEMPLATE CONNECTION OUTPUT-FOLDER [NAME=SELECT...]...\n"
               "       vessa-run [OPTIONS] PROJECT.ldr REPORT OUTPUT-FOLDER [NAME=VALUE]...\n"
               "       vessa-run --package PROJECT.ldr OUTPUT-FILE REPORT... [NAME=VALUE]...\n"
               "       vessa-run --unpack-package PACKAGE-FILE FOLDER\n"
               "       vessa-run --view-package PACKAGE-FILE|http://SERVER/PAGE?QUERY\n"
               "       vessa-run --viewer http://SERVER/PAGE?QUERY|PACKAGE-FILE [VIEWER-ARGUMENT]...\n"
               "       vessa-run --help|-h|--version\n"
               "  An option's value may follow in the same word after \"=\": --format=pdf,xlsx.\n"
               "  Without a template: every bundled sample report over the sample database, into ./vessa-output.\n"
               "  CONNECTION: an ADO or ODBC connection string, e.g. \"Driver=SQLite3;Database=sales.db\"\n"
               "  NAME=SELECT ...: a data set of that name for the template's bands and fields; a :param\n"
               "    takes its value from the nearest earlier query with a field of that name.\n"
               "  PROJECT.ldr REPORT: the report of a designer's project as the designer runs it: its data\n"
               "    sources (with their parameters and master/detail links) over the project's connection\n"
               "    list PROJECT.localdb, NAME=VALUE giving the report's parameters; the outputs are named\n"
               "    after the report.\n"
               "  The template's own tables and queries (on a dialog page) reach the run's connection\n"
               "    under the name ReportData.Connection; a dialog page is never shown: its controls\n"
               "    keep the values the template stores (and its page script sets).\n"
               "  --preview: open the preview window on each report once it is built (needs a screen:\n"
               "    DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set)\n"
               "  --format LIST: the outputs to write, a comma list of lhp (the prepared pages), pdf, txt,\n"
               "    csv, rtf, xlsx, html, mht, jpg, rtftable, or all (all of them but rtftable); default\n"
               "    lhp,pdf. jpg writes one picture per page, NAME_1.jpg, NAME_2.jpg ...; rtftable (only\n"
               "    when named) writes NAME_table.rtf, the report as one RTF table (the viewer's RTF\n"
               "    export). --preview saves the prepared pages too, which the window shows.\n"
               "  --set NAME=VALUE: a report property the template does not carry, set on every report run\n"
               "    (repeatable). Yes/no properties take 1, 0, True or False:\n"
               "      PrintIfEmpty  build the pages of a report whose master data is empty (default 1)\n"
               "      DoublePassReport (or DoublePass)  build twice, so that TOTALPAGES is known\n"
               "      ShowProgress  GrayedButtons  MDIPreview  ModalPreview  ModifyPrepared  ShowPrintDialog\n"
               "      StoreInDFM  RebuildPrinter  CanWriteReport\n"
               "    and:\n"
               "      Title=TEXT  InitialZoom=pzDefault|pzPageWidth|pzOnePage|pzTwoPages\n"
               "      ReportType=rtSimple|rtMultiple  PreviewButtons=pbZoom,pbLoad,... (a list, may be empty)\n"
               "      Dataset=NAME  the named query drives a report built once per record (with rtMultiple)\n"
               "  --pdf NAME=VALUE: an option of the PDF export (repeatable):\n"
               "      ExportFrames  ExportImages (default 1)  UseSecurity  AllowPrint  AllowModify  AllowCopy\n"
               "      SecurityLevel=none|40|128  Creator=TEXT  Title=TEXT  Author=TEXT  Subject=TEXT  Keywords=TEXT\n"
               "    The passwords of a protected PDF come from the environment variables\n"
               "    VESSA_PDF_OWNER_PASSWORD and VESSA_PDF_USER_PASSWORD; UseSecurity needs at least one.\n"
               "  --rtf NAME=VALUE: an option of the RTF export (repeatable), each 1 or 0:\n"
               "      ConvertToTable  each row of a page a table row (default 0: each text a text box at its place)\n"
               "      ExportBitmaps  the pictures too  KillEmptyLines  PageBreaks (default 1)\n"
               "  --package: the report server's package of the named reports of a project (its connections\n"
               "    from VessaDataBaseConnectioin.xml beside it), NAME=VALUE setting page parameters;\n"
               "    exit status 1 when the package carries a server error.\n"
               "  --unpack-package: the entries of a package (base64, scrambled zip) written into FOLDER.\n"
               "  --view-package: a package (a file, or fetched from a server page) loaded as the viewer\n"
               "    loads it: its reports and the rows of its data sources. A fetched answer may hold\n"
               "    VESSA_HTTP_MAX_BODY_MB megabytes (default 256) and take VESSA_HTTP_TIMEOUT seconds\n"
               "    (default 300); redirects are not followed.\n"
               "  --viewer: the web viewer (the program vessa-viewer) on a server page or a package file,\n"
               "    one tab per report; the arguments go to it as they are (vessa-viewer --help lists them).\n"
               "    Needs a screen (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set).\n"
               "  --threads N: 1 builds the report and writes its outputs on one thread; 0 (the default)\n"
               "    exports the PDF, text and CSV beside the build, each page once it is finished, and\n"
               "    compresses the PDF's pages and draws the JPEG pages on every core, when more than one\n"
               "    core may be used. The outputs are the same bytes either way.\n"
               "  --page-memory MB: megabytes of prepared pages kept in memory (default 8); the pages\n"
               "    beyond wait in a private temporary file and are read back when they are needed.\n");
}

bool ParseQuery(const AnsiString& arg, Query& q) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  q.Name = Trim(arg.substr(0, eq));
  q.Sql = arg.substr(eq + 1);
  return !q.Name.empty() && !Trim(q.Sql).empty();
}

// Refuses, before anything runs, query names that would clash: with each
// other (names are matched without regard to case) or with the run's own
// components.
void CheckQueryNames(const std::vector<Query>& queries) {
  for (size_t i = 0; i < queries.size(); ++i) {
    const AnsiString& n = queries[i].Name;
    for (const char* own : {kOwnerName, kConnectionName, kReportName})
      if (SameText(n, own)) throw EUsageError("the query name \"" + U(n) + "\" is the name of the run's own " + own);
    if (SameText(n.substr(0, std::strlen(kHiddenPrefix)), kHiddenPrefix))
      throw EUsageError("the query name \"" + U(n) + "\" starts with the reserved " + kHiddenPrefix);
    for (size_t j = 0; j < i; ++j)
      if (SameText(queries[j].Name, n))
        throw EUsageError("the query names \"" + U(queries[j].Name) + "\" and \"" + U(n) +
                          "\" are the same name (names are matched without regard to case)");
  }
}

// The parameter names (":name") of a query text, outside quotes.
std::vector<AnsiString> ParameterNames(const AnsiString& sql) {
  std::vector<AnsiString> names;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); i += CharLength(sql, i)) {
    char c = sql[i];
    if (CharLength(sql, i) > 1) continue;  // a character of two or four bytes
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ':' && i + 1 < sql.size() && (i == 0 || sql[i - 1] != ':') && sql[i + 1] != ':') {
      size_t j = i + 1;
      while (j < sql.size() && (isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
      if (j > i + 1) names.push_back(sql.substr(i + 1, j - i - 1));
      i = j - 1;
    }
  }
  return names;
}

// Whether `text` names `name` as a whole word, without regard to case.
bool Mentions(const AnsiString& text, const AnsiString& name) {
  const AnsiString t = UpperCase(text), n = UpperCase(name);
  auto word = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
  };
  for (size_t p = t.find(n); p != AnsiString::npos; p = t.find(n, p + 1))
    if ((p == 0 || !word(t[p - 1])) && (p + n.size() >= t.size() || !word(t[p + n.size()]))) return true;
  return false;
}

// Whether any object of the loaded template names the data set: a band by
// its data set, a text or script by a field of it.
bool TemplateUses(TvrReport& report, const AnsiString& name) {
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      TvrView* v = page.ObjectList[i];
      if (!v) continue;
      if (Mentions(v->FormatText, name) || Mentions(v->Memo.Text(), name) || Mentions(v->Script.Text(), name))
        return true;
    }
  }
  return false;
}

// The first data band of the loaded template whose data set the run does
// not have (the report's owner and the template's own data objects lack
// it); empty when every one is found. `wanted` gets the name it gives.
AnsiString BandWithoutDataSet(TvrReport& report, AnsiString& wanted) {
  Engine().CurReport = &report;
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      auto* band = dynamic_cast<TvrBandView*>(page.ObjectList[i]);
      if (!band || !IsDataBandType(band->GetBandType())) continue;
      const AnsiString name = Trim(band->FormatText);
      // Empty: the report's own data set; a number: that many records.
      if (name.empty() || (name[0] >= '1' && name[0] <= '9') || name.find(';') != AnsiString::npos) continue;
      if (FindReportDataComponent(&report, name)) continue;
      wanted = name;
      return band->Name;
    }
  }
  return {};
}

// What a file that is no template is, when its first bytes say so (an
// output of a run given in the template's place, say); null otherwise.
const char* ForeignFileKind(const AnsiString& file) {
  static const struct {
    std::string_view Start;
    const char* Kind;
  } kKinds[] = {{"%PDF-", "a PDF document"},
                {"PK\x03\x04", "a zip archive (a workbook or a report package)"},
                {"{\\rtf", "an RTF document"},
                {"\xFF\xD8\xFF", "a JPEG picture"},
                {"MIME-Version:", "a web archive (MHT)"},
                {"<", "an HTML or XML document"}};
  // Through the plain-file reader: a FIFO in the template's place is never
  // waited on.
  std::string head, why;
  const int fd = OpenPlainFile(DiskPath(file), why, O_RDONLY);
  if (fd < 0) return nullptr;
  head.resize(32);
  const ssize_t got = ::read(fd, head.data(), head.size());
  ::close(fd);
  head.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.erase(0, 3);
  head.erase(0, std::min(head.find_first_not_of(" \t\r\n"), head.size()));
  for (const auto& k : kKinds)
    if (head.compare(0, k.Start.size(), k.Start) == 0) return k.Kind;
  return nullptr;
}

// A data-layer message as the user may see it: the run's hidden component
// names of a query become the query's own name.
std::string Shown(const AnsiString& message, const std::vector<Query>& queries) {
  AnsiString text = message;
  for (const Query& q : queries)
    for (const char* role : {"Real_", "DataSource_"})
      text = StringReplaceAll(text, kHiddenPrefix + AnsiString(role) + q.Name, q.Name);
  return U(text);
}

// Whether every object of the loaded template is a band, a text or a line:
// the objects whose export draws no bitmap. A picture, chart or drawn
// object is drawn by the raster canvas, whose drawing library starts on the
// first bitmap and must end on the thread it started on (the main thread,
// at exit): before the exports of such a template go beside the build, it
// is started here (StartDrawingHere).
bool TemplateDrawsNoBitmap(TvrReport& report) {
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.ObjectList.Count(); ++i) {
      const TvrView* v = page.ObjectList[i];
      if (!v) continue;
      const std::string kind = v->ClassName();
      if (kind != TvrMemoView::StaticClassName() && kind != TvrBandView::StaticClassName() &&
          kind != TvrLineView::StaticClassName())
        return false;
    }
  }
  return true;
}

// Draws one pixel, so that the raster canvas's drawing library starts on
// this thread.
void StartDrawingHere() {
  TBitmap pixel;
  pixel.SetSize(1, 1);
  CreateBitmapCanvas(pixel);
}

bool TemplateHasObjects(TvrReport& report) {
  for (int p = 0; p < report.Pages.Count(); ++p)
    if (report.Pages[p].ObjectList.Count() > 0) return true;
  return false;
}

std::string ErrnoText() { return std::strerror(errno); }

// The outputs of one run. Each is written into a private folder inside the
// output folder (same file system, a name nobody can guess, mode 0700) and
// Commit moves them all over their targets; when one cannot be moved, the
// targets already replaced get their old files back. Whatever is left in
// the private folder goes with it.
class TOutputSet {
 public:
  // The private folder is marked with this run's process, so that a later
  // run removes it should this one be killed; a stopping signal removes it
  // before the run ends (see TStagingFolder).
  explicit TOutputSet(const AnsiString& folder)
      : folder_(IncludeTrailingPathDelimiter(folder)), private_(DiskPath(folder_)), staging_(private_.Path()) {
    if (!private_.Made())
      throw EInOutError("cannot write into the output folder " + U(folder_) + ": " + ErrnoText());
  }
  TOutputSet(const TOutputSet&) = delete;
  TOutputSet& operator=(const TOutputSet&) = delete;

  // Where the output `name` (a file name) is written until Commit.
  AnsiString Stage(const AnsiString& name) {
    names_.push_back(name);
    return Path(name);
  }
  // The place of `name` in the private folder, without making it an output.
  AnsiString Path(const AnsiString& name) const { return FromDiskPath(staging_) + "/" + name; }

  // An export that writes a folder of companion files beside its output
  // (the pictures of an HTML document) leaves it in the private folder: the
  // folder `name`, when the export made one, becomes an output as a whole,
  // put in place of an old folder of that name as one step.
  void AdoptFolder(const AnsiString& name) {
    struct stat st;
    if (::lstat((staging_ + "/" + Cp936ToUtf8(name)).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    for (const AnsiString& n : names_)
      if (n == name) return;
    names_.push_back(name);
  }

  void Commit() {
    struct TMoved {
      std::string Target, Backup;
      bool HadOld;
      bool Folder;         // a folder of companion files
      std::string Staged;  // where it was written
    };
    std::vector<TMoved> moved;
    // A stopping signal waits until every output is moved or put back.
    TStagingFolder::TNoStop whole;
    for (const AnsiString& name : names_) {
      const std::string disk = Cp936ToUtf8(name);
      const std::string staged = staging_ + "/" + disk;
      TMoved m{DiskPathForCreate(folder_ + name), staging_ + "/.old-" + disk, false, false, staged};
      struct stat st;
      m.Folder = ::lstat(staged.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      bool placed;
      if (m.Folder) {
        // A folder takes the old one's place by swapping the two, so that
        // the name never stands empty; the old one is left in the private
        // folder. Where the file system cannot swap, the old one is moved
        // aside first.
        placed = ::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, m.Target.c_str(), RENAME_EXCHANGE) == 0;
        if (placed) {
          m.HadOld = true;
          m.Backup = staged;  // the old folder, where the new one was
        } else {
          m.HadOld = ::rename(m.Target.c_str(), m.Backup.c_str()) == 0;
          placed = ::rename(staged.c_str(), m.Target.c_str()) == 0;
          if (!placed && m.HadOld) ::rename(m.Backup.c_str(), m.Target.c_str());
        }
      } else {
        // The old file (or a link at its name) stays reachable until the run is done.
        m.HadOld = ::link(m.Target.c_str(), m.Backup.c_str()) == 0;
        placed = ::rename(staged.c_str(), m.Target.c_str()) == 0;
      }
      if (!placed) {
        const std::string why = ErrnoText();
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
          if (it->Folder) {
            // The new folder goes back into the private folder (removed with
            // it), the old one back to its name.
            if (it->HadOld && it->Backup == it->Staged)
              ::renameat2(AT_FDCWD, it->Backup.c_str(), AT_FDCWD, it->Target.c_str(), RENAME_EXCHANGE);
            else {
              ::rename(it->Target.c_str(), it->Staged.c_str());
              if (it->HadOld) ::rename(it->Backup.c_str(), it->Target.c_str());
            }
          } else if (it->HadOld)
            ::rename(it->Backup.c_str(), it->Target.c_str());
          else
            ::unlink(it->Target.c_str());
        }
        std::string kept;
        for (const TMoved& k : moved) kept += " " + k.Target;
        throw EWriteError("cannot replace " + m.Target + ": " + why +
                          (moved.empty() ? std::string() : "; put back the old" + kept) +
                          "; no output of this run was kept");
      }
      moved.push_back(m);
    }
  }

 private:
  AnsiString folder_;
  TStagingFolder private_;  // removed with everything left in it
  std::string staging_;     // its UTF-8 disk path, no trailing '/'
  std::vector<AnsiString> names_;
};

// The output folder and those of its parents that a run makes before its
// inputs are known to be good (for the exports beside the build): taken away
// again, when they are still empty, unless Keep is called.
class TMadeFolders {
 public:
  TMadeFolders() = default;
  TMadeFolders(const TMadeFolders&) = delete;
  TMadeFolders& operator=(const TMadeFolders&) = delete;
  ~TMadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) ::rmdir(it->c_str());
  }
  bool Make(const AnsiString& folder) {
    std::vector<std::string> missing;
    for (AnsiString f = ExcludeTrailingPathDelimiter(folder); !f.empty() && !DirectoryExists(f);) {
      missing.push_back(DiskPathForCreate(f));
      const AnsiString parent = ExcludeTrailingPathDelimiter(ExtractFilePath(f));
      if (parent == f) break;
      f = parent;
    }
    if (!ForceDirectories(folder)) return false;
    made_.assign(missing.rbegin(), missing.rend());
    return true;
  }
  void Keep() { made_.clear(); }

 private:
  std::vector<std::string> made_;  // outermost first
};

// --threads: 1 builds and exports on one thread; 0 (the default) lets the
// exports of the shared walk run beside the build when the process may use
// more than one core.
int gThreads = 0;

int ExportThreads() {
  if (gThreads > 0) return gThreads;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return CPU_COUNT(&cores);
}

// Rolls the run's transaction back whatever way the run ends.
struct TRollback {
  TADOConnection* conn;
  ~TRollback() {
    try {
      conn->RollbackTrans();
    } catch (const std::exception& e) {
      Warn(std::string("the run's transaction was not rolled back: ") + U(e.what()));
    }
  }
};

// Environment variables that carry the PDF passwords: kept off the command
// line, where every user of the machine could read them.
constexpr const char* kPdfOwnerPasswordVar = "VESSA_PDF_OWNER_PASSWORD";
constexpr const char* kPdfUserPasswordVar = "VESSA_PDF_USER_PASSWORD";

// An option of the PDF export given with --pdf.
bool ApplyPdfOption(TOstraFrPDFExport& f, const Setting& s, std::string& error) {
  const AnsiString& n = s.Name;
  const AnsiString& v = s.Value;
  struct Flag {
    const char* Name;
    bool TOstraFrPDFExport::*Field;
  };
  static const Flag flags[] = {{"ExportFrames", &TOstraFrPDFExport::ExportFrames},
                               {"ExportImages", &TOstraFrPDFExport::ExportImages},
                               {"UseSecurity", &TOstraFrPDFExport::UseSecurity},
                               {"AllowPrint", &TOstraFrPDFExport::AllowPrint},
                               {"AllowModify", &TOstraFrPDFExport::AllowModify},
                               {"AllowCopy", &TOstraFrPDFExport::AllowCopy}};
  for (const Flag& fl : flags)
    if (SameText(n, fl.Name)) return ReadFlag(v, f.*fl.Field, error);
  struct Text {
    const char* Name;
    AnsiString TOstraFrPDFExport::*Field;
  };
  static const Text texts[] = {{"Creator", &TOstraFrPDFExport::Creator}, {"Title", &TOstraFrPDFExport::Title},
                               {"Author", &TOstraFrPDFExport::Author},   {"Subject", &TOstraFrPDFExport::Subject},
                               {"Keywords", &TOstraFrPDFExport::Keywords}};
  for (const Text& t : texts)
    if (SameText(n, t.Name)) {
      f.*t.Field = v;
      return true;
    }
  if (SameText(n, "SecurityLevel")) {
    const int k = IndexOfName(v, {"0", "1", "2", "none", "40", "128"});
    if (k < 0) {
      error = "not a security level (none, 40, 128): " + U(v);
      return false;
    }
    f.SecurityLevel = k % 3;
    return true;
  }
  if (SameText(n, "OwnerPassword") || SameText(n, "UserPassword")) {
    error = std::string("passwords are read from ") + kPdfOwnerPasswordVar + " and " + kPdfUserPasswordVar +
            ", not from the command line";
    return false;
  }
  error = "unknown PDF option";
  return false;
}

// Protection asked for with neither password set would encrypt the PDF
// with empty passwords: anyone opens it, and it looks protected. Refused
// before anything runs.
void CheckPdfProtection(const std::vector<Setting>& pdfOptions) {
  TOstraFrPDFExport probe;
  std::string error;
  for (const Setting& o : pdfOptions) ApplyPdfOption(probe, o, error);
  if (!probe.UseSecurity) return;
  const char* owner = std::getenv(kPdfOwnerPasswordVar);
  const char* user = std::getenv(kPdfUserPasswordVar);
  if ((owner && *owner) || (user && *user)) return;
  throw EUsageError(std::string("--pdf UseSecurity: no password is set; set ") + kPdfOwnerPasswordVar + " or " +
                    kPdfUserPasswordVar + " (or both)");
}

// An option of the RTF export given with --rtf.
bool ApplyRtfOption(TvrRTFExport& f, const Setting& s, std::string& error) {
  struct Flag {
    const char* Name;
    bool TvrRTFExport::*Field;
  };
  static const Flag flags[] = {{"ConvertToTable", &TvrRTFExport::ConvertToTable},
                               {"ExportBitmaps", &TvrRTFExport::ExportBitmaps},
                               {"KillEmptyLines", &TvrRTFExport::KillEmptyLines},
                               {"PageBreaks", &TvrRTFExport::PageBreaks}};
  for (const Flag& fl : flags)
    if (SameText(s.Name, fl.Name)) return ReadFlag(s.Value, f.*fl.Field, error);
  error = "unknown RTF option";
  return false;
}

// --preview was given: each report built is shown in the preview program.
bool gPreview = false;
constexpr const char* kPreviewProgram = "vessa-preview";

// A screen the preview window can open on.
bool ScreenPresent() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* s = std::getenv(v); s && *s) return true;
  return false;
}

// Runs the preview program beside this one on the saved prepared pages and
// waits for its window to close. The report properties given with --set
// go before the file, which the preview applies to the report it shows
// (InitialZoom, PreviewButtons, Title ...); each is an argument of its own,
// never through a shell.
int ShowPreview(const AnsiString& lhp, const std::vector<Setting>& settings) {
  const std::string program = DiskPath(ProgramFolder() + kPreviewProgram);
  const std::string file = DiskPath(lhp);
  std::vector<std::string> words = SettingArguments(settings);
  std::vector<char*> args = {const_cast<char*>(program.c_str())};
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(const_cast<char*>(file.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (const int e = posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ); e != 0) {
    std::fprintf(stderr, "vessa-run: --preview: cannot start %s: %s\n", program.c_str(), std::strerror(e));
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 0;
  std::fprintf(stderr, "vessa-run: --preview: the preview of %s failed\n", file.c_str());
  return 1;
}

// --viewer: the web viewer's host program takes this process's place, on
// the arguments as they were given (each one as it is, never through a
// shell). It is looked for beside this program first, then where the build
// put it.
constexpr const char* kViewerProgram = "vessa-viewer";

int RunViewer(int argc, char** argv) {
  if (argc < 1) {
    std::fprintf(stderr, "vessa-run: --viewer takes a server address or a package file\n");
    return 2;
  }
  if (!ScreenPresent()) {
    std::fprintf(stderr, "vessa-run: --viewer: no screen is present (DISPLAY, WAYLAND_DISPLAY and "
                         "QT_QPA_PLATFORM are not set)\n");
    return 1;
  }
  std::string program = DiskPath(ProgramFolder() + kViewerProgram);
#ifdef VESSA_VIEWER_PROGRAM
  if (::access(program.c_str(), X_OK) != 0) program = VESSA_VIEWER_PROGRAM;
#endif
  std::vector<char*> args = {const_cast<char*>(program.c_str())};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(program.c_str(), args.data());
  std::fprintf(stderr, "vessa-run: --viewer: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}

// ---- The outputs of a run: one step each, in the order of kOutputs ----

struct TOutputKind;

// The exports of the shared walk while they run beside the build.
struct TWalkBeside {
  std::vector<const TOutputKind*> Kinds;
  std::vector<std::unique_ptr<TvrExportFilter>> Filters;
  std::vector<AnsiString> Names;  // staged once, written again by a walk after the build
  // One thread for all of them, as one walk after the build reads each
  // page once for all (a thread for each, each reading its own copy of every
  // page, took more time on a busy machine: twice the work for the cores).
  std::vector<std::unique_ptr<TvrExportFilterThread>> Threads;
  void HandOver(TvrEMFPages& pages, int finished) {
    for (auto& t : Threads) t->HandOver(pages, finished);
  }
  std::vector<bool> Results;
  bool Done = false;  // over the very pages the build ended with
};

// What the output steps of one report run share, and what they leave for
// the run's last line or its failure message.
struct TRunOutputs {
  TvrReport& Report;
  TTerminalProgress& Progress;
  AnsiString Stem;  // the template's name without its extension
  int Pages = 0;
  const std::vector<Setting>& PdfOptions;
  const std::vector<Setting>& RtfOptions;
  TOutputSet* Outputs = nullptr;               // where they are staged
  std::string Step = "preparing the output";  // what is being done, named when it fails
  AnsiString Current;                          // the file being written, named when it fails
  std::vector<std::string> Written;            // what was written, after the stem (".pdf" ...)
  std::unique_ptr<TWalkBeside> Beside;         // the shared walk, when it runs beside the build
};

// One output a run can write.
struct TOutputKind {
  const char* Format;  // its name in --format
  const char* What;    // how messages name it ("PDF", "text" ...)
  const char* Suffix;  // the file's name after the stem
  bool InAll;          // written by --format all (else only when named)
  // An export of the shared walk: its filter, set with the run's options.
  std::unique_ptr<TvrExportFilter> (*Filter)(TRunOutputs& run);
  // An output written on its own.
  void (*Write)(TRunOutputs& run, const TOutputKind& kind);
  // It lays its cells out by the text objects' typed values, which the
  // prepared pages then keep beside them.
  bool ByValue = false;
};

// One export of its own into `file`, its progress shown under the output's
// name; false when the filter reported a failure.
bool ExportAlone(TRunOutputs& run, const TOutputKind& kind, TvrExportFilter& filter, AnsiString file) {
  run.Step = std::string("exporting to ") + kind.What;
  run.Progress.Begin(U(run.Stem) + kind.Suffix + ": exported", run.Pages);
  const bool ok = run.Report.ExportTo(filter, file);
  run.Progress.End();
  return ok;
}

void WritePreparedPages(TRunOutputs& run, const TOutputKind& kind) {
  run.Step = "saving the prepared pages";
  run.Current = run.Outputs->Stage(run.Stem + kind.Suffix);
  run.Report.SavePreparedReport(run.Current);
  run.Written.push_back(kind.Suffix);
}

std::unique_ptr<TvrExportFilter> PdfFilter(TRunOutputs& run) {
  auto pdf = std::make_unique<TOstraFrPDFExport>();
  pdf->ShowDialog = false;
  for (const Setting& o : run.PdfOptions) {
    std::string error;
    ApplyPdfOption(*pdf, o, error);  // checked before the run
  }
  if (const char* pw = std::getenv(kPdfOwnerPasswordVar)) pdf->OwnerPassword = ArgText(pw, "PDF owner password");
  if (const char* pw = std::getenv(kPdfUserPasswordVar)) pdf->UserPassword = ArgText(pw, "PDF user password");
  if (pdf->ProtectionIneffective()) Warn(U(run.Stem) + ".pdf: " + U(LoadLocaleStr(kPdfNoProtectionWarning)));
  return pdf;
}

std::unique_ptr<TvrExportFilter> TextFilter(TRunOutputs&) {
  auto text = std::make_unique<TvrTextExport>();
  text->ShowDialog = false;
  return text;
}

std::unique_ptr<TvrExportFilter> CsvFilter(TRunOutputs&) {
  auto csv = std::make_unique<TvrCSVExport>();
  csv->ShowDialog = false;
  return csv;
}

// The exports of the shared walk (PDF, text, CSV): each page is read back
// and laid out once for all of them.
std::string WalkWhat(const std::vector<const TOutputKind*>& kinds) {
  std::string what;
  for (size_t k = 0; k < kinds.size(); ++k)
    what += (k == 0 ? "" : k + 1 == kinds.size() ? " and " : ", ") + std::string(kinds[k]->What);
  return what;
}

void ExportTogether(TRunOutputs& run, const std::vector<const TOutputKind*>& kinds) {
  std::vector<std::unique_ptr<TvrExportFilter>> owned;
  std::vector<TvrExportFilter*> filters;
  std::vector<AnsiString> names;
  for (size_t k = 0; k < kinds.size(); ++k) {
    owned.push_back(kinds[k]->Filter(run));
    filters.push_back(owned.back().get());
    // A walk beside the build staged the names already.
    names.push_back(run.Beside ? run.Beside->Names[k] : run.Outputs->Stage(run.Stem + kinds[k]->Suffix));
  }
  run.Step = "exporting to " + WalkWhat(kinds);
  run.Current = names.size() == 1 ? names[0] : AnsiString();
  std::vector<bool> ok;
  size_t shown = 0;  // the outputs whose progress is shown already
  if (run.Beside && run.Beside->Done) {
    ok = run.Beside->Results;
  } else {
    // The walk shows under the first output's name; the others are done with it.
    run.Progress.Begin(U(ExtractFileName(names[0])) + ": exported", run.Pages);
    ok = run.Report.ExportTo(filters, names);
    run.Progress.End();
    shown = 1;
  }
  for (size_t k = shown; k < filters.size(); ++k) {
    run.Progress.Begin(U(ExtractFileName(names[k])) + ": exported", run.Pages);
    run.Progress.Step(run.Pages);
    run.Progress.End();
  }
  for (size_t k = 0; k < ok.size(); ++k)
    if (!ok[k]) {
      run.Current = names[k];
      throw EWriteError(std::string("the ") + kinds[k]->What + " export reported a failure");
    }
  for (const TOutputKind* kind : kinds) run.Written.push_back(kind->Suffix);
}

void WriteRtf(TRunOutputs& run, const TOutputKind& kind) {
  TvrRTFExport rtf;
  rtf.ShowDialog = false;
  rtf.PageBreaks = true;
  for (const Setting& o : run.RtfOptions) {
    std::string error;
    ApplyRtfOption(rtf, o, error);  // checked before the run
  }
  run.Current = run.Outputs->Stage(run.Stem + kind.Suffix);
  if (!ExportAlone(run, kind, rtf, run.Current)) throw EWriteError("the RTF export reported a failure");
  run.Written.push_back(kind.Suffix);
}

void WriteRtfTable(TRunOutputs& run, const TOutputKind& kind) {
  TvrRtfAdvExport table;
  table.ShowDialog = false;
  run.Current = run.Outputs->Stage(run.Stem + kind.Suffix);
  if (!ExportAlone(run, kind, table, run.Current)) throw EWriteError("the RTF table export reported a failure");
  run.Written.push_back(kind.Suffix);
}

void WriteWorkbook(TRunOutputs& run, const TOutputKind& kind) {
  TvrOLEExcelExport xlsx;
  xlsx.ShowDialog = false;
  xlsx.HighQuality = true;
  xlsx.CellsBorders = true;
  run.Current = run.Outputs->Stage(run.Stem + kind.Suffix);
  if (!ExportAlone(run, kind, xlsx, run.Current))
    throw EWriteError(xlsx.SaveError().empty() ? AnsiString("the workbook export reported a failure") : xlsx.SaveError());
  run.Written.push_back(kind.Suffix);
}

// HTML: one document, its pictures in its own folder stem.files/ (img0.jpg
// ...), as a browser's saved page keeps them, so that they do not lie loose
// among the other outputs. MHT: the same document and its pictures in one
// archive, delivered beside the name the export is given.
void WriteHtml(TRunOutputs& run, const TOutputKind& kind) {
  const bool mht = std::strcmp(kind.Format, "mht") == 0;
  TvrHTMLTableExport html;
  html.ShowDialog = false;
  html.Multipage = false;
  html.Navigator = false;
  html.SetMhtpage(mht);
  run.Current = run.Outputs->Stage(run.Stem + kind.Suffix);
  const AnsiString result = ChangeFileExt(run.Current, ".html");
  if (!ExportAlone(run, kind, html, result))
    throw EWriteError(!html.MhtError().empty() ? html.MhtError() : AnsiString("the HTML export reported a failure"));
  if (!mht) run.Outputs->AdoptFolder(ExtractFileName(ExcludeTrailingPathDelimiter(html.CompanionFolder(result, false))));
  run.Written.push_back(kind.Suffix);
}

// JPEG: one picture of each page beside the others (stem_1.jpg ...).
void WriteJpegPages(TRunOutputs& run, const TOutputKind& kind) {
  TvrJPEGExport jpeg;
  jpeg.ShowDialog = false;
  // The export's own empty file at this name is removed again by it.
  run.Current = run.Outputs->Path(run.Stem + kind.Suffix);
  if (!ExportAlone(run, kind, jpeg, run.Current)) throw EWriteError("the JPEG page export reported a failure");
  for (int page : jpeg.PagesSaved()) run.Outputs->Stage(ExtractFileName(jpeg.PageFileName(page)));
  const std::vector<int>& saved = jpeg.PagesSaved();
  if (!saved.empty())
    run.Written.push_back("_" + std::to_string(saved.front()) + ".jpg" +
                          (saved.size() > 1 ? " ... _" + std::to_string(saved.back()) + ".jpg" : std::string()));
}

// Every output, in the order a run writes them.
const TOutputKind kOutputs[] = {
    {"lhp", "the prepared pages", ".lhp", true, nullptr, WritePreparedPages},
    {"pdf", "PDF", ".pdf", true, PdfFilter, nullptr},
    {"txt", "text", ".txt", true, TextFilter, nullptr},
    {"csv", "CSV", ".csv", true, CsvFilter, nullptr},
    {"rtf", "RTF", ".rtf", true, nullptr, WriteRtf},
    {"rtftable", "an RTF table", "_table.rtf", false, nullptr, WriteRtfTable},
    {"xlsx", "a workbook", ".xlsx", true, nullptr, WriteWorkbook, true},
    {"html", "HTML", ".html", true, nullptr, WriteHtml, true},
    {"mht", "MHT", ".mht", true, nullptr, WriteHtml, true},
    {"jpg", "JPEG pages", ".jpg", true, nullptr, WriteJpegPages},
};

// The outputs written without --format: the prepared pages and the PDF.
const char* const kDefaultFormats[] = {"lhp", "pdf"};
// The --format value that names every output of kOutputs but those written
// only when named.
constexpr const char* kAllFormats = "all";

// The names --format takes, for messages.
std::string FormatNames() {
  std::string names;
  for (const TOutputKind& kind : kOutputs) names += std::string(kind.Format) + ", ";
  return names + kAllFormats;
}

// The --format list: names of kOutputs (or "all"), separated by commas.
std::vector<AnsiString> ParseFormats(const AnsiString& list) {
  std::vector<AnsiString> chosen;
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    if (comma == AnsiString::npos) comma = list.size();
    const AnsiString item = LowerCase(Trim(list.substr(from, comma - from)));
    from = comma + 1;
    if (item.empty()) continue;
    bool known = item == kAllFormats;
    for (const TOutputKind& kind : kOutputs)
      if (item == kind.Format || (item == kAllFormats && kind.InAll)) {
        known = true;
        chosen.push_back(kind.Format);
      }
    if (!known) throw EUsageError("--format: not an export format: " + U(item) + " (" + FormatNames() + ")");
  }
  if (chosen.empty()) throw EUsageError("--format takes a comma list of " + FormatNames());
  return chosen;
}

// The exports of the shared walk among the chosen ones.
std::vector<const TOutputKind*> WalkKinds(const std::vector<AnsiString>& formats) {
  std::vector<const TOutputKind*> kinds;
  for (const TOutputKind& kind : kOutputs)
    if (kind.Filter && std::find(formats.begin(), formats.end(), AnsiString(kind.Format)) != formats.end())
      kinds.push_back(&kind);
  return kinds;
}

// Starts the shared walk beside the build: its filters, set as for a walk
// after the build, export each page on a thread of their own once the build
// has finished it (HandOver from the report's page event).
void StartWalkBeside(TRunOutputs& run, const std::vector<const TOutputKind*>& kinds) {
  auto beside = std::make_unique<TWalkBeside>();
  beside->Kinds = kinds;
  std::vector<TvrExportFilter*> filters;
  for (const TOutputKind* kind : kinds) {
    beside->Filters.push_back(kind->Filter(run));
    filters.push_back(beside->Filters.back().get());
    beside->Names.push_back(run.Outputs->Stage(run.Stem + kind->Suffix));
  }
  // What the objects carry on past while they export is told as here.
  auto warnings = OstraHackGlobals().WarningHook;
  auto start = [warnings] { OstraHackGlobals().WarningHook = warnings; };
  beside->Threads.push_back(std::make_unique<TvrExportFilterThread>(filters, beside->Names, start));
  run.Beside = std::move(beside);
}

// The build has ended: the walk beside it gets the last pages and is waited
// for. When a page changed after it was handed over (or one was taken away),
// its result is not kept: the walk runs again after the build.
void FinishWalkBeside(TRunOutputs& run) {
  TWalkBeside& beside = *run.Beside;
  run.Step = "exporting to " + WalkWhat(beside.Kinds);
  run.Current = beside.Names.size() == 1 ? beside.Names[0] : AnsiString();
  beside.Results.clear();
  beside.Done = true;
  for (auto& thread : beside.Threads) {
    std::vector<AnsiString> names;
    for (bool ok : thread->Finish(*run.Report.EMFPages, names)) beside.Results.push_back(ok);
    beside.Done = beside.Done && thread->PagesUnchanged(*run.Report.EMFPages);
  }
  beside.Threads.clear();
  beside.Filters.clear();
}

// Writes the chosen outputs in the order of kOutputs; the exports of the
// shared walk that follow each other go together.
void WriteOutputs(TRunOutputs& run, const std::vector<AnsiString>& formats) {
  std::vector<const TOutputKind*> walk;
  auto flush = [&] {
    if (walk.empty()) return;
    ExportTogether(run, walk);
    walk.clear();
  };
  for (const TOutputKind& kind : kOutputs) {
    if (std::find(formats.begin(), formats.end(), AnsiString(kind.Format)) == formats.end()) continue;
    if (kind.Filter) {
      walk.push_back(&kind);
      continue;
    }
    flush();
    kind.Write(run, kind);
  }
  flush();
}

// What the build and the outputs of one run start from: the report, ready
// to be built, and how the run names it.
struct TRunSubject {
  TvrReport* Report = nullptr;
  std::string Shown;    // how messages name it (the template, or the report of a project)
  AnsiString Stem;      // the outputs' name before their suffix
  std::string Title;    // its name on the progress line and the last line
  // The report has a template of objects that name data sets and fields,
  // checked before the build (an automatic table report has none yet).
  bool Template = true;
  // The pages are there already (a report kept as pre-built pages).
  bool Prebuilt = false;
  std::vector<TvrDataset*> Sources;  // what --set Dataset may name
  std::string Have;                  // the run's data sets, for a message ("its queries: ...")
  // Where the build's page event goes.
  TvrReport::TBeginPageEvent* BeginPage = nullptr;
  // Builds the pages.
  std::function<bool()> Prepare;
  // Why the build failed, beyond the engine's own text.
  std::function<std::string(const AnsiString&)> Why;
  // Lets the run's data go once the pages hold everything.
  std::function<void()> Built;
};

// Builds the report of `subject` and writes its outputs into outFolder. The
// exit status (0 success); every failure says why.
int BuildAndWrite(TRunSubject& subject, const AnsiString& outFolder, const std::vector<Setting>& settings,
                  const std::vector<Setting>& pdfOptions, const std::vector<Setting>& rtfOptions,
                  const std::vector<AnsiString>& formats) {
  TvrReport* report = subject.Report;
  const std::string& shown = subject.Shown;
  for (const Setting& st : settings) {
    std::string error;
    if (!ApplySetting(*report, st, subject.Sources, error)) {
      std::fprintf(stderr, "vessa-run: --set %s: %s\n", U(st.Name).c_str(), error.c_str());
      return 2;
    }
  }
  if (subject.Template) {
    AnsiString wanted;
    if (const AnsiString band = BandWithoutDataSet(*report, wanted); !band.empty()) {
      std::fprintf(stderr, "vessa-run: the band %s of %s names the data set %s, which this run does not have (%s)\n",
                   U(band).c_str(), shown.c_str(), U(wanted).c_str(), subject.Have.c_str());
      return 1;
    }
    // A field its data set lacks would print as nothing and total as 0.
    if (TMissingField missing; FindMissingField(*report, missing)) {
      std::string fields;
      for (const AnsiString& f : missing.Fields) fields += (fields.empty() ? "" : ", ") + U(f);
      std::fprintf(stderr,
                   "vessa-run: %s of %s names the field %s of the data set %s, which it does not have (its fields: "
                   "%s)\n",
                   (missing.Object.rfind("the ", 0) == 0 ? U(missing.Object) : "the object " + U(missing.Object)).c_str(),
                   shown.c_str(), U(missing.Field).c_str(), U(missing.DataSet).c_str(), fields.c_str());
      return 1;
    }
  }
  Engine().LoadErrorText.clear();
  TTerminalProgress progress;
  if (progress.On()) report->OnProgress = [&progress](int n) { progress.Step(n); };
  const AnsiString& stem = subject.Stem;
  const AnsiString base = IncludeTrailingPathDelimiter(outFolder) + stem;
  // Destroyed in this order: the walk beside the build (its thread stopped,
  // its files discarded), the private folder, the folders made for a run
  // that wrote nothing.
  TMadeFolders made;
  std::unique_ptr<TOutputSet> outputs;
  TRunOutputs run{*report, progress, stem, 0, pdfOptions, rtfOptions};
  auto failed = [&](const std::exception& e) {
    progress.End();
    std::fprintf(stderr, "vessa-run: %s: %s%s%s failed: %s\nvessa-run: the old outputs %s.* were left as they were\n",
                 shown.c_str(), run.Step.c_str(), run.Current.empty() ? "" : " into ",
                 run.Current.empty() ? "" : U(ExtractFileName(run.Current)).c_str(), U(e.what()).c_str(),
                 U(base).c_str());
    return 1;
  };
  // With more than one core the exports of the shared walk run beside the
  // build, each page exported once the build has finished it. Their files
  // are staged in the output folder, which is made for them now and taken
  // away again should the build fail.
  TvrReport::TBeginPageEvent& beginPage = subject.BeginPage ? *subject.BeginPage : report->OnBeginPage;
  const TvrReport::TBeginPageEvent earlierBeginPage = beginPage;
  if (const auto walk = WalkKinds(formats); !walk.empty() && !subject.Prebuilt && ExportThreads() > 1) {
    // The drawing library starts on this thread, which ends it at exit,
    // before the export thread draws the first bitmap.
    if (!subject.Template || !TemplateDrawsNoBitmap(*report)) StartDrawingHere();
    if (!made.Make(outFolder)) {
      std::fprintf(stderr, "vessa-run: cannot create the output folder %s: %s\n", U(outFolder).c_str(),
                   ErrnoText().c_str());
      return 1;
    }
    try {
      outputs = std::make_unique<TOutputSet>(outFolder);
      run.Outputs = outputs.get();
      StartWalkBeside(run, walk);
    } catch (const std::exception& e) {
      return failed(e);
    }
    beginPage = [&run, report, earlierBeginPage](int finished) {
      if (earlierBeginPage) earlierBeginPage(finished);
      // The pages of a first pass are built again: only the final pass's go.
      if (report->FinalPass) run.Beside->HandOver(*report->EMFPages, finished);
    };
  }
  // Typed values are kept only for the outputs that read them.
  report->KeepTypedValues = std::any_of(std::begin(kOutputs), std::end(kOutputs), [&](const TOutputKind& kind) {
    return kind.ByValue && std::find(formats.begin(), formats.end(), AnsiString(kind.Format)) != formats.end();
  });
  if (!subject.Prebuilt) {
    progress.Begin(subject.Title + ": built");
    const bool built = subject.Prepare();
    progress.End();
    beginPage = earlierBeginPage;
    if (!built) {
      std::fprintf(stderr, "vessa-run: the report %s was not built: %s\n", shown.c_str(),
                   subject.Why(Engine().LoadErrorText).c_str());
      return 1;
    }
  }
  // The pages hold all the report shows: the run's data is let go before
  // the pages are saved and exported.
  if (subject.Built) subject.Built();
  const int pages = report->EMFPages->Count();
  if (pages == 0) {
    // PrintIfEmpty off asks for no page over empty data: that result is
    // allowed. With it on, a report that still builds nothing has failed.
    if (report->PrintIfEmpty) {
      std::fprintf(stderr, "vessa-run: the report %s built no page; nothing was written\n", shown.c_str());
      return 1;
    }
    Warn("the report " + shown + " built no page (its data is empty and PrintIfEmpty is off)");
  }

  // The inputs are good: only now is the output folder made (when the walk
  // beside the build has not made it already), and kept.
  made.Keep();
  if (!outputs && !ForceDirectories(outFolder)) {
    std::fprintf(stderr, "vessa-run: cannot create the output folder %s: %s\n", U(outFolder).c_str(),
                 ErrnoText().c_str());
    return 1;
  }
  run.Pages = pages;
  try {
    if (!outputs) {
      outputs = std::make_unique<TOutputSet>(outFolder);
      run.Outputs = outputs.get();
    }
    if (run.Beside) FinishWalkBeside(run);
    WriteOutputs(run, formats);
    run.Step = "putting the outputs in place";
    run.Current.clear();
    outputs->Commit();
  } catch (const std::exception& e) {
    return failed(e);
  }
  std::string written;
  for (const std::string& w : run.Written) written += (written.empty() ? "" : ", ") + w;
  std::printf("  %s: %d page(s) -> %s%s\n", subject.Title.c_str(), pages, U(base).c_str(), written.c_str());
  std::fflush(stdout);
  if (gPreview && pages > 0) return ShowPreview(base + ".lhp", settings);
  return 0;
}

// Runs one template over the run's queries: prepares it, saves its pages
// and exports it. Returns the exit status (0 success); every failure says
// why.
int RunReport(const AnsiString& templateFile, const AnsiString& connection, const AnsiString& outFolder,
              const std::vector<Query>& queries, const std::vector<Setting>& settings,
              const std::vector<Setting>& pdfOptions, const std::vector<Setting>& rtfOptions,
              const std::vector<AnsiString>& formats) {
  const std::string shown = U(templateFile);
  if (!FileExists(templateFile)) {
    // Something else under its name (a FIFO, a device, a folder) is named.
    struct stat st {};
    if (::stat(DiskPath(templateFile).c_str(), &st) != 0)
      std::fprintf(stderr, "vessa-run: template not found: %s\n", shown.c_str());
    else
      std::fprintf(stderr, "vessa-run: the template %s cannot be read: %s\n", shown.c_str(),
                   NotPlainFileReason(st.st_mode).c_str());
    return 1;
  }
  if (FileExists(outFolder)) {
    std::fprintf(stderr, "vessa-run: the output folder %s is a file\n", U(outFolder).c_str());
    return 1;
  }
  auto owner = std::make_unique<TDataModule>();
  owner->SetName(kOwnerName);
  auto* conn = new TADOConnection(owner.get());
  conn->SetName(kConnectionName);
  conn->SetConnectionString(connection);
  conn->ExistingDatabaseOnly = true;  // a run reads; it never makes a database
  // The SQLite driver steps through a result where no column of the run's
  // queries would be typed otherwise for it: their rows then come as the
  // driver reaches them, and the whole result is never held twice.
  conn->PreferStepping = true;
  try {
    conn->Open();
    const bool kept = !conn->StepsByPreference() || std::all_of(queries.begin(), queries.end(), [conn](const Query& q) {
      TADOQuery probe(nullptr);
      probe.SetConnection(conn);
      probe.SetSQL(q.Sql);
      return probe.TypesKeptStepping();
    });
    if (!kept) {
      conn->Close();
      conn->PreferStepping = false;
      conn->Open();
    }
    conn->BeginTrans();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-run: %s\n", U(e.what()).c_str());
    return 1;
  }
  TRollback rollback{conn};
  std::vector<TADOQuery*> opened;
  std::vector<TvrDataset*> sources;
  for (const Query& q : queries) {
    auto* query = new TADOQuery(owner.get());
    query->SetName(kHiddenPrefix + AnsiString("Real_") + q.Name);
    query->SetConnection(conn);
    query->SetSQL(q.Sql);
    for (const AnsiString& param : ParameterNames(q.Sql)) {
      bool answered = false;
      for (auto it = opened.rbegin(); it != opened.rend() && !answered; ++it)
        if ((*it)->FindField(param)) {
          answered = true;
          if (query->DataSource()) break;
          auto* src = new TDataSource(owner.get());
          src->SetName(kHiddenPrefix + AnsiString("DataSource_") + q.Name);
          src->SetDataSet(*it);
          query->SetDataSource(src);
        }
      if (!answered)
        Warn("query " + U(q.Name) + ": no earlier query has a field " + U(param) + " for its :" + U(param));
    }
    // A query of its own (no master feeds it) over a driver that steps
    // through its result is fetched beside the build, which walks its rows
    // as they come, when the run may use more than one core (on one, the
    // two threads only take turns). A driver that holds the whole result
    // once the query has run gains nothing by it but the memory of both at
    // once.
    query->FetchBeside = query->DataSource() == nullptr && conn->StepsThroughResults() && ExportThreads() > 1;
    auto* source = new TvrDBDataSet(owner.get());
    source->SetName(q.Name);
    source->SetDataSet(query);
    try {
      query->Open();
    } catch (const std::exception& e) {
      // The line names the query: the data set's own name in front of the
      // reason is left out (it is the run's hidden one).
      AnsiString why = e.what();
      if (why.rfind(query->Name() + ": ", 0) == 0) why.erase(0, query->Name().size() + 2);
      std::fprintf(stderr, "vessa-run: query %s: %s\n", U(q.Name).c_str(), Shown(why, queries).c_str());
      return 1;
    }
    opened.push_back(query);
    sources.push_back(source);
  }

  auto* report = new TvrReport(owner.get());
  report->SetName(kReportName);
  if (!report->LoadFromFile(templateFile)) {
    const char* kind = ForeignFileKind(templateFile);
    std::fprintf(stderr, "vessa-run: cannot load the template %s: %s\n", shown.c_str(),
                 kind ? (std::string("it is ") + kind + ", not a report template").c_str()
                      : U(Engine().LoadErrorText).c_str());
    return 1;
  }
  if (!TemplateHasObjects(*report)) {
    std::fprintf(stderr, "vessa-run: the template %s is empty (it holds no report object)\n", shown.c_str());
    return 1;
  }
  for (const Query& q : queries)
    if (!TemplateUses(*report, q.Name)) Warn("the template " + shown + " does not use the query " + U(q.Name));
  TRunSubject subject;
  subject.Report = report;
  subject.Shown = shown;
  subject.Stem = ChangeFileExt(ExtractFileName(templateFile), "");
  subject.Title = U(ExtractFileName(templateFile));
  subject.Sources = sources;
  for (const Query& q : queries) subject.Have += (subject.Have.empty() ? "" : ", ") + U(q.Name);
  subject.Have = subject.Have.empty() ? "it has no query" : "its queries: " + subject.Have;
  subject.Prepare = [report] { return report->PrepareReport(); };
  subject.Why = [&queries](const AnsiString& why) {
    return why.empty() ? std::string("it was cancelled or stopped") : Shown(why, queries);
  };
  subject.Built = [&opened] {
    for (TADOQuery* q : opened) q->Close();
  };
  return BuildAndWrite(subject, outFolder, settings, pdfOptions, rtfOptions, formats);
}

// Runs one report of a project as its other programs run it (see
// TProjectRun.h): its connections from the project's connection list, its
// data sources with their parameters and links, the parameter values given.
int RunProjectReport(const AnsiString& projectFile, const AnsiString& reportName, const AnsiString& outFolder,
                     const std::vector<TProjectRun::TParamValue>& params, const std::vector<Setting>& settings,
                     const std::vector<Setting>& pdfOptions, const std::vector<Setting>& rtfOptions,
                     const std::vector<AnsiString>& formats) {
  if (FileExists(outFolder)) {
    std::fprintf(stderr, "vessa-run: the output folder %s is a file\n", U(outFolder).c_str());
    return 1;
  }
  std::unique_ptr<TProjectRun> project;
  try {
    std::vector<std::string> warnings;
    project = std::make_unique<TProjectRun>(projectFile, reportName, params, warnings);
    for (const std::string& w : warnings) Warn(w);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-run: %s\n", U(e.what()).c_str());
    return 1;
  }
  TProjectRun* p = project.get();
  TRunSubject subject;
  subject.Report = &p->Report();
  subject.Shown = U(p->ReportName()) + " of " + U(projectFile);
  subject.Stem = p->ReportName();
  subject.Title = U(p->ReportName());
  subject.Template = p->Designed();
  subject.Prebuilt = p->Prebuilt();
  if (subject.Template && !subject.Prebuilt && !TemplateHasObjects(*subject.Report)) {
    std::fprintf(stderr, "vessa-run: the template of %s is empty (it holds no report object)\n",
                 subject.Shown.c_str());
    return 1;
  }
  subject.Sources = p->DataSets();
  for (const AnsiString& n : p->DataSetNames()) subject.Have += (subject.Have.empty() ? "" : ", ") + U(n);
  subject.Have = subject.Have.empty() ? "the report uses no data source"
                                      : "the report's data sources: " + subject.Have;
  subject.BeginPage = &p->BeginPageEvent();
  subject.Prepare = [p] { return p->Prepare(); };
  subject.Why = [p](const AnsiString& why) {
    if (!why.empty()) return U(why);
    const std::vector<AnsiString>& said = p->Messages();
    return said.empty() ? std::string("it was cancelled or stopped") : U(said.back());
  };
  return BuildAndWrite(subject, outFolder, settings, pdfOptions, rtfOptions, formats);
}

// The queries file beside a sample template: NAME=SELECT ... lines.
std::vector<Query> ReadQueries(const AnsiString& file) {
  std::vector<Query> r;
  std::string bytes, why;
  if (!ReadDiskFile(DiskPath(file), bytes, why)) return r;  // none there (or no plain file): no queries
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    Query q;
    if (ParseQuery(ArgText(line, "query line"), q)) r.push_back(q);
  }
  return r;
}

AnsiString SamplesFolder() {
  // The build puts the sample data in <build>/samples, beside <build>/tool;
  // an installed vessa-run finds it in <prefix>/share/vessa-reports/samples.
  const AnsiString parent = ExtractFilePath(ExcludeTrailingPathDelimiter(ProgramFolder()));
  const AnsiString built = parent + "samples/";
  if (FileExists(built + "sales.db")) return built;
  const AnsiString installed = parent + "share/vessa-reports/samples/";
  return FileExists(installed + "sales.db") ? installed : built;
}

int RunSamples(const std::vector<Setting>& settings, const std::vector<Setting>& pdfOptions,
               const std::vector<Setting>& rtfOptions, const std::vector<AnsiString>& formats) {
  AnsiString samples = SamplesFolder();
  AnsiString db = samples + "sales.db";
  if (!FileExists(db)) {
    std::fprintf(stderr, "vessa-run: the sample database %s is missing (build the project first)\n", U(db).c_str());
    return 1;
  }
  AnsiString out = IncludeTrailingPathDelimiter(GetCurrentDir()) + "vessa-output";
  std::printf("Vessa Reports engine %d: sample reports over %s\nOutput folder: %s\n", kVessaInterfaceVersion,
              U(db).c_str(), U(out).c_str());
  int status = 0;
  for (const char* name : {"orders-by-customer", "customer-orders", "order-lines", "order-status", "order-receipts",
                           "sales-by-month", "customer-period",
                           "amounts-by-customer", "customer-letters"}) {
    AnsiString tmpl = samples + "reports/" + name + ".lrf";
    status |= RunReport(tmpl, "Driver=SQLite3;Database=" + db, out, ReadQueries(ChangeFileExt(tmpl, ".queries")),
                        settings, pdfOptions, rtfOptions, formats);
  }
  return status;
}

// The megabytes of prepared pages a run holds in memory unless --page-memory
// says otherwise. The exports take their own copy of each page as it is
// finished, so the pages held serve the build going back to a page it made
// and the saving after it; the rest wait in the spill file, which the
// system's file cache keeps at hand. More only costs memory and time.
constexpr int64_t kRunPagesMemory = 8;

// The fonts' configuration, loaded beside the rest of the start (its
// parsing takes longer than everything a run does before it measures its
// first text); the run waits for it at its end.
struct TFontsLoading {
  std::thread Thread{LoadFontConfiguration};
  ~TFontsLoading() { Thread.join(); }
};

// Whether the leading options ask for something that ends before a report
// is run (help, the version, a package, the viewer): no fonts are loaded
// for it ahead of need.
bool AsksForNoReport(int argc, char** argv) {
  for (int i = 1; i < argc && (std::strncmp(argv[i], "--", 2) == 0 || std::strcmp(argv[i], "-h") == 0); ++i) {
    const std::string_view option = std::string_view(argv[i]).substr(0, std::string_view(argv[i]).find('='));
    for (const char* early : {"-h", "--help", "--version", "--package", "--unpack-package", "--view-package", "--viewer"})
      if (option == early) return true;
  }
  return false;
}

int Run(int argc, char** argv) {
  // Started before the engine: a report run measures its first text within
  // some milliseconds of its start, and waits for the fonts then.
  std::unique_ptr<TFontsLoading> fontsLoading;
  if (!AsksForNoReport(argc, argv)) fontsLoading = std::make_unique<TFontsLoading>();
  InstallObjectKinds();
  StartEngine();
  EngineGlobals().PreparedPagesMemoryBudget = kRunPagesMemory << 20;
  // Bitmaps are drawn by the raster canvas; Qt starts with the first one.
  InstallHeadlessGraphics();
  // What an object carried on past while drawing (a chart value that holds
  // no number) is told as a warning.
  OstraHackGlobals().WarningHook = [](const AnsiString& message) { Warn(U(message)); };
  // Options come before the other arguments.
  std::vector<Setting> settings;
  std::vector<Setting> pdfOptions;
  std::vector<Setting> rtfOptions;  // checked before the run
  std::vector<AnsiString> formats(std::begin(kDefaultFormats), std::end(kDefaultFormats));
  int first = 1;
  // "-h" is "--help"; every option also takes its value in one word,
  // "--format=pdf" as "--format pdf".
  while (first < argc && (std::strncmp(argv[first], "--", 2) == 0 || std::strcmp(argv[first], "-h") == 0)) {
    std::string option = argv[first];
    std::string joined;  // the value written after "="
    const bool hasJoined = option.find('=') != std::string::npos;
    if (hasJoined) {
      joined = option.substr(option.find('=') + 1);
      option.erase(option.find('='));
    }
    // The option's value: the rest of its word, or the next argument
    // (none: nullptr); Next() passes over the option and its value.
    const char* value = hasJoined ? joined.c_str() : first + 1 < argc ? argv[first + 1] : nullptr;
    auto next = [&] { first += hasJoined ? 1 : 2; };
    auto noValue = [&] {
      if (hasJoined) throw EUsageError(option + " takes no value");
    };
    // The arguments after an option that takes the rest of the line.
    std::vector<char*> rest;
    if (hasJoined) rest.push_back(joined.data());
    for (int i = first + 1; i < argc; ++i) rest.push_back(argv[i]);
    rest.push_back(nullptr);
    const int restCount = static_cast<int>(rest.size()) - 1;
    if (option == "--help" || option == "-h") {
      noValue();
      Usage(stdout);
      return 0;
    }
    if (option == "--version") {
      noValue();
      std::printf("vessa-run (Vessa Reports) %s, engine interface %d\n", VESSA_VERSION, kVessaInterfaceVersion);
      return 0;
    }
    if (option == "--package") return RunServerPackage(restCount, rest.data());
    if (option == "--unpack-package") return RunUnpackPackage(restCount, rest.data());
    if (option == "--view-package") return RunViewPackage(restCount, rest.data());
    if (option == "--viewer") return RunViewer(restCount, rest.data());
    if (option == "--preview") {
      noValue();
      if (!ScreenPresent()) {
        std::fprintf(stderr, "vessa-run: --preview: no screen is present (DISPLAY, WAYLAND_DISPLAY and "
                             "QT_QPA_PLATFORM are not set); nothing was run\n");
        return 1;
      }
      gPreview = true;
      ++first;
      continue;
    }
    Setting s;
    if (option == "--format") {
      if (!value) throw EUsageError("--format takes a comma list of " + FormatNames());
      formats = ParseFormats(ArgText(value, "--format value"));
      next();
      continue;
    }
    if (option == "--pdf") {
      if (!value || !ParseSetting(ArgText(value, "--pdf value"), s)) throw EUsageError("--pdf takes NAME=VALUE");
      TOstraFrPDFExport probe;
      std::string error;
      if (!ApplyPdfOption(probe, s, error)) throw EUsageError("--pdf " + U(s.Name) + ": " + error);
      pdfOptions.push_back(s);
      next();
      continue;
    }
    if (option == "--rtf") {
      if (!value || !ParseSetting(ArgText(value, "--rtf value"), s)) throw EUsageError("--rtf takes NAME=VALUE");
      TvrRTFExport probe;
      std::string error;
      if (!ApplyRtfOption(probe, s, error)) throw EUsageError("--rtf " + U(s.Name) + ": " + error);
      rtfOptions.push_back(s);
      next();
      continue;
    }
    if (option == "--threads") {
      char* end = nullptr;
      const char* text = value ? value : "";
      errno = 0;
      const long n = std::strtol(text, &end, 10);
      if (!*text || *end || errno || n < 0 || n > 1024)
        throw EUsageError("--threads takes a number of threads (1: one thread; 0: as many as there are cores)");
      gThreads = static_cast<int>(n);
      TPdfContext::SetPackThreads(gThreads);
      TvrExportFilter::SetPageThreads(gThreads);
      // One thread: the prepared pages go aside on the build's thread too.
      TSpillFile::SetWriteBehind(gThreads == 1 ? 1 : 0);
      next();
      continue;
    }
    if (option == "--page-memory") {
      // Megabytes of prepared pages held in memory; the rest wait in a
      // private temporary file until they are drawn, exported or saved.
      char* end = nullptr;
      const char* text = value ? value : "";
      errno = 0;
      const long long mb = std::strtoll(text, &end, 10);
      if (!*text || *end || errno || mb < 0 || mb > (int64_t{1} << 40))
        throw EUsageError("--page-memory takes a number of megabytes (0 or more)");
      EngineGlobals().PreparedPagesMemoryBudget = int64_t{mb} << 20;
      next();
      continue;
    }
    if (option != "--set") throw EUsageError("unknown option " + option);
    if (!value || !ParseSetting(ArgText(value, "--set value"), s)) throw EUsageError("--set takes NAME=VALUE");
    // The name and the value are checked before anything runs (a Dataset
    // only once the data sets exist).
    TvrReport probe(nullptr);
    std::string error;
    if (!SameText(s.Name, "Dataset") && !ApplySetting(probe, s, {}, error)) {
      std::fprintf(stderr, "vessa-run: --set %s: %s\n", U(s.Name).c_str(), error.c_str());
      return 2;
    }
    settings.push_back(s);
    next();
  }
  // The preview window shows the saved prepared pages.
  if (gPreview && std::find(formats.begin(), formats.end(), AnsiString("lhp")) == formats.end())
    formats.push_back("lhp");
  CheckPdfProtection(pdfOptions);
  argc -= first - 1;
  argv += first - 1;
  // The fonts' configuration loads while the template and the data are
  // read, if it has not begun already.
  if (!fontsLoading) fontsLoading = std::make_unique<TFontsLoading>();
  if (argc == 1) return RunSamples(settings, pdfOptions, rtfOptions, formats);
  // A template whose own database objects fetch its data needs no query.
  if (argc < 4) throw EUsageError("too few arguments");
  // Told apart by the bytes of its name, before either is converted.
  const std::string_view firstPath = argv[1];
  const std::string_view projectExt = kProjectFileExtension;
  if (firstPath.size() > projectExt.size() &&
      SameText(firstPath.substr(firstPath.size() - projectExt.size()), projectExt)) {
    // A report of a project: PROJECT.ldr REPORT OUTPUT-FOLDER [NAME=VALUE]...
    std::vector<TProjectRun::TParamValue> params;
    for (int i = 4; i < argc; ++i) {
      Setting p;
      if (!ParseSetting(ArgText(argv[i], "parameter"), p))
        throw EUsageError(std::string("not a parameter value (NAME=VALUE): ") + argv[i]);
      params.push_back({p.Name, p.Value});
    }
    return RunProjectReport(ArgText(argv[1], "project path"), ArgText(argv[2], "report name"),
                            ArgText(argv[3], "output folder"), params, settings, pdfOptions, rtfOptions, formats);
  }
  const AnsiString templateFile = ArgText(argv[1], "template path");
  const AnsiString connection = ArgText(argv[2], "connection string");
  const AnsiString outFolder = ArgText(argv[3], "output folder");
  std::vector<Query> queries;
  for (int i = 4; i < argc; ++i) {
    Query q;
    if (!ParseQuery(ArgText(argv[i], "query"), q))
      throw EUsageError(std::string("not a named query (NAME=SELECT ...): ") + argv[i]);
    queries.push_back(q);
  }
  CheckQueryNames(queries);
  return RunReport(templateFile, connection, outFolder, queries, settings, pdfOptions, rtfOptions, formats);
}

}  // namespace

int main(int argc, char** argv) {
  // Every failure ends here at the latest, with its reason and a non-zero status.
  try {
    return Run(argc, argv);
  } catch (const EUsageError& e) {
    std::fprintf(stderr, "vessa-run: %s\n", e.what());
    Usage(stderr);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-run: %s\n", U(e.what()).c_str());
    return 1;
  } catch (...) {
    std::fprintf(stderr, "vessa-run: failed with an unknown error\n");
    return 1;
  }
}
