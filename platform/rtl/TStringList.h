// TStringList: an ordered list of texts, each with an optional object.
//
// The list does not own its objects unless OwnsObjects is set. Comparisons
// (IndexOf, Find, sorting, Values) ignore ASCII case unless CaseSensitive.
// Text joins the lines with CR LF after each line; setting Text splits at CR
// LF, CR or LF.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
 public:
  VR_CLASS_NAME(TStringList)
  TStringList() = default;
  TStringList(const TStringList& other) { Assign(other); }
  TStringList& operator=(const TStringList& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~TStringList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Strings[i]; raises EListError when i is out of range.
  const AnsiString& operator[](int i) const;
  const AnsiString& Strings(int i) const { return (*this)[i]; }
  void SetString(int i, const AnsiString& s);
  TObject* Objects(int i) const;
  void SetObject(int i, TObject* o);

  // Add returns the index of the new line (in a sorted list its sorted
  // place; a duplicate ignored under dupIgnore gives the existing index).
  int Add(const AnsiString& s);
  // The same, taking the text's bytes rather than copying them (a line put
  // together for the list).
  int Add(AnsiString&& s);
  int AddObject(const AnsiString& s, TObject* o);
  void Insert(int i, const AnsiString& s);
  void InsertObject(int i, const AnsiString& s, TObject* o);
  void Delete(int i);
  void Clear();
  void Exchange(int i, int j);
  void Move(int from, int to);
  int IndexOf(const AnsiString& s) const;
  int IndexOfObject(const TObject* o) const;
  // Binary search of a sorted list: true and the index of the match, or
  // false and the index where s would be inserted.
  bool Find(const AnsiString& s, int& index) const;
  void Sort();
  void Assign(const TStringList& other);  // lines and objects (not owned objects' copies)
  void AddStrings(const TStringList& other);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool v);
  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool v) { ownsObjects_ = v; }

  AnsiString Text() const;
  void SetText(std::string_view text);

  // name=value access.
  AnsiString Names(int i) const;
  AnsiString ValueFromIndex(int i) const;
  int IndexOfName(const AnsiString& name) const;
  AnsiString Values(const AnsiString& name) const;
  // Sets the value of name; an empty value deletes the line, as the classic list does.
  void SetValue(const AnsiString& name, const AnsiString& value);

  // Joined with ',' quoting items that hold blanks, commas or quotes.
  AnsiString CommaText() const;

  void LoadFromStream(TStream& s);
  void SaveToStream(TStream& s) const;
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

  std::vector<AnsiString> ToVector() const;
  bool operator==(const TStringList& o) const;

 private:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
  };
  int Compare(const AnsiString& a, const AnsiString& b) const;
  void CheckIndex(int i) const;
  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
};

}  // namespace vr
