// Fuzz target of opening a project file in the project document, and of the
// folder operations over the paths it holds.
//
// The input is a project's XML text; it is written in the file's scrambled
// encoded form (or, when the first byte is 0, the rest is written as the
// file's bytes as they stand) and opened through OpenProject. A file that
// does not open must leave no project open. One that opens is saved over a
// copy and opened again, which must give the same text; then for each
// report and data-source folder path: renaming a folder to itself changes
// nothing but letter case, and renaming it to a fresh name and back
// restores every path.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/TProjectDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {

class TFuzzDocument : public TProjectDocument {
 public:
  TProjectHostLink* GetReportHost() override { return nullptr; }
};

void Check(bool ok) {
  if (!ok) abort();
}

std::vector<AnsiString> Paths(const TOstraXMLNode2* list) {
  std::vector<AnsiString> out;
  if (list)
    for (const auto& child : list->Children) out.push_back(child->GetAttribute("Path"));
  return out;
}

void CheckSamePaths(const std::vector<AnsiString>& after, const std::vector<AnsiString>& before) {
  Check(after.size() == before.size());
  for (size_t j = 0; j < after.size(); ++j) Check(SameText(after[j], before[j]));
}

void CheckRenames(TFuzzDocument& doc, int kind, const TOstraXMLNode2* list) {
  const std::vector<AnsiString> before = Paths(list);
  const AnsiString fresh = "\x01fresh";
  for (size_t i = 0; i < before.size() && i < 8; ++i) {
    const AnsiString folder = before[i];
    Check(doc.PathInUse(folder, kind));
    // Paths that match the folder in another letter case take its case.
    doc.RenameFolderPath(folder, folder, kind);
    CheckSamePaths(Paths(list), before);
    bool freshUsed = false;
    for (const auto& p : before) freshUsed = freshUsed || p.compare(0, fresh.size(), fresh) == 0;
    if (freshUsed || folder.empty()) continue;
    doc.RenameFolderPath(folder, fresh, kind);
    doc.RenameFolderPath(fresh, folder, kind);
    CheckSamePaths(Paths(list), before);
  }
}

// The file the inputs are written to, removed when the run ends.
struct TScratchFile {
  AnsiString Name = "/tmp/vessa-fuzz-project-" + IntToStr(getpid()) + ".ldr";
  ~TScratchFile() { DeleteFile(Name); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratchFile scratch;
  const AnsiString& file = scratch.Name;
  const std::string input(reinterpret_cast<const char*>(data), size);
  WriteFileBytes(file, size > 0 && data[0] == 0 ? input.substr(1) : TOstraXMLParser2::EncodeText(input, true));
  TFuzzDocument doc;
  doc.CurrProjectName = file;
  try {
    doc.OpenProject();
  } catch (const Exception&) {
    Check(!doc.XmlParser && !doc.XmlReportsRoot && !doc.XmlDataSourcesRoot && !doc.XmlParamsRoot &&
          !doc.XmlFunsRoot && doc.GetReportCount() == 0);
    return 0;
  }
  AnsiString text;
  try {
    text = doc.XmlParser->GetXMLText();
  } catch (const Exception&) {
    return 0;  // an attribute with both quote characters cannot be written
  }
  if (doc.SaveProject()) {
    TFuzzDocument again;
    again.CurrProjectName = file;
    again.OpenProject();
    Check(again.GetReportCount() == doc.GetReportCount());
    Check(again.XmlParser->GetXMLText() == doc.XmlParser->GetXMLText());
  }
  CheckRenames(doc, kReportFolders, doc.XmlReportsRoot);
  CheckRenames(doc, kDataSourceFolders, doc.XmlDataSourcesRoot);
  return 0;
}
