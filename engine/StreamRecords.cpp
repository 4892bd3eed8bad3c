// Stream records of templates and prepared pages.
#include "engine/StreamRecords.h"

#include <cstring>
#include <typeinfo>
#include <utility>

#include "engine/EngineState.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"

namespace vr {

void WriteBool(TStream& s, bool v) { s.WriteU8(v ? 1 : 0); }
void WriteByte(TStream& s, uint8_t v) { s.WriteU8(v); }
void WriteWord(TStream& s, uint16_t v) { s.WriteU16(v); }
void WriteInteger(TStream& s, int32_t v) { s.WriteI32(v); }

namespace {

// The longest prefix of at most `limit` bytes that does not end between the
// lead and trail byte of a double-byte character.
size_t FitLength(const AnsiString& text, size_t limit) { return CharBoundaryLength(text, limit); }

}  // namespace

void TRecordFields::Flush() {
  if (n_ > 0) s_.WriteBuffer(buf_, n_);
  n_ = 0;
}

void TRecordFields::Bytes(const char* bytes, size_t count) {
  if (n_ + count > sizeof buf_) {
    Flush();
    if (count > sizeof buf_) {
      s_.WriteBuffer(bytes, count);
      return;
    }
  }
  if (count > 0) std::memcpy(buf_ + n_, bytes, count);
  n_ += count;
}

void TRecordFields::ZerosAcross(size_t count) {
  while (count > 0) {
    if (n_ == sizeof buf_) Flush();
    const size_t k = std::min(count, sizeof buf_ - n_);
    std::memset(buf_ + n_, 0, k);
    n_ += k;
    count -= k;
  }
}

void TRecordFields::LongString(const AnsiString& text, int padWidth) {
  if (padWidth > 0) {
    Flush();
    WriteString(s_, text, padWidth);
    return;
  }
  const size_t n = FitLength(text, kMaxRecordText);
  Word(static_cast<uint16_t>(n));
  Bytes(text.data(), n);
  Byte(kStringTrailerEnd);
}

void TRecordFields::Memo(const TStringList& list) {
  const int n = std::min(list.Count(), kMaxRecordLines);
  if (n == 0) {
    Fixed(uint16_t{0}, kMemoEnd);
    return;
  }
  Word(static_cast<uint16_t>(n));
  for (int i = 0; i < n; ++i) {
    const AnsiString& line = list[i];
    const uint8_t end = i + 1 < n ? kMemoLineSeparator : kMemoEnd;
    const size_t len = line.size();
    if (len <= kMaxRecordText && n_ + len + 3 <= sizeof buf_) {
      // A line that is whole and fits the buffer goes into it in place, as
      // String puts a short text.
      char* at = buf_ + n_;
      StoreAt(at, static_cast<uint16_t>(len));
      if (len > 0) std::memcpy(at + 2, line.data(), len);
      at[2 + len] = static_cast<char>(end);
      n_ += len + 3;
      continue;
    }
    const size_t fit = FitLength(line, kMaxRecordText);
    Word(static_cast<uint16_t>(fit));
    Bytes(line.data(), fit);
    Byte(end);
  }
}

namespace {

// Reads a 16-bit length and that many bytes; the length must not run past
// the data.
AnsiString ReadCounted(TStream& s) {
  uint16_t len = s.ReadU16();
  return s.ReadBytes(len);
}

// The same from a memory stream, its buffer read in place: false, with
// nothing read, from another stream or when the text does not lie whole in
// the buffer (ReadCounted then reads it and raises the error). Prepared
// pages are read from memory, a few dozen texts a record.
[[gnu::always_inline]] inline bool ReadCountedInPlace(TStream& s, AnsiString& text) {
  if (typeid(s) != typeid(TMemoryStream)) return false;
  auto& m = static_cast<TMemoryStream&>(s);
  unsigned char len[2];
  if (!m.ReadWhole(len, 2)) return false;
  const size_t n = static_cast<size_t>(len[0] | (len[1] << 8));
  // Most texts of a prepared record are empty: nothing to copy.
  if (n == 0 || m.ReadWhole(text, n)) return true;
  m.Seek(-2, TSeekOrigin::soCurrent);
  return false;
}

// The byte after a text (its trailer or separator): from the buffer in
// place when the text was read in place; otherwise, or past the end (which
// raises the error), through the stream.
inline uint8_t ReadByteAfter(TStream& s, bool inPlace) {
  unsigned char b;
  if (inPlace && static_cast<TMemoryStream&>(s).ReadWhole(&b, 1)) return b;
  return s.ReadU8();
}

void WriteCounted(TStream& s, const AnsiString& text) {
  size_t n = FitLength(text, kMaxRecordText);
  s.WriteU16(static_cast<uint16_t>(n));
  s.WriteBuffer(text.data(), n);
}

}  // namespace

void ReadFullString(TStream& s, AnsiString& into) {
  into.clear();
  const bool inPlace = ReadCountedInPlace(s, into);
  if (!inPlace) into = ReadCounted(s);
  uint8_t trailer = ReadByteAfter(s, inPlace);
  if (trailer == kStringTrailerPadded) {
    // The padded copy: a plain string record whose text is not used.
    ReadCounted(s);
    s.ReadU8();
  }
}

AnsiString ReadString(TStream& s) {
  AnsiString text;
  ReadFullString(s, text);
  return text;
}

void WriteString(TStream& s, const AnsiString& text, int padWidth) {
  if (padWidth <= 0) {
    // Length, text and trailer of a short string in one write: records
    // hold many small strings.
    constexpr size_t kShortText = 61;
    const size_t n = FitLength(text, kMaxRecordText);
    if (n <= kShortText) {
      char record[kShortText + 3];
      record[0] = static_cast<char>(n & 0xFF);
      record[1] = static_cast<char>(n >> 8);
      if (n > 0) std::memcpy(record + 2, text.data(), n);
      record[n + 2] = static_cast<char>(kStringTrailerEnd);
      s.WriteBuffer(record, n + 3);
      return;
    }
    WriteCounted(s, text);
    s.WriteU8(kStringTrailerEnd);
    return;
  }
  WriteCounted(s, text);
  s.WriteU8(kStringTrailerPadded);
  AnsiString copy = text.substr(0, FitLength(text, kMaxRecordText));
  size_t len = copy.size();
  copy += ' ';
  if (static_cast<size_t>(padWidth) >= len + 3) copy.append(static_cast<size_t>(padWidth) - len - 2, ' ');
  WriteString(s, copy.substr(0, FitLength(copy, kMaxRecordText)), 0);
}

void ReadMemo(TStream& s, TStringList& list) {
  list.Clear();
  uint16_t count = s.ReadU16();
  if (count == 0) {
    s.ReadU8();  // end byte
    return;
  }
  // The count only tells empty from not empty; the separators decide.
  for (;;) {
    AnsiString line;
    const bool inPlace = ReadCountedInPlace(s, line);
    if (!inPlace) line = ReadCounted(s);
    list.Add(std::move(line));
    if (ReadByteAfter(s, inPlace) == kMemoEnd) break;
  }
}

void WriteMemo(TStream& s, const TStringList& list) {
  TRecordFields f(s);
  f.Memo(list);
  f.Flush();
}

int FontStyleToInt(uint8_t st) {
  int r = 0;
  if (st & fsItalic) r |= 1;
  if (st & fsBold) r |= 2;
  if (st & fsUnderline) r |= 4;
  if (st & fsStrikeOut) r |= 8;
  return r;
}

uint8_t IntToFontStyle(int v) {
  uint8_t st = 0;
  if (v & 1) st |= fsItalic;
  if (v & 2) st |= fsBold;
  if (v & 4) st |= fsUnderline;
  if (v & 8) st |= fsStrikeOut;
  return st;
}

void ReadFont(TStream& s, TFont& font) {
  font.Name = ReadString(s);
  font.Size = s.ReadI32();
  font.Style = IntToFontStyle(s.ReadU16());
  font.Color = s.ReadI32();
  font.Charset = static_cast<uint8_t>(s.ReadU16() & 0xFF);
}

void WriteFont(TStream& s, const TFont& font) {
  WriteString(s, font.Name);
  s.WriteI32(font.Size);
  s.WriteU16(static_cast<uint16_t>(FontStyleToInt(font.Style)));
  s.WriteI32(font.Color);
  s.WriteU16(font.Charset);
}

AnsiString ReadLegacyString(TStream& s) {
  AnsiString r;
  for (;;) {
    uint8_t c = s.ReadU8();
    if (c == 0) break;
    r += static_cast<char>(c);
  }
  return r;
}

void ReadLegacyMemo(TStream& s, TStringList& list) {
  list.Clear();
  AnsiString line;
  for (;;) {
    uint8_t c = s.ReadU8();
    if (c == kMemoLineSeparator) {
      list.Add(line);
      line.clear();
    } else if (c == kMemoEnd) {
      if (!line.empty()) list.Add(line);
      break;
    } else {
      line += static_cast<char>(c);
    }
  }
}

AnsiString ReadTemplateString(TStream& s) {
  return Engine().StreamVersion < kFirstRecordFormVersion ? ReadLegacyString(s) : ReadString(s);
}

void ReadTemplateString(TStream& s, AnsiString& into) {
  if (Engine().StreamVersion < kFirstRecordFormVersion)
    into = ReadLegacyString(s);
  else
    ReadFullString(s, into);  // a font's name, seldom empty
}

void ReadTemplateMemo(TStream& s, TStringList& list) {
  if (Engine().StreamVersion < kFirstRecordFormVersion) ReadLegacyMemo(s, list);
  else ReadMemo(s, list);
}

}  // namespace vr
