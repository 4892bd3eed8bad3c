// THashStr: sorted array of (key, text) pairs with bisection lookup.
#include "output/THashStr.h"

#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
// Texts are kept in ascending key order, each key once, and found by bisection; lookups hand out
// references into the table, or to this shared constant when the key is missing.
const AnsiString kEmpty;
}

bool THashStr::Find(int32_t Key, int& Index) const {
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
  // Low is now the first position whose key exceeds Key, or Count() when there is none.
  Index = low;
  return false;
}

const AnsiString& THashStr::GetValue(int32_t Key) const {
  int i;
  // The reference may dangle once SetValue inserts a key, since entries then move.
  return Find(Key, i) ? items_[i].Value : kEmpty;
}

void THashStr::SetValue(int32_t Key, AnsiString Value) {
  int i;
  if (Find(Key, i)) {
    items_[i].Value = std::move(Value);
    return;
  }
  if (items_.capacity() <= items_.size()) items_.reserve(items_.capacity() + kGrowBy);
  // Position i is an index, so it survives the reallocation above.
  items_.insert(items_.begin() + i, Entry{Key, std::move(Value)});
}

int THashStr::IndexOf(int32_t Key) const {
  int i;
  return Find(Key, i) ? i : -1;
}

int32_t THashStr::Keys(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(kSHashIndexError);
  return items_[Index].Key;
}

const AnsiString& THashStr::ValueAt(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(kSHashIndexError);
  return items_[Index].Value;
}

}  // namespace vr
