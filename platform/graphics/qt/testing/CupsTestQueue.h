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
#include <vector>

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
  // How long a job's file and the scheduler's start are waited for.
  static constexpr int kBoundSeconds = 60;
  // The PDF that cups-pdf wrote for the job of that title, once it is
  // complete (pdfinfo reads its page count); empty after kBoundSeconds.
  static std::filesystem::path WaitForOutput(const std::string& title);
  // The page count pdfinfo gives (-1 when it gives none).
  static int PdfPages(const std::filesystem::path& pdf);

  // The queue of two paper trays (scripts/cups-tray-queue): "Upper" named
  // "Upper Tray" and "Tray2" named "Second Tray". Added after Start, removed
  // by Stop; false with the reason when it cannot be added.
  static constexpr const char* kTrayQueue = "VessaTestTrays";
  bool AddTrayQueue(std::string& whyNot);
  // The value of a job option (an attribute of the job, such as InputSlot)
  // of every job of that title on the scheduler, the oldest first; a job
  // without the option gives an empty value.
  static std::vector<std::string> JobOption(const std::string& title, const std::string& option);

 private:
  pid_t cupsd_ = 0;
  bool addedQueue_ = false;
  bool addedTrayQueue_ = false;
  int lock_ = -1;  // the turn, held from Start to Stop
};

}  // namespace vr::testing
