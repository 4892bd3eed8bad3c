// Reading a report package. See TReportPackageText.h.
#include "platform/zip/TReportPackageText.h"

#include "platform/rtl/Base64.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Scrambler.h"
#include "platform/rtl/Streams.h"

namespace vr {

std::string ArchiveOfPackageText(std::string_view text) {
  TMemoryStream scrambled{DecodeBase64(text)};
  TMemoryStream plain;
  XorCopyStream(scrambled, plain);
  return std::move(plain.Bytes());
}

std::vector<TZipEntry> ReadReportPackage(std::string_view text) {
  std::vector<TZipEntry> entries = ReadZipArchive(ArchiveOfPackageText(text));
  if (entries.empty() || entries.back().Name != kReportCommandsEntry)
    throw EZipError("Report package: the last entry is not ReportCommands.xml");
  for (const auto& e : entries)
    if (!IsPlainFileName(e.Name)) throw EZipError("Report package: the entry name \"" + e.Name + "\" is refused");
  return entries;
}

bool IsDataPacketEntry(const AnsiString& name) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  };
  const std::string n = lower(name);
  return n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0 && n != lower(kReportCommandsEntry);
}

}  // namespace vr
