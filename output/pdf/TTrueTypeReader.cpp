// TTrueTypeReader: big-endian reads and writes on the table buffer, and the
// 'name', 'cmap' and 'post' readers.
#include "output/pdf/TTrueTypeReader.h"

#include <algorithm>

#include "output/QPDFPostScript.h"
#include "output/THashStr.h"
#include "output/TFontFile.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

constexpr uint32_t kName = TableTag("name");
constexpr uint32_t kCmap = TableTag("cmap");
constexpr uint32_t kPost = TableTag("post");
constexpr uint32_t kGlyf = TableTag("glyf");

constexpr uint16_t kPlatformUnicode = 0;
constexpr uint16_t kPlatformMacintosh = 1;
constexpr uint16_t kPlatformWindows = 3;
constexpr uint16_t kEncodingWindowsUnicode = 1;
constexpr uint16_t kEncodingWindowsFullUnicode = 10;  // codes past U+FFFF, format 12
constexpr uint16_t kNameIdFamily = 1;
constexpr uint16_t kNameIdPostScript = 6;
constexpr uint16_t kLanguageUsEnglish = 0x0409;
constexpr int kNameRecordSize = 12;
constexpr int kNameHeaderSize = 6;
constexpr uint16_t kCmapFormat4 = 4;
constexpr uint16_t kCmapFormat12 = 12;
constexpr uint32_t kLastCodePoint = 0x10FFFF;
constexpr int kPostHeaderSize = 32;          // format 2.0 header; glyph count follows
constexpr int kFirstPostStringIndex = 258;   // names below it are the Macintosh order
constexpr int64_t kMaxCodesWalked = 4 * 0x10000;  // code visits a sound format-4 map stays under

}  // namespace

TTrueTypeReader::~TTrueTypeReader() = default;

bool TTrueTypeReader::LoadTable(uint32_t Tag) {
  if (!face_) return false;
  // One copy from where the face keeps the table, with no zeroing before
  // it: each face the catalogue takes in has several tables read.
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  if (!face_->TableBytes(Tag, data, size) || size == 0 || size > 0x7FFFFFFF) return false;
  buffer_ = std::string(reinterpret_cast<const char*>(data), size_t(size));
  position_ = 0;
  return true;
}

void TTrueTypeReader::SetTableData(std::string Bytes) {
  buffer_ = std::move(Bytes);
  position_ = 0;
}

std::string TTrueTypeReader::ReadGlyphData(uint32_t Offset, uint32_t Length) const {
  if (!face_ || Length == 0) return {};
  // Offsets come from the font's 'loca': ask what is there before allocating.
  if (face_->GetFontData(kGlyf, Offset, nullptr, 0) < int64_t(Length)) return {};
  std::string bytes(Length, '\0');
  if (face_->GetFontData(kGlyf, Offset, bytes.data(), Length) != int64_t(Length)) return {};
  return bytes;
}

std::string TTrueTypeReader::ReadBytes(int64_t Count) {
  if (Count <= 0 || position_ < 0 || position_ >= Size()) {
    if (Count > 0) position_ += Count;
    return {};
  }
  int64_t n = std::min(Count, Size() - position_);
  std::string out = buffer_.substr(size_t(position_), size_t(n));
  position_ += Count;
  return out;
}

uint16_t TTrueTypeReader::ReadUInt16() {
  // Within the data, as nearly every read of a face is: the two bytes at once.
  if (position_ >= 0 && position_ <= Size() - 2) {
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + position_;
    position_ += 2;
    return uint16_t((p[0] << 8) | p[1]);
  }
  uint16_t v = 0;
  for (int i = 0; i < 2; ++i, ++position_) {
    uint8_t b = (position_ >= 0 && position_ < Size()) ? uint8_t(buffer_[size_t(position_)]) : 0;
    v = uint16_t((v << 8) | b);
  }
  return v;
}

uint32_t TTrueTypeReader::ReadUInt32() {
  if (position_ >= 0 && position_ <= Size() - 4) {
    const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + position_;
    position_ += 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }
  uint32_t high = ReadUInt16();
  return (high << 16) | ReadUInt16();
}

std::u16string TTrueTypeReader::ReadUtf16(int ByteLength) {
  std::u16string out;
  for (int left = ByteLength; left > 0; left -= 2) {
    if (position_ >= Size()) {  // nothing more to read: the rest would be zeros
      break;
    }
    out.push_back(char16_t(ReadUInt16()));
  }
  return out;
}

std::string TTrueTypeReader::ReadShortString() {
  std::string len = ReadBytes(1);
  if (len.empty() || len[0] == 0) return {};
  return ReadBytes(uint8_t(len[0]));
}

void TTrueTypeReader::WriteBuffer(const void* Data, size_t Count) {
  if (position_ < 0) position_ = 0;
  size_t pos = size_t(position_);
  if (buffer_.size() < pos + Count) buffer_.resize(pos + Count, '\0');
  if (Count) buffer_.replace(pos, Count, static_cast<const char*>(Data), Count);
  position_ += int64_t(Count);
}

void TTrueTypeReader::WriteBytes(std::string_view Bytes) { WriteBuffer(Bytes.data(), Bytes.size()); }

void TTrueTypeReader::WriteUInt16(uint16_t Value) {
  uint8_t b[2] = {uint8_t(Value >> 8), uint8_t(Value)};
  WriteBuffer(b, 2);
}

void TTrueTypeReader::WriteUInt32(uint32_t Value) {
  WriteUInt16(uint16_t(Value >> 16));
  WriteUInt16(uint16_t(Value));
}

void TTrueTypeReader::WriteUtf16(std::string_view Text) {
  for (char c : Text) WriteUInt16(uint8_t(c));
}

AnsiString TTrueTypeReader::GetPostScriptName() {
  AnsiString result;
  if (!LoadTable(kName)) return result;
  Skip(2);
  uint16_t count = ReadUInt16();
  uint16_t storage = ReadUInt16();
  for (int i = 0; i < count; ++i) {
    Seek(kNameHeaderSize + kNameRecordSize * i);
    if (Position() >= Size()) break;
    uint16_t platform = ReadUInt16();
    if (platform != kPlatformUnicode && platform != kPlatformMacintosh && platform != kPlatformWindows) continue;
    Skip(4);
    uint16_t nameId = ReadUInt16();
    uint16_t length = ReadUInt16();
    uint16_t offset = ReadUInt16();
    Seek(int64_t(storage) + offset);
    if (nameId != kNameIdPostScript || !(result.empty() || platform == kPlatformMacintosh)) continue;
    if (platform == kPlatformMacintosh) result = ReadBytes(length);
    else result = Utf16ToCp936Lossy(ReadUtf16(length));
    if (platform != kPlatformUnicode) break;
  }
  return result;
}

AnsiString TTrueTypeReader::GetFamilyName() {
  if (!LoadTable(kName)) return {};
  Skip(2);
  uint16_t count = ReadUInt16();
  uint16_t storage = ReadUInt16();
  // Best record so far: 3 = Windows US English, 2 = other Windows, 1 = Macintosh.
  int best = 0;
  AnsiString result;
  for (int i = 0; i < count; ++i) {
    Seek(kNameHeaderSize + kNameRecordSize * i);
    if (Position() >= Size()) break;
    uint16_t platform = ReadUInt16();
    uint16_t encoding = ReadUInt16();
    uint16_t language = ReadUInt16();
    uint16_t nameId = ReadUInt16();
    uint16_t length = ReadUInt16();
    uint16_t offset = ReadUInt16();
    if (nameId != kNameIdFamily) continue;
    int rank = 0;
    if (platform == kPlatformWindows && (encoding == kEncodingWindowsUnicode || encoding == 0))
      rank = language == kLanguageUsEnglish ? 3 : 2;
    else if (platform == kPlatformMacintosh && encoding == 0)
      rank = 1;
    if (rank <= best) continue;
    Seek(int64_t(storage) + offset);
    AnsiString name = platform == kPlatformWindows ? Utf16ToCp936Lossy(ReadUtf16(length)) : ReadBytes(length);
    if (name.empty()) continue;
    best = rank;
    result = std::move(name);
  }
  return result;
}

bool TTrueTypeReader::ChooseSubtables(TSubtables& chosen) {
  if (!LoadTable(kCmap)) return false;
  Skip(2);
  uint16_t records = ReadUInt16();
  for (int i = 0; i < records && Position() < Size(); ++i) {
    uint16_t platform = ReadUInt16();
    uint16_t encoding = ReadUInt16();
    if (platform == kPlatformWindows && encoding == kEncodingWindowsFullUnicode && !chosen.HaveFull) {
      chosen.Full = ReadUInt32();
      chosen.HaveFull = true;
    } else if (platform == kPlatformWindows && (encoding == kEncodingWindowsUnicode || !chosen.HaveBmp)) {
      chosen.Bmp = ReadUInt32();
      chosen.HaveBmp = true;
    } else {
      Skip(4);
    }
  }
  // The full map knows the characters past U+FFFF as well; the 16-bit one
  // serves where there is no full map or it cannot be read.
  if (chosen.HaveFull && chosen.Full < uint64_t(Size())) {
    Seek(chosen.Full);
    chosen.FullFormat12 = ReadUInt16() == kCmapFormat12;
  }
  return true;
}

bool TTrueTypeReader::ReadSegments(const TSubtables& chosen, TSegments& s) {
  if (!chosen.HaveBmp || chosen.Bmp >= uint64_t(Size())) return false;
  Seek(chosen.Bmp);
  if (ReadUInt16() != kCmapFormat4) return false;
  Skip(4);
  const int segments = ReadUInt16() / 2;
  Skip(6);
  // A subtable whose segment arrays do not fit in the table is damaged.
  if (Position() + int64_t(segments) * 8 + 2 > Size()) return false;
  s.Ends.resize(size_t(segments));
  s.Starts.resize(size_t(segments));
  s.Deltas.resize(size_t(segments));
  s.RangeOffsets.resize(size_t(segments));
  for (auto& v : s.Ends) v = ReadUInt16();
  Skip(2);
  for (auto& v : s.Starts) v = ReadUInt16();
  for (auto& v : s.Deltas) v = ReadUInt16();
  for (auto& v : s.RangeOffsets) v = ReadUInt16();
  s.GlyphArray = Position();
  return true;
}

std::unique_ptr<THashInt> TTrueTypeReader::ReadCharacterMap() {
  TSubtables chosen;
  if (!ChooseSubtables(chosen)) return nullptr;
  if (chosen.FullFormat12) {
    Seek(chosen.Full + 2);
    if (auto map = ReadFullCharacterMap()) return map;
  }
  TSegments seg;
  if (!ReadSegments(chosen, seg)) return nullptr;
  const int segments = int(seg.Ends.size());
  const std::vector<uint16_t>&ends = seg.Ends, &starts = seg.Starts, &deltas = seg.Deltas,
                        &rangeOffsets = seg.RangeOffsets;
  const int64_t glyphArray = seg.GlyphArray;

  // Codes are 16-bit: collect into a flat array (a later segment's entry
  // replaces an earlier one), then enter them in ascending order, so that
  // segments in any order cost the same.
  std::vector<uint16_t> glyphs(0x10000, 0);
  auto enter = [&](int c, uint16_t glyph) { glyphs[size_t(c)] = glyph; };
  // Overlapping segments are legal but a real map covers each code about
  // once: a subtable that makes us walk far more codes is damaged.
  int64_t walked = 0;
  for (int i = 0; i < segments; ++i) {
    if (ends[i] >= starts[i]) walked += ends[i] - starts[i] + 1;
    if (walked > kMaxCodesWalked) return nullptr;
    if (rangeOffsets[i] == 0) {
      for (int c = starts[i]; c <= ends[i]; ++c) {
        uint16_t glyph = uint16_t(c + deltas[i]);
        if (glyph != 0) enter(c, glyph);
      }
    } else {
      Seek(glyphArray - 2 * int64_t(segments - i) + rangeOffsets[i]);
      for (int c = starts[i]; c <= ends[i]; ++c) {
        if (Position() >= Size()) break;  // the rest of the segment lies outside the table
        uint16_t value = ReadUInt16();
        if (value == 0 || value == 0xFFFF) continue;
        uint16_t glyph = uint16_t(value + deltas[i]);
        if (glyph != 0) enter(c, glyph);
      }
    }
  }
  auto map = std::make_unique<THashInt>();
  map->Reserve(int(glyphs.size() - size_t(std::count(glyphs.begin(), glyphs.end(), uint16_t(0)))));
  for (int c = 0; c < 0x10000; ++c)
    if (glyphs[size_t(c)] != 0) map->SetValue(c, glyphs[size_t(c)]);
  return map;
}

bool TTrueTypeReader::HasCharacterMap() {
  // ReadCharacterMap's steps, each answering whether a code would be entered.
  TSubtables chosen;
  if (!ChooseSubtables(chosen)) return false;
  if (chosen.FullFormat12) {
    Seek(chosen.Full + 2);
    if (const int codes = FullCharacterMapHasCodes(); codes >= 0) return codes == 1;
  }
  TSegments seg;
  if (!ReadSegments(chosen, seg)) return false;
  const int segments = int(seg.Ends.size());
  const std::vector<uint16_t>&ends = seg.Ends, &starts = seg.Starts, &deltas = seg.Deltas,
                        &rangeOffsets = seg.RangeOffsets;
  const int64_t glyphArray = seg.GlyphArray;
  // The walk only grows: past its bound at any segment means past it in all.
  int64_t walked = 0;
  for (int i = 0; i < segments; ++i)
    if (ends[i] >= starts[i]) walked += ends[i] - starts[i] + 1;
  if (walked > kMaxCodesWalked) return false;
  // A code is entered with a glyph that is not 0, and never taken out.
  for (int i = 0; i < segments; ++i) {
    if (ends[i] < starts[i]) continue;
    if (rangeOffsets[i] == 0) {
      // Of two codes or more, at most one has the glyph 0.
      if (ends[i] > starts[i] || uint16_t(starts[i] + deltas[i]) != 0) return true;
      continue;
    }
    Seek(glyphArray - 2 * int64_t(segments - i) + rangeOffsets[i]);
    for (int c = starts[i]; c <= ends[i]; ++c) {
      if (Position() >= Size()) break;
      const uint16_t value = ReadUInt16();
      if (value == 0 || value == 0xFFFF) continue;
      if (uint16_t(value + deltas[i]) != 0) return true;
    }
  }
  return false;
}

int TTrueTypeReader::FullCharacterMapHasCodes() {
  Skip(10);
  const uint32_t groups = ReadUInt32();
  if (Position() > Size() || groups > uint64_t(Size() - Position()) / 12) return -1;
  int64_t walked = 0;
  bool codes = false;
  // Every group lies within the table (checked above): read in place, as a
  // CJK face holds thousands of them and every installed face is asked.
  const auto* p = reinterpret_cast<const uint8_t*>(buffer_.data()) + position_;
  auto be32 = [](const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
  };
  position_ += int64_t(groups) * 12;
  for (uint32_t g = 0; g < groups; ++g, p += 12) {
    const uint32_t first = be32(p), last = be32(p + 4), glyph = be32(p + 8);
    if (first > last || last > kLastCodePoint) return -1;
    walked += int64_t(last) - first + 1;
    if (walked > int64_t(kLastCodePoint) + 1) return -1;
    // The glyphs glyph, glyph + 1 ... of the group's codes, as 32-bit
    // numbers: one of them from 1 to 0xFFFF is entered.
    const uint64_t from = glyph, to = from + (uint64_t(last) - first);
    if (to < (uint64_t(1) << 32) ? from <= 0xFFFF && to >= 1 : to - (uint64_t(1) << 32) >= 1) codes = true;
  }
  return codes ? 1 : 0;
}

std::unique_ptr<THashInt> TTrueTypeReader::ReadFullCharacterMap() {
  Skip(10);  // reserved, length, language
  const uint32_t groups = ReadUInt32();
  // Groups of start code, end code and first glyph, twelve bytes each; a
  // count the table cannot hold, or groups covering more codes than there
  // are, mean a damaged map.
  if (Position() > Size() || groups > uint64_t(Size() - Position()) / 12) return nullptr;
  std::vector<std::pair<int, int>> entries;  // code, glyph
  int64_t walked = 0;
  for (uint32_t g = 0; g < groups; ++g) {
    const uint32_t first = ReadUInt32(), last = ReadUInt32(), glyph = ReadUInt32();
    if (first > last || last > kLastCodePoint) return nullptr;
    walked += int64_t(last) - first + 1;
    if (walked > int64_t(kLastCodePoint) + 1) return nullptr;
    for (uint32_t c = first; c <= last; ++c) {
      const uint32_t id = glyph + (c - first);
      if (id != 0 && id <= 0xFFFF) entries.emplace_back(int(c), int(id));
    }
  }
  // Ascending codes; where groups overlap the later one wins. Groups in
  // order (as a sound map has them) give the entries in order already.
  const auto byCode = [](auto& a, auto& b) { return a.first < b.first; };
  if (!std::is_sorted(entries.begin(), entries.end(), byCode))
    std::stable_sort(entries.begin(), entries.end(), byCode);
  auto map = std::make_unique<THashInt>();
  map->Reserve(int(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i)
    if (i + 1 == entries.size() || entries[i + 1].first != entries[i].first)
      map->SetValue(entries[i].first, entries[i].second);
  return map;
}

void TTrueTypeReader::ReadPostGlyphNames(const std::vector<int>& Codes, const THashInt& CharacterMap,
                                         TStringList& Names) {
  Names.Clear();
  if (!LoadTable(kPost)) {
    for (size_t i = 0; i < Codes.size(); ++i) Names.Add("");
    return;
  }
  Seek(kPostHeaderSize);
  const uint32_t glyphCount = ReadUInt16();
  THashInt nameIndexOfGlyph;
  THashStr needed;  // name index >= 258 -> its name, once read
  for (int code : Codes) {
    uint32_t glyph = uint32_t(CharacterMap.GetValue(code));
    if (glyph >= glyphCount) continue;
    Seek(kPostHeaderSize + 2 + 2 * int64_t(glyph));
    uint16_t index = ReadUInt16();
    nameIndexOfGlyph.SetValue(int32_t(glyph), index);
    if (index >= kFirstPostStringIndex) needed.SetValue(index, "");
  }
  Seek(kPostHeaderSize + 2 + 2 * int64_t(glyphCount));
  int next = kFirstPostStringIndex;
  for (int i = 0; i < needed.Count(); ++i) {
    int want = needed.Keys(i);
    while (next < want && Position() < Size()) {
      ReadShortString();
      ++next;
    }
    if (next != want) break;  // the strings end before this name
    needed.SetValue(want, ReadShortString());
    ++next;
  }
  for (int code : Codes) {
    int glyph = CharacterMap.GetValue(code);
    int index = nameIndexOfGlyph.IndexOf(glyph) >= 0 ? nameIndexOfGlyph.GetValue(glyph) : 0;
    if (index <= 2) Names.Add("");
    else if (index < kFirstPostStringIndex) Names.Add(MacGlyphName(index));
    else Names.Add(needed.GetValue(index));
  }
}

}  // namespace vr
