// Files and folders.
//
// Paths inside the system are CP936 text and may use '\' or '/' (projects come
// from Windows); on disk they are UTF-8 with '/'. DiskPath maps one to the
// other and, when the exact name is missing, looks each part of the path up
// without regard to case.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TStream;

inline constexpr char PathDelim = '/';

// Stored path (CP936, '\' or '/') -> the UTF-8 path of an existing file or
// folder, matched case-insensitively part by part when the exact name is
// missing; the exact mapping when nothing matches.
std::string DiskPath(const AnsiString& path);
// As DiskPath, for a file about to be created: the folder is matched
// case-insensitively, the last part is kept as given.
std::string DiskPathForCreate(const AnsiString& path);
// UTF-8 disk path -> CP936 stored path with '/'.
AnsiString FromDiskPath(const std::string& diskPath);
// '\' -> '/'.
AnsiString NormalizeSlashes(std::string_view path);

bool FileExists(const AnsiString& path);

// The one way a named file is opened to be read (or changed in place):
// what is not a plain file is refused without waiting on it. A FIFO would
// hold the reader until some writer came, a device such as /dev/zero never
// ends, a folder has no bytes. `flags` are O_RDONLY or O_RDWR, with
// O_NOFOLLOW where a link must not be followed. Answers a blocking,
// close-on-exec descriptor, or -1 with errno set and the reason in `why`
// ("Is a FIFO (named pipe), not a file", "No such file or directory").
int OpenPlainFile(const std::string& diskPath, std::string& why, int flags);
// Why a file of that kind (st_mode) is no plain file; empty for a plain one.
std::string NotPlainFileReason(unsigned mode);
// The whole of a plain file named by its disk path, through OpenPlainFile;
// false with the reason in `why` (also for a file of more than `maxBytes`).
bool ReadDiskFile(const std::string& diskPath, std::string& bytes, std::string& why, int flags = 0,
                  size_t maxBytes = SIZE_MAX);
bool DirectoryExists(const AnsiString& path);
bool ForceDirectories(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
bool RenameFile(const AnsiString& from, const AnsiString& to);
int64_t FileSize(const AnsiString& path);  // -1 when missing

// Whether a name can stand as one file name inside a folder: not empty, not
// ".", no "..", and no whole character that is a separator ('/', '\\'), a
// drive or stream colon or a control character (NUL included); a
// double-byte character's second byte may be 0x5C.
bool IsPlainFileName(std::string_view name);

AnsiString ExtractFilePath(std::string_view path);   // with trailing delimiter
AnsiString ExtractFileDir(std::string_view path);    // without trailing delimiter
AnsiString ExtractFileName(std::string_view path);
AnsiString ExtractFileExt(std::string_view path);    // with the dot, "" when none
AnsiString ChangeFileExt(std::string_view path, std::string_view ext);
// The path with one '/' added unless it already ends in a delimiter; an
// empty path (the current folder) stays empty, so a name appended to it
// stays relative.
AnsiString IncludeTrailingPathDelimiter(std::string_view path);
// The path without its trailing delimiters ('/' or '\', never a trail
// byte); "/" and a drive root such as "C:\" keep theirs.
AnsiString ExcludeTrailingPathDelimiter(std::string_view path);
AnsiString GetCurrentDir();

// The folder of the running program (from /proc/self/exe), with trailing '/'.
AnsiString ProgramFolder();

// Names (not paths) of the entries of a folder, sorted; empty when missing.
std::vector<AnsiString> ListFolder(const AnsiString& folder);

// A new file written beside its target and then put in the target's place.
// The temporary file has an unpredictable name in the target's folder and is
// created exclusively (a link or file planted at any name is never followed
// or reused); Commit makes the disk hold it and renames it over the target,
// which replaces a link at the target's name rather than what it points to.
// Until Commit the target is untouched; a replacement never committed
// removes its temporary file.
//
// The temporary name is hidden and names its owner:
//   "." + the target's name (its first 180 bytes) + ".vessa-save-" + the
//   process's OwnerToken() (ProcessOwner.h) + "." + six random characters.
// A process that is killed while it writes leaves that file; the next
// replacement of the same file (and RemoveLeftBehindReplacements, which a
// program calls when it opens a folder of its files) removes those whose
// owner is gone. A file of another machine, or whose owner still runs, is
// never touched.
// The tag of a replacement's temporary name.
inline constexpr const char* kReplacementTag = "vessa-save-";

// Removes from `folder` (a disk path; "" for the current folder) the
// temporary files of replacements whose owner is gone: of the file named
// `targetName` alone, or of every file when it is empty. Answers how many.
int RemoveLeftBehindReplacements(const std::string& folder, std::string_view targetName = {});

class TFileReplacement {
 public:
  explicit TFileReplacement(const AnsiString& fileName);  // EFOpenError when the folder refuses
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;
  TStream& Stream();
  void Commit();   // EWriteError when the data or the rename fails; the target then stays as it was
  // As Commit, but the folder is left to SyncFoldersToDisk: the file's data
  // is on the disk, its new name once its folder is synced. For the many
  // files of one job (the pages of an export), whose names are made durable
  // together at its end.
  void CommitLeavingFolder();
  void Discard();  // removes the temporary file

 private:
  void Replace();

  AnsiString fileName_;
  std::string target_;  // UTF-8 disk paths
  std::string temp_;
  std::unique_ptr<TStream> stream_;
};

// The user's home folder ($HOME, else "/tmp") and configuration folder
// ($XDG_CONFIG_HOME, else the home folder's ".config"), as the environment
// gives them (disk bytes).
std::string UserHomeFolder();
std::string UserConfigFolder();

// Writes a file safely through TFileReplacement: `write` fills the new file,
// which then replaces the target. On any error the temporary file is removed,
// the target is left as it was, and the error is raised again.
void SaveFileAtomically(const AnsiString& fileName, const std::function<void(TStream&)>& write);

// Waits until the folders holding the files named are on the disk, each
// folder once: the names of files committed leaving their folder are kept.
void SyncFoldersToDisk(const std::vector<AnsiString>& fileNames);

}  // namespace vr
