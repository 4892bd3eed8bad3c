// The report package from the command line: the report server's page
// engine run on a project as one page would run it, and the package's
// layers undone into a folder (the unscrambler for people and scripts).
#include "tool/run/ServerPackage.h"

#include <cstdio>
#include <stdexcept>

#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TEngine.h"
#include "server/TOstraReportEngine.h"
#include "server/TReportPackage.h"
#include "server/TVessaReportsGlobal.h"

namespace vr {

namespace {

std::string U(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

AnsiString Arg(const char* arg) {
  try {
    return Utf8ToCp936(arg);
  } catch (const EEncodingError&) {
    throw std::invalid_argument(std::string("the argument \"") + arg + "\" cannot be converted to the system's text");
  }
}

void List(const std::vector<TZipEntry>& entries) {
  for (const auto& e : entries) std::printf("  %10zu  %s\n", e.Data.size(), U(e.Name).c_str());
}

// The message of an error form, empty for a whole package.
AnsiString ServerErrorOf(const std::vector<TZipEntry>& entries) {
  const std::string& commands = entries.back().Data;
  const size_t at = commands.find("<ErrorMessage>");
  if (commands.find("ServerError=\"True\"") == std::string::npos || at == std::string::npos) return {};
  const size_t from = at + 14;
  return DecodeBase64(commands.substr(from, commands.find("</ErrorMessage>") - from));
}

}  // namespace

int RunServerPackage(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "vessa-run: --package takes PROJECT.ldr OUTPUT-FILE REPORT... [NAME=VALUE]...\n");
    return 2;
  }
  const AnsiString project = Arg(argv[0]);
  const AnsiString output = Arg(argv[1]);
  if (!FileExists(project)) {
    std::fprintf(stderr, "vessa-run: --package: the project %s does not exist\n", argv[0]);
    return 1;
  }
  // The holder as a web application configures it: the project, and the
  // server connection file beside it.
  auto holder = std::make_shared<TVessaReportsGlobal>();
  const AnsiString name = ExtractFileName(project);
  holder->setReportProject(ExtractFileDir(project), name.substr(0, name.size() - ExtractFileExt(name).size()));
  holder->setDataBasePath(ExtractFileDir(project));
  TEngine page;
  page.StartWith(*holder, "localhost", 80);
  for (int i = 2; i < argc; ++i) {
    const AnsiString arg = Arg(argv[i]);
    const size_t eq = arg.find('=');
    if (eq != AnsiString::npos) {
      page.SetReportParam(arg.substr(0, eq), arg.substr(eq + 1));
      continue;
    }
    // The page engine passes over a name its project lacks; asked for on
    // the command line, it is a mistake, and no package is written.
    if (!page.Project() || !page.Project()->FindReportNode(LowerCase(arg))) {
      std::fprintf(stderr, "vessa-run: --package: the project %s has no report %s\n", argv[0], argv[i]);
      return 1;
    }
    page.InsertReport(arg);
  }
  const AnsiString text = page.BuildPackageText();
  WriteFileBytes(output, text);
  const auto entries = ReadReportPackage(text);
  std::printf("Report package %s (%zu bytes of text), %zu entries:\n", argv[1], text.size(), entries.size());
  List(entries);
  const AnsiString error = ServerErrorOf(entries);
  if (!error.empty()) {
    std::fprintf(stderr, "vessa-run: the package carries the server error: %s\n", U(error).c_str());
    return 1;
  }
  return 0;
}

int RunUnpackPackage(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "vessa-run: --unpack-package takes PACKAGE-FILE FOLDER\n");
    return 2;
  }
  const auto entries = ReadReportPackage(ReadFileBytes(Arg(argv[0])));
  const AnsiString folder = IncludeTrailingPathDelimiter(Arg(argv[1]));
  if (!DirectoryExists(folder) && !ForceDirectories(folder))
    throw std::runtime_error(std::string("cannot create the folder ") + argv[1]);
  // ReadReportPackage has refused every name that could leave the folder.
  for (const auto& e : entries) WriteFileBytes(folder + e.Name, e.Data);
  std::printf("Unpacked %zu entries into %s:\n", entries.size(), argv[1]);
  List(entries);
  const AnsiString error = ServerErrorOf(entries);
  if (!error.empty()) std::printf("The package carries the server error: %s\n", U(error).c_str());
  return 0;
}

}  // namespace vr
