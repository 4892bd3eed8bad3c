// Fuzz target of the report package reader: base64 text, the unscrambler
// and the zip archive inside, as the viewer and the batch tool receive them.
//
// The first byte says whether the rest is package text (bit 0 clear) or the
// archive itself (bit 0 set, wrapped into package text here). Whatever the
// bytes, reading either gives the entries or raises EZipError; entries that
// read are written into a new package and read back unchanged. The seeds
// (fuzz/corpus/report_package) were written with Python's zipfile and the
// scrambler's rule: a package text, a bare archive, an archive with an
// unsafe entry name and text that is no package.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/TReportPackage.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) rest = PackageTextOfArchive(rest);
  std::vector<TZipEntry> entries;
  try {
    entries = ReadReportPackage(rest);
  } catch (const EZipError&) {
    return 0;
  }
  TZipWriter again;
  try {
    for (const auto& e : entries) again.Add(e.Name, e.Data);
  } catch (const EZipError&) {
    return 0;  // two entries of one name: a package never has them
  }
  const std::vector<TZipEntry> back = ReadReportPackage(PackageTextOfArchive(again.Bytes()));
  if (back.size() != entries.size()) abort();
  for (size_t i = 0; i < back.size(); ++i)
    if (back[i].Name != entries[i].Name || back[i].Data != entries[i].Data) abort();
  return 0;
}
