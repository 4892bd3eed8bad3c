// File-system and stream helpers shared by the engine, its exporters and the
// XML documents: deleting a folder tree, the temporary folder and the private
// package folder below it, the byte scrambler, a prefix test, and the small
// segment records the SQL builder saves its layout with.
//
// Paths are CP936 text; '/' and '\' are both accepted, '/' is written.
#pragma once

#include <cstdint>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scrambler.h"  // XorCopyStream, the byte scrambler

namespace vr {

class TStream;

// Name of the package folder below the temporary folder; the folder made is
// "VessaReportsTemp-<uid>", private to this user (mode 0700).
inline constexpr const char* kPackageFolderName = "VessaReportsTemp";
// Attribute bits of GetPathAttributes.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrReparsePoint = 0x400;  // a symbolic link
inline constexpr uint32_t kAttrMissing = 0xFFFFFFFF;

// Deletes everything inside Dir and, with RemoveDir, Dir itself. True for an
// empty Dir (nothing is touched); otherwise true only when every deletion
// succeeded. Symbolic links are removed, never followed.
bool DeleteDirectoryTree(const AnsiString& dir, bool removeDir);
bool DeleteFolderContents(const AnsiString& dir);

// The path without its one last separator ('\\' or '/'): a path of fewer
// than two characters, a drive root ("C:\\") and a path whose last byte is
// the trail byte of a two-byte character come back as they are; "a//"
// gives "a/".
AnsiString StripTrailingBackslash(const AnsiString& path);
// The engine's name for the file layer's trailing-delimiter helper.
inline AnsiString AddTrailingBackslash(const AnsiString& path) { return IncludeTrailingPathDelimiter(path); }
uint32_t GetPathAttributes(const AnsiString& path);
bool IsExistingDirectory(const AnsiString& path);
// True when the path exists and is no folder.
bool IsExistingFile(const AnsiString& path);
AnsiString GetEnvVariable(const AnsiString& name);
// The folder of last resort for temporary files ("/tmp/").
AnsiString GetWindowsFolder();
// TMP, else TEMP, else TMPDIR (each only when it names an existing folder),
// else "/tmp"; a full path ending in '/'.
AnsiString GetTempFolder();
// The private package folder below GetTempFolder(), ending in '/'. When the
// usual folder is missing it is created with mode 0700; when it exists but is
// not a real folder owned by this user with no access for others (a planted
// link, someone else's folder), a fresh private folder is made with mkdtemp.
// Never the shared temporary folder itself; empty only when nothing can be
// created.
AnsiString GetPackageTempFolder();
// Deletes the file when DoDelete is set and says whether that worked; false,
// touching nothing, when it is not set.
bool DeleteFileIf(const AnsiString& fileName, bool doDelete);
// Loads the whole file into Stream, rewound, when it is an existing file;
// false for a missing file, a folder or a read error (Stream is then left as
// it was).
bool LoadStreamFromFile(class TMemoryStream& stream, const AnsiString& fileName);
// Byte by byte: ASCII letters and digits stay, a space becomes "+" with
// SpaceAsPlus or else "%20", every other byte (both bytes of a two-byte
// character too) becomes "%" and two upper-case hexadecimal digits.
AnsiString UrlEncode(const AnsiString& text, bool spaceAsPlus);
// True when Prefix is empty; otherwise whether Text begins with Prefix,
// comparing the ASCII letters without regard to case.
bool StartsWithText(const AnsiString& prefix, const AnsiString& text);

// Segment records: a 16-bit length, the bytes and a terminator byte 0; a
// terminator 2 is followed by a filler segment that is read and discarded.
void WriteSegmentString(TStream& s, const AnsiString& text);
AnsiString ReadSegmentString(TStream& s);
void WriteByteValue(TStream& s, uint8_t v);
uint8_t ReadByteValue(TStream& s);
void WriteInt32Value(TStream& s, int32_t v);
int32_t ReadInt32Value(TStream& s);

}  // namespace vr
