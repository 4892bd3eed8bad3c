// TSortedTable: sorted array of (key, value) pairs with bisection lookup,
// built for the integer and the text values of THashInt and THashStr.
#include "output/TSortedTable.h"

#include "platform/rtl/Exceptions.h"

namespace vr {

// Halves the range until the key is met or low passes high; low is then the first position with a
// larger key. With keys 10, 20, 30, looking for 25 ends at 2; an empty table gives 0.
template <class Value>
bool TSortedTable<Value>::Find(int32_t Key, int& Index) const {
  int low = 0, high = Count() - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int32_t k = items_[middle].Key;
    if (Key == k) {
      Index = middle;
      return true;
    }
    if (Key > k) low = middle + 1;
    else high = middle - 1;
  }
  Index = low;
  return false;
}

template <class Value>
const Value& TSortedTable<Value>::GetValue(int32_t Key) const {
  // Shared by all misses, so a reference can be returned. A reference to a stored value lasts only
  // until the table is next changed.
  static const Value kDefault{};
  int i;
  return Find(Key, i) ? items_[i].V : kDefault;
}

template <class Value>
void TSortedTable<Value>::SetValue(int32_t Key, Value V) {
  int i;
  if (!items_.empty() && Key > items_.back().Key) {
    i = Count();  // the common case of keys added in ascending order
  } else if (Find(Key, i)) {
    items_[i].V = std::move(V);
    return;
  }
  // A full table of 128 entries grows to 256. This has to precede begin() + i, since reallocation
  // invalidates iterators.
  if (items_.capacity() <= items_.size()) items_.reserve(items_.capacity() + kGrowBy);
  items_.insert(items_.begin() + i, Entry{Key, std::move(V)});
}

template <class Value>
void TSortedTable<Value>::Reserve(int Entries) {
  if (Entries <= Capacity()) return;
  // Rounds up to whole blocks: 300 entries reserve 384.
  items_.reserve(size_t((Entries + kGrowBy - 1) / kGrowBy) * kGrowBy);
}

template <class Value>
int TSortedTable<Value>::IndexOf(int32_t Key) const {
  int i;
  return Find(Key, i) ? i : -1;
}

template <class Value>
void TSortedTable<Value>::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(kSHashIndexError);
}

template <class Value>
int32_t TSortedTable<Value>::Keys(int Index) const {
  CheckIndex(Index);
  return items_[Index].Key;
}

// The header declares these instantiations extern, so another value type needs a line in both
// places to link.
template class TSortedTable<int32_t>;
template class TSortedTable<AnsiString>;

}  // namespace vr
