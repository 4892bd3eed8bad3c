// Files and folders over POSIX calls.
#include "platform/rtl/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ProcessOwner.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Finds an entry of folder `dir` (UTF-8, may be empty for "."), named `name`
// without regard to ASCII case; empty when none.
std::string FindInsensitive(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string hit;
  while (dirent* e = ::readdir(d)) {
    if (SameText(e->d_name, name)) {
      hit = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return hit;
}

// A path that does not convert exactly is refused: a changed name could be
// another, existing file.
std::string ToUtf8Path(const AnsiString& path) {
  try {
    return Cp936ToUtf8(NormalizeSlashes(path));
  } catch (const EEncodingError& e) {
    throw EInOutError("The path \"" + Cp936ToUtf8Lossy(path) + "\" cannot be used: " + e.Message());
  }
}

// Resolves parts [0, n) case-insensitively where the exact name is missing.
std::string Resolve(const std::string& exact, bool keepLast) {
  if (exact.empty() || Exists(exact)) return exact;
  std::vector<std::string> parts;
  size_t start = 0;
  bool absolute = exact[0] == '/';
  while (start <= exact.size()) {
    size_t p = exact.find('/', start);
    if (p == std::string::npos) p = exact.size();
    if (p > start) parts.push_back(exact.substr(start, p - start));
    start = p + 1;
  }
  std::string cur = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string next = cur + parts[i];
    bool last = i + 1 == parts.size();
    if (!Exists(next) && !(last && keepLast) && parts[i] != "." && parts[i] != "..") {
      std::string hit = FindInsensitive(cur.empty() ? "" : cur, parts[i]);
      if (!hit.empty()) next = cur + hit;
    }
    cur = last ? next : next + "/";
  }
  if (exact.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  return cur;
}

}  // namespace

AnsiString NormalizeSlashes(std::string_view path) {
  AnsiString r(path);
  // A '\' can be the trail byte of a double-byte character: leave those alone.
  for (size_t i = 0; i < r.size(); i += CharLength(r, i))
    if (r[i] == '\\') r[i] = '/';
  return r;
}

std::string DiskPath(const AnsiString& path) { return Resolve(ToUtf8Path(path), false); }

std::string DiskPathForCreate(const AnsiString& path) { return Resolve(ToUtf8Path(path), true); }

AnsiString FromDiskPath(const std::string& diskPath) {
  try {
    return Utf8ToCp936(diskPath);
  } catch (const EEncodingError& e) {
    throw EInOutError("The path \"" + diskPath + "\" cannot be used: " + e.Message());
  }
}

bool FileExists(const AnsiString& path) {
  struct stat st;
  return ::stat(DiskPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string NotPlainFileReason(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "Is a FIFO (named pipe), not a file";
  if (S_ISCHR(mode)) return "Is a character device, not a file";
  if (S_ISBLK(mode)) return "Is a block device, not a file";
  if (S_ISSOCK(mode)) return "Is a socket, not a file";
  return "Is not a plain file";
}

int OpenPlainFile(const std::string& diskPath, std::string& why, int flags) {
  why.clear();
  // The kind first, so that a device is not even opened; then again on the
  // descriptor, for a name that changed in between.
  struct stat st {};
  const bool noFollow = (flags & O_NOFOLLOW) != 0;
  if ((noFollow ? ::lstat(diskPath.c_str(), &st) : ::stat(diskPath.c_str(), &st)) == 0 && !S_ISLNK(st.st_mode)) {
    why = NotPlainFileReason(st.st_mode);
    if (!why.empty()) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      return -1;
    }
  }
  const int fd = ::open(diskPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    why = std::strerror(err);
    ::close(fd);
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    why = NotPlainFileReason(st.st_mode);
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

bool ReadDiskFile(const std::string& diskPath, std::string& bytes, std::string& why, int flags, size_t maxBytes) {
  bytes.clear();
  const int fd = OpenPlainFile(diskPath, why, O_RDONLY | flags);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<uint64_t>(st.st_size) <= maxBytes)
    bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      why = "Is larger than " + std::to_string(maxBytes) + " bytes";
      ::close(fd);
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool DirectoryExists(const AnsiString& path) {
  struct stat st;
  return ::stat(DiskPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const AnsiString& path) {
  AnsiString p = ExcludeTrailingPathDelimiter(NormalizeSlashes(path));
  if (p.empty()) return false;
  if (DirectoryExists(p)) return true;
  AnsiString parent = ExtractFileDir(p);
  if (!parent.empty() && parent != p && !DirectoryExists(parent) && !ForceDirectories(parent)) return false;
  if (::mkdir(DiskPathForCreate(p).c_str(), 0777) == 0) return true;
  // Made meanwhile by someone else is fine; a file standing there is not.
  return errno == EEXIST && DirectoryExists(p);
}

bool DeleteFile(const AnsiString& path) { return ::unlink(DiskPath(path).c_str()) == 0; }

bool RenameFile(const AnsiString& from, const AnsiString& to) {
  return ::rename(DiskPath(from).c_str(), DiskPathForCreate(to).c_str()) == 0;
}

int64_t FileSize(const AnsiString& path) {
  struct stat st;
  if (::stat(DiskPath(path).c_str(), &st) != 0) return -1;
  return st.st_size;
}

static size_t LastDelim(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if ((c == '/' || c == '\\' || c == ':') && !IsTrailByteAt(path, i - 1)) return i;  // 1-based
  }
  return 0;
}

AnsiString ExtractFilePath(std::string_view path) { return AnsiString(path.substr(0, LastDelim(path))); }

AnsiString ExtractFileDir(std::string_view path) {
  size_t n = LastDelim(path);
  if (n > 1 && (path[n - 1] == '/' || path[n - 1] == '\\')) --n;
  return AnsiString(path.substr(0, n));
}

AnsiString ExtractFileName(std::string_view path) { return AnsiString(path.substr(LastDelim(path))); }

AnsiString ExtractFileExt(std::string_view path) {
  size_t start = LastDelim(path);
  for (size_t i = path.size(); i > start; --i)
    if (path[i - 1] == '.' && !IsTrailByteAt(path, i - 1)) return AnsiString(path.substr(i - 1));
  return {};
}

AnsiString ChangeFileExt(std::string_view path, std::string_view ext) {
  AnsiString e = ExtractFileExt(path);
  return AnsiString(path.substr(0, path.size() - e.size())) + AnsiString(ext);
}

static bool IsDelimiterAt(std::string_view s, size_t i) { return (s[i] == '/' || s[i] == '\\') && !IsTrailByteAt(s, i); }

AnsiString IncludeTrailingPathDelimiter(std::string_view path) {
  AnsiString r(path);
  if (!r.empty() && !IsDelimiterAt(r, r.size() - 1)) r += '/';
  return r;
}

AnsiString ExcludeTrailingPathDelimiter(std::string_view path) {
  AnsiString r(path);
  while (r.size() > 1 && IsDelimiterAt(r, r.size() - 1) && r[r.size() - 2] != ':') r.pop_back();
  return r;
}

AnsiString GetCurrentDir() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return {};
  return FromDiskPath(buf);
}

AnsiString ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return IncludeTrailingPathDelimiter(GetCurrentDir());
  buf[n] = 0;
  return ExtractFilePath(FromDiskPath(buf));
}

std::vector<AnsiString> ListFolder(const AnsiString& folder) {
  std::vector<AnsiString> r;
  DIR* d = ::opendir(DiskPath(folder).c_str());
  if (!d) return r;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    try {
      r.push_back(FromDiskPath(e->d_name));
    } catch (const EInOutError&) {
      // A name the system's text cannot hold could not be opened again.
    }
  }
  ::closedir(d);
  std::sort(r.begin(), r.end());
  return r;
}

namespace {

// How much of the target's name the temporary file's name keeps (a name may
// have 255 bytes; the dots, the tag, the owner's token and the random
// suffix take at most 74).
constexpr size_t kMaxTempStem = 180;

// The permission bits a new file gets: the old target's, else 0666 less the umask.
mode_t NewFileMode(const std::string& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The parts of a replacement's temporary name ("." stem "." tag token "."
// six letters); false for any other name.
bool ParseReplacementName(std::string_view name, std::string_view& stem, std::string_view& token) {
  if (name.size() < 2 || name[0] != '.') return false;
  const size_t lastDot = name.rfind('.');
  if (lastDot == std::string_view::npos || name.size() - lastDot - 1 != 6) return false;
  const std::string_view tag = kReplacementTag;
  const size_t tagAt = name.rfind(std::string(".") + std::string(tag), lastDot);
  if (tagAt == std::string_view::npos || tagAt < 2) return false;
  stem = name.substr(1, tagAt - 1);
  token = name.substr(tagAt + 1 + tag.size(), lastDot - tagAt - 1 - tag.size());
  return !token.empty();
}

}  // namespace

int RemoveLeftBehindReplacements(const std::string& folder, std::string_view targetName) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  const std::string_view stemWanted = targetName.substr(0, std::min(targetName.size(), kMaxTempStem));
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view stem, token;
    if (!ParseReplacementName(e->d_name, stem, token)) continue;
    if (!targetName.empty() && stem != stemWanted) continue;
    if (TokenOwnerState(token) == TOwnerState::Gone) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    struct stat st;
    // A plain file of this user only; never what a link points to.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  return removed;
}

namespace {

// The folder of a disk path ("" the current one, else ending in "/").
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A folder reaches the disk: a rename in it is kept.
void SyncFolder(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace

TFileReplacement::TFileReplacement(const AnsiString& fileName)
    : fileName_(fileName), target_(DiskPathForCreate(fileName)) {
  size_t slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (name.empty()) throw EFOpenError("Cannot create file \"" + fileName + "\". It names a folder");
  // What an earlier save of this file left when it was killed goes first
  // (only when there is a file to replace: a new file had no earlier save).
  struct stat existing;
  if (::lstat(target_.c_str(), &existing) == 0)
    RemoveLeftBehindReplacements(dir.empty() ? std::string() : dir.substr(0, dir.size() - 1), name);
  // Hidden, beside the target, within the longest name a folder takes, and
  // naming its owner, so that a later save can tell when it was left behind.
  std::string tmpl = dir + "." + name.substr(0, kMaxTempStem) + "." + kReplacementTag + OwnerToken() + ".XXXXXX";
  // mkostemp creates with O_CREAT|O_EXCL: nothing planted is opened.
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw EFOpenError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  temp_ = tmpl;
  if (::fchmod(fd, NewFileMode(target_)) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(temp_.c_str());
    throw EFOpenError("Cannot create file \"" + fileName + "\". " + std::strerror(err));
  }
  try {
    stream_ = std::make_unique<TFileStream>(fileName, fd);
  } catch (...) {
    ::unlink(temp_.c_str());
    throw;
  }
}

TFileReplacement::~TFileReplacement() { Discard(); }

TStream& TFileReplacement::Stream() {
  if (!stream_) throw EWriteError("Cannot write file \"" + fileName_ + "\". It was already closed");
  return *stream_;
}

void TFileReplacement::Discard() {
  stream_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void TFileReplacement::Commit() {
  Replace();
  // The rename itself reaches the disk with the folder.
  SyncFolder(FolderOf(target_));
}

void TFileReplacement::CommitLeavingFolder() { Replace(); }

void TFileReplacement::Replace() {
  try {
    static_cast<TFileStream&>(Stream()).Sync();
    stream_.reset();
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
      throw EWriteError("Cannot replace file \"" + fileName_ + "\". " + std::strerror(errno));
  } catch (...) {
    Discard();
    throw;
  }
  temp_.clear();
}

void SaveFileAtomically(const AnsiString& fileName, const std::function<void(TStream&)>& write) {
  TFileReplacement file(fileName);
  write(file.Stream());
  file.Commit();
}

void SyncFoldersToDisk(const std::vector<AnsiString>& fileNames) {
  // Each folder's disk path is looked up once, however many files it holds.
  std::set<AnsiString> named;
  std::set<std::string> folders;
  for (const AnsiString& name : fileNames)
    if (named.insert(ExtractFilePath(name)).second) folders.insert(FolderOf(DiskPathForCreate(name)));
  for (const std::string& folder : folders) SyncFolder(folder);
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::string UserHomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return xdg;
  return UserHomeFolder() + "/.config";
}

}  // namespace vr
