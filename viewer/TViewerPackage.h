// The viewer's side of a report package: taking the package text apart into
// the temporary folder, reading its header (ReportCommands.xml) and reading
// back the files that package names point to.
//
// The package comes from the network, so nothing in it may reach outside
// the folder: only flat entry names are written (no absolute names, no "..",
// no separators, no NUL), each entry is written to a fresh file that then
// replaces the old name, so a link planted in the folder is replaced rather
// than written through, and a name from the package's documents that could
// leave the folder counts as a missing file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TOstraXMLParser2;

// The kinds of server pages a package names in its header (PageType): only
// the first takes the viewer's requests beside its report links.
inline constexpr uint8_t kJspPages = 0;
inline constexpr uint8_t kAspPages = 1;
inline constexpr uint8_t kAspNetPages = 2;

// The root attributes of ReportCommands.xml that the engine reads.
struct TPackageHeader {
  AnsiString Ostraversion;
  AnsiString InstanceID;
  AnsiString HosAddress;
  int32_t Port = 80;  // also when missing or not a number
  AnsiString ContextPath;
  uint8_t PageType = 0;  // also when missing or not a number
  bool ServerError = false;
  AnsiString ErrorMessage;  // decoded; read only with ServerError
};

// Reads the header from the root of a loaded commands document.
TPackageHeader ReadPackageHeader(const TOstraXMLParser2& doc);

// Writes every entry of the package text with a flat name into folder (with
// its trailing separator). False, with the reason in why, when the text holds
// no archive or a data packet larger than the budget (which is not unpacked:
// the package's data would not be whole); entries with refused names are
// skipped and listed in why.
bool UnpackPackage(std::string_view text, const AnsiString& folder, AnsiString& why);

// Reads folder + name + ext into bytes and, with doDelete, deletes the file.
// False when name may not become a file name or the file is not there.
bool TakePackageFile(const AnsiString& folder, std::string_view name, std::string_view ext, std::string& bytes,
                     bool doDelete);
// Deletes folder + name + ext (not a folder) without reading it.
void RemovePackageFile(const AnsiString& folder, std::string_view name, std::string_view ext);

}  // namespace vr
