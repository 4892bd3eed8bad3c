// The CUPS PDF queue that printing tests print to: starts cupsd when none
// runs and adds the queue when it is missing, and undoes both on Stop. Tests
// skip (with the reason Start gives) when CUPS or its PDF back end is not
// installed or cannot start. Tests in other processes that print take their
// turns: Start waits until no other holds the queue, so none stops the
// scheduler or removes the queue under another's job.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace vr::testing {

class TCupsTestQueue {
 public:
  static constexpr const char* kQueue = "VessaTestPDF";
  ~TCupsTestQueue() { Stop(); }
  // False with the reason when the queue cannot be had.
  bool Start(std::string& whyNot);
  void Stop();

  // The output of a shell command (20 seconds at most), standard error dropped.
  static std::string Capture(const std::string& cmd);
  // The PDF that cups-pdf wrote for the job of that title, once it is
  // complete (pdfinfo reads its page count); empty after 30 seconds.
  static std::filesystem::path WaitForOutput(const std::string& title);
  // The page count pdfinfo gives (-1 when it gives none).
  static int PdfPages(const std::filesystem::path& pdf);

 private:
  pid_t cupsd_ = 0;
  bool addedQueue_ = false;
  int lock_ = -1;  // the turn, held from Start to Stop
};

}  // namespace vr::testing
