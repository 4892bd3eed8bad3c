// libOstraReportTool.so: the batch run of a report package for other
// programs. Two entries, neither returns anything: the caller learns the
// outcome from the prepared-page files that appear beside the package. What
// went wrong is written to stderr, one line each.
#include <jni.h>

#include <cstdio>
#include <string>

#include "platform/rtl/Cp936.h"
#include "tool/batch/TBatchReports.h"

namespace {

void Run(const std::string& path) noexcept {
  try {
    const vr::batch::TBatchResult r = vr::batch::RunReportPackage(path);
    if (!r.PackageError.empty())
      std::fprintf(stderr, "OstraReportTool: %s: %s\n", path.c_str(), vr::Cp936ToUtf8Lossy(r.PackageError).c_str());
    for (const auto& m : r.Messages) std::fprintf(stderr, "OstraReportTool: %s\n", vr::Cp936ToUtf8Lossy(m).c_str());
    for (const auto& m : r.DataErrors) std::fprintf(stderr, "OstraReportTool: %s\n", vr::Cp936ToUtf8Lossy(m).c_str());
    for (const auto& o : r.Reports)
      if (o.State == vr::batch::TBatchOutcome::Failed)
        std::fprintf(stderr, "OstraReportTool: %s failed: %s\n", vr::Cp936ToUtf8Lossy(o.Name).c_str(),
                     vr::Cp936ToUtf8Lossy(o.Reason).c_str());
  } catch (...) {
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void reportAutoBind(const char* packagePath) {
  Run(packagePath ? std::string(packagePath) : std::string());
}

// The native method reportAutoBind(String) of com.Corvo.report.OstraReportTool.
// The path's bytes reach the file system as they come (UTF-8).
__attribute__((visibility("default"))) JNIEXPORT void JNICALL
Java_com_Corvo_report_OstraReportTool_reportAutoBind(JNIEnv* env, jobject, jstring packagePath) {
  std::string path;
  if (env && packagePath) {
    if (const char* chars = env->GetStringUTFChars(packagePath, nullptr)) {
      path = chars;
      env->ReleaseStringUTFChars(packagePath, chars);
    }
  }
  Run(path);
}
}
