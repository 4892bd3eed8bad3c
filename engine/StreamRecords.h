// The stream records that every object record of the report template and of
// the prepared pages is written with: typed values, the string record, the
// string-list record, the font record, and the forms that templates before
// version 23 used. All numbers are little-endian.
//
// Reading is strict: a value, text or list that runs past the end of the data
// raises EReadError, so a truncated record never reads as if it were whole.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

class TStringList;
class TFont;

// String record trailers.
inline constexpr uint8_t kStringTrailerEnd = 0;     // end of record
inline constexpr uint8_t kStringTrailerPadded = 2;  // a padded copy follows
// Longest text and line, and most lines, that the 16-bit fields can hold.
inline constexpr size_t kMaxRecordText = 65535;
inline constexpr int kMaxRecordLines = 65535;
// Template version from which texts and lists use the record forms.
inline constexpr uint8_t kFirstRecordFormVersion = 23;
// Byte that separates the lines of a string-list record, and that ends one.
inline constexpr uint8_t kMemoLineSeparator = 13;
inline constexpr uint8_t kMemoEnd = 0;

// A template whose frame is damaged beyond one object record (or an object
// record whose own structure cannot be trusted): the whole load fails.
class ECorruptTemplate : public EReadError {
 public:
  using EReadError::EReadError;
};

// Inline: an object record is some thirty numbers read one after another.
inline bool ReadBool(TStream& s) { return s.ReadU8() != 0; }
inline uint8_t ReadByte(TStream& s) { return s.ReadU8(); }
inline uint16_t ReadWord(TStream& s) { return s.ReadU16(); }
inline int32_t ReadInteger(TStream& s) { return s.ReadI32(); }
void WriteBool(TStream& s, bool v);
void WriteByte(TStream& s, uint8_t v);
void WriteWord(TStream& s, uint16_t v);
void WriteInteger(TStream& s, int32_t v);

// The fields of a record (bytes, words and integers, little endian as the
// Write functions above write them, and string and string-list records as
// WriteString and WriteMemo write them), gathered and handed to the stream a
// few at a time: a record has dozens of them. Flush before the next field
// that goes to the stream directly, and at the end of the record.
class TRecordFields {
 public:
  explicit TRecordFields(TStream& s) : s_(s) {}
  TRecordFields(const TRecordFields&) = delete;
  TRecordFields& operator=(const TRecordFields&) = delete;
  void Byte(uint8_t v) {
    Room(1);
    buf_[n_++] = static_cast<char>(v);
  }
  void Bool(bool v) { Byte(v ? 1 : 0); }
  void Word(uint16_t v) {
    Room(2);
    Put(v);
  }
  void Integer(int32_t v) {
    Room(4);
    Put(static_cast<uint32_t>(v));
  }
  // The same bytes as WriteString(stream, text, padWidth). Records hold
  // dozens of short, mostly empty texts: one that fits the buffer goes
  // into it in place.
  [[gnu::always_inline]] void String(const AnsiString& text, int padWidth = 0) {
    const size_t n = text.size();
    // A text that fits the buffer is shorter than kMaxRecordText: whole.
    if (padWidth > 0 || n_ + n + 3 > sizeof buf_) {
      LongString(text, padWidth);
      return;
    }
    char* at = buf_ + n_;
    const uint16_t length = LittleEndian(static_cast<uint16_t>(n));
    std::memcpy(at, &length, 2);
    if (n > 0) std::memcpy(at + 2, text.data(), n);
    at[2 + n] = static_cast<char>(kStringTrailerEnd);
    n_ += n + 3;
  }
  // A run of fields of fixed size, in order: a uint8_t value gives the
  // bytes of Byte, a uint16_t those of Word, an int32_t those of Integer.
  // Room for the whole run is made once and each field stored at its place
  // in it (a record's place, frame and colour fields come in such runs).
  template <class... T>
  void Fixed(T... v) {
    static_assert(((std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t>) && ...),
                  "a fixed field is a byte, a word or an integer");
    constexpr size_t k = (sizeof(T) + ...);
    static_assert(k <= sizeof buf_);
    Room(k);
    char* at = buf_ + n_;
    ((StoreAt(at, v), at += sizeof(T)), ...);
    n_ += k;
  }
  // `count` zero bytes: the bytes of a run of fields that are all 0 or
  // empty texts (an empty text is three zero bytes).
  void Zeros(size_t count) {
    if (n_ + count > sizeof buf_) {
      ZerosAcross(count);
      return;
    }
    std::memset(buf_ + n_, 0, count);
    n_ += count;
  }
  // The same bytes as WriteMemo(stream, list).
  void Memo(const TStringList& list);
  void Flush();

 private:
  void Room(size_t k) {
    if (n_ + k > sizeof buf_) Flush();
  }
  // A word or an integer in its little-endian bytes, stored at once (byte
  // by byte, each store through the char buffer would make the compiler
  // load the count again).
  template <class U>
  static U LittleEndian(U v) {
    if constexpr (std::endian::native == std::endian::big) {
      U r = 0;
      for (size_t k = 0; k < sizeof v; ++k) r = static_cast<U>((r << 8) | ((v >> (8 * k)) & 0xFF));
      return r;
    }
    return v;
  }
  template <class U>
  static void StoreAt(char* at, U v) {
    v = LittleEndian(v);
    std::memcpy(at, &v, sizeof v);
  }
  template <class U>
  void Put(U v) {
    StoreAt(buf_ + n_, v);
    n_ += sizeof v;
  }
  void Bytes(const char* bytes, size_t count);
  void ZerosAcross(size_t count);
  void LongString(const AnsiString& text, int padWidth);
  TStream& s_;
  char buf_[256];
  size_t n_ = 0;
};

// String record. A text longer than 65535 bytes is cut to the longest prefix
// that fits without splitting a double-byte character, so that the length
// field and the bytes written always agree.
AnsiString ReadString(TStream& s);
// The same into `into` (a field of the object being read), in place of a
// new string moved there: records hold many texts, most of them empty. The
// empty text (no length, the end trailer) is taken from a memory stream in
// place; every other record, and every other stream, goes through
// ReadFullString.
inline void ReadString(TStream& s, AnsiString& into);
void ReadFullString(TStream& s, AnsiString& into);
void WriteString(TStream& s, const AnsiString& text, int padWidth = 0);

// String-list record. Lines are cut like texts; a list of more than 65535
// lines keeps its first 65535.
void ReadMemo(TStream& s, TStringList& list);
void WriteMemo(TStream& s, const TStringList& list);

// Font record: name, size (points, int32), style (int16 of 1 italic, 2 bold,
// 4 underline, 8 strikeout), colour (int32), charset (int16, low byte used).
void ReadFont(TStream& s, TFont& font);
void WriteFont(TStream& s, const TFont& font);
// The style integer of the font record and the "FONT.STYLE" property.
int FontStyleToInt(uint8_t fontStyles);
uint8_t IntToFontStyle(int v);

// Forms of templates before version 23 (read only).
AnsiString ReadLegacyString(TStream& s);
void ReadLegacyMemo(TStream& s, TStringList& list);

// The legacy form when the template being read (StreamVersion) is older than
// 23, the record form otherwise.
AnsiString ReadTemplateString(TStream& s);
void ReadTemplateString(TStream& s, AnsiString& into);
void ReadTemplateMemo(TStream& s, TStringList& list);

inline void ReadString(TStream& s, AnsiString& into) {
  if (typeid(s) == typeid(TMemoryStream)) {
    auto& m = static_cast<TMemoryStream&>(s);
    unsigned char record[3];
    if (m.ReadWhole(record, 3)) {
      if (record[0] == 0 && record[1] == 0 && record[2] == kStringTrailerEnd) {
        into.clear();
        return;
      }
      m.Seek(-3, TSeekOrigin::soCurrent);
    }
  }
  ReadFullString(s, into);
}

}  // namespace vr
