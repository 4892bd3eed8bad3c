// TRecordStore: typed column storage of a data set's rows.
#include "platform/data/TRecordStore.h"

#include <cassert>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace vr {

void TRecordStore::Reset(size_t columns) {
  columns_.clear();
  columns_.resize(columns);
  deleted_.clear();
}

TRecordStore::TKind TRecordStore::KindOf(VarType type) {
  switch (type) {
    case VarType::Integer: return TKind::Integer;
    case VarType::Float: return TKind::Float;
    case VarType::DateTime: return TKind::DateTime;
    case VarType::Boolean: return TKind::Boolean;
    case VarType::String: return TKind::String;
    default: return TKind::Variants;  // arrays
  }
}

void TRecordStore::SetBit(std::vector<uint64_t>& bits, size_t row, bool on) {
  const uint64_t mask = uint64_t{1} << (row % 64);
  if (on) bits[row / 64] |= mask;
  else bits[row / 64] &= ~mask;
}

void TRecordStore::Grow(TColumn& c, size_t row) {
  if (row / 64 >= c.Nulls.size()) {
    c.Nulls.push_back(0);
    c.Empties.push_back(0);
  }
  switch (c.Kind) {
    case TKind::Integer:
    case TKind::Boolean: c.Integers.push_back(0); break;
    case TKind::Float:
    case TKind::DateTime: c.Reals.push_back(0); break;
    case TKind::String: c.Texts.push_back({0, 0}); break;
    case TKind::Variants: c.Values.emplace_back(); break;
    case TKind::None: break;
  }
}

void TRecordStore::Append(const std::vector<Variant>& values) {
  const size_t row = deleted_.size();
  deleted_.push_back(false);
  static const Variant kEmpty;
  // A value of its column's own kind is appended in one step (what Grow
  // and Put do for it); false, with nothing changed, for any other.
  auto appendSame = [row](TColumn& c, const Variant& v) {
    if (v.IsNullOrEmpty() || KindOf(v.Type()) != c.Kind) return false;
    switch (c.Kind) {
      case TKind::Integer: c.Integers.push_back(v.RawInt()); break;
      case TKind::Boolean: c.Integers.push_back(v.RawBool() ? 1 : 0); break;
      case TKind::Float:
      case TKind::DateTime: c.Reals.push_back(v.RawFloat()); break;
      case TKind::String:
        if (c.Arena.size() + v.RawString().size() > kMaxArena) return false;
        c.Texts.push_back(Place(c, v.RawString()));
        break;
      default: return false;
    }
    // A new row's bits are clear: a word is added cleared, and only rows
    // already there are ever marked.
    if (row / 64 >= c.Nulls.size()) {
      c.Nulls.push_back(0);
      c.Empties.push_back(0);
    }
    assert(!Bit(c.Nulls, row) && !Bit(c.Empties, row));
    return true;
  };
  for (size_t k = 0; k < columns_.size(); ++k) {
    TColumn& c = columns_[k];
    const Variant& v = k < values.size() ? values[k] : kEmpty;
    if (appendSame(c, v)) continue;
    Grow(c, row);
    Put(c, row, v);
  }
}

void TRecordStore::Put(TColumn& c, size_t row, const Variant& v) {
  SetBit(c.Nulls, row, v.IsNull());
  SetBit(c.Empties, row, v.IsEmpty());
  if (v.IsNullOrEmpty()) {
    if (c.Kind == TKind::Variants) c.Values[row] = v;
    return;
  }
  const TKind kind = KindOf(v.Type());
  if (c.Kind == TKind::None) {
    // The first real value gives the column its kind; the rows before it
    // are all Null or Empty and get their slots now.
    c.Kind = kind == TKind::String && v.RawString().size() > kMaxArena ? TKind::Variants : kind;
    const size_t n = row + 1;
    switch (c.Kind) {
      case TKind::Integer:
      case TKind::Boolean: c.Integers.assign(n, 0); break;
      case TKind::Float:
      case TKind::DateTime: c.Reals.assign(n, 0); break;
      case TKind::String: c.Texts.assign(n, {0, 0}); break;
      default: {
        c.Values.assign(n, Variant());
        for (size_t r = 0; r < row; ++r)
          if (Bit(c.Nulls, r)) c.Values[r] = Variant::Null();
        break;
      }
    }
  } else if (c.Kind != kind || (kind == TKind::String && c.Arena.size() + v.RawString().size() > kMaxArena)) {
    ToVariants(c);
  }
  switch (c.Kind) {
    case TKind::Integer: c.Integers[row] = v.RawInt(); break;
    case TKind::Boolean: c.Integers[row] = v.RawBool() ? 1 : 0; break;
    case TKind::Float:
    case TKind::DateTime: c.Reals[row] = v.RawFloat(); break;
    case TKind::String: {
      const AnsiString& s = v.RawString();
      c.Texts[row] = Place(c, s);
      break;
    }
    case TKind::Variants: c.Values[row] = v; break;
    case TKind::None: assert(false); break;
  }
}

namespace {

// The text's hash, eight bytes at a time: each word multiplied in and its
// high bits folded down, so that the low bits (the table's index) depend on
// every byte.
uint32_t TextHash(std::string_view s) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t h = (s.size() + 1) * kMultiplier;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * kMultiplier;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  std::memcpy(&w, s.data() + i, s.size() - i);
  h = (h ^ w) * kMultiplier;
  h ^= h >> 29;
  h *= kMultiplier;
  return static_cast<uint32_t>(h >> 32);
}

}  // namespace

const TRecordStore::TSpan* TRecordStore::TRepeatedTexts::Find(const AnsiString& arena, std::string_view s,
                                                             uint32_t hash) const {
  if (Slots.empty()) return nullptr;
  const size_t mask = Slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSpan& slot = Slots[i];
    if (slot.Length == kFreeSlot) return nullptr;
    if (Hashes[i] == hash && slot.Length == s.size() && std::memcmp(arena.data() + slot.At, s.data(), s.size()) == 0)
      return &slot;
  }
}

void TRecordStore::TRepeatedTexts::Add(TSpan span, uint32_t hash) {
  // At most half the slots are in use, so that a probe ends soon.
  if ((Count + 1) * 2 > Slots.size()) {
    std::vector<TSpan> slots(std::max<size_t>(64, Slots.size() * 2), TSpan{0, kFreeSlot});
    std::vector<uint32_t> hashes(slots.size(), 0);
    slots.swap(Slots);  // slots and hashes hold the smaller table now
    hashes.swap(Hashes);
    Count = 0;
    for (size_t k = 0; k < slots.size(); ++k)
      if (slots[k].Length != kFreeSlot) Add(slots[k], hashes[k]);
  }
  const size_t mask = Slots.size() - 1;
  size_t i = hash & mask;
  while (Slots[i].Length != kFreeSlot) i = (i + 1) & mask;
  Slots[i] = span;
  Hashes[i] = hash;
  ++Count;
}

TRecordStore::TSpan TRecordStore::Place(TColumn& c, const AnsiString& s) {
  TRepeatedTexts& r = c.Repeated;
  const bool repeatable = s.size() <= kMaxRepeatedLength;
  uint32_t hash = 0;
  if (r.On && repeatable) {
    hash = TextHash(s);
    if (const TSpan* found = r.Find(c.Arena, s, hash)) return *found;
    if (r.Count >= kMaxRepeated) {
      // Too many different texts to be worth it: from now on each is kept.
      r.On = false;
      r.Clear();
    }
  }
  const TSpan span{static_cast<uint32_t>(c.Arena.size()), static_cast<uint32_t>(s.size())};
  c.Arena += s;
  if (r.On && repeatable) r.Add(span, hash);
  return span;
}

void TRecordStore::ToVariants(TColumn& c) {
  std::vector<Variant> values;
  const size_t n = deleted_.size();
  values.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    if (r / 64 >= c.Nulls.size()) break;  // the row being added has no slot yet
    if (Bit(c.Nulls, r)) values.push_back(Variant::Null());
    else if (Bit(c.Empties, r)) values.emplace_back();
    else {
      switch (c.Kind) {
        case TKind::Integer: values.emplace_back(static_cast<long long>(c.Integers[r])); break;
        case TKind::Boolean: values.emplace_back(c.Integers[r] != 0); break;
        case TKind::Float: values.emplace_back(c.Reals[r]); break;
        case TKind::DateTime: values.push_back(Variant::FromDateTime(c.Reals[r])); break;
        case TKind::String: values.emplace_back(AnsiString(c.Arena, c.Texts[r].At, c.Texts[r].Length)); break;
        default: values.emplace_back(); break;
      }
    }
  }
  values.resize(n);
  c.Values = std::move(values);
  c.Integers.clear();
  c.Reals.clear();
  c.Texts.clear();
  c.Repeated.Clear();
  c.Repeated.On = false;
  c.Arena = {};
  c.Kind = TKind::Variants;
}

Variant TRecordStore::Get(size_t row, size_t column) const {
  const TColumn& c = columns_.at(column);
  if (row >= deleted_.size()) throw std::out_of_range("TRecordStore::Get");
  if (c.Kind == TKind::Variants) return c.Values[row];
  if (Bit(c.Nulls, row)) return Variant::Null();
  if (Bit(c.Empties, row)) return Variant();
  switch (c.Kind) {
    case TKind::Integer: return Variant(static_cast<long long>(c.Integers[row]));
    case TKind::Boolean: return Variant(c.Integers[row] != 0);
    case TKind::Float: return Variant(c.Reals[row]);
    case TKind::DateTime: return Variant::FromDateTime(c.Reals[row]);
    case TKind::String: return Variant(std::string_view(c.Arena).substr(c.Texts[row].At, c.Texts[row].Length));
    default: return Variant();
  }
}

void TRecordStore::Set(size_t row, size_t column, const Variant& value) {
  TColumn& c = columns_.at(column);
  if (row >= deleted_.size()) throw std::out_of_range("TRecordStore::Set");
  // A text replaced leaves its old bytes in the arena: edits are few.
  Put(c, row, value);
}

std::vector<Variant> TRecordStore::Row(size_t row) const {
  std::vector<Variant> values;
  values.reserve(columns_.size());
  for (size_t k = 0; k < columns_.size(); ++k) values.push_back(Get(row, k));
  return values;
}

void TRecordStore::SetRow(size_t row, const std::vector<Variant>& values) {
  for (size_t k = 0; k < columns_.size() && k < values.size(); ++k) Set(row, k, values[k]);
}

}  // namespace vr
