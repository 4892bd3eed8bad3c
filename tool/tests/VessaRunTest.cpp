// The main job as a user meets it: the real vessa-run program over the sample
// database and templates, and over templates damaged or made larger by our
// own template writer. Checks what each run leaves in its output folder and
// what it says when it fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPrinter.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraGrideView.h"
#include "objects/TvrChartView.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Cp936.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "platform/rtl/tests/ScratchFolder.h"
#include "engine/tests/BuildTestSupport.h"

extern char** environ;

using namespace vr;

namespace {

const std::string kSamples = std::string(VESSA_BINARY_DIR) + "/samples/";
const std::string kLinesTemplate = kSamples + "reports/order-lines.lrf";
const std::string kLinesQuery =
    "Lines=SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines ORDER BY id";

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

class VessaRun : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool started = [] {
      InstallObjectKinds();  // prepared pages hold every kind of object
      StartEngine();
      return true;
    }();
    (void)started;
    dir_ = vr::testing::MakeScratchFolder("run-test");
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/sales.db";
    WriteFileBytes(db_, ReadFileBytes(kSamples + "sales.db"));
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string Connection() const { return "Driver=SQLite3;Database=" + db_; }

  // Starts vessa-run with its output and errors going to files; answers the pid.
  pid_t Start(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all{VESSA_RUN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, (log + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (log + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, VESSA_RUN, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    return pid;
  }
  TRun Wait(pid_t pid, const std::string& log) {
    TRun r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Out = ReadFileBytes(log + ".out");
    r.Err = ReadFileBytes(log + ".err");
    return r;
  }
  TRun Run(const std::vector<std::string>& args) {
    std::string log = dir_ + "/log" + std::to_string(logs_++);
    return Wait(Start(args, log), log);
  }
  // One template over the test's own copy of the database, every output
  // asked for.
  TRun RunTemplate(const std::string& tmpl, const std::string& out, const std::vector<std::string>& queries) {
    std::vector<std::string> args{"--format", "all", tmpl, Connection(), out};
    args.insert(args.end(), queries.begin(), queries.end());
    return Run(args);
  }

  // The sample template with `change` applied, saved under `name`.
  std::string ChangedTemplate(const std::string& name, const std::function<void(TvrReport&)>& change) {
    TvrReport r;
    EXPECT_TRUE(r.LoadFromFile(kLinesTemplate));
    change(r);
    std::string file = dir_ + "/" + name;
    r.SaveToFile(file);
    return file;
  }

  static bool Exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
  }
  // Entries of a folder other than . and ..
  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> r;
    for (const AnsiString& n : ListFolder(folder)) r.push_back(n);
    return r;
  }

  // The entries of an output folder but the JPEG pictures of pages
  // (NAME_1.jpg ...), of which there is one per page; `pages` gets their count.
  static size_t OutputsBesidePages(const std::string& folder, size_t* pages = nullptr) {
    size_t others = 0, jpegs = 0;
    for (const std::string& e : Entries(folder)) {
      const size_t underscore = e.rfind('_');
      const bool page = underscore != std::string::npos && e.size() > underscore + 5 &&
                        e.compare(e.size() - 4, 4, ".jpg") == 0 &&
                        e.find_first_not_of("0123456789", underscore + 1) == e.size() - 4;
      ++(page ? jpegs : others);
    }
    if (pages) *pages = jpegs;
    return others;
  }

  // The entries of a folder named as the run's private folders are.
  static std::vector<std::string> StagingFolders(const std::string& folder) {
    std::vector<std::string> r;
    for (const std::string& e : Entries(folder))
      if (e.rfind(".vessa-run-", 0) == 0) r.push_back(e);
    return r;
  }

  std::string dir_, db_;
  int logs_ = 0;
};

// The reason after "X: " is never empty.
void ExpectReason(const std::string& err, const std::string& lead) {
  size_t p = err.find(lead);
  ASSERT_NE(p, std::string::npos) << err;
  std::string rest = err.substr(p + lead.size());
  EXPECT_GT(rest.find_first_not_of(" \r\n"), 0u) << err;
  EXPECT_NE(rest.find_first_not_of(" \r\n"), std::string::npos) << err;
}

TEST_F(VessaRun, NameClashesAreRefusedBeforeAnythingRuns) {
  const std::string out = dir_ + "/out";
  const std::vector<std::vector<std::string>> cases = {
      {kLinesQuery, "lines=SELECT 1 AS x"},  // differ only in case
      {kLinesQuery, "Report=SELECT 1 AS x"},
      {kLinesQuery, "CONNECTION=SELECT 1 AS x"},
      {kLinesQuery, "ReportData=SELECT 1 AS x"},
  };
  for (const auto& queries : cases) {
    TRun r = RunTemplate(kLinesTemplate, out, queries);
    EXPECT_EQ(r.Status, 2) << r.Err;
    EXPECT_NE(r.Err.find("query name"), std::string::npos) << r.Err;
    EXPECT_FALSE(Exists(out)) << "the output folder was made before the inputs were checked";
  }
}

TEST_F(VessaRun, PathsThatDoNotConvertExactlyAreRefused) {
  // Another file whose name the lossy conversion would have given.
  WriteFileBytes(dir_ + "/rep?.lrf", ReadFileBytes(kLinesTemplate));
  TRun r = RunTemplate(dir_ + "/rep\xF0\x9F\x98\x80.lrf", dir_ + "/out", {kLinesQuery});
  EXPECT_NE(r.Status, 0);
  EXPECT_FALSE(Exists(dir_ + "/out/rep?.txt")) << "the run loaded another file";
  // Bytes that are no UTF-8 at all, in the template and in the output folder.
  r = RunTemplate(dir_ + "/rep\xFF.lrf", dir_ + "/out", {kLinesQuery});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("template path"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("cannot be converted exactly"), std::string::npos) << r.Err;
  r = RunTemplate(kLinesTemplate, dir_ + "/out\xFF", {kLinesQuery});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("output folder"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists(dir_ + "/out?"));
  EXPECT_FALSE(Exists(dir_ + "/out"));
}

TEST_F(VessaRun, EachFailureSaysWhy) {
  const std::string out = dir_ + "/out";
  std::string truncated = dir_ + "/truncated.lrf";
  std::string bytes = ReadFileBytes(kLinesTemplate);
  WriteFileBytes(truncated, bytes.substr(0, bytes.size() / 2));
  std::string empty = dir_ + "/empty.lrf";
  WriteFileBytes(empty, "");
  std::string margin = ChangedTemplate("margin.lrf", [](TvrReport& r) { r.Pages[0].pgMargins.Bottom = INT_MIN; });

  TRun r = RunTemplate(truncated, out, {kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  ExpectReason(r.Err, "cannot load the template " + truncated + ":");

  r = RunTemplate(margin, out, {kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("margin out of range"), std::string::npos) << r.Err;

  r = RunTemplate(empty, out, {kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("is empty"), std::string::npos) << r.Err;

  r = RunTemplate(kLinesTemplate, out, {"Lines=SELECT * FROM no_such_table"});
  EXPECT_EQ(r.Status, 1);
  ExpectReason(r.Err, "query Lines:");
  EXPECT_NE(r.Err.find("no_such_table"), std::string::npos) << r.Err;

  r = RunTemplate(kLinesTemplate, out, {kLinesQuery, "Gone=DELETE FROM order_lines"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("no result set"), std::string::npos) << r.Err;

  r = Run({kLinesTemplate, "Driver=NoSuchDriver;Database=x", out, kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  ExpectReason(r.Err, "Cannot connect to");

  // None of these made the output folder: the inputs are checked first.
  EXPECT_FALSE(Exists(out));
}

// A connection string that names nothing to connect to is shown as it was
// given (it read "sales.db=" before), its password masked; an output of a
// run given in the template's place says what the file is (it said the
// reader's "Stream read error").
TEST_F(VessaRun, AWrongConnectionOrTemplateIsShownAsGiven) {
  const std::string out = dir_ + "/out";
  TRun r = Run({kLinesTemplate, "sales.db", out, kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("vessa-run: Cannot connect to sales.db: "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("sales.db="), std::string::npos) << r.Err;
  r = Run({kLinesTemplate, "sales.db;Password=secret", out, kLinesQuery});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cannot connect to sales.db;Password=***: "), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("secret"), std::string::npos) << r.Err;

  const std::string made = dir_ + "/made";
  r = Run({"--format", "pdf,xlsx,rtf", kLinesTemplate, Connection(), made, kLinesQuery});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const struct {
    const char* File;
    const char* Said;
  } outputs[] = {{"order-lines.pdf", "it is a PDF document, not a report template"},
                 {"order-lines.xlsx", "it is a zip archive (a workbook or a report package), not a report template"},
                 {"order-lines.rtf", "it is an RTF document, not a report template"}};
  for (const auto& o : outputs) {
    const std::string file = made + "/" + o.File;
    r = Run({file, Connection(), out, kLinesQuery});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_NE(r.Err.find("vessa-run: cannot load the template " + file + ": " + o.Said + "\n"), std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Err.find("Stream read error"), std::string::npos) << r.Err;
  }
  EXPECT_FALSE(Exists(out));
}

// -h and --version answer; every option takes its value after "=" in its
// own word as well as in the next argument, with the same outputs; one that
// takes no value refuses one.
TEST_F(VessaRun, EveryOptionTakesItsValueAfterAnEqualsSign) {
  TRun help = Run({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("usage: vessa-run ", 0), 0u) << help.Out;
  TRun r = Run({"-h"});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, help.Out);
  r = Run({"--version"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(std::regex_match(r.Out, std::regex(R"(vessa-run \(Vessa Reports\) [0-9]+\.[0-9]+\.[0-9]+, engine interface [0-9]+\n)")))
      << r.Out;
  for (const char* option : {"--version=1", "--help=x", "--preview=1"}) {
    r = Run({option});
    EXPECT_EQ(r.Status, 2) << option;
    EXPECT_NE(r.Err.find(std::string(option).substr(0, std::string(option).find('=')) + " takes no value"),
              std::string::npos)
        << r.Err;
  }
  r = Run({"--format=", kLinesTemplate, Connection(), dir_ + "/x", kLinesQuery});
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("--format takes a comma list"), std::string::npos) << r.Err;

  const std::vector<std::string> spaced = {"--format", "txt,csv,rtf", "--threads", "1", "--page-memory", "4",
                                           "--set", "Title=Lines", "--pdf", "Author=A", "--rtf", "PageBreaks=0"};
  const std::vector<std::string> joined = {"--format=txt,csv,rtf", "--threads=1", "--page-memory=4",
                                           "--set=Title=Lines", "--pdf=Author=A", "--rtf=PageBreaks=0"};
  std::vector<std::string> outputs[2];
  for (int k = 0; k < 2; ++k) {
    const std::string out = dir_ + "/out" + std::to_string(k);
    std::vector<std::string> args = k ? joined : spaced;
    args.insert(args.end(), {kLinesTemplate, Connection(), out, kLinesQuery});
    r = Run(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Entries(out).size(), 3u) << out;
    for (const char* ext : {".txt", ".csv", ".rtf"}) outputs[k].push_back(ReadFileBytes(out + "/order-lines" + ext));
  }
  EXPECT_EQ(outputs[0], outputs[1]);

  // The package options take their first argument after "=" too.
  const std::string package = dir_ + "/sales.pkg";
  r = Run({"--package=" + kSamples + "server/Sales.ldr", package, "OrdersByCustomer"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  r = Run({"--view-package=" + package});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Out.find("report OrdersByCustomer"), std::string::npos) << r.Out;
  r = Run({"--unpack-package=" + package, dir_ + "/unpacked"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(Exists(dir_ + "/unpacked/OrdersByCustomer.lrf"));
}

TEST_F(VessaRun, ARunNeverChangesTheDatabase) {
  // The statement that returns no rows is refused, and what it did is
  // rolled back with the run's transaction.
  TRun r = RunTemplate(kLinesTemplate, dir_ + "/out", {kLinesQuery, "Gone=DELETE FROM order_lines"});
  EXPECT_EQ(r.Status, 1);
  TADOConnection conn;
  conn.SetConnectionString(Connection());
  TADOQuery q;
  q.SetConnection(&conn);
  q.SetSQL("SELECT COUNT(*) AS n FROM order_lines");
  q.Open();
  EXPECT_GT(q.FieldByName("n")->AsInteger(), 0);
}

TEST_F(VessaRun, WarnsOfQueriesAndParametersNothingUses) {
  TRun r = RunTemplate(kLinesTemplate, dir_ + "/out",
                       {kLinesQuery, "Spare=SELECT id FROM customers", "Other=SELECT id FROM orders WHERE id = :nothere"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("does not use the query Spare"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find(":nothere"), std::string::npos) << r.Err;
  EXPECT_EQ(r.Err.find("does not use the query Lines"), std::string::npos) << r.Err;
}

TEST_F(VessaRun, LinksAtTheOutputNamesAreReplacedNotFollowed) {
  const std::string out = dir_ + "/out";
  ::mkdir(out.c_str(), 0755);
  const std::string victim = dir_ + "/victim";
  WriteFileBytes(victim, "someone else's file");
  for (const char* ext : {".lhp", ".pdf", ".txt", ".csv", ".rtf", ".xlsx", ".html", ".mht"})
    ASSERT_EQ(::symlink(victim.c_str(), (out + "/order-lines" + ext).c_str()), 0);
  TRun r = RunTemplate(kLinesTemplate, out, {kLinesQuery});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadFileBytes(victim), "someone else's file");
  for (const char* ext : {".lhp", ".pdf", ".txt", ".csv", ".rtf", ".xlsx", ".html", ".mht"}) {
    struct stat st;
    ASSERT_EQ(::lstat((out + "/order-lines" + ext).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << ext;
  }
  // Nothing of the run is left beside its outputs.
  size_t pages = 0;
  EXPECT_EQ(OutputsBesidePages(out, &pages), 8u);  // .lhp, .pdf, .txt, .csv, .rtf, .xlsx, .html, .mht
  EXPECT_EQ(pages, 17u);  // and the JPEG picture of each page
}

// What a run writes when its output and errors go to a terminal: a pseudo
// terminal, read until the program closes it.
std::string RunOnTerminal(const std::vector<std::string>& args, int* status) {
  std::vector<std::string> all{VESSA_RUN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::execv(VESSA_RUN, argv.data());
    ::_exit(127);
  }
  std::string out;
  if (pid < 0) return out;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  ::close(master);
  int st = 0;
  ::waitpid(pid, &st, 0);
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

TEST_F(VessaRun, ProgressShowsOnATerminalOnly) {
  int status = -1;
  const std::string shown =
      RunOnTerminal({"--format", "all", kLinesTemplate, Connection(), dir_ + "/tty", kLinesQuery}, &status);
  ASSERT_EQ(status, 0) << shown;
  // The last count of each step stays on its line; the pages are counted
  // while they are built and again while each output is written.
  const TRun plain = RunTemplate(kLinesTemplate, dir_ + "/plain", {kLinesQuery});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  const size_t at = plain.Out.find(": ") + 2;
  const std::string pages = plain.Out.substr(at, plain.Out.find(' ', at) - at);
  ASSERT_GT(std::stoi(pages), 0) << plain.Out;
  for (const std::string& line : {"order-lines.lrf: built " + pages + " page(s)",
                                  "order-lines.pdf: exported " + pages + " of " + pages + " page(s)",
                                  "order-lines.txt: exported " + pages + " of " + pages + " page(s)",
                                  "order-lines.csv: exported " + pages + " of " + pages + " page(s)"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  // Into files nothing of it: no counts, no carriage returns, no terminal
  // controls.
  EXPECT_EQ(plain.Err.find("page(s)"), std::string::npos) << plain.Err;
  EXPECT_EQ(plain.Err.find_first_of("\r\033"), std::string::npos) << plain.Err;
}

TEST_F(VessaRun, ATextObjectFarWiderThanItsPageExportsOnlyThePage) {
  const std::string normal = dir_ + "/normal";
  ASSERT_EQ(RunTemplate(kLinesTemplate, normal, {kLinesQuery}).Status, 0);
  std::string wide = ChangedTemplate("order-lines.lrf", [](TvrReport& r) {
    for (int i = 0; i < r.Pages[0].ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(r.Pages[0].ObjectList[i])) m->SetWidth(503000000);
  });
  const std::string out = dir_ + "/wide";
  TRun r = RunTemplate(wide, out, {kLinesQuery});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const int64_t normalSize = FileSize(normal + "/order-lines.txt");
  for (const char* ext : {".txt", ".csv"})
    EXPECT_LT(FileSize(out + "/order-lines" + ext), 8 * normalSize) << ext;
}

// A page footer that starts a new page after it prints would start one on
// every page it closes: the run stops with the reason naming the band
// (where it recursed until the stack ran out, exit 139), and writes nothing.
TEST_F(VessaRun, APageFooterThatStartsANewPageIsAnErrorNamingIt) {
  bool hadFooter = false;
  std::string looping = ChangedTemplate("order-lines.lrf", [&](TvrReport& r) {
    for (int i = 0; i < r.Pages[0].ObjectList.Count(); ++i)
      if (auto* b = dynamic_cast<TvrBandView*>(r.Pages[0].ObjectList[i]); b && b->GetBandType() == btPageFooter) {
        b->Flags |= bfOnFirstPage | bfOnLastPage | bfFormNewPage;
        b->Name = "EveryPageFooter";
        hadFooter = true;
      }
  });
  ASSERT_TRUE(hadFooter) << "the sample has no page footer";
  const std::string out = dir_ + "/looping";
  TRun r = RunTemplate(looping, out, {kLinesQuery});
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("page footer EveryPageFooter"), std::string::npos) << r.Err;
  EXPECT_FALSE(Exists(out));
}

// The outputs are written only when asked for: without --format the
// prepared pages and the PDF, with it exactly the outputs it names (the
// prepared pages too only when named), with "all" every one but the RTF
// table, a JPEG picture for each page among them.
TEST_F(VessaRun, WritesTheOutputsItsFormatListNames) {
  struct TCase {
    std::vector<std::string> Format;  // the --format option, if any
    std::set<std::string> Files;      // what the output folder holds afterwards
    bool JpegPages;                   // and a picture of each page
  };
  const std::set<std::string> every{"order-lines.lhp", "order-lines.pdf",  "order-lines.txt",  "order-lines.csv",
                                    "order-lines.rtf", "order-lines.xlsx", "order-lines.html", "order-lines.mht"};
  const TCase cases[] = {
      {{}, {"order-lines.lhp", "order-lines.pdf"}, false},
      {{"--format", "pdf"}, {"order-lines.pdf"}, false},
      {{"--format", "lhp"}, {"order-lines.lhp"}, false},
      {{"--format", "CSV, txt"}, {"order-lines.csv", "order-lines.txt"}, false},
      {{"--format", "all"}, every, true},
      {{"--format", "rtftable,all"}, [&] {
         auto s = every;
         s.insert("order-lines_table.rtf");
         return s;
       }(), true},
  };
  int n = 0;
  for (const TCase& c : cases) {
    const std::string out = dir_ + "/formats" + std::to_string(n++);
    std::vector<std::string> args = c.Format;
    for (const std::string& a : {kLinesTemplate, Connection(), out, kLinesQuery}) args.push_back(a);
    const TRun r = Run(args);
    ASSERT_EQ(r.Status, 0) << r.Err;
    std::set<std::string> files;
    int jpegs = 0;
    for (const std::string& f : Entries(out)) {
      if (f.rfind("order-lines_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".jpg" &&
          f.find_first_not_of("0123456789", 12) == f.size() - 4)
        ++jpegs;
      else
        files.insert(f);
    }
    EXPECT_EQ(files, c.Files) << (c.Format.empty() ? "no --format" : c.Format[1]);
    if (c.JpegPages) {
      TvrReport check;
      check.LoadPreparedReport(out + "/order-lines.lhp");
      EXPECT_EQ(jpegs, check.EMFPages->Count());
    } else {
      EXPECT_EQ(jpegs, 0);
    }
  }
  // A thread count that is no number of threads is refused before anything
  // runs.
  for (const char* bad : {"-1", "two", "", "1x"}) {
    const TRun wrong = Run({"--threads", bad, "--format", "pdf", kLinesTemplate, Connection(), dir_ + "/refused",
                            kLinesQuery});
    EXPECT_EQ(wrong.Status, 2) << bad;
    EXPECT_NE(wrong.Err.find("--threads takes a number"), std::string::npos) << wrong.Err;
  }
  // A name that is no output is refused before anything runs.
  const TRun bad = Run({"--format", "pdf,lhpx", kLinesTemplate, Connection(), dir_ + "/refused", kLinesQuery});
  EXPECT_EQ(bad.Status, 2);
  EXPECT_NE(bad.Err.find("not an export format: lhpx"), std::string::npos) << bad.Err;
  EXPECT_FALSE(Exists(dir_ + "/refused"));
}

// The RTF table export is written only when named: one RTF table holding
// the report's texts, here beside the prepared pages.
TEST_F(VessaRun, WritesTheRtfTableWhenNamed) {
  const std::string out = dir_ + "/table";
  TRun r = Run({"--format", "rtftable,lhp", kLinesTemplate, Connection(), out, kLinesQuery});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string rtf = ReadFileBytes(out + "/order-lines_table.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\r\n{\\fonttbl", 0), 0u);
  EXPECT_NE(rtf.find("\\trowd "), std::string::npos);
  // The first prepared page's paper (A4) and margins, in twips.
  EXPECT_NE(rtf.find("\r\n\\paperw11907\\paperh16840\\margl"), std::string::npos);
  EXPECT_EQ(rtf.substr(rtf.size() - 3), "}\r\n");
  EXPECT_FALSE(FileExists(out + "/order-lines.pdf"));
  EXPECT_TRUE(FileExists(out + "/order-lines.lhp"));
}

// A template whose dialog page carries its own queries needs no query
// argument: they run over the run's connection (inside its transaction),
// with the stored choices of the page's controls as bound parameters.
TEST_F(VessaRun, ATemplateWithItsOwnQueriesNeedsNoQueryArgument) {
  const std::string out = dir_ + "/period";
  TRun run = RunTemplate(kSamples + "reports/customer-period.lrf", out, {});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string text = ReadFileBytes(out + "/customer-period.txt");
  EXPECT_NE(text.find("20,602.60"), std::string::npos) << text;
  // Two arguments are still too few.
  EXPECT_EQ(Run({kSamples + "reports/customer-period.lrf", Connection()}).Status, 2);
}

// A template holding a grid table: a header row of plain cells (printed on
// each page, as any object outside a band) and a row given to a master data
// band over the orders, so the run prints one row of cells per order.
TEST_F(VessaRun, BuildsATemplateHoldingAGridTable) {
  TvrReport r;
  TvrPage& page = r.Pages.Add();
  Engine().CurReport = &r;
  auto* grid = page.AddObject(std::make_unique<TOstraGrideView>());
  grid->Name = "GridTable1";
  grid->SetBounds(20, 40, 257, 97);
  TRMGridEx& g = grid->Grid();
  g.SetRowCount(3);
  g.Cells(1, 1)->SetText("Order");
  g.Cells(2, 1)->SetText("Customer");
  g.Cells(1, 2)->SetText("[Orders.\"id\"]");
  g.Cells(2, 2)->SetText("No.[Orders.\"customer_id\"]");
  auto band = std::make_unique<TGridBand>();
  band->Band = std::make_unique<TvrBandView>();
  band->Band->SetBandType(btMasterData);
  band->Band->FormatText = "Orders";
  band->FirstRow = band->LastRow = 2;
  grid->AddBand(2, std::move(band));
  const std::string file = dir_ + "/grid-table.lrf";
  r.SaveToFile(file);
  const std::string out = dir_ + "/grid";
  TRun run = RunTemplate(file, out, {"Orders=SELECT id, customer_id FROM orders ORDER BY id"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string text = ReadFileBytes(out + "/grid-table.txt");
  EXPECT_NE(text.find("Customer"), std::string::npos) << text;
  // One row of cells per order.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  size_t orders = 0;
  sqlite3_exec(db, "SELECT COUNT(*) FROM orders", [](void* n, int, char** v, char**) {
    *static_cast<size_t*>(n) = std::stoul(v[0]);
    return 0;
  }, &orders, nullptr);
  sqlite3_close(db);
  size_t rows = 0;
  for (size_t at = text.find("No."); at != std::string::npos; at = text.find("No.", at + 1)) ++rows;
  EXPECT_EQ(rows, orders);
  EXPECT_GT(orders, 10u);
}

// With no room for prepared pages in memory every page but one waits in the
// spill file, through both passes of "page N of M": the saved pages and the
// exports are the very bytes of a run that holds them all (the PDF but for
// its date and file id).
TEST_F(VessaRun, PagesKeptOnDiskGiveTheSameOutputs) {
  const std::string held = dir_ + "/held", spilled = dir_ + "/spilled";
  ASSERT_EQ(RunTemplate(kLinesTemplate, held, {kLinesQuery}).Status, 0);
  TRun r = Run({"--page-memory", "0", "--format", "all", kLinesTemplate, Connection(), spilled, kLinesQuery});
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const char* ext : {".lhp", ".txt", ".csv"})
    EXPECT_EQ(ReadFileBytes(held + "/order-lines" + ext), ReadFileBytes(spilled + "/order-lines" + ext)) << ext;
  auto stable = [](std::string pdf) {
    for (const char* key : {"/CreationDate (", "/ModDate (", "/ID [("})
      for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        pdf.erase(at, pdf.find(')', at) - at);
    return pdf;
  };
  EXPECT_EQ(stable(ReadFileBytes(held + "/order-lines.pdf")), stable(ReadFileBytes(spilled + "/order-lines.pdf")));
  for (const char* bad : {"-1", "many", ""}) {
    TRun wrong = Run({"--page-memory", bad, kLinesTemplate, Connection(), dir_ + "/wrong", kLinesQuery});
    EXPECT_EQ(wrong.Status, 2) << bad;
    EXPECT_NE(wrong.Err.find("--page-memory"), std::string::npos) << wrong.Err;
  }
}

// Over a driver that steps through the result the query is fetched beside
// the build, which walks its rows as they come. A run steps where its string
// names no StepAPI unless a column of its queries has no declared type (the
// expression's amount), which only the whole result types as a number.
// Either way the outputs are those of a run that reads the whole result
// first.
TEST_F(VessaRun, AQueryFetchedBesideTheBuildGivesTheSameOutputs) {
  const std::string declared = "Lines=SELECT id, order_id, product, price AS amount FROM order_lines ORDER BY id";
  for (const std::string& query : {declared, kLinesQuery}) {
    const std::string whole = dir_ + "/whole", chosen = dir_ + "/chosen", beside = dir_ + "/beside";
    TRun first = Run({"--format", "lhp,txt,csv", kLinesTemplate, Connection() + ";StepAPI=0", whole, query});
    ASSERT_EQ(first.Status, 0) << first.Err;
    TRun second = Run({"--format", "lhp,txt,csv", kLinesTemplate, Connection(), chosen, query});
    ASSERT_EQ(second.Status, 0) << second.Err;
    TRun third = Run({"--format", "lhp,txt,csv", kLinesTemplate, Connection() + ";StepAPI=1", beside, query});
    ASSERT_EQ(third.Status, 0) << third.Err;
    for (const char* ext : {".lhp", ".txt", ".csv"}) {
      const std::string bytes = ReadFileBytes(whole + "/order-lines" + ext);
      EXPECT_FALSE(bytes.empty()) << ext;
      EXPECT_EQ(bytes, ReadFileBytes(chosen + "/order-lines" + ext)) << ext << " " << query;
      if (query == declared) EXPECT_EQ(bytes, ReadFileBytes(beside + "/order-lines" + ext)) << ext;
    }
    std::filesystem::remove_all(whole);
    std::filesystem::remove_all(chosen);
    std::filesystem::remove_all(beside);
  }
}

// The PDF, text and CSV exports share one walk of the pages; each writes the
// very bytes a run of that format alone writes (the PDF but for its date and
// file id), over pages held in memory and over pages kept on disk.
TEST_F(VessaRun, ExportsSharingOneWalkWriteWhatEachWritesAlone) {
  auto stable = [](std::string pdf) {
    for (const char* key : {"/CreationDate (", "/ModDate (", "/ID [("})
      for (size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        pdf.erase(at, pdf.find(')', at) - at);
    return pdf;
  };
  for (const char* memory : {"64", "0"}) {
    const std::string together = dir_ + "/together" + memory;
    TRun all = Run({"--page-memory", memory, "--format", "csv,pdf,txt,lhp", kLinesTemplate, Connection(), together,
                    kLinesQuery});
    ASSERT_EQ(all.Status, 0) << all.Err;
    for (const char* ext : {"pdf", "txt", "csv"}) {
      const std::string alone = dir_ + "/alone-" + ext + memory;
      TRun one = Run({"--page-memory", memory, "--format", std::string(ext) + ",lhp", kLinesTemplate, Connection(), alone, kLinesQuery});
      ASSERT_EQ(one.Status, 0) << one.Err;
      const std::string file = std::string("/order-lines.") + ext;
      EXPECT_EQ(stable(ReadFileBytes(together + file)), stable(ReadFileBytes(alone + file))) << ext << " " << memory;
      EXPECT_EQ(ReadFileBytes(together + "/order-lines.lhp"), ReadFileBytes(alone + "/order-lines.lhp"));
    }
  }
}

// A run killed while it writes a large export leaves the old outputs whole.
TEST_F(VessaRun, ARunKilledMidwayLeavesTheOldOutputsWhole) {
  const std::string out = dir_ + "/out";
  ASSERT_EQ(RunTemplate(kLinesTemplate, out, {kLinesQuery}).Status, 0);
  std::vector<std::string> old;
  for (const char* ext : {".lhp", ".txt", ".csv"}) old.push_back(ReadFileBytes(out + "/order-lines" + ext));
  // Forty times the lines: the text export runs for a while.
  const std::string big =
      "Lines=WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40) "
      "SELECT l.id, l.order_id, l.product, CAST(l.qty * l.price AS REAL) AS amount FROM order_lines l, n "
      "ORDER BY n.k, l.id";
  const std::string log = dir_ + "/killed";
  pid_t pid = Start({"--format", "all", kLinesTemplate, Connection(), out, big}, log);
  // Wait until the text export is being written in the run's private folder.
  bool writing = false;
  for (int i = 0; i < 3000 && !writing; ++i) {
    for (const std::string& e : Entries(out))
      if (e.rfind(".vessa-run-", 0) == 0)
        for (const std::string& f : Entries(out + "/" + e))
          if (f.rfind(".order-lines.txt.", 0) == 0) writing = true;
    if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  TRun r = Wait(pid, log);
  EXPECT_TRUE(writing) << "the run ended before its text export was seen";
  EXPECT_EQ(r.Status, 128 + SIGKILL);
  int i = 0;
  for (const char* ext : {".lhp", ".txt", ".csv"})
    EXPECT_TRUE(ReadFileBytes(out + "/order-lines" + ext) == old[i++]) << ext << " was changed";
  // The killed run's private folder is left behind, and the next run into
  // the folder removes it.
  EXPECT_EQ(StagingFolders(out).size(), 1u);
  EXPECT_EQ(RunTemplate(kLinesTemplate, out, {kLinesQuery}).Status, 0);
  EXPECT_TRUE(StagingFolders(out).empty());
}

// SIGTERM, SIGINT or SIGHUP while a run writes: its private folder goes
// with it, the old outputs stay, and the run ends by the signal.
TEST_F(VessaRun, AStoppedRunRemovesItsPrivateFolder) {
  const std::string big =
      "Lines=WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40) "
      "SELECT l.id, l.order_id, l.product, CAST(l.qty * l.price AS REAL) AS amount FROM order_lines l, n "
      "ORDER BY n.k, l.id";
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string out = dir_ + "/stopped" + std::to_string(sig);
    ASSERT_EQ(RunTemplate(kLinesTemplate, out, {kLinesQuery}).Status, 0);
    const std::string oldText = ReadFileBytes(out + "/order-lines.txt");
    const std::string log = dir_ + "/stopped-log" + std::to_string(sig);
    pid_t pid = Start({"--format", "all", kLinesTemplate, Connection(), out, big}, log);
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      for (const std::string& e : StagingFolders(out))
        for (const std::string& f : Entries(out + "/" + e))
          if (f.rfind(".order-lines.txt.", 0) == 0) writing = true;
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, sig);
    TRun r = Wait(pid, log);
    EXPECT_TRUE(writing) << "the run ended before its text export was seen";
    EXPECT_EQ(r.Status, 128 + sig) << r.Err;
    EXPECT_TRUE(StagingFolders(out).empty()) << "signal " << sig;
    EXPECT_TRUE(ReadFileBytes(out + "/order-lines.txt") == oldText) << "signal " << sig;
  }
}

// What a run does with the private folders it finds in its output folder:
// those whose owner is gone go, those of a run that may still write stay.
TEST_F(VessaRun, StagingFoldersLeftBehindAreRemovedOnlyWhenTheirOwnerIsGone) {
  const std::string out = dir_ + "/shared";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  // This test's own process: a run that still goes on.
  // Files of /proc tell no size: read as a stream.
  auto procText = [](const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto field22 = [&](pid_t pid) {
    std::string stat = procText("/proc/" + std::to_string(pid) + "/stat");
    std::string rest = stat.substr(stat.rfind(')') + 2);
    for (int k = 3; k < 22; ++k) rest = rest.substr(rest.find(' ') + 1);
    return rest.substr(0, rest.find(' '));
  };
  std::string boot = procText("/proc/sys/kernel/random/boot_id");
  while (!boot.empty() && boot.back() == '\n') boot.pop_back();
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  const std::string me = std::to_string(::getpid()), myStart = field22(::getpid());
  // A process that has ended: its pid names nobody (or, reused, another start).
  pid_t ended = -1;
  char truePath[] = "/bin/true";
  char* trueArgs[] = {truePath, nullptr};
  ASSERT_EQ(posix_spawn(&ended, truePath, nullptr, nullptr, trueArgs, environ), 0);
  ::waitpid(ended, nullptr, 0);
  auto marker = [&](const std::string& pid, const std::string& start, const std::string& b, const std::string& h) {
    return "vessa-run-staging 1\npid " + pid + "\nstart " + start + "\nboot " + b + "\nhost " + h + "\n";
  };
  const struct {
    const char* Name;
    std::string Marker;  // empty: none
    int AgeSeconds;
    bool Kept;
  } cases[] = {
      {".vessa-run-Gone01", marker(std::to_string(ended), "1", boot, host), 0, false},
      {".vessa-run-Reuse1", marker(me, "1", boot, host), 0, false},
      {".vessa-run-Boot01", marker(me, myStart, "00000000-1111-2222-3333-444444444444", host), 0, false},
      {".vessa-run-Alive1", marker(me, myStart, boot, host), 7200, true},
      {".vessa-run-Other1", marker(std::to_string(ended), "1", boot, "another-machine.example"), 7200, true},
      {".vessa-run-Fresh1", "", 0, true},      // being made right now
      {".vessa-run-Stale1", "", 7200, false},  // unmarked and untouched for long
      {".vessa-run-Junk01", "pid 1\n", 0, true},     // a marker not ours counts as none
      {".vessa-run-Junk02", "pid 1\n", 7200, false},
      {".vessa-run-short", marker(std::to_string(ended), "1", boot, host), 7200, true},  // not a staging name
      {"vessa-run-Gone02", marker(std::to_string(ended), "1", boot, host), 7200, true},
  };
  for (const auto& c : cases) {
    const std::string f = out + "/" + c.Name;
    ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
    WriteFileBytes(f + "/order-lines.pdf", std::string(100000, 'x'));
    WriteFileBytes(f + "/.old-order-lines.txt", "old");
    if (!c.Marker.empty()) WriteFileBytes(f + "/.owner", c.Marker);
    if (c.AgeSeconds > 0) {
      const time_t then = ::time(nullptr) - c.AgeSeconds;
      struct timeval tv[2] = {{then, 0}, {then, 0}};
      ASSERT_EQ(::utimes(f.c_str(), tv), 0);
    }
  }
  // A link at a staging name is never followed.
  const std::string elsewhere = dir_ + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  WriteFileBytes(elsewhere + "/keep.txt", "keep");
  WriteFileBytes(elsewhere + "/.owner", marker(std::to_string(ended), "1", boot, host));
  ASSERT_EQ(::symlink(elsewhere.c_str(), (out + "/.vessa-run-Link01").c_str()), 0);

  TRun r = RunTemplate(kLinesTemplate, out, {kLinesQuery});
  ASSERT_EQ(r.Status, 0) << r.Err;
  for (const auto& c : cases) {
    EXPECT_EQ(Exists(out + "/" + c.Name), c.Kept) << c.Name;
    if (c.Kept) EXPECT_TRUE(Exists(out + "/" + c.Name + "/order-lines.pdf")) << c.Name;
  }
  EXPECT_TRUE(Exists(out + "/.vessa-run-Link01"));
  EXPECT_EQ(ReadFileBytes(elsewhere + "/keep.txt"), "keep");
  // The run's own folder went with it; the outputs are in place.
  EXPECT_TRUE(Exists(out + "/order-lines.pdf"));
  EXPECT_EQ(StagingFolders(out).size(), 6u);  // the five kept at such names, and the link
}

// Eight runs at once into one folder: every output is whole and is the
// output of one of them.
TEST_F(VessaRun, EightConcurrentRunsIntoOneFolder) {
  const int kRuns = 8;
  std::vector<std::string> queries;
  for (int i = 0; i < kRuns; ++i)
    queries.push_back("Lines=SELECT id, order_id, product, CAST(qty * price AS REAL) AS amount FROM order_lines "
                      "WHERE id > " + std::to_string(i * 40) + " ORDER BY id");
  // What each run writes alone.
  std::vector<std::string> texts, csvs;
  for (int i = 0; i < kRuns; ++i) {
    std::string solo = dir_ + "/solo" + std::to_string(i);
    ASSERT_EQ(RunTemplate(kLinesTemplate, solo, {queries[i]}).Status, 0);
    texts.push_back(ReadFileBytes(solo + "/order-lines.txt"));
    csvs.push_back(ReadFileBytes(solo + "/order-lines.csv"));
  }
  const std::string out = dir_ + "/shared";
  std::vector<pid_t> pids;
  for (int i = 0; i < kRuns; ++i)
    pids.push_back(
        Start({"--format", "all", kLinesTemplate, Connection(), out, queries[i]}, dir_ + "/run" + std::to_string(i)));
  for (int i = 0; i < kRuns; ++i) {
    TRun r = Wait(pids[i], dir_ + "/run" + std::to_string(i));
    EXPECT_EQ(r.Status, 0) << r.Err;
  }
  auto oneOf = [](const std::string& bytes, const std::vector<std::string>& all) {
    for (const std::string& a : all)
      if (a == bytes) return true;
    return false;
  };
  EXPECT_TRUE(oneOf(ReadFileBytes(out + "/order-lines.txt"), texts));
  EXPECT_TRUE(oneOf(ReadFileBytes(out + "/order-lines.csv"), csvs));
  TvrReport check;
  EXPECT_TRUE(check.EMFPages != nullptr);
  EXPECT_NO_THROW(check.LoadPreparedReport(out + "/order-lines.lhp"));
  EXPECT_EQ(OutputsBesidePages(out), 8u);  // .lhp, .pdf, .txt, .csv, .rtf, .xlsx, .html, .mht
}

// The chart sample over the sample database: the customers' Chinese names,
// written into SQLite and read back through the ODBC layer, reach the
// chart's captions in the prepared pages unchanged, beside the template's
// own "其他" for the rest, and the five largest amounts come first.
TEST_F(VessaRun, ChartCaptionsKeepTheDatabasesChineseText) {
  const std::string out = dir_ + "/amounts";
  const std::string query = ReadFileBytes(kSamples + "reports/amounts-by-customer.queries");
  TRun run = RunTemplate(kSamples + "reports/amounts-by-customer.lrf", out, {query.substr(0, query.find('\n'))});
  ASSERT_EQ(run.Status, 0) << run.Err;
  TvrReport check;
  check.LoadPreparedReport(out + "/amounts-by-customer.lhp");
  check.EMFPages->BuildPage(0);
  int charts = 0;
  for (auto& v : check.EMFPages->Pages(0).Page->Objects) {
    auto* chart = dynamic_cast<TvrChartView*>(v.get());
    if (!chart) continue;
    ++charts;
    EXPECT_NE(chart->Memo[0].find(Utf8ToCp936("金龙食品;")), AnsiString::npos) << Cp936ToUtf8(chart->Memo[0]);
    ASSERT_TRUE(chart->BuildChart());
    ASSERT_EQ(chart->Chart.SeriesCount(), 1);
    std::vector<std::string> labels;
    for (const TChartValue& p : chart->Chart.Series[0]->Values) labels.push_back(Cp936ToUtf8(p.Label));
    EXPECT_EQ(labels, (std::vector<std::string>{"Blue Harbor Ltd", "金龙食品", "红星机械厂", "长江物流", "新世纪文具", "其他"}));
  }
  EXPECT_EQ(charts, 2);
}

// A highlight on Value given to the cross-tab's cell template reaches the
// prepared pages and the PDF of the main job (its cells framed all round,
// as the PDF fills only a whole frame): a cell shows the highlight
// exactly when its own value is above the limit, the totals (their own
// templates) never. The first page is drawn by poppler for a person to look
// at (<build>/tool/cross-tab-highlight.png).
TEST_F(VessaRun, ACrossTabCellsHighlightOnValueReachesThePdf) {
  const std::string tmpl = kSamples + "reports/sales-by-month.lrf";
  TvrReport r;
  ASSERT_TRUE(r.LoadFromFile(tmpl));
  TvrMemoView* cell = nullptr;
  for (int i = 0; i < r.Pages[0].ObjectList.Count(); ++i) {
    TvrView* v = r.Pages[0].ObjectList[i];
    if (v->Name.rfind("CellMemo", 0) == 0) cell = dynamic_cast<TvrMemoView*>(v);
    // Every cell framed on all sides: the PDF fills only a whole frame.
    if (v->ClassName() == std::string_view("TvrCrossView")) v->SetPropertyValue("InternalFrame", Variant(true));
  }
  ASSERT_TRUE(cell);
  cell->HighlightStr = "Value > 10000";
  cell->Highlight.FillColor = clYellow;
  const std::string file = dir_ + "/highlighted.lrf";
  r.SaveToFile(file);
  const std::string out = dir_ + "/highlighted";
  const std::string query = ReadFileBytes(kSamples + "reports/sales-by-month.queries");
  std::vector<std::string> args{"--format", "pdf,lhp", file, Connection(), out, query.substr(0, query.find('\n'))};
  TRun run = Run(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  TvrReport check;
  check.LoadPreparedReport(out + "/highlighted.lhp");
  int high = 0, low = 0;
  for (int p = 0; p < check.EMFPages->Count(); ++p) {
    check.EMFPages->BuildPage(p);
    for (auto& v : check.EMFPages->Pages(p).Page->Objects) {
      auto* m = dynamic_cast<TvrMemoView*>(v.get());
      if (!m || m->Memo.Count() != 1) continue;
      std::string text = m->Memo[0];
      text.erase(std::remove(text.begin(), text.end(), ','), text.end());
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      if (text.empty() || *end || text.find('.') == std::string::npos) continue;  // the amounts have two decimals
      if (m->FillColor == 0xC0C0C0 || m->FillColor == 0xF5F5F5) {
        EXPECT_NE(m->FillColor, clYellow);
        continue;  // a total
      }
      const bool yellow = m->FillColor == clYellow;
      EXPECT_EQ(yellow, value > 10000) << text;
      ++(yellow ? high : low);
    }
  }
  EXPECT_GT(high, 5);
  EXPECT_GT(low, 20);
  // Poppler's picture of the first page has the yellow fill.
  const std::string png = dir_ + "/highlight";
  ASSERT_EQ(std::system(("pdftoppm -png -r 60 -f 1 -l 1 '" + out + "/highlighted.pdf' '" + png + "'").c_str()), 0);
  TBitmap picture;
  TMemoryStream bytes(ReadFileBytes(png + "-1.png"));
  picture.LoadFromPng(bytes);
  int yellowPixels = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (picture.Pixel(x, y) == clYellow) ++yellowPixels;
  EXPECT_GT(yellowPixels, 100);
  WriteFileBytes(std::string(VESSA_BINARY_DIR) + "/tool/cross-tab-highlight.png", ReadFileBytes(png + "-1.png"));
}

// The tools' answers about an output: a match of `pattern` in the output of
// `command`, empty when there is none.
std::vector<std::string> ToolMatch(const std::string& command, const std::string& pattern) {
  const std::string out = vr::testing::ShellOutput(command).Out;
  std::smatch m;
  std::vector<std::string> r;
  if (std::regex_search(out, m, std::regex(pattern)))
    for (size_t i = 1; i < m.size(); ++i) r.push_back(m[i].str());
  return r;
}

// Every paper gives PDF pages of its own size in points, whatever its
// orientation, and the objects keep their places on the paper: a framed text
// reaching near the right margin has its frame and its text within half a
// point of where the prepared page puts them, and the JPEG page is the whole
// page with that frame's right edge in it.
TEST_F(VessaRun, PdfPagesAreTheirPapersSizeWithTheObjectsInPlace) {
  struct TPaper {
    const char* Name;
    int Id, Width, Height;  // tenths of a millimetre, portrait
    uint8_t Orientation;
    int PointsWide, PointsHigh;
  };
  const TPaper papers[] = {{"a4", 9, 2100, 2970, 0, 595, 842},     {"a4-landscape", 9, 2100, 2970, 1, 842, 595},
                           {"letter", 1, 2159, 2794, 0, 612, 792}, {"a3", 8, 2970, 4200, 0, 842, 1191},
                           {"a5", 11, 1480, 2100, 0, 420, 595}};
  const double pointsPerPixel = 72 / kDesignPixelsPerInch;
  for (const TPaper& paper : papers) {
    SCOPED_TRACE(paper.Name);
    const std::string name = paper.Name;
    {
      TvrReport r;
      TvrPage& p = r.Pages.Add();
      p.SetPaper(paper.Id, paper.Width, paper.Height, paper.Orientation, kDefaultBin);
      p.pgMargins = TRect{40, 40, 40, 40};
      const int width = p.PrnInfo.PageWidth;
      vr::testing::TemplateBand(p, btMasterData, Bounds(40, 100, width - 80, 40), "Band1", "One");
      vr::testing::TemplateText(p, Bounds(53, 103, width - 53 - 43, 31), "Paper [One.\"n\"]", "Memo1")->FrameTyp = frAll;
      r.SaveToFile(dir_ + "/" + name + ".lrf");
    }
    const std::string out = dir_ + "/" + name;
    TRun run = Run({"--format", "pdf,jpg,lhp", dir_ + "/" + name + ".lrf", Connection(), out, "One=SELECT 7 AS n"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    TvrReport check;
    check.LoadPreparedReport(out + "/" + name + ".lhp");
    check.EMFPages->BuildPage(0);
    const TvrEMFPage& page = check.EMFPages->Pages(0);
    TvrMemoView* memo = nullptr;
    for (auto& v : page.Page->Objects)
      if (auto* m = dynamic_cast<TvrMemoView*>(v.get())) memo = m;
    ASSERT_NE(memo, nullptr);
    const std::string pdf = out + "/" + name + ".pdf";

    EXPECT_EQ(ToolMatch("pdfinfo '" + pdf + "'", R"(Page size:\s+(\S+) x (\S+) pts)"),
              (std::vector<std::string>{std::to_string(paper.PointsWide), std::to_string(paper.PointsHigh)}));

    // The frame as the page content strokes it (top-left origin, y down).
    const std::string plain = dir_ + "/" + name + "-plain.pdf";
    ASSERT_EQ(std::system(("qpdf --qdf --object-streams=disable '" + pdf + "' '" + plain + "'").c_str()), 0);
    std::smatch rect;
    const std::string content = ReadFileBytes(plain);
    ASSERT_TRUE(std::regex_search(content, rect, std::regex(R"((-?\d+) (-?\d+) (\d+) (\d+) re S)")));
    const double fx = std::stod(rect[1]), fy = std::stod(rect[2]), fw = std::stod(rect[3]), fh = std::stod(rect[4]);
    EXPECT_NEAR(fx, memo->Left * pointsPerPixel, 0.5);
    EXPECT_NEAR(fy, memo->Top * pointsPerPixel, 0.5);
    EXPECT_NEAR(fx + fw, (memo->Left + memo->Width) * pointsPerPixel, 0.5);
    EXPECT_NEAR(fy + fh, (memo->Top + memo->Height) * pointsPerPixel, 0.5);

    // The text where its line starts on the paper, inside its frame.
    std::vector<std::string> word =
        ToolMatch("pdftotext -bbox '" + pdf + "' -",
                  R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">Paper</word>)re");
    ASSERT_EQ(word.size(), 4u);
    EXPECT_NEAR(std::stod(word[0]), (memo->Left + memo->GapX) * pointsPerPixel, 0.5);
    EXPECT_GT(std::stod(word[1]), fy);
    EXPECT_LT(std::stod(word[3]), fy + fh);

    // The JPEG page: the whole page, the frame's right edge dark in it.
    EXPECT_EQ(ToolMatch("jpeginfo '" + out + "/" + name + "_1.jpg'", R"((\d+) x\s+(\d+))"),
              (std::vector<std::string>{std::to_string(page.PrnInfo.PageWidth), std::to_string(page.PrnInfo.PageHeight)}));
    TBitmap jpeg;
    TMemoryStream bytes(ReadFileBytes(out + "/" + name + "_1.jpg"));
    jpeg.LoadFromJpeg(bytes);  // libjpeg
    const TColor edge = jpeg.Pixel(memo->Left + memo->Width, memo->Top + memo->Height / 2);
    EXPECT_LT(GetRValue(edge) + GetGValue(edge) + GetBValue(edge), 3 * 128);
    const TColor outside = jpeg.Pixel(memo->Left + memo->Width + 3, memo->Top + memo->Height / 2);
    EXPECT_GT(GetRValue(outside) + GetGValue(outside) + GetBValue(outside), 3 * 200);
  }
}

// A text object reading right to left, in Hebrew and Arabic with a field's
// number in it: the main job's PDF holds its words in visual order, so
// poppler reads each word in its own order, and its word boxes show the
// letters drawn from right to left and the number left of the Hebrew word
// that comes before it in the text (the paragraph runs from the right); the
// JPEG page is kept for a look.
TEST_F(VessaRun, RightToLeftTextIsWrittenInVisualOrder) {
  {
    TvrReport r;
    TvrPage& p = r.Pages.Add();
    p.SetPaper(kPaperA4, 2100, 2970, 0, kDefaultBin);
    vr::testing::TemplateBand(p, btMasterData, Bounds(40, 100, 680, 40), "Band1", "One");
    TvrMemoView* m =
        vr::testing::TemplateText(p, Bounds(53, 103, 600, 31), Utf8ToCp936("שלום [One.\"n\"] مرحبا بالعالم"), "Memo1");
    m->Font.Name = "Arial";
    m->Font.Size = 16;
    m->Alignment = alRight;
    m->Flags |= mfRTLReading;
    r.SaveToFile(dir_ + "/rtl.lrf");
  }
  const std::string out = dir_ + "/rtl";
  TRun run = Run({"--format", "pdf,jpg", dir_ + "/rtl.lrf", Connection(), out, "One=SELECT 7 AS n"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string pdf = out + "/rtl.pdf";
  const std::string text = ToolMatch("pdftotext '" + pdf + "' -", R"(([\s\S]*))").at(0);
  for (const char* word : {"שלום", "7", "مرحبا", "بالعالم"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " is missing from\n" << text;
  auto left = [&](const std::string& word) {
    std::vector<std::string> box = ToolMatch("pdftotext -bbox '" + pdf + "' -",
                                             "<word xMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
    return box.empty() ? -1.0 : std::stod(box[0]);
  };
  // The boxes list each word's characters as they stand from left to right.
  const double hebrew = left("םולש"), number = left("7"), arabic = left("ابحرم");
  ASSERT_GE(hebrew, 0) << ToolMatch("pdftotext -bbox '" + pdf + "' -", R"(([\s\S]*))").at(0);
  ASSERT_GE(number, 0);
  ASSERT_GE(arabic, 0);
  EXPECT_LT(number, hebrew);  // read from the right: the Hebrew word first
  EXPECT_LT(arabic, number);
  EXPECT_TRUE(Exists(out + "/rtl_1.jpg"));
  std::error_code ec;
  std::filesystem::copy_file(out + "/rtl_1.jpg", std::string(VESSA_BINARY_DIR) + "/vessa-run-rtl.jpg",
                             std::filesystem::copy_options::overwrite_existing, ec);
}

// Every sample report: each PDF page is its paper in points, each JPEG page
// the whole page at the page's pixel size, and the framed object that reaches
// furthest right has its right frame line in the picture; no object lies
// closer than 10 mm to the paper's edges.
TEST_F(VessaRun, SamplePagesAreWholeWithinTheirMargins) {
  const char* reports[] = {"orders-by-customer", "customer-orders", "order-lines", "order-status", "order-receipts",
                           "sales-by-month", "customer-period", "amounts-by-customer", "customer-letters"};
  const int margin = int(100 * kDesignPixelsPerInch / 254);  // 10 mm
  int framed = 0;  // pages whose right frame line was looked at
  for (const char* report : reports) {
    SCOPED_TRACE(report);
    std::vector<std::string> args{"--format", "pdf,jpg,lhp", kSamples + "reports/" + report + ".lrf", Connection(),
                                  dir_ + "/" + report};
    const std::string queries = ReadFileBytes(kSamples + "reports/" + report + ".queries");
    for (size_t at = 0, end; at < queries.size(); at = end + 1) {
      end = queries.find('\n', at);
      if (end == std::string::npos) end = queries.size();
      if (end > at) args.push_back(queries.substr(at, end - at));
    }
    TRun run = Run(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string out = dir_ + "/" + report + "/" + report;
    EXPECT_EQ(ToolMatch("pdfinfo '" + out + ".pdf'", R"(Page size:\s+(\S+) x (\S+) pts)"),
              (std::vector<std::string>{"595", "842"}));
    TvrReport check;
    check.LoadPreparedReport(out + ".lhp");
    for (int i = 0; i < check.EMFPages->Count(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      check.EMFPages->BuildPage(i);
      const TvrEMFPage& page = check.EMFPages->Pages(i);
      const int width = page.PrnInfo.PageWidth, height = page.PrnInfo.PageHeight;
      TBitmap jpeg;
      TMemoryStream bytes(ReadFileBytes(out + "_" + std::to_string(i + 1) + ".jpg"));
      jpeg.LoadFromJpeg(bytes);  // libjpeg
      EXPECT_EQ(jpeg.Width(), width);
      EXPECT_EQ(jpeg.Height(), height);
      TvrView* rightmost = nullptr;
      for (auto& v : page.Page->Objects) {
        if (v->ObjectType == gtBand || v->Width <= 0 || v->Height <= 0) continue;
        EXPECT_GE(v->Left, margin) << v->Name;
        EXPECT_GE(v->Top, margin) << v->Name;
        EXPECT_LE(v->Left + v->Width, width - margin) << v->Name;
        EXPECT_LE(v->Top + v->Height, height - margin) << v->Name;
        if ((v->FrameTyp & frRight) && (!rightmost || v->Left + v->Width > rightmost->Left + rightmost->Width))
          rightmost = v.get();
      }
      if (!rightmost) continue;
      const TColor edge = jpeg.Pixel(rightmost->Left + rightmost->Width, rightmost->Top + rightmost->Height / 2);
      EXPECT_LT(GetRValue(edge) + GetGValue(edge) + GetBValue(edge), 3 * 160) << rightmost->Name;
      ++framed;
    }
  }
  EXPECT_GE(framed, 9);
}

}  // namespace
