// The element and attribute classes of the suite's own XML documents.
//
// A TOstraXMLNode2 owns its attributes and its whole subtree through two
// owning lists; Parent is a plain back reference. Element and attribute names
// compare without regard to case (ASCII letters), as everywhere in these
// documents. Bytes above 127 are never interpreted: texts are CP936 and stay
// as they are.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TObject.h"

namespace vr {

class Variant;

// Errors of parsing and writing the XML documents; the message is the
// document's own error text.
VR_EXCEPTION(EOstraXMLError, Exception)

// Booleans are written "True" and "False" in these documents.
inline constexpr const char* kXMLTrue = "True";
inline constexpr const char* kXMLFalse = "False";
inline const char* XMLBoolText(bool v) { return v ? kXMLTrue : kXMLFalse; }
inline bool XMLTextIsTrue(std::string_view text) { return SameText(text, kXMLTrue); }

// An owning list of nodes or attributes in document order: clearing or
// destroying the list destroys its items.
template <class T>
class TOstraXMLNodeList2 {
 public:
  using Items_t = std::vector<std::unique_ptr<T>>;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  // Unchecked in release builds: callers index below Count().
  T* operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }
  T* Items(int i) const { return (*this)[i]; }
  T* Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return items_.back().get();
  }
  // Position of item, -1 when it is not in the list.
  int IndexOf(const T* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
  }
  void Delete(int i) { items_.erase(items_.begin() + i); }
  // Removes item i from the list without destroying it.
  std::unique_ptr<T> Extract(int i) {
    auto p = std::move(items_[static_cast<size_t>(i)]);
    items_.erase(items_.begin() + i);
    return p;
  }
  void Clear() { items_.clear(); }
  // Moves every item out, leaving the list empty.
  Items_t TakeAll() { return std::exchange(items_, {}); }

  typename Items_t::const_iterator begin() const { return items_.begin(); }
  typename Items_t::const_iterator end() const { return items_.end(); }

 private:
  Items_t items_;
};

class TOstraXMLAttribute2 : public TObject {
 public:
  VR_CLASS_NAME(TOstraXMLAttribute2)
  TOstraXMLAttribute2() = default;
  TOstraXMLAttribute2(AnsiString name, AnsiString value) : Name(std::move(name)), Value(std::move(value)) {}

  AnsiString Name;
  AnsiString Value;
};

class TOstraXMLNode2 : public TObject {
 public:
  VR_CLASS_NAME(TOstraXMLNode2)
  explicit TOstraXMLNode2(AnsiString name = AnsiString()) : Name(std::move(name)) {}
  // Destroys the subtree without recursion, so any depth of nesting is safe.
  ~TOstraXMLNode2() override;
  TOstraXMLNode2(const TOstraXMLNode2&) = delete;
  TOstraXMLNode2& operator=(const TOstraXMLNode2&) = delete;

  AnsiString Name;
  // The element's one text.
  AnsiString Text;
  // Set by SetText exactly when Text holds '<' or '>'; the writer then puts
  // the text in a CDATA section.
  bool IsCData = false;
  // The parent element (not owned); none for the root.
  TOstraXMLNode2* Parent = nullptr;
  TOstraXMLNodeList2<TOstraXMLNode2> Children;
  TOstraXMLNodeList2<TOstraXMLAttribute2> Attributes;

  // Appends node to Children and makes this element its parent; returns it.
  TOstraXMLNode2* AddNode(std::unique_ptr<TOstraXMLNode2> node);
  // Destroys a child and removes it from Children; none, or a node that is
  // not a child of this element, is ignored.
  void DeleteNode(TOstraXMLNode2* node);
  // The first child named name; with deep, the first in document order of
  // the whole subtree (each child, then its subtree, then the next sibling).
  TOstraXMLNode2* FindNode(std::string_view name, bool deep) const;
  // Text of the first direct child named name, empty when there is none.
  AnsiString GetNodeText(std::string_view name) const;

  // An integer key below the attribute count gives that attribute's value; a
  // text key the value of the attribute of that name; anything else, or a
  // missing name, an empty text.
  AnsiString GetAttribute(int index) const;
  AnsiString GetAttribute(std::string_view name) const;
  AnsiString GetAttribute(const AnsiString& name) const { return GetAttribute(std::string_view(name)); }
  AnsiString GetAttribute(const char* name) const { return GetAttribute(std::string_view(name)); }
  AnsiString GetAttribute(const Variant& key) const;
  // An integer key below the count sets that attribute's value; a text key
  // sets the attribute of that name, appending it when absent; other keys do
  // nothing.
  void SetAttribute(int index, std::string_view value);
  void SetAttribute(std::string_view name, std::string_view value);
  void SetAttribute(const AnsiString& name, std::string_view value) { SetAttribute(std::string_view(name), value); }
  void SetAttribute(const char* name, std::string_view value) { SetAttribute(std::string_view(name), value); }
  void SetAttribute(const Variant& key, std::string_view value);
  // Position of the attribute named name, -1 when absent.
  int IndexOfAttribute(std::string_view name) const;
  // Removes and destroys the attribute named name; true when there was one.
  bool DeleteAttribute(std::string_view name);

  void SetName(std::string_view name) { Name = AnsiString(name); }
  void SetText(std::string_view text);
  // Sets Parent only; the lists are not touched.
  void SetParentNode(TOstraXMLNode2* node) { Parent = node; }
};

}  // namespace vr
