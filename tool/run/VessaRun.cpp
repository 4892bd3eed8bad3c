// vessa-run: the command-line main job. It prepares report templates over a
// database reached through the ODBC layer, saves the prepared pages (.lhp)
// and exports each report to text and CSV.
//
//   vessa-run
//       every bundled sample report over the bundled sample database, into
//       ./vessa-output
//   vessa-run [--dataset=NAME] TEMPLATE CONNECTION OUTPUT-FOLDER NAME=SELECT... [NAME=SELECT...]
//       one template; each NAME=SELECT ... becomes a data set of that name
//       that the template's bands and fields name. A query with a :param
//       parameter takes it from the nearest earlier query that has a field
//       of that name (master and detail). --dataset=NAME makes that query
//       the report's own data set: a master band that names none walks it,
//       and bare field names ("[product]") resolve through it.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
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

void Usage() {
  std::fprintf(stderr,
               "usage: vessa-run\n"
               "       vessa-run [--dataset=NAME] TEMPLATE CONNECTION OUTPUT-FOLDER NAME=SELECT... [NAME=SELECT...]\n"
               "  --dataset=NAME: the named query is the report's own data set\n"
               "  CONNECTION: an ADO or ODBC connection string, e.g. \"Driver=SQLite3;Database=sales.db\"\n");
}

std::string U(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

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
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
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

// Runs one report: prepares it, saves its pages and exports it. Returns the
// exit status (0 success).
int RunReport(const AnsiString& templateFile, const AnsiString& connection, const AnsiString& outFolder,
              const std::vector<Query>& queries, const AnsiString& ownDataSet = AnsiString()) {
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
  TvrDBDataSet* own = nullptr;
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
    if (!ownDataSet.empty() && SameText(q.Name, ownDataSet)) own = source;
  }
  if (!ownDataSet.empty() && !own) {
    std::fprintf(stderr, "vessa-run: --dataset names no query: %s\n", U(ownDataSet).c_str());
    return 2;
  }

  auto* report = new TvrReport(owner.get());
  report->SetName("Report");
  if (!report->LoadFromFile(templateFile)) {
    std::fprintf(stderr, "vessa-run: cannot load the template %s: %s\n", U(templateFile).c_str(),
                 U(Engine().LoadErrorText).c_str());
    return 1;
  }
  report->Dataset = own;
  if (!report->PrepareReport()) {
    std::fprintf(stderr, "vessa-run: the report %s was not built:\n%s\n", U(templateFile).c_str(),
                 U(Engine().LoadErrorText).c_str());
    return 1;
  }
  AnsiString base = IncludeTrailingPathDelimiter(outFolder) + ChangeFileExt(ExtractFileName(templateFile), "");
  try {
    report->SavePreparedReport(base + ".lhp");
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
  std::printf("  %s: %d page(s) -> %s.lhp, .txt, .csv\n", U(ExtractFileName(templateFile)).c_str(), report->EMFPages->Count(),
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
  InstallObjectKinds();
  StartEngine();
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
      status |= RunReport(tmpl, "Driver=SQLite3;Database=" + db, out, ReadQueries(ChangeFileExt(tmpl, ".queries")));
    }
    return status;
  }
  AnsiString ownDataSet;
  int first = 1;
  if (std::string(argv[1]).rfind("--dataset=", 0) == 0) {
    ownDataSet = Utf8ToCp936Lossy(std::string(argv[1]).substr(10));
    ++first;
  }
  if (argc < first + 4 || (first > 1 && ownDataSet.empty())) {
    Usage();
    return 2;
  }
  std::vector<Query> queries;
  for (int i = first + 3; i < argc; ++i) {
    Query q;
    if (!ParseQuery(argv[i], q)) {
      std::fprintf(stderr, "vessa-run: not a named query (NAME=SELECT ...): %s\n", argv[i]);
      Usage();
      return 2;
    }
    queries.push_back(q);
  }
  return RunReport(FromDiskPath(argv[first]), Utf8ToCp936Lossy(argv[first + 1]), FromDiskPath(argv[first + 2]), queries,
                   ownDataSet);
}
