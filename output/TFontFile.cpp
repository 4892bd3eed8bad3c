// TFontFile: memory-mapped font files and their table directories.
#include "output/TFontFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/Files.h"

namespace vr {

namespace {

constexpr uint32_t kCollectionTag = TableTag("ttcf");
constexpr uint32_t kTrueTypeVersion = 0x00010000;
constexpr uint32_t kAppleTrueType = TableTag("true");
constexpr uint32_t kOpenTypeCff = TableTag("OTTO");
constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

}  // namespace

// The bytes of a font file: a read-only mapping, or a copy in memory.
struct TFontFile::Storage {
  const uint8_t* Data = nullptr;
  size_t Size = 0;
  void* Mapping = nullptr;
  std::string Bytes;
  ~Storage() {
    if (Mapping) munmap(Mapping, Size);
  }
};

namespace {

// Which file a mapping was made of: a file replaced or rewritten at its
// path is mapped again.
struct TFileIdentity {
  dev_t Device;
  ino_t Inode;
  off_t Size;
  int64_t ChangedSeconds;
  long ChangedNanoseconds;
  bool operator==(const TFileIdentity&) const = default;
};

// The font files mapped so far, by path, for the whole process. Every PDF
// document's font catalogue (one per engine context: the export beside a
// build, each worker of the server) opens every installed face; each file
// is mapped once and stays mapped until the process ends, so a second
// catalogue opens no mapping of its own, and a catalogue that ends (with
// its export thread) unmaps nothing while the other threads work, each
// unmapping costing every core a flush of its address cache. The files
// are the installed fonts only (what fontconfig lists, or finds for a
// character), so the table stays as small as the font set.
struct TMappedFonts {
  std::mutex Lock;
  std::map<std::string, std::pair<TFileIdentity, std::shared_ptr<TFontFile::Storage>>> ByPath;  // under Lock
};
TMappedFonts& MappedFonts() {
  // Never destroyed: the mappings go with the process.
  static TMappedFonts* fonts = new TMappedFonts;
  return *fonts;
}

}  // namespace

TFontFile::~TFontFile() = default;

std::unique_ptr<TFontFile> TFontFile::Open(const std::string& Path, int FaceIndex) {
  std::string why;
  int fd = OpenPlainFile(Path, why, O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat st{};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    return nullptr;
  }
  const TFileIdentity identity{st.st_dev, st.st_ino, st.st_size, int64_t(st.st_ctim.tv_sec), st.st_ctim.tv_nsec};
  std::shared_ptr<Storage> storage;
  {
    TMappedFonts& mapped = MappedFonts();
    std::lock_guard<std::mutex> hold(mapped.Lock);
    auto it = mapped.ByPath.find(Path);
    if (it != mapped.ByPath.end() && it->second.first == identity) {
      storage = it->second.second;
    } else {
      void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (map == MAP_FAILED) {
        ::close(fd);
        return nullptr;
      }
      storage = std::make_shared<Storage>();
      storage->Mapping = map;
      storage->Data = static_cast<const uint8_t*>(map);
      storage->Size = size_t(st.st_size);
      // A mapping of the file as it was before stays with the faces that
      // still read it.
      mapped.ByPath[Path] = {identity, storage};
    }
  }
  ::close(fd);
  std::unique_ptr<TFontFile> f(new TFontFile);
  f->storage_ = std::move(storage);
  f->path_ = Path;
  f->faceIndex_ = FaceIndex;
  if (!f->ParseDirectory()) return nullptr;
  return f;
}

std::unique_ptr<TFontFile> TFontFile::FromBytes(std::string Bytes, int FaceIndex) {
  auto storage = std::make_shared<Storage>();
  storage->Bytes = std::move(Bytes);
  storage->Data = reinterpret_cast<const uint8_t*>(storage->Bytes.data());
  storage->Size = storage->Bytes.size();
  std::unique_ptr<TFontFile> f(new TFontFile);
  f->storage_ = std::move(storage);
  f->faceIndex_ = FaceIndex;
  if (!f->ParseDirectory()) return nullptr;
  return f;
}

bool TFontFile::ParseDirectory() {
  const uint8_t* d = storage_->Data;
  const size_t size = storage_->Size;
  if (size < kOffsetTableSize || faceIndex_ < 0) return false;
  size_t start = 0;
  if (Be32(d) == kCollectionTag) {
    uint32_t faces = Be32(d + 8);
    faceCount_ = int(std::min<uint32_t>(faces, 0x7FFFFFFF));
    if (uint32_t(faceIndex_) >= faces || 12 + 4 * uint64_t(faceIndex_) + 4 > size) return false;
    start = Be32(d + 12 + 4 * size_t(faceIndex_));
    if (start > size || size - start < kOffsetTableSize) return false;
  } else if (faceIndex_ != 0) {
    return false;
  }
  uint32_t version = Be32(d + start);
  if (version != kTrueTypeVersion && version != kAppleTrueType && version != kOpenTypeCff) return false;
  uint16_t numTables = Be16(d + start + 4);
  if (uint64_t(numTables) * kTableRecordSize > size - start - kOffsetTableSize) return false;
  const uint8_t* rec = d + start + kOffsetTableSize;
  tables_.reserve(numTables);
  for (unsigned i = 0; i < numTables; ++i, rec += kTableRecordSize) {
    TableRecord t{Be32(rec), Be32(rec + 8), Be32(rec + 12)};
    if (t.Offset > size) continue;  // a table wholly outside the file is no table
    if (t.Length > size - t.Offset) t.Length = uint32_t(size - t.Offset);
    tables_.push_back(t);
  }
  return true;
}

bool TFontFile::TableBytes(uint32_t Tag, const uint8_t*& Data, uint64_t& Length) const {
  if (Tag == 0) {
    Data = storage_->Data;
    Length = storage_->Size;
    return true;
  }
  for (const TableRecord& t : tables_) {
    if (t.Tag == Tag) {
      Data = storage_->Data + t.Offset;
      Length = t.Length;
      return true;
    }
  }
  return false;
}

int64_t TFontFile::GetFontData(uint32_t Tag, uint32_t Offset, void* Buffer, uint32_t Length) const {
  const uint8_t* base;
  uint64_t tableLength;
  if (!TableBytes(Tag, base, tableLength)) return kGdiError;
  if (Offset > tableLength) return kGdiError;
  uint64_t available = tableLength - Offset;
  if (!Buffer) return int64_t(available);
  uint64_t n = std::min<uint64_t>(available, Length);
  if (n) std::memcpy(Buffer, base + Offset, size_t(n));
  return int64_t(n);
}

bool TFontFile::HasTable(uint32_t Tag) const {
  for (const TableRecord& t : tables_)
    if (t.Tag == Tag) return true;
  return false;
}

const uint8_t* TFontFile::FileData() const { return storage_->Data; }
size_t TFontFile::FileSize() const { return storage_->Size; }

}  // namespace vr
