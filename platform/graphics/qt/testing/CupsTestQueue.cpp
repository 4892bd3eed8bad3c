// The CUPS PDF queue of the printing tests.
#include "platform/graphics/qt/testing/CupsTestQueue.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <thread>

// Gives printing tests a working CUPS queue whose output lands in PDF files. Start takes a lock
// shared by all test processes, brings up cupsd if none answers and adds the queue if it is
// missing. Stop undoes only what this object did, as its flags and cupsd_ record. After printing,
// WaitForOutput finds the file by job title, and JobOption asks the scheduler which options the
// job carried. Shell commands run under a time limit, so a hung tool cannot block a test for good.
extern char** environ;

namespace vr::testing {
namespace fs = std::filesystem;
namespace {

constexpr const char* kPpd = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char* kTurnFile = "/tmp/vessa-cups-test.lock";

// Zero means success; a command cut off by the time limit counts as failed.
int RunQuiet(const std::string& cmd) { return std::system(("timeout 20 " + cmd + " >/dev/null 2>&1").c_str()); }

bool SchedulerRunning() {
  // Goes by the scheduler's answer, not by a process, so a cupsd that is still starting counts as
  // not running.
  const std::string state = TCupsTestQueue::Capture("lpstat -r");
  return state.find("is running") != std::string::npos && state.find("not") == std::string::npos;
}

// The newest PDF that cups-pdf wrote whose name holds `title`.
fs::path FindOutput(const std::string& title) {
  // HOME may be unset, which puts a null in the list for the check below to skip.
  for (const char* dir : std::initializer_list<const char*>{"/root/PDF", "/var/spool/cups-pdf", getenv("HOME")}) {
    if (!dir || !fs::exists(dir)) continue;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      // The title may be any part of the name, so tests need distinctive ones: "Report" also
      // matches "Report2.pdf".
      if (it->path().extension() == ".pdf" && it->path().filename().string().find(title) != std::string::npos)
        return it->path();
    }
  }
  return {};
}

}  // namespace

std::string TCupsTestQueue::Capture(const std::string& cmd) {
  std::string out;
  // The exit status is not passed on: a failing command gives whatever it printed, perhaps
  // nothing.
  if (FILE* p = popen(("timeout 20 " + cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool TCupsTestQueue::Start(std::string& whyNot) {
  // A repeated Start keeps the lock it has. Opening the file again would make a second, separate
  // lock and wait on the first forever.
  if (lock_ < 0) {
    // O_CLOEXEC keeps cupsd and the shell commands from inheriting the descriptor, which would
    // hold the lock after Stop closes it.
    lock_ = open(kTurnFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
  }
  if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf")) {
    whyNot = "CUPS or its PDF back end is not installed (scripts/install-deps installs them)";
    return false;
  }
  if (!SchedulerRunning()) {
    // With -f cupsd stays in the foreground, so the spawned pid is the scheduler itself and Stop
    // can signal and reap it.
    char arg0[] = "/usr/sbin/cupsd", arg1[] = "-f";
    char* argv[] = {arg0, arg1, nullptr};
    // Zero after a failed spawn skips the wait below and leaves Stop nothing to kill.
    if (posix_spawn(&cupsd_, arg0, nullptr, nullptr, argv, environ) != 0) cupsd_ = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
    while (cupsd_ && !SchedulerRunning() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!SchedulerRunning()) {
      whyNot = "cupsd could not be started, or did not answer within " + std::to_string(kBoundSeconds) +
               " s (not root?)";
      return false;
    }
  }
  // A queue that already exists is used but not marked as added, so Stop leaves it in place.
  if (Capture("lpstat -v").find(kQueue) == std::string::npos) {
    if (RunQuiet(std::string("lpadmin -p ") + kQueue + " -E -v cups-pdf:/ -m " + kPpd) != 0) {
      whyNot = "the PDF queue could not be added";
      return false;
    }
    addedQueue_ = true;
  }
  return true;
}

bool TCupsTestQueue::AddTrayQueue(std::string& whyNot) {
  const std::string script = std::string(VESSA_SOURCE_DIR) + "/scripts/cups-tray-queue";
  const int rc = RunQuiet("bash '" + script + "' start");
  if (rc != 0) {
    whyNot = "scripts/cups-tray-queue could not set up the queue of two trays";
    return false;
  }
  addedTrayQueue_ = true;
  return true;
}

std::vector<std::string> TCupsTestQueue::JobOption(const std::string& title, const std::string& option) {
  std::vector<std::pair<int, std::string>> found;
  cups_job_t* jobs = nullptr;
  // Asks for the jobs of all queues and users, finished ones included, as a short job may be done
  // by now.
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i) {
    if (!jobs[i].title || title != jobs[i].title) continue;
    // The job list carries no options, so each matching job is queried by its id.
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobs[i].id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    std::string value;
    // cupsDoRequest frees the request; only the response is freed here.
    if (ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
      if (ipp_attribute_t* a = ippFindAttribute(response, option.c_str(), IPP_TAG_ZERO))
        if (const char* v = ippGetString(a, 0, nullptr)) value = v;
      ippDelete(response);
    }
    found.emplace_back(jobs[i].id, value);
  }
  cupsFreeJobs(n, jobs);
  // Job ids rise with time, so sorting by id puts the oldest first.
  std::sort(found.begin(), found.end());
  std::vector<std::string> values;
  for (auto& f : found) values.push_back(f.second);
  return values;
}

void TCupsTestQueue::Stop() {
  // Queues go while the scheduler still runs, since lpadmin needs it, and the lock goes last so
  // that the next process does not meet a half-removed setup. The resets make a second Stop, such
  // as the destructor's, harmless.
  if (addedTrayQueue_)
    RunQuiet("bash '" + std::string(VESSA_SOURCE_DIR) + "/scripts/cups-tray-queue' stop");
  addedTrayQueue_ = false;
  if (addedQueue_) RunQuiet(std::string("lpadmin -x ") + kQueue);
  addedQueue_ = false;
  if (cupsd_ > 0) {
    kill(cupsd_, SIGTERM);
    waitpid(cupsd_, nullptr, 0);
  }
  cupsd_ = 0;
  if (lock_ >= 0) close(lock_);  // the turn passes on
  lock_ = -1;
}

int TCupsTestQueue::PdfPages(const fs::path& pdf) {
  const std::string info = Capture("pdfinfo '" + pdf.string() + "'");
  const size_t at = info.find("Pages:");
  // Skips the 6 characters of "Pages:"; atoi passes over the spaces, so "Pages:   3" gives 3.
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

fs::path TCupsTestQueue::WaitForOutput(const std::string& title) {
  // One deadline covers both waits, for the file to appear and for it to become readable.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBoundSeconds);
  fs::path pdf = FindOutput(title);
  while (pdf.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pdf = FindOutput(title);
  }
  if (pdf.empty()) return pdf;
  // cups-pdf may still be writing: wait until the file reads.
  while (PdfPages(pdf) < 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return pdf;
}

}  // namespace vr::testing
