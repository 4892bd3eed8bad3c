// TStringList.
#include "platform/rtl/TStringList.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace vr {

// The lines go with their vector; only owned objects are freed here (every
// text object read from a page frees three lists, most of them empty).
TStringList::~TStringList() {
  // Objects are freed only when owned; otherwise whoever put them in the list still has to free
  // them.
  if (ownsObjects_)
    for (auto& it : items_) delete it.object;
}

void TStringList::CheckIndex(int i) const {
  if (i < 0 || i >= Count()) throw EListError(Format(kSListIndexError, i));
}

const AnsiString& TStringList::operator[](int i) const {
  // Every indexed access goes through this check first, since a negative i cast to size_t would
  // become a huge position.
  CheckIndex(i);
  return items_[static_cast<size_t>(i)].text;
}

void TStringList::SetString(int i, const AnsiString& s) {
  CheckIndex(i);
  // A new text in place could break the order that Find's binary search relies on, so a sorted
  // list refuses it.
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  items_[static_cast<size_t>(i)].text = s;
}

TObject* TStringList::Objects(int i) const {
  CheckIndex(i);
  return items_[static_cast<size_t>(i)].object;
}

void TStringList::SetObject(int i, TObject* o) {
  CheckIndex(i);
  auto& it = items_[static_cast<size_t>(i)];
  // An owned object being replaced is freed here; storing the same pointer again must not free it,
  // or the item would keep a dead object.
  if (ownsObjects_ && it.object != o) delete it.object;
  it.object = o;
}

int TStringList::Compare(const AnsiString& a, const AnsiString& b) const {
  // Sort, Find and the name look-ups all compare through here, so they agree on which texts are
  // equal.
  return caseSensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

int TStringList::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStringList::Add(AnsiString&& s) {
  // A sorted list needs the search and duplicate handling of AddObject, which copies the text;
  // only an unsorted list moves it.
  if (sorted_) return AddObject(s, nullptr);
  items_.push_back(Item{std::move(s), nullptr});
  return Count() - 1;
}

int TStringList::AddObject(const AnsiString& s, TObject* o) {
  int index = Count();
  if (!sorted_) {
    // Appended: nothing to search for or to move aside.
    items_.push_back(Item{s, o});
    return index;
  }
  // Find sets index even when it fails, and that is then the insertion place. On a match under
  // dupIgnore nothing is stored, neither s nor o, and the existing item keeps its object. Under
  // dupAccept the new item goes in front of its equals.
  if (Find(s, index)) {
    if (duplicates_ == TDuplicates::dupIgnore) return index;
    if (duplicates_ == TDuplicates::dupError) throw EListError("String list does not allow duplicates");
  }
  items_.insert(items_.begin() + index, Item{s, o});
  return index;
}

void TStringList::Insert(int i, const AnsiString& s) { InsertObject(i, s, nullptr); }

void TStringList::InsertObject(int i, const AnsiString& s, TObject* o) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  // i equal to Count() is allowed and appends.
  if (i < 0 || i > Count()) throw EListError(Format(kSListIndexError, i));
  items_.insert(items_.begin() + i, Item{s, o});
}

void TStringList::Delete(int i) {
  CheckIndex(i);
  if (ownsObjects_) delete items_[static_cast<size_t>(i)].object;
  items_.erase(items_.begin() + i);
}

void TStringList::Clear() {
  if (ownsObjects_)
    for (auto& it : items_) delete it.object;
  items_.clear();
}

void TStringList::Exchange(int i, int j) {
  CheckIndex(i);
  CheckIndex(j);
  std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

void TStringList::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(from);
  CheckIndex(to);
  // The item is copied out before the erase, and `to` counts positions in the list without it, so
  // the item ends exactly at `to`: with A B C D, Move(0, 2) leaves B C D, then gives B C A D.
  Item it = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, it);
}

int TStringList::IndexOf(const AnsiString& s) const {
  if (sorted_) {
    // Find sets i on every path, so it needs no starting value.
    int i;
    return Find(s, i) ? i : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[static_cast<size_t>(i)].text, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfObject(const TObject* o) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)].object == o) return i;
  return -1;
}

// Valid only while the items are in Compare order, which the sorted_ flag stands for. Lower texts
// move lo up, others move hi down, so lo ends at the first item not below s. In "a", "c", "e",
// looking for "d" ends with lo = 2, the place to insert it.
bool TStringList::Find(const AnsiString& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = Compare(items_[static_cast<size_t>(mid)].text, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // Without accepted duplicates one match is enough: hi is already mid - 1, so setting lo to
        // mid ends the loop with index at the match. With dupAccept the search goes on to the
        // left, to the first of the equal items.
        if (duplicates_ != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  // The stable sort keeps lines that compare equal, such as "A" and "a" without case, in their
  // former order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

void TStringList::SetSorted(bool v) {
  // Sorting happens only on the change to sorted; lines that are already duplicates stay, whatever
  // duplicates_ says.
  if (v && !sorted_) Sort();
  sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v) {
  caseSensitive_ = v;
  // The order depends on the comparison, so a sorted list must be sorted again before the next
  // Find.
  if (sorted_) Sort();
}

void TStringList::Assign(const TStringList& other) {
  Clear();
  sorted_ = false;
  // An owning list takes no object pointers from the other list, as both could then delete the
  // same object. ownsObjects_ itself is not taken over. Lines come in the other's order, so its
  // sorted_ flag holds without a new sort.
  for (const auto& it : other.items_) items_.push_back(Item{it.text, ownsObjects_ ? nullptr : it.object});
  sorted_ = other.sorted_;
  duplicates_ = other.duplicates_;
  caseSensitive_ = other.caseSensitive_;
}

void TStringList::AddStrings(const TStringList& other) {
  // Going through AddObject, each line obeys this list's own sorting and duplicate rule.
  for (const auto& it : other.items_) AddObject(it.text, ownsObjects_ ? nullptr : it.object);
}

AnsiString TStringList::Text() const {
  AnsiString r;
  for (const auto& it : items_) {
    r += it.text;
    r += "\r\n";
  }
  return r;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  size_t i = 0, start = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      items_.push_back(Item{AnsiString(text.substr(start, i - start)), nullptr});
      // The LF of a CR LF pair is skipped so that it does not end a second, empty line:
      // "a\r\n\r\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
    ++i;
  }
  // Only text after the last line break makes a final line, so what Text() wrote does not gain an
  // empty line when read back.
  if (start < text.size()) items_.push_back(Item{AnsiString(text.substr(start)), nullptr});
  if (sorted_) Sort();
}

AnsiString TStringList::Names(int i) const {
  const AnsiString& s = (*this)[i];
  size_t p = s.find('=');
  return p == AnsiString::npos ? AnsiString() : s.substr(0, p);
}

AnsiString TStringList::ValueFromIndex(int i) const {
  const AnsiString& s = (*this)[i];
  size_t p = s.find('=');
  return p == AnsiString::npos ? AnsiString() : s.substr(p + 1);
}

int TStringList::IndexOfName(const AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const AnsiString& s = items_[static_cast<size_t>(i)].text;
    size_t p = s.find('=');
    // Lines without '=' never match, and the first matching name wins.
    if (p != AnsiString::npos && Compare(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

AnsiString TStringList::Values(const AnsiString& name) const {
  int i = IndexOfName(name);
  return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStringList::SetValue(const AnsiString& name, const AnsiString& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  if (i < 0) Add(name + "=" + value);
  else items_[static_cast<size_t>(i)].text = name + "=" + value;
}

AnsiString TStringList::CommaText() const {
  AnsiString r;
  for (size_t k = 0; k < items_.size(); ++k) {
    const AnsiString& s = items_[k].text;
    if (k) r += ',';
    bool quote = s.empty() ? false : s.find_first_of(" ,\"\t") != AnsiString::npos;
    if (!quote) {
      r += s;
      continue;
    }
    r += '"';
    for (char c : s) {
      // A quote inside a quoted item is doubled: a"b becomes "a""b".
      if (c == '"') r += '"';
      r += c;
    }
    r += '"';
  }
  return r;
}

void TStringList::LoadFromStream(TStream& s) {
  // Reads from the stream's current position to its end.
  std::string bytes(static_cast<size_t>(s.Remaining()), '\0');
  s.ReadBuffer(bytes.data(), bytes.size());
  SetText(bytes);
}

void TStringList::SaveToStream(TStream& s) const {
  AnsiString t = Text();
  s.WriteBuffer(t.data(), t.size());
}

void TStringList::LoadFromFile(const AnsiString& fileName) { SetText(ReadFileBytes(fileName)); }

void TStringList::SaveToFile(const AnsiString& fileName) const { WriteFileBytes(fileName, Text()); }

std::vector<AnsiString> TStringList::ToVector() const {
  std::vector<AnsiString> r;
  r.reserve(items_.size());
  for (const auto& it : items_) r.push_back(it.text);
  return r;
}

bool TStringList::operator==(const TStringList& o) const {
  if (o.Count() != Count()) return false;
  // Texts are compared directly, not through Compare, so caseSensitive_ plays no part; objects are
  // ignored.
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].text != o.items_[i].text) return false;
  return true;
}

}  // namespace vr
