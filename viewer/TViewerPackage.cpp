// The viewer's side of a report package. See TViewerPackage.h.
#include "viewer/TViewerPackage.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/zip/TReportPackageText.h"

namespace vr {

namespace {

// Writes bytes to a fresh file beside path and renames it over path: the
// directory entry is replaced, so neither a symbolic nor a hard link at
// path is ever written through.
bool ReplaceFile(const std::string& path, const std::string& bytes, std::string& why) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
    why = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

TPackageHeader ReadPackageHeader(const TOstraXMLParser2& doc) {
  TPackageHeader h;
  h.Ostraversion = doc.GetAttribute("Ostraversion");
  h.InstanceID = doc.GetAttribute("InstanceID");
  h.HosAddress = doc.GetAttribute("HosAddress");
  h.Port = StrToIntDef(doc.GetAttribute("Port"), 80);
  const int pageType = StrToIntDef(doc.GetAttribute("PageType"), 0);
  h.PageType = pageType >= 0 && pageType <= 255 ? static_cast<uint8_t>(pageType) : 0;
  h.ContextPath = doc.GetAttribute("ContextPath");
  h.ServerError = XMLTextIsTrue(doc.GetAttribute("ServerError"));
  if (h.ServerError) {
    if (const TOstraXMLNode2* node = doc.FindNode("ErrorMessage", false)) h.ErrorMessage = DecodeBase64(node->Text);
  }
  return h;
}

bool UnpackPackage(std::string_view text, const AnsiString& folder, AnsiString& why) {
  std::vector<TZipEntry> entries;
  try {
    // A data packet beyond the budget is not unpacked at all.
    const uint64_t budget = static_cast<uint64_t>(DataPacketBudget());
    entries = ReadPackageArchive(text, [budget](const AnsiString& name, uint64_t size) {
      return size <= budget || !IsDataPacketEntry(name);
    });
  } catch (const std::exception& e) {
    why = AnsiString("the package cannot be unpacked: ") + e.what();
    return false;
  }
  why.clear();
  bool overBudget = false;
  for (const auto& entry : entries) {
    if (entry.Skipped) {
      try {
        CheckDataPacketSize(entry.Size);
      } catch (const std::exception& e) {
        why += entry.Name + ": " + AnsiString(e.what()) + "; ";
        overBudget = true;
      }
      continue;
    }
    if (!IsPlainFileName(entry.Name)) {
      why += "entry \"" + entry.Name + "\" refused (not a plain file name); ";
      continue;
    }
    std::string error;
    if (!ReplaceFile(folder + entry.Name, entry.Data, error))
      why += "entry \"" + entry.Name + "\" not written: " + AnsiString(error) + "; ";
  }
  // The package's data is not all there: nothing of it is shown.
  return !overBudget;
}

bool TakePackageFile(const AnsiString& folder, std::string_view name, std::string_view ext, std::string& bytes,
                     bool doDelete) {
  bytes.clear();
  const AnsiString file = AnsiString(name) + AnsiString(ext);
  if (!IsPlainFileName(file)) return false;
  const std::string path = folder + file;
  // A plain file only: a link or anything else planted under the name is
  // taken as missing.
  std::string why;
  const bool read = ReadDiskFile(path, bytes, why, O_NOFOLLOW);
  if (doDelete) RemovePackageFile(folder, name, ext);
  if (!read) bytes.clear();
  return read;
}

void RemovePackageFile(const AnsiString& folder, std::string_view name, std::string_view ext) {
  const AnsiString file = AnsiString(name) + AnsiString(ext);
  if (!IsPlainFileName(file)) return;
  const std::string path = folder + file;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
}

}  // namespace vr
