// Shared pieces of the data engine tests.
#include "ServerDataFixture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr::test {

// The parser has to be set and loaded before ReadProjectHeader, and the nodes are added only after
// that. The result is a document in memory, so nothing here writes a project file.
std::unique_ptr<TOstraReportEngine> MakeProject(const std::vector<std::pair<std::string, uint8_t>>& params,
                                                const std::vector<TXmlDataSourceRecord>& sources) {
  auto project = std::make_unique<TOstraReportEngine>();
  project->XmlParser = std::make_unique<TOstraXMLParser2>();
  project->XmlParser->SetXMLText(
      "<OstraReports Ostraversion=\"36\"><DataSourceSets/><Reports/><Params/><Functions/></OstraReports>");
  project->ReadProjectHeader();
  for (const auto& [name, type] : params) {
    TXmlParamInfo info;
    info.Name = name;
    info.DisplayName = name;
    info.Type = type;
    // The value is the same text for every parameter, whatever its type.
    info.Value = Variant(AnsiString("declared"));
    project->AddParamNode(info);
  }
  for (const auto& rec : sources) project->AddDataSourceNode(rec);
  return project;
}

// Makes only a name, not the file. The process id separates test programs running side by side and
// the counter separates objects within one: the second object of process 4711 gets
// vessa-server-4711-2.db.
SqliteFile::SqliteFile() {
  static int counter = 0;
  path_ = (std::filesystem::temp_directory_path() /
           ("vessa-server-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".db"))
              .string();
}

SqliteFile::~SqliteFile() { std::filesystem::remove(path_); }

void SqliteFile::Execute(const std::vector<std::string>& statements) const {
  TADOConnection c;
  c.SetConnectionString(ConnectionString());
  c.Open();
  for (const auto& s : statements) c.Execute(s);
  c.Close();
}

// An empty variable counts as unset. mustRun and skip are written only when no string is found, so
// the caller must initialise mustRun. CI has to be exactly "true"; "1" leaves mustRun false.
std::string PostgresOrSkip(std::string& skip, bool& mustRun) {
  const char* cs = std::getenv("VESSA_TEST_PG");
  if (cs && *cs) return cs;
  const char* ci = std::getenv("CI");
  mustRun = ci && std::string(ci) == "true";
  skip = "VESSA_TEST_PG is not set: scripts/test starts the PostgreSQL test server (scripts/postgres-test-server)";
  return {};
}

std::string XmlLint(const std::string& bytes) {
  std::string file = (std::filesystem::temp_directory_path() /
                      ("vessa-packet-" + std::to_string(getpid()) + ".xml"))
                         .string();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // xmllint opens the file.
  std::ofstream(file, std::ios::binary) << bytes;
  testing::TShellRun run = testing::ShellOutput("xmllint --noout " + file + " 2>&1");
  std::filesystem::remove(file);
  if (run.Status == -1) return "xmllint could not start";
  // An empty result means well formed, so a failure that printed nothing needs a text of its own.
  if (run.Status != 0 && run.Out.empty()) run.Out = "xmllint failed";
  return run.Out;
}

}  // namespace vr::test
