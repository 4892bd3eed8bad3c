// The structured storage file: reading its streams and writing a small one.
#include "platform/rtl/TCompoundFile.h"

#include <algorithm>
#include <cstring>

namespace vr {

namespace {

// The three chain marks are the top of the number range with kFatSector the lowest, so a single
// test against kFatSector rejects them all as sector numbers.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Reader and writer must agree on this limit: a stream of 4095 bytes lives in the mini stream, one
// of 4096 in sectors of its own.
constexpr uint32_t kMiniCutoff = 4096;
constexpr size_t kMaxEntries = 1 << 16;

// Little-endian whatever the host. The cast through uint8_t keeps a byte of 0x80 or more from
// spreading its sign over the higher bytes.
uint32_t U32(std::string_view b, size_t at) {
  if (at + 4 > b.size()) throw ECompoundFileError("compound file: a field lies past the end");
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
  if (at + 2 > b.size()) throw ECompoundFileError("compound file: a field lies past the end");
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}
// Unlike the readers this checks no bounds: the caller must have sized the buffer first.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

class TReader {
 public:
  // The order matters: sector sizes first, then the allocation table, then the directory and mini
  // table that are chained through it, and last the mini stream, whose start and size stand in the
  // root entry. The 512 bytes tested here cover every header field read below, the last table slot
  // ending at 76 + 4 * 109 = 512.
  explicit TReader(std::string_view b) : b_(b) {
    if (b.size() < 512 || b.substr(0, 8) != std::string_view(kCompoundFileSignature, 8))
      throw ECompoundFileError("not a compound file");
    const uint16_t shift = U16(b, 30), miniShift = U16(b, 32);
    if ((shift != 9 && shift != 12) || miniShift != 6) throw ECompoundFileError("compound file: unknown sector size");
    sector_ = size_t{1} << shift;
    mini_ = size_t{1} << miniShift;
    // The allocation table: the sectors the header and the extension chain list.
    const uint32_t fatCount = U32(b, 44);
    std::vector<uint32_t> fatSectors;
    for (uint32_t k = 0; k < 109 && fatSectors.size() < fatCount; ++k) fatSectors.push_back(U32(b, 76 + 4 * k));
    uint32_t difat = U32(b, 68);
    size_t guard = 0;
    // Past the header's 109 slots the list goes on in extension sectors. The last word of each
    // links to the next one, so a 512-byte sector gives 127 table sectors and its word at 508 is
    // the link.
    while (fatSectors.size() < fatCount && difat < kFatSector) {
      if (++guard > SectorCount()) throw ECompoundFileError("compound file: the table list loops");
      const size_t at = Offset(difat);
      for (size_t k = 0; k + 1 < sector_ / 4 && fatSectors.size() < fatCount; ++k) fatSectors.push_back(U32(b, at + 4 * k));
      difat = U32(b, at + sector_ - 4);
    }
    // Appending the table sectors in list order makes the index into fat_ the sector number
    // itself.
    for (uint32_t s : fatSectors) {
      const size_t at = Offset(s);
      for (size_t k = 0; k < sector_ / 4; ++k) fat_.push_back(U32(b, at + 4 * k));
    }
    // The directory's length isn't taken from the header: SIZE_MAX lets the chain run to its end
    // mark and switches off the length check.
    dir_ = Chain(fat_, U32(b, 48), [this](uint32_t s) { return Sector(s); }, SIZE_MAX);
    if (dir_.size() / 128 > kMaxEntries) throw ECompoundFileError("compound file: too many entries");
    // The root entry holds the mini stream; the mini table is a chain of its own.
    if (dir_.size() < 128) throw ECompoundFileError("compound file: no root entry");
    const std::string mft = Chain(fat_, U32(b, 60), [this](uint32_t s) { return Sector(s); }, SIZE_MAX);
    for (size_t k = 0; k + 4 <= mft.size(); k += 4) miniFat_.push_back(U32(mft, k));
    ministream_ = Chain(fat_, U32(dir_, 116), [this](uint32_t s) { return Sector(s); }, U32(dir_, 120));
  }

  // Goes through the 128-byte entries one after another and leaves the tree links alone, so a
  // damaged tree can't send it round in circles.
  std::vector<TCompoundStream> Streams() {
    std::vector<TCompoundStream> out;
    for (size_t e = 0; e + 128 <= dir_.size(); e += 128) {
      if (uint8_t(dir_[e + 66]) != 2) continue;  // streams only
      TCompoundStream s;
      // The stored length is in bytes and counts the closing zero. It is capped at the 64 bytes of
      // the name field, so a false length can't run into the fields after it.
      const size_t nameBytes = std::min<size_t>(U16(dir_, e + 64), 64);
      for (size_t k = 0; k + 1 < nameBytes; k += 2) {
        const char16_t c = U16(dir_, e + k);
        if (c == 0) break;
        s.Name += c;
      }
      const uint32_t start = U32(dir_, e + 116);
      // The high half of the size counts only with 4096-byte sectors; with 512-byte ones it is
      // ignored.
      const uint64_t size = U32(dir_, e + 120) | (sector_ == 4096 ? uint64_t(U32(dir_, e + 124)) << 32 : 0);
      // Checked before the chain is followed, so a false size is refused before any data is
      // gathered for it.
      if (size > b_.size()) throw ECompoundFileError("compound file: a stream is longer than the file");
      if (size < kMiniCutoff)
        s.Data = Chain(miniFat_, start, [this](uint32_t m) { return MiniSector(m); }, size);
      else
        s.Data = Chain(fat_, start, [this](uint32_t x) { return Sector(x); }, size);
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  size_t SectorCount() const { return (b_.size() - 512 + sector_ - 1) / sector_; }
  // The header takes the place of one whole sector, hence the + 1: with 512-byte sectors, sector 0
  // starts at 512 and sector 2 at 1536. The sum is 64 bits wide so that a large number can't wrap
  // back into the file.
  size_t Offset(uint32_t s) const {
    const uint64_t at = (uint64_t{s} + 1) * sector_;
    if (s >= kFatSector || at >= b_.size()) throw ECompoundFileError("compound file: a sector lies past the end");
    return static_cast<size_t>(at);
  }
  // The file's last sector may be short; the view then ends with the file.
  std::string_view Sector(uint32_t s) const {
    const size_t at = Offset(s);
    return b_.substr(at, std::min(sector_, b_.size() - at));
  }
  std::string_view MiniSector(uint32_t m) const {
    const uint64_t at = uint64_t{m} * mini_;
    if (at >= ministream_.size()) throw ECompoundFileError("compound file: a mini sector lies past the end");
    return std::string_view(ministream_).substr(static_cast<size_t>(at), mini_);
  }
  // Follows a chain through `table`, with `get` fetching the bytes of each sector, so the same
  // walk serves full and mini sectors. A chain without repeats has at most one step per table
  // entry, so more steps mean a loop. The last part is cut to `size`: 100 bytes in mini sectors
  // are 64 and then 36.
  template <class Get>
  std::string Chain(const std::vector<uint32_t>& table, uint32_t s, Get get, uint64_t size) const {
    std::string out;
    size_t steps = 0;
    while (s != kEndOfChain && s != kFreeSector && out.size() < size) {
      if (++steps > table.size() + 1) throw ECompoundFileError("compound file: a sector chain loops");
      const std::string_view part = get(s);
      out.append(part.substr(0, std::min<uint64_t>(part.size(), size - out.size())));
      if (s >= table.size()) throw ECompoundFileError("compound file: a sector chain leaves the table");
      s = table[s];
    }
    if (size != SIZE_MAX && out.size() < size) throw ECompoundFileError("compound file: a stream is cut short");
    return out;
  }

  // Only a view: the file's bytes must outlive the reader. The streams it returns are copies.
  std::string_view b_;
  size_t sector_ = 512, mini_ = 64;
  std::vector<uint32_t> fat_, miniFat_;
  std::string dir_, ministream_;
};

}  // namespace

std::vector<TCompoundStream> ReadCompoundFile(std::string_view bytes) { return TReader(bytes).Streams(); }

std::string WriteCompoundFile(const std::vector<TCompoundStream>& streams, std::string_view rootClassId) {
  // Version 3: 512-byte sectors. Streams under the cut-off go into the mini
  // stream, the others into sectors of their own.
  constexpr size_t S = 512;
  // `sectors` and `fat` grow in step, so an index is the same sector in both.
  std::vector<std::string> sectors;  // content sectors after the header, FAT sectors added last
  std::vector<uint32_t> fat;
  // Each sector is first linked to the number after it, then the last link becomes the end mark:
  // 1200 bytes placed first fill sectors 0 to 2 with the links 1, 2, end. Empty data takes no
  // sector.
  auto addChain = [&](const std::string& data) -> uint32_t {
    if (data.empty()) return kEndOfChain;
    const uint32_t first = static_cast<uint32_t>(sectors.size());
    for (size_t at = 0; at < data.size(); at += S) {
      std::string sec = data.substr(at, S);
      sec.resize(S, '\0');
      sectors.push_back(sec);
      fat.push_back(static_cast<uint32_t>(sectors.size()));
    }
    fat.back() = kEndOfChain;
    return first;
  };
  std::string ministream;
  std::vector<uint32_t> miniFat;
  std::vector<uint32_t> starts;
  for (const TCompoundStream& s : streams) {
    if (s.Data.size() >= kMiniCutoff) {
      // The placeholder keeps `starts` in step with `streams`.
      starts.push_back(kEndOfChain);  // placed below
      continue;
    }
    if (s.Data.empty()) {
      starts.push_back(kEndOfChain);
      continue;
    }
    // Every stream is padded to whole mini sectors, so the division is exact: after one of 100
    // bytes, padded to 128, the next starts at mini sector 2.
    const uint32_t first = static_cast<uint32_t>(ministream.size() / 64);
    std::string d = s.Data;
    d.resize((d.size() + 63) / 64 * 64, '\0');
    ministream += d;
    for (size_t k = 0; k < d.size() / 64; ++k) miniFat.push_back(first + static_cast<uint32_t>(k) + 1);
    miniFat.back() = kEndOfChain;
    starts.push_back(first);
  }
  for (size_t i = 0; i < streams.size(); ++i)
    if (streams[i].Data.size() >= kMiniCutoff) starts[i] = addChain(streams[i].Data);
  const uint32_t miniStreamStart = addChain(ministream);
  std::string mft;
  for (uint32_t v : miniFat) {
    mft.resize(mft.size() + 4);
    Put32(mft, mft.size() - 4, v);
  }
  const uint32_t miniFatStart = addChain(mft);
  // The directory: the root, then the streams as a chain of right siblings
  // (names of increasing length and order, as the tree requires).
  std::vector<size_t> order(streams.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto& x = streams[a].Name;
    const auto& y = streams[b].Name;
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  });
  std::string dir((streams.size() + 1) * 128, '\0');
  auto entry = [&](size_t e, const std::u16string& name, uint8_t type, uint32_t right, uint32_t child, uint32_t start,
                   uint32_t size) {
    const size_t at = e * 128;
    // 31 units and the closing zero fill the 64-byte field; a longer name is cut. The zero itself
    // comes from the zero-filled buffer.
    const size_t n = std::min<size_t>(name.size(), 31);
    for (size_t k = 0; k < n; ++k) Put16(dir, at + 2 * k, name[k]);
    Put16(dir, at + 64, static_cast<uint16_t>((n + 1) * 2));
    dir[at + 66] = static_cast<char>(type);
    dir[at + 67] = 1;  // black
    Put32(dir, at + 68, kNoStream);
    Put32(dir, at + 72, right);
    Put32(dir, at + 76, child);
    Put32(dir, at + 116, start);
    Put32(dir, at + 120, size);
  };
  // Entry 0 is the root, so stream i is entry i + 1. The root's child is the first name in sorted
  // order.
  entry(0, u"Root Entry", 5, kNoStream, streams.empty() ? kNoStream : static_cast<uint32_t>(order[0] + 1),
        miniStreamStart, static_cast<uint32_t>(ministream.size()));
  // An id of any other length is left out and the field stays zero.
  if (rootClassId.size() == 16) std::memcpy(&dir[80], rootClassId.data(), 16);
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    const uint32_t right = k + 1 < order.size() ? static_cast<uint32_t>(order[k + 1] + 1) : kNoStream;
    // Entries keep the caller's order and only the sibling links follow the sorted one, so
    // ReadCompoundFile gives the streams back in the order they came in.
    entry(i + 1, streams[i].Name, 2, right, kNoStream, starts[i], static_cast<uint32_t>(streams[i].Data.size()));
  }
  // Last of the content chains, since its entries need the start of every other one.
  const uint32_t dirStart = addChain(dir);
  // The allocation table covers every sector, its own included.
  size_t fatCount = 1;
  while ((sectors.size() + fatCount) > fatCount * (S / 4)) ++fatCount;
  // 109 is what the header can list, and no extension sectors are written. Each table sector
  // covers 128 sectors: 200 content sectors need two, as 202 fit in 256.
  if (fatCount > 109) throw EWriteError("compound file: the streams are too large");
  // The table sectors are written right after the content, so their numbers run on from here.
  const uint32_t firstFat = static_cast<uint32_t>(sectors.size());
  for (size_t k = 0; k < fatCount; ++k) fat.push_back(kFatSector);
  // Fills the last table sector; the slots past the end of the file are marked free.
  fat.resize(fatCount * (S / 4), kFreeSector);
  std::string header(512, '\0');
  std::memcpy(&header[0], kCompoundFileSignature, 8);
  Put16(header, 24, 0x3E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  Put32(header, 44, static_cast<uint32_t>(fatCount));
  Put32(header, 48, dirStart);
  Put32(header, 56, kMiniCutoff);
  Put32(header, 60, miniFat.empty() ? kEndOfChain : miniFatStart);
  Put32(header, 64, static_cast<uint32_t>((mft.size() + S - 1) / S));
  Put32(header, 68, kEndOfChain);
  for (size_t k = 0; k < 109; ++k) Put32(header, 76 + 4 * k, k < fatCount ? firstFat + static_cast<uint32_t>(k) : kFreeSector);
  std::string out = header;
  for (const std::string& s : sectors) out += s;
  std::string fatBytes(fat.size() * 4, '\0');
  for (size_t k = 0; k < fat.size(); ++k) Put32(fatBytes, 4 * k, fat[k]);
  out += fatBytes;
  return out;
}

}  // namespace vr
