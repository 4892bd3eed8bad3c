// File-system and stream helpers.
#include "engine/Ostra_ConstUnit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"

namespace vr {

namespace {

// Deletes the entries of the open folder `fd` (not following links, never
// changing the current folder); true when every deletion succeeded.
bool DeleteEntriesAt(int fd) {
  // fdopendir takes over fd on success, so closedir below closes it too; only the failure path has
  // to close it by hand. Callers therefore hand fd over and must not use or close it afterwards.
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  bool ok = true;
  // Copies the names before anything is deleted: a dirent may be overwritten by the next readdir,
  // and removing entries during the walk leaves it unspecified what readdir still returns.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  // Each step below is relative to this descriptor, which belongs to d and stays valid until
  // closedir. The process's current folder plays no part.
  int dfd = ::dirfd(d);
  for (const auto& name : names) {
    struct stat st;
    // A failed entry only clears ok; the loop goes on, so as much as possible is deleted.
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW makes the open fail if the name has become a link since fstatat. The recursive
      // call owns sub, and one descriptor stays open per nesting level.
      int sub = ::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0 || !DeleteEntriesAt(sub)) ok = false;
      // AT_REMOVEDIR removes empty folders only, so this has to come after the recursion.
      if (::unlinkat(dfd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(dfd, name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  ::closedir(d);
  return ok;
}

bool IsUsableFolder(const std::string& disk) {
  struct stat st;
  return ::stat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A real folder (not a link) owned by this user that nobody else can enter.
bool IsPrivateFolder(const std::string& disk) {
  struct stat st;
  // lstat describes a link itself, so a link to a folder fails S_ISDIR. The mask 077 covers the
  // group and other bits: mode 0750 leaves 050 and is refused.
  return ::lstat(disk.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

AnsiString StripTrailingBackslash(const AnsiString& path) {
  const size_t n = path.size();
  if (n < 2) return path;
  const char last = path[n - 1];
  // In CP936 the second byte of a character can be 0x5C, the code of '\\'; cutting it off would
  // leave half a character.
  if ((last != '\\' && last != '/') || IsTrailByteAt(path, n - 1)) return path;
  // "C:\\" has ':' just before the separator and is kept whole, because "C:" alone no longer names
  // the root.
  if (path[n - 2] == ':' && !IsTrailByteAt(path, n - 2)) return path;
  return path.substr(0, n - 1);
}

bool DeleteFolderContents(const AnsiString& dir) {
  if (!IsExistingDirectory(dir)) return false;
  int fd = ::open(DiskPath(StripTrailingBackslash(dir)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  return DeleteEntriesAt(fd);
}

bool DeleteDirectoryTree(const AnsiString& dir, bool removeDir) {
  if (dir.empty()) return true;
  bool ok = DeleteFolderContents(dir);
  // rmdir stands left of && so that it is tried even when emptying the folder failed; ok then
  // still keeps the earlier failure.
  if (removeDir) ok = (::rmdir(DiskPath(StripTrailingBackslash(dir)).c_str()) == 0) && ok;
  return ok;
}

// Uses lstat first, so a link is reported as a link; stat then adds the directory bit when the
// target is a folder. A link to a writable folder gives 0x400 + 0x10 = 0x410, a writable plain
// file 0x80.
uint32_t GetPathAttributes(const AnsiString& path) {
  struct stat st;
  if (::lstat(DiskPath(StripTrailingBackslash(path)).c_str(), &st) != 0) return kAttrMissing;
  uint32_t a = 0;
  if (S_ISLNK(st.st_mode)) {
    a |= kAttrReparsePoint;
    struct stat target;
    if (::stat(DiskPath(StripTrailingBackslash(path)).c_str(), &target) == 0 && S_ISDIR(target.st_mode))
      a |= kAttrDirectory;
  } else if (S_ISDIR(st.st_mode)) {
    a |= kAttrDirectory;
  }
  if (::access(DiskPath(StripTrailingBackslash(path)).c_str(), W_OK) != 0) a |= kAttrReadOnly;
  return a ? a : kAttrNormal;
}

bool IsExistingDirectory(const AnsiString& path) {
  uint32_t a = GetPathAttributes(path);
  // kAttrMissing has every bit set, the directory bit included, so it must be ruled out before the
  // bit is tested.
  return a != kAttrMissing && (a & kAttrDirectory);
}

bool IsExistingFile(const AnsiString& path) {
  uint32_t a = GetPathAttributes(path);
  return a != kAttrMissing && !(a & kAttrDirectory);
}

bool DeleteFileIf(const AnsiString& fileName, bool doDelete) {
  return doDelete && DeleteFile(fileName);
}

bool LoadStreamFromFile(TMemoryStream& stream, const AnsiString& fileName) {
  if (!IsExistingFile(fileName)) return false;
  try {
    // Loading into a local stream first keeps the caller's stream unchanged if LoadFromFile
    // throws; the bytes are moved over only after a complete read.
    TMemoryStream loaded;
    loaded.LoadFromFile(fileName);
    stream.Bytes() = std::move(loaded.Bytes());
    stream.SetPosition(0);
    return true;
  } catch (...) {
    return false;
  }
}

AnsiString UrlEncode(const AnsiString& text, bool spaceAsPlus) {
  static const char kHex[] = "0123456789ABCDEF";
  AnsiString out;
  out.reserve(text.size());
  // The bytes are read as unsigned so that c >> 4 stays within 0 to 15. Byte 0xB0 gives kHex[11]
  // and kHex[0], that is "%B0".
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += spaceAsPlus ? "+" : "%20";
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

AnsiString GetEnvVariable(const AnsiString& name) {
  const char* v = std::getenv(name.c_str());
  return v ? FromDiskPath(v) : AnsiString();
}

AnsiString GetWindowsFolder() { return "/tmp/"; }

AnsiString GetTempFolder() {
  for (const char* var : {"TMP", "TEMP", "TMPDIR"}) {
    AnsiString v = GetEnvVariable(var);
    if (v.empty() || !IsUsableFolder(DiskPath(v))) continue;
    char full[PATH_MAX];
    // A path that cannot be resolved is passed over, and the next variable gets its turn.
    if (::realpath(DiskPath(v).c_str(), full)) return AddTrailingBackslash(FromDiskPath(full));
  }
  return "/tmp/";
}

AnsiString GetPackageTempFolder() {
  AnsiString base = GetTempFolder();
  AnsiString folder = base + kPackageFolderName + "-" + IntToStr(::geteuid());
  std::string disk = DiskPathForCreate(folder);
  // EEXIST is the normal case after the first use. It says nothing about what exists there, so
  // IsPrivateFolder decides in both cases.
  if (::mkdir(disk.c_str(), 0700) == 0 || errno == EEXIST) {
    if (IsPrivateFolder(disk)) return folder + "/";
  }
  // The usual name is taken by something we cannot trust: a private folder
  // of our own instead.
  std::string tmpl = DiskPathForCreate(base) + kPackageFolderName + "-" + std::to_string(::geteuid()) + "-XXXXXX";
  // mkdtemp replaces the X's inside tmpl itself, so tmpl holds the real folder name afterwards.
  if (::mkdtemp(tmpl.data())) return FromDiskPath(tmpl) + "/";
  return {};
}

bool StartsWithText(const AnsiString& prefix, const AnsiString& text) {
  if (prefix.empty()) return true;
  if (text.size() < prefix.size()) return false;
  return SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

void WriteSegmentString(TStream& s, const AnsiString& text) {
  // The same 16-bit value serves as length field and as number of bytes written, so the reader
  // finds the terminator where it expects it.
  uint16_t len = static_cast<uint16_t>(text.size() & 0xFFFF);
  s.WriteU16(len);
  s.WriteBuffer(text.data(), len);
  s.WriteU8(0);
}

AnsiString ReadSegmentString(TStream& s) {
  uint16_t len = s.ReadU16();
  AnsiString text = s.ReadBytes(len);
  // After a terminator 2 the filler's length, bytes and own terminator must all be consumed, or
  // the next read would start inside this record.
  if (s.ReadU8() == 2) {
    uint16_t filler = s.ReadU16();
    s.ReadBytes(filler);
    s.ReadU8();
  }
  return text;
}

void WriteByteValue(TStream& s, uint8_t v) { s.WriteU8(v); }
uint8_t ReadByteValue(TStream& s) { return s.ReadU8(); }
void WriteInt32Value(TStream& s, int32_t v) { s.WriteI32(v); }
int32_t ReadInt32Value(TStream& s) { return s.ReadI32(); }

}  // namespace vr
