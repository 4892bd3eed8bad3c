// Reading a report package. See TReportPackageText.h.
#include "platform/zip/TReportPackageText.h"

#include <cstdio>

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

namespace {

// '=' passes wherever it stands, so misplaced padding is not reported as a foreign character.
bool IsBase64TextByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<TZipEntry> ReadPackageArchive(std::string_view text, const TZipEntryCheck& check) {
  try {
    return ReadZipArchive(ArchiveOfPackageText(text), check);
  } catch (const EZipError& e) {
    // The text is searched only after the archive failed to read, so a stray character that the
    // decoder skipped without harm does not refuse a package.
    for (size_t i = 0; i < text.size(); ++i) {
      // Unsigned, so that a byte such as 0xB1 prints as two hex digits and is not sign-extended.
      const auto c = static_cast<unsigned char>(text[i]);
      if (IsBase64TextByte(c)) continue;
      char what[96];
      std::snprintf(what, sizeof what, "the byte 0x%02X at offset %zu", c, i);
      throw EZipError(AnsiString("Report package: the text is no base64 (") + what +
                      " is none of its characters), so it holds no archive");
    }
    // Reached only when every character was allowed, so the archive's own error is the one to
    // report.
    throw EZipError(AnsiString("Report package: its archive does not read (") + e.what() + ")");
  }
}

std::vector<TZipEntry> ReadReportPackage(std::string_view text) {
  std::vector<TZipEntry> entries = ReadPackageArchive(text);
  // The empty test must come first, as back() needs an element. The name must match in exact case
  // here, unlike in IsDataPacketEntry.
  if (entries.empty() || entries.back().Name != kReportCommandsEntry)
    throw EZipError("Report package: the last entry is not ReportCommands.xml");
  for (const auto& e : entries)
    if (!IsPlainFileName(e.Name)) throw EZipError("Report package: the entry name \"" + e.Name + "\" is refused");
  return entries;
}

bool IsDataPacketEntry(const AnsiString& name) {
  // Lowers only A to Z, so the other bytes of an 8-bit name stay as they are.
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  };
  const std::string n = lower(name);
  // The size test keeps size() - 4 from wrapping and turns away a bare ".xml"; "A.XML" has 5
  // bytes, matches from offset 1 and passes.
  return n.size() > 4 && n.compare(n.size() - 4, 4, ".xml") == 0 && n != lower(kReportCommandsEntry);
}

}  // namespace vr
