// TStagingFolder: see TStagingFolder.h for the marker and the rules of
// removal.
#include "tool/run/TStagingFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/ProcessOwner.h"

namespace vr {
namespace {

constexpr const char* kMarkerVersionKey = "vessa-run-staging";
constexpr int kMarkerVersion = 1;
// The signals that stop a run and are answered by removing its folders.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Removing a folder that the run still writes into can miss a file made in
// the meantime: the removal is tried again this many times.
constexpr int kRemoveAttempts = 50;

// The marker of a staging folder (a plain file only: anything else under
// its name reads as no marker).
std::string ReadSmallFile(const std::string& path) {
  std::string text, why;
  if (!ReadDiskFile(path, text, why, O_NOFOLLOW, 65536)) text.clear();
  return text;
}

const std::string& OwnMarker() {
  static const std::string marker = [] {
    const TProcessOwner& self = ThisProcess();
    return std::string(kMarkerVersionKey) + " " + std::to_string(kMarkerVersion) + "\npid " +
           std::to_string(self.Pid) + "\nstart " + std::to_string(self.Start) + "\nboot " + self.Boot + "\nhost " +
           self.Host + "\n";
  }();
  return marker;
}

// Whether the owner a marker names is gone for sure: Unknown for a marker
// that cannot be read, or whose owner cannot be told from here.
TOwnerState MarkerOwnerState(const std::string& marker) {
  std::istringstream lines(marker);
  std::string line, version, pid, start;
  TProcessOwner owner;
  while (std::getline(lines, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == kMarkerVersionKey) version = value;
    else if (key == "pid") pid = value;
    else if (key == "start") start = value;
    else if (key == "boot") owner.Boot = value;
    else if (key == "host") owner.Host = value;
  }
  auto number = [](const std::string& s, unsigned long long* v) {
    if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *v = std::stoull(s);
    return true;
  };
  if (version != std::to_string(kMarkerVersion) || !number(pid, &owner.Pid) || !number(start, &owner.Start))
    return TOwnerState::Unknown;
  return OwnerState(owner);
}

bool IsStagingName(const char* name) {
  const size_t prefix = std::strlen(TStagingFolder::kPrefix);
  if (std::strncmp(name, TStagingFolder::kPrefix, prefix) != 0 || std::strlen(name) != prefix + 6) return false;
  for (const char* c = name + prefix; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
  return true;
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP) ::rmdir(path);
  else ::unlink(path);
  return 0;  // go on whatever one entry does
}

// Removes a folder and everything in it, never following a link; answers
// whether the folder is gone. Only calls that a stopping thread may make.
bool RemoveTree(const std::string& path) {
  for (int attempt = 0; attempt < kRemoveAttempts; ++attempt) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return false;
    ::nftw(path.c_str(), RemoveEntry, 8, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  }
  struct stat st;
  return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// The folders of this process's runs, removed when a stopping signal comes.
// Made once and never destroyed: the stopping thread may use it while the
// process exits.
struct TRegistry {
  std::mutex Lock;  // held while folders are made, removed or committed into
  std::vector<std::string> Folders;
  int Pipe[2] = {-1, -1};
};
TRegistry& Registry() {
  static TRegistry* r = new TRegistry;
  return *r;
}

void OnStopSignal(int sig) {
  const int saved = errno;
  const unsigned char c = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = ::write(Registry().Pipe[1], &c, 1);
  errno = saved;
}

// The stopping thread: waits for a signal's byte, removes the run's folders
// (after a commit under way is done) and ends the process by the signal.
void StopWatch() {
  TRegistry& r = Registry();
  unsigned char c = 0;
  for (;;) {
    const ssize_t n = ::read(r.Pipe[0], &c, 1);
    if (n == 1) break;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
  r.Lock.lock();  // kept: nothing more is made or committed
  for (const std::string& f : r.Folders) RemoveTree(f);
  const int sig = c;
  ::signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached unless the signal was held off
}

void InstallStopHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    TRegistry& r = Registry();
    if (::pipe2(r.Pipe, O_CLOEXEC) != 0) return;
    // The handler never waits on a full pipe: one byte there is enough.
    ::fcntl(r.Pipe[1], F_SETFL, ::fcntl(r.Pipe[1], F_GETFL) | O_NONBLOCK);
    // The thread takes no stopping signal itself until it is done.
    sigset_t stops, old;
    sigemptyset(&stops);
    for (int s : kStopSignals) sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &old);
    std::thread(StopWatch).detach();
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    for (int s : kStopSignals) {
      struct sigaction was{};
      if (::sigaction(s, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;  // ignored stays ignored
      struct sigaction on{};
      on.sa_handler = OnStopSignal;
      on.sa_mask = stops;
      on.sa_flags = SA_RESTART;
      ::sigaction(s, &on, nullptr);
    }
  });
}

}  // namespace

int TStagingFolder::RemoveLeftBehind(const std::string& folder) {
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (IsStagingName(e->d_name)) names.push_back(e->d_name);
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
    const std::string marker = ReadSmallFile(path + "/" + kMarkerName);
    TOwnerState owner = MarkerOwnerState(marker);
    // No marker (or not ours): left behind once nothing changed in it for long.
    if (marker.compare(0, std::strlen(kMarkerVersionKey), kMarkerVersionKey) != 0)
      owner = std::time(nullptr) - st.st_mtime > kStaleUnmarkedSeconds ? TOwnerState::Gone : TOwnerState::Unknown;
    if (owner == TOwnerState::Gone && RemoveTree(path)) ++removed;
  }
  return removed;
}

TStagingFolder::TStagingFolder(const std::string& folder) {
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  RemoveLeftBehind(base);
  InstallStopHandler();
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  std::string tmpl = base + "/" + kPrefix + "XXXXXX";
  if (!::mkdtemp(tmpl.data())) return;
  const std::string& marker = OwnMarker();
  const int fd = ::open((tmpl + "/" + kMarkerName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::write(fd, marker.data(), marker.size()) == static_cast<ssize_t>(marker.size());
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    const int why = errno;
    RemoveTree(tmpl);
    errno = why;
    return;
  }
  path_ = tmpl;
  r.Folders.push_back(path_);
}

TStagingFolder::~TStagingFolder() {
  if (path_.empty()) return;
  TRegistry& r = Registry();
  std::lock_guard<std::mutex> hold(r.Lock);
  RemoveTree(path_);
  for (auto it = r.Folders.begin(); it != r.Folders.end(); ++it)
    if (*it == path_) {
      r.Folders.erase(it);
      break;
    }
}

TStagingFolder::TNoStop::TNoStop() { Registry().Lock.lock(); }
TStagingFolder::TNoStop::~TNoStop() { Registry().Lock.unlock(); }

}  // namespace vr
