// vessa-run: the command-line main job. It prepares report templates over a
// database reached through the ODBC layer, saves the prepared pages (.lhp)
// and exports each report to PDF, text and CSV.
//
//   vessa-run
//       every bundled sample report over the bundled sample database, into
//       ./vessa-output
//   vessa-run TEMPLATE CONNECTION OUTPUT-FOLDER NAME=SELECT... [NAME=SELECT...]
//       one template; each NAME=SELECT ... becomes a data set of that name
//       that the template's bands and fields name. A query with a :param
//       parameter takes it from the nearest earlier query that has a field
//       of that name (master and detail).
//   --pdf NAME=VALUE (before the other arguments, repeatable)
//       an option of the PDF export (protection, permissions, document
//       information); passwords come from the environment.
//   --set NAME=VALUE (before the other arguments, repeatable)
//       sets a report property that the template does not carry
//       (PrintIfEmpty, ShowProgress, Title, ...) on every report run.
//   --help
//       prints the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrReport.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReportBuild.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrTextExport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

using namespace vr;

namespace {

struct Query {
  AnsiString Name;
  AnsiString Sql;
};

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: vessa-run [--set NAME=VALUE]...\n"
               "       vessa-run [--set NAME=VALUE]... TEMPLATE CONNECTION OUTPUT-FOLDER NAME=SELECT... [NAME=SELECT...]\n"
               "       vessa-run --help\n"
               "  Without a template: every bundled sample report over the sample database, into ./vessa-output.\n"
               "  CONNECTION: an ADO or ODBC connection string, e.g. \"Driver=SQLite3;Database=sales.db\"\n"
               "  NAME=SELECT ...: a data set of that name for the template's bands and fields; a :param\n"
               "    takes its value from the nearest earlier query with a field of that name.\n"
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
               "    VESSA_PDF_OWNER_PASSWORD and VESSA_PDF_USER_PASSWORD.\n");
}

std::string U(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

// A report property given with --set.
struct Setting {
  AnsiString Name, Value;
};

// One of the names, compared without regard to case; its index or -1.
int IndexOfName(const AnsiString& value, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (SameText(value, n)) return i;
    ++i;
  }
  return -1;
}

// Sets a published property of the report by name. False with the reason
// for an unknown name or a value the property does not take. A Dataset
// names one of the run's data sets (none in the sample run).
// A yes/no value: 1, 0, True or False.
bool ReadFlag(const AnsiString& v, bool& target, std::string& error) {
  const int k = IndexOfName(v, {"0", "False", "1", "True"});
  if (k < 0) {
    error = "not a yes/no value (1, 0, True, False): " + U(v);
    return false;
  }
  target = k >= 2;
  return true;
}

bool ApplySetting(TvrReport& r, const Setting& s, const std::vector<TvrDataset*>& sources, std::string& error) {
  const AnsiString& n = s.Name;
  const AnsiString& v = s.Value;
  auto flag = [&](bool& target) { return ReadFlag(v, target, error); };
  struct Flag {
    const char* Name;
    bool TvrReport::*Field;
  };
  static const Flag kFlags[] = {{"PrintIfEmpty", &TvrReport::PrintIfEmpty},
                                {"ShowProgress", &TvrReport::ShowProgress},
                                {"GrayedButtons", &TvrReport::GrayedButtons},
                                {"MDIPreview", &TvrReport::MDIPreview},
                                {"ModalPreview", &TvrReport::ModalPreview},
                                {"ModifyPrepared", &TvrReport::ModifyPrepared},
                                {"ShowPrintDialog", &TvrReport::ShowPrintDialog},
                                {"StoreInDFM", &TvrReport::StoreInDFM},
                                {"RebuildPrinter", &TvrReport::RebuildPrinter},
                                {"CanWriteReport", &TvrReport::CanWriteReport}};
  for (const Flag& f : kFlags)
    if (SameText(n, f.Name)) return flag(r.*f.Field);
  if (SameText(n, "DoublePassReport") || SameText(n, "DoublePass")) {
    bool on = false;
    if (!flag(on)) return false;
    r.DoublePassReport = on ? 0xFFFF : 0;
    return true;
  }
  if (SameText(n, "Title")) {
    r.Title = v;
    return true;
  }
  if (SameText(n, "InitialZoom")) {
    const int k = IndexOfName(v, {"pzDefault", "pzPageWidth", "pzOnePage", "pzTwoPages"});
    if (k < 0) error = "InitialZoom takes pzDefault, pzPageWidth, pzOnePage or pzTwoPages: " + U(v);
    else r.InitialZoom = static_cast<TvrPreviewZoom>(k);
    return k >= 0;
  }
  if (SameText(n, "ReportType")) {
    const int k = IndexOfName(v, {"rtSimple", "rtMultiple"});
    if (k < 0) error = "ReportType takes rtSimple or rtMultiple: " + U(v);
    else r.ReportType = static_cast<TvrReportType>(k);
    return k >= 0;
  }
  if (SameText(n, "PreviewButtons")) {
    TvrPreviewButtons set = 0;
    size_t from = 0;
    while (from <= v.size()) {
      size_t comma = v.find(',', from);
      if (comma == AnsiString::npos) comma = v.size();
      const AnsiString item = Trim(v.substr(from, comma - from));
      if (!item.empty()) {
        const int k = IndexOfName(item, {"pbZoom", "pbLoad", "pbSave", "pbPrint", "pbFind", "pbHelp", "pbExit", "pbPageSetup"});
        if (k < 0) {
          error = "not a preview button: " + U(item);
          return false;
        }
        set = static_cast<TvrPreviewButtons>(set | (1u << k));
      }
      from = comma + 1;
    }
    r.PreviewButtons = set;
    return true;
  }
  if (SameText(n, "Dataset")) {
    for (TvrDataset* d : sources)
      if (SameText(d->Name(), v)) {
        r.Dataset = d;
        return true;
      }
    error = "Dataset names none of the run's data sets: " + U(v);
    return false;
  }
  error = "not a report property that can be set: " + U(n);
  return false;
}

bool ParseSetting(const std::string& arg, Setting& s) {
  const size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  s.Name = Utf8ToCp936Lossy(arg.substr(0, eq));
  s.Value = Utf8ToCp936Lossy(arg.substr(eq + 1));
  return true;
}

bool ParseQuery(const std::string& arg, Query& q) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  q.Name = Utf8ToCp936Lossy(arg.substr(0, eq));
  q.Sql = Utf8ToCp936Lossy(arg.substr(eq + 1));
  return !Trim(q.Sql).empty();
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

// Runs one report: prepares it, saves its pages and exports it. Returns the
// exit status (0 success).
int RunReport(const AnsiString& templateFile, const AnsiString& connection, const AnsiString& outFolder,
              const std::vector<Query>& queries, const std::vector<Setting>& settings,
              const std::vector<Setting>& pdfOptions) {
  if (!FileExists(templateFile)) {
    std::fprintf(stderr, "vessa-run: template not found: %s\n", U(templateFile).c_str());
    return 1;
  }
  if (!ForceDirectories(outFolder)) {
    std::fprintf(stderr, "vessa-run: cannot create the output folder %s\n", U(outFolder).c_str());
    return 1;
  }
  auto owner = std::make_unique<TDataModule>();
  owner->SetName("ReportData");
  auto* conn = new TADOConnection(owner.get());
  conn->SetName("Connection");
  conn->SetConnectionString(connection);
  try {
    conn->Open();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-run: %s\n", U(e.what()).c_str());
    return 1;
  }
  std::vector<TADOQuery*> opened;
  std::vector<TvrDataset*> sources;
  for (const Query& q : queries) {
    auto* query = new TADOQuery(owner.get());
    query->SetName("OstraHidden__Real_" + q.Name);
    query->SetConnection(conn);
    query->SetSQL(q.Sql);
    for (const AnsiString& param : ParameterNames(q.Sql)) {
      for (auto it = opened.rbegin(); it != opened.rend(); ++it)
        if ((*it)->FindField(param)) {
          auto* src = new TDataSource(owner.get());
          src->SetName("OstraHidden__DataSource_" + q.Name);
          src->SetDataSet(*it);
          query->SetDataSource(src);
          break;
        }
      if (query->DataSource()) break;
    }
    auto* source = new TvrDBDataSet(owner.get());
    source->SetName(q.Name);
    source->SetDataSet(query);
    try {
      query->Open();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vessa-run: query %s: %s\n", U(q.Name).c_str(), U(e.what()).c_str());
      return 1;
    }
    opened.push_back(query);
    sources.push_back(source);
  }

  auto* report = new TvrReport(owner.get());
  report->SetName("Report");
  if (!report->LoadFromFile(templateFile)) {
    std::fprintf(stderr, "vessa-run: cannot load the template %s: %s\n", U(templateFile).c_str(),
                 U(Engine().LoadErrorText).c_str());
    return 1;
  }
  for (const Setting& s : settings) {
    std::string error;
    if (!ApplySetting(*report, s, sources, error)) {
      std::fprintf(stderr, "vessa-run: --set %s: %s\n", U(s.Name).c_str(), error.c_str());
      return 2;
    }
  }
  if (!report->PrepareReport()) {
    std::fprintf(stderr, "vessa-run: the report %s was not built:\n%s\n", U(templateFile).c_str(),
                 U(Engine().LoadErrorText).c_str());
    return 1;
  }
  AnsiString base = IncludeTrailingPathDelimiter(outFolder) + ChangeFileExt(ExtractFileName(templateFile), "");
  try {
    report->SavePreparedReport(base + ".lhp");
    TOstraFrPDFExport pdf;
    pdf.ShowDialog = false;
    for (const Setting& o : pdfOptions) {
      std::string error;
      ApplyPdfOption(pdf, o, error);  // checked before the run
    }
    if (const char* pw = std::getenv(kPdfOwnerPasswordVar)) pdf.OwnerPassword = Utf8ToCp936Lossy(pw);
    if (const char* pw = std::getenv(kPdfUserPasswordVar)) pdf.UserPassword = Utf8ToCp936Lossy(pw);
    if (pdf.ProtectionIneffective())
      std::fprintf(stderr, "vessa-run: warning: %s.pdf: %s\n", U(ExtractFileName(base)).c_str(),
                   U(LoadLocaleStr(kPdfNoProtectionWarning)).c_str());
    AnsiString pdfFile = base + ".pdf";
    report->ExportTo(pdf, pdfFile);
    TvrTextExport text;
    text.ShowDialog = false;
    AnsiString textFile = base + ".txt";
    report->ExportTo(text, textFile);
    TvrCSVExport csv;
    csv.ShowDialog = false;
    AnsiString csvFile = base + ".csv";
    report->ExportTo(csv, csvFile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-run: %s\n", U(e.what()).c_str());
    return 1;
  }
  std::printf("  %s: %d page(s) -> %s.lhp, .pdf, .txt, .csv\n", U(ExtractFileName(templateFile)).c_str(), report->EMFPages->Count(),
              U(base).c_str());
  return 0;
}

// The queries file beside a sample template: NAME=SELECT ... lines.
std::vector<Query> ReadQueries(const AnsiString& file) {
  std::vector<Query> r;
  std::ifstream in(DiskPath(file));
  std::string line;
  while (std::getline(in, line)) {
    Query q;
    if (ParseQuery(line, q)) r.push_back(q);
  }
  return r;
}

AnsiString SamplesFolder() {
  // The build puts the sample data in <build>/samples, beside <build>/tool.
  AnsiString here = ProgramFolder();
  return ExtractFilePath(ExcludeTrailingPathDelimiter(here)) + "samples/";
}

}  // namespace

int main(int argc, char** argv) {
  StartEngine();
  RegisterMemoView();
  RegisterBandView();
  // Options come before the other arguments.
  std::vector<Setting> settings;
  std::vector<Setting> pdfOptions;
  int first = 1;
  while (first < argc && std::strncmp(argv[first], "--", 2) == 0) {
    const std::string option = argv[first];
    if (option == "--help") {
      Usage(stdout);
      return 0;
    }
    Setting s;
    if (option == "--pdf") {
      TOstraFrPDFExport probe;
      std::string error;
      if (first + 1 >= argc || !ParseSetting(argv[first + 1], s)) {
        std::fprintf(stderr, "vessa-run: --pdf takes NAME=VALUE\n");
        Usage(stderr);
        return 2;
      }
      if (!ApplyPdfOption(probe, s, error)) {
        std::fprintf(stderr, "vessa-run: --pdf %s: %s\n", U(s.Name).c_str(), error.c_str());
        return 2;
      }
      pdfOptions.push_back(s);
      first += 2;
      continue;
    }
    if (option != "--set" || first + 1 >= argc || !ParseSetting(argv[first + 1], s)) {
      std::fprintf(stderr, option == "--set" ? "vessa-run: --set takes NAME=VALUE\n" : "vessa-run: unknown option %s\n",
                   option.c_str());
      Usage(stderr);
      return 2;
    }
    // The name and the value are checked before anything runs (a Dataset
    // only once the data sets exist).
    TvrReport probe(nullptr);
    std::string error;
    if (!SameText(s.Name, "Dataset") && !ApplySetting(probe, s, {}, error)) {
      std::fprintf(stderr, "vessa-run: --set %s: %s\n", U(s.Name).c_str(), error.c_str());
      return 2;
    }
    settings.push_back(s);
    first += 2;
  }
  argc -= first - 1;
  argv += first - 1;
  if (argc == 1) {
    AnsiString samples = SamplesFolder();
    AnsiString db = samples + "sales.db";
    if (!FileExists(db)) {
      std::fprintf(stderr, "vessa-run: the sample database %s is missing (build the project first)\n",
                   U(db).c_str());
      return 1;
    }
    AnsiString out = IncludeTrailingPathDelimiter(GetCurrentDir()) + "vessa-output";
    std::printf("Vessa Reports engine %d: sample reports over %s\nOutput folder: %s\n", kVessaInterfaceVersion,
                U(db).c_str(), U(out).c_str());
    int status = 0;
    for (const char* name : {"orders-by-customer", "customer-orders", "order-lines"}) {
      AnsiString tmpl = samples + "reports/" + name + ".lrf";
      status |= RunReport(tmpl, "Driver=SQLite3;Database=" + db, out, ReadQueries(ChangeFileExt(tmpl, ".queries")),
                          settings, pdfOptions);
    }
    return status;
  }
  if (argc < 5) {
    Usage(stderr);
    return 2;
  }
  std::vector<Query> queries;
  for (int i = 4; i < argc; ++i) {
    Query q;
    if (!ParseQuery(argv[i], q)) {
      std::fprintf(stderr, "vessa-run: not a named query (NAME=SELECT ...): %s\n", argv[i]);
      Usage(stderr);
      return 2;
    }
    queries.push_back(q);
  }
  return RunReport(FromDiskPath(argv[1]), Utf8ToCp936Lossy(argv[2]), FromDiskPath(argv[3]), queries, settings, pdfOptions);
}
