// Zip archives built and read in memory.
//
// The report package is a zip archive that never touches the disk on the
// server, and whose entries the viewer and the batch tool take out again.
// TZipWriter collects entries in the order they are added and gives the
// archive's bytes (laid out here over zlib, with the deflater of the engine
// context it runs in); ReadZipArchive lists the entries of archive bytes
// with their contents, through libzip.
//
// Entry names are the system's 8-bit text and are stored as they are,
// without the UTF-8 flag, as the programs that read packages expect. Every
// entry carries the same fixed modification time, so the same entries give
// the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// An archive that cannot be written or read; the message names the step.
VR_EXCEPTION(EZipError, Exception)

// Limits of the reader against archives that claim more than they hold.
inline constexpr size_t kZipMaxEntries = 10000;
inline constexpr uint64_t kZipMaxUnpackedBytes = uint64_t(1) << 30;  // all entries together
// The modification time written into every entry (2000-01-01 00:00:00 UTC).
inline constexpr int64_t kZipEntryTime = 946684800;

struct TZipEntry {
  AnsiString Name;
  std::string Data;
  // The entry's unpacked size as the archive states it.
  uint64_t Size = 0;
  // The entry was listed but not unpacked: the reader's check refused its
  // size (Data is empty).
  bool Skipped = false;
};

// Asked of each entry before it is unpacked, with its name and stated size:
// false leaves the entry out (listed as Skipped), so that one oversized
// entry never comes into memory.
using TZipEntryCheck = std::function<bool(const AnsiString& name, uint64_t size)>;

class TZipWriter {
 public:
  TZipWriter();
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Appends an entry (deflated). EZipError for a name already present or an
  // empty one.
  void Add(const AnsiString& name, std::string data);
  // True when an entry of that name (exactly) was added.
  bool Has(const AnsiString& name) const;
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<TZipEntry>& Entries() const { return entries_; }
  // The archive of the entries added so far, in their order.
  std::string Bytes() const;

 private:
  std::vector<TZipEntry> entries_;
};

// The entries of an archive in their stored order. EZipError for bytes that
// are no zip archive, an entry that fails its check, or an archive beyond
// the limits above. With a check, an entry it refuses is listed without
// its bytes (and counts nothing towards the limits).
std::vector<TZipEntry> ReadZipArchive(std::string_view bytes, const TZipEntryCheck& check = {});

}  // namespace vr
