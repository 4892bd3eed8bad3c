// vessa-batch PACKAGE: prepares every report of a report package (the
// server's package as a plain zip, or the package file that the server and
// vessa-run --package write) and writes NAME.lhp beside the package.
// One line per report: prepared, skipped or failed with the reason; the
// errors met on the way go to stderr. Exit status 1 when the package could
// not be read or any report failed, 2 for a wrong command line.
#include <cstdio>
#include <cstring>

#include "platform/rtl/Cp936.h"
#include "tool/batch/TBatchReports.h"

int main(int argc, char** argv) {
  if (argc != 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    std::fprintf(argc == 2 ? stdout : stderr,
                 "usage: vessa-batch PACKAGE\n"
                 "Prepares every report of the package (a zip, or the package file that the report server\n"
                 "and vessa-run --package write) and writes NAME.lhp beside it.\n");
    return argc == 2 ? 0 : 2;
  }
  const vr::batch::TBatchResult r = vr::batch::RunReportPackage(argv[1]);
  for (const auto& m : r.Messages) std::fprintf(stderr, "vessa-batch: %s\n", vr::Cp936ToUtf8Lossy(m).c_str());
  for (const auto& m : r.DataErrors) std::fprintf(stderr, "vessa-batch: %s\n", vr::Cp936ToUtf8Lossy(m).c_str());
  if (!r.PackageError.empty()) {
    std::fprintf(stderr, "vessa-batch: %s: %s\n", argv[1], vr::Cp936ToUtf8Lossy(r.PackageError).c_str());
    return 1;
  }
  static const char* kStates[] = {"prepared", "skipped", "failed"};
  for (const auto& o : r.Reports) {
    std::printf("%s: %s", vr::Cp936ToUtf8Lossy(o.Name).c_str(), kStates[o.State]);
    if (!o.Reason.empty()) std::printf(" (%s)", vr::Cp936ToUtf8Lossy(o.Reason).c_str());
    std::printf("\n");
  }
  if (r.Reports.empty()) std::printf("no report in the package\n");
  return r.AnyFailed() ? 1 : 0;
}
