// THashInt: sorted array of (key, value) pairs with bisection lookup.
#include "output/THashInt.h"

#include "platform/rtl/Exceptions.h"

namespace vr {

// Entries stay in ascending key order with no key twice, so one bisection serves both reads and
// writes. On a miss, Find leaves in Index the place where the key belongs: among 10, 20, 30, key
// 25 gives 2 and 40 gives 3. SetValue inserts there, which shifts later entries, so positions hold
// only until a new key comes.
bool THashInt::Find(int32_t Key, int& Index) const {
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

int32_t THashInt::GetValue(int32_t Key) const {
  int i;
  // A missing key reads as 0, like a stored 0; IndexOf tells them apart.
  return Find(Key, i) ? items_[i].Value : 0;
}

void THashInt::SetValue(int32_t Key, int32_t Value) {
  int i;
  if (!items_.empty() && Key > items_.back().Key) {
    i = Count();  // the common case of keys added in ascending order
  } else if (Find(Key, i)) {
    items_[i].Value = Value;
    return;
  }
  if (items_.capacity() <= items_.size()) items_.reserve(items_.capacity() + kGrowBy);
  items_.insert(items_.begin() + i, Entry{Key, Value});
}

void THashInt::Reserve(int Entries) {
  if (Entries <= Capacity()) return;
  // Rounds up to whole steps of kGrowBy.
  items_.reserve(size_t((Entries + kGrowBy - 1) / kGrowBy) * kGrowBy);
}

int THashInt::IndexOf(int32_t Key) const {
  int i;
  return Find(Key, i) ? i : -1;
}

int32_t THashInt::Keys(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(kSHashIndexError);
  return items_[Index].Key;
}

int32_t THashInt::ValueAt(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(kSHashIndexError);
  return items_[Index].Value;
}

}  // namespace vr
