// Fuzz target of the one check of a page's roads in the viewer's native
// host (TPageRules): what a page names (a file to write, a report to print,
// a file or address for the desktop's opener, a server address) and the
// arguments of its calls come from the page.
//
// The first byte picks the road (bits 0-1), whether a page is shown (bit 2)
// and whether the step is the page's (bit 3); bit 4 set makes the rest a
// page call instead: its next byte picks the member and each byte pair after
// it an argument (kind, then the length of a text taken from the rest).
// Whatever the bytes: no exception; a file that goes is inside the export
// folder or was asked about, and names an absolute path; an asked step has
// its question and a refused one its reason; a request goes only to the
// page's own server.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/FuzzReader.h"
#include "viewer/control/VessaReportViewerTypeLib.h"
#include "viewer/host/TPageRoads.h"

using fuzzing::Check;
using namespace vr;

namespace {

const TViewerHostSettings& Settings() {
  static const TViewerHostSettings settings = TViewerHostSettings::Make(
      "127.0.0.1:8080", (std::filesystem::temp_directory_path() / ("vessa-fuzz-roads-" + std::to_string(getpid())) /
                         "Exports")
                            .string());
  return settings;
}

void CheckVerdict(const TPageVerdict& v) {
  if (v.Verdict == TExportVerdict::Asked) Check(!v.Question.empty());
  if (v.Verdict == TExportVerdict::Refused) Check(!v.Reason.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<TViewerOrigin> page;
  if (flags & 4) {
    TViewerOrigin origin;
    std::string error;
    Check(ParseOrigin("http://127.0.0.1:8080/sales/reports", origin, error));
    page = origin;
  }
  const TPageRules rules(Settings(), page);
  const std::string& folder = Settings().ExportFolder();
  if (flags & 16) {
    static const int32_t kMembers[] = {formx::kDispExportToFile, formx::kDispVessaReportViewerType,
                                       formx::kDispPrintOstraReport, formx::kDispGetPageCount, formx::kDispCaption, 0};
    if (rest.empty()) return 0;
    const int32_t member = kMembers[static_cast<uint8_t>(rest[0]) % 6];
    TPageCall call;
    size_t at = 1;
    while (at + 1 < rest.size() && call.Args.size() < 6) {
      const uint8_t kind = static_cast<uint8_t>(rest[at]) % 6;
      const size_t length = static_cast<uint8_t>(rest[at + 1]);
      at += 2;
      TPageCallArg a;
      a.ArgKind = static_cast<TPageCallArg::Kind>(kind);
      a.Text = rest.substr(std::min(at, rest.size()), length);
      at += a.Text.size();
      a.Value = a.Text.empty() ? 0 : static_cast<unsigned char>(a.Text[0]);
      call.Args.push_back(a);
    }
    const TPageVerdict v = rules.JudgePageCall(member, call.Args);
    CheckVerdict(v);
    if (v.Verdict != TExportVerdict::Refused && !v.Target.empty()) Check(v.Target[0] == '/');
    return 0;
  }
  TPageReach reach;
  reach.Road = static_cast<TPageRoad>(flags & 3);
  reach.Target = rest;
  reach.ByPage = (flags & 8) != 0;
  const TPageVerdict v = rules.Judge(reach);
  CheckVerdict(v);
  if (v.Verdict == TExportVerdict::Refused) return 0;
  switch (reach.Road) {
    case TPageRoad::File:
      if (v.Target.empty()) break;  // no name: the control asks for one itself
      Check(v.Target[0] == '/');
      // Only a new file inside the folder goes unasked (for a page).
      if (v.Verdict == TExportVerdict::Inside && reach.ByPage)
        Check(v.Target.size() > folder.size() && v.Target.compare(0, folder.size(), folder) == 0 &&
              v.Target[folder.size()] == '/');
      break;
    case TPageRoad::Network: {
      TViewerOrigin origin;
      std::string error;
      Check(ParseOrigin(v.Target, origin, error));
      Check(origin.Host == "127.0.0.1" && origin.Port == 8080);
      break;
    }
    case TPageRoad::Command:
      if (v.Verdict == TExportVerdict::Inside && LooksLikeAddress(v.Target)) {
        TViewerOrigin origin;
        std::string error;
        Check(ParseOrigin(v.Target, origin, error));
      }
      break;
    case TPageRoad::Printer: Check(v.Verdict == TExportVerdict::Inside || page.has_value()); break;
  }
  return 0;
}
