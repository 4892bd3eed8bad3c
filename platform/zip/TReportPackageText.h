// Reading a report package: the layers that the server's package writer
// puts around its archive, taken off again by every program that receives
// packages (the viewer's report engine, the batch tool, the server's tests).
//
//   text      base64 (characters outside the alphabet are skipped);
//   bytes     the archive passed once through the byte scrambler;
//   archive   a zip archive of flat entries, "ReportCommands.xml" last.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/zip/TZipArchive.h"

namespace vr {

inline constexpr const char* kReportCommandsEntry = "ReportCommands.xml";

// True for an entry that holds a data packet: an ".xml" entry other than
// ReportCommands.xml (in any case).
bool IsDataPacketEntry(const AnsiString& name);

// Package text -> archive bytes. Never fails; what is no package gives
// bytes that are no archive.
std::string ArchiveOfPackageText(std::string_view text);

// The entries of a package text's archive, as ReadZipArchive reads them
// (with its check). EZipError says why the text holds no archive: a text
// with a character that is no base64 (nor a blank or a line break) names
// the first one and its place; otherwise the archive's own error (an entry
// named twice is named).
std::vector<TZipEntry> ReadPackageArchive(std::string_view text, const TZipEntryCheck& check = {});

// The entries of a package text, in their order. EZipError when the text
// holds no archive (ReadPackageArchive); a package whose last entry is not ReportCommands.xml, or
// whose entry names could leave the folder they are unpacked into, raises
// EZipError too.
std::vector<TZipEntry> ReadReportPackage(std::string_view text);

}  // namespace vr
