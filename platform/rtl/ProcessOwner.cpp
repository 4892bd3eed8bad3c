// Owners of left-behind work: see ProcessOwner.h.
#include "platform/rtl/ProcessOwner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace vr {

namespace {

// A small file of /proc (its size reads as 0, so it is read to its end).
std::string ReadProcFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() > 8192) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// What /proc says of a process: whether it runs (not a zombie), and when it
// started.
TOwnerState ProcessState(unsigned long long pid, unsigned long long* start) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? TOwnerState::Gone : TOwnerState::Unknown;
  char buf[1024];
  ssize_t n;
  do n = ::read(fd, buf, sizeof buf - 1);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return n == 0 ? TOwnerState::Gone : TOwnerState::Unknown;
  buf[n] = '\0';
  // "pid (name) state ppid ...": the name may hold anything, the fields
  // after its last ')' are plain; field 3 is the state, field 22 the start.
  const char* close = std::strrchr(buf, ')');
  if (!close) return TOwnerState::Unknown;
  std::istringstream fields(close + 1);
  std::string state;
  fields >> state;
  std::string f;
  for (int k = 4; k < 22 && fields >> f; ++k) {
  }
  unsigned long long s = 0;
  if (!(fields >> s)) return TOwnerState::Unknown;
  if (state == "Z" || state == "X") return TOwnerState::Gone;
  *start = s;
  return TOwnerState::Runs;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "?";
  return name;
}

// 32-bit FNV-1a as 8 hex digits: a short, stable stand-in for a long name.
std::string ShortForm(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  char out[9];
  std::snprintf(out, sizeof out, "%08x", h);
  return out;
}

bool Number(std::string_view s, unsigned long long* v) {
  if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  *v = std::stoull(std::string(s));
  return true;
}

// The state of an owner of this machine and boot (or of an earlier boot).
TOwnerState StateHere(unsigned long long pid, unsigned long long start, bool sameBoot) {
  if (!sameBoot) return TOwnerState::Gone;  // before a restart
  unsigned long long now = 0;
  const TOwnerState state = ProcessState(pid, &now);
  if (state != TOwnerState::Runs) return state;
  return now == start ? TOwnerState::Runs : TOwnerState::Gone;  // another start: the id was reused
}

}  // namespace

const TProcessOwner& ThisProcess() {
  static const TProcessOwner self = [] {
    TProcessOwner o;
    o.Pid = static_cast<unsigned long long>(::getpid());
    ProcessState(o.Pid, &o.Start);
    o.Boot = ReadProcFile("/proc/sys/kernel/random/boot_id");
    o.Host = HostName();
    return o;
  }();
  return self;
}

TOwnerState OwnerState(const TProcessOwner& owner) {
  if (owner.Pid == 0 || owner.Host.empty()) return TOwnerState::Unknown;
  const TProcessOwner& self = ThisProcess();
  if (owner.Host != self.Host) return TOwnerState::Unknown;  // another machine's
  const bool sameBoot = owner.Boot.empty() || self.Boot.empty() || owner.Boot == self.Boot;
  return StateHere(owner.Pid, owner.Start, sameBoot);
}

const std::string& OwnerToken() {
  static const std::string token = [] {
    const TProcessOwner& self = ThisProcess();
    return std::to_string(self.Pid) + "-" + std::to_string(self.Start) + "-" + ShortForm(self.Boot) + "-" +
           ShortForm(self.Host);
  }();
  return token;
}

TOwnerState TokenOwnerState(std::string_view token) {
  std::string_view part[4];
  for (int i = 0; i < 4; ++i) {
    const size_t dash = i < 3 ? token.find('-') : token.size();
    if (dash == std::string_view::npos) return TOwnerState::Unknown;
    part[i] = token.substr(0, dash);
    token.remove_prefix(i < 3 ? dash + 1 : dash);
  }
  unsigned long long pid = 0, start = 0;
  if (!Number(part[0], &pid) || pid == 0 || !Number(part[1], &start) || part[2].size() != 8 || part[3].size() != 8)
    return TOwnerState::Unknown;
  const TProcessOwner& self = ThisProcess();
  if (part[3] != ShortForm(self.Host)) return TOwnerState::Unknown;
  return StateHere(pid, start, self.Boot.empty() || part[2] == ShortForm(self.Boot));
}

}  // namespace vr
