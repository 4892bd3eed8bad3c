// Elements and attributes of the XML documents: see TOstraXMLNode2.h.
#include "foundation/TOstraXMLNode2.h"

#include "platform/rtl/Variant.h"

namespace vr {

TOstraXMLNode2::~TOstraXMLNode2() {
  // Flatten the subtree into a work list so that each node dies with no
  // children left: a deeply nested document cannot exhaust the stack.
  auto pending = Children.TakeAll();
  while (!pending.empty()) {
    std::unique_ptr<TOstraXMLNode2> n = std::move(pending.back());
    pending.pop_back();
    // Moving n's children out before n dies at the end of the pass gives its own destructor an
    // empty list, so destructor calls never nest deeper than one level.
    for (auto& c : n->Children.TakeAll()) pending.push_back(std::move(c));
  }
}

TOstraXMLNode2* TOstraXMLNode2::AddNode(std::unique_ptr<TOstraXMLNode2> node) {
  if (!node) return nullptr;
  // Parent is set before the move, because node is null once Children has taken it.
  node->Parent = this;
  return Children.Add(std::move(node));
}

void TOstraXMLNode2::DeleteNode(TOstraXMLNode2* node) {
  if (!node) return;
  // Only addresses are compared, so a grandchild gives -1 and stays. A match is destroyed with its
  // whole subtree, and later siblings move down one position.
  const int i = Children.IndexOf(node);
  if (i >= 0) Children.Delete(i);
}

TOstraXMLNode2* TOstraXMLNode2::FindNode(std::string_view name, bool deep) const {
  if (!deep) {
    for (const auto& c : Children)
      if (SameText(c->Name, name)) return c.get();
    return nullptr;
  }
  // Depth-first in document order, with an explicit stack of positions.
  std::vector<std::pair<const TOstraXMLNode2*, int>> stack{{this, 0}};
  while (!stack.empty()) {
    // Both names refer into the top stack entry, so next++ below stores the resume position for
    // this element. With children a (holding b) and c, the names are tested as a, b, c; the
    // starting element itself is not tested.
    auto& [node, next] = stack.back();
    if (next >= node->Children.Count()) {
      stack.pop_back();
      continue;
    }
    TOstraXMLNode2* c = node->Children[next++];
    if (SameText(c->Name, name)) return c;
    // The push may reallocate the stack and invalidate node and next, so nothing may use them
    // after it.
    if (!c->Children.Empty()) stack.emplace_back(c, 0);
  }
  return nullptr;
}

AnsiString TOstraXMLNode2::GetNodeText(std::string_view name) const {
  const TOstraXMLNode2* n = FindNode(name, false);
  // A missing child and a child without text look the same here; FindNode tells them apart.
  return n ? n->Text : AnsiString();
}

AnsiString TOstraXMLNode2::GetAttribute(int index) const {
  if (index < 0 || index >= Attributes.Count()) return AnsiString();
  return Attributes[index]->Value;
}

AnsiString TOstraXMLNode2::GetAttribute(std::string_view name) const {
  const int i = IndexOfAttribute(name);
  return i < 0 ? AnsiString() : Attributes[i]->Value;
}

AnsiString TOstraXMLNode2::GetAttribute(const Variant& key) const {
  if (key.Type() == VarType::Integer) {
    // The range is checked before narrowing to int: 4294967296 would otherwise become 0 and return
    // the first attribute.
    const long long i = key.RawInt();
    return (i >= 0 && i < Attributes.Count()) ? GetAttribute(static_cast<int>(i)) : AnsiString();
  }
  if (key.Type() == VarType::String) return GetAttribute(std::string_view(key.RawString()));
  return AnsiString();
}

void TOstraXMLNode2::SetAttribute(int index, std::string_view value) {
  if (index < 0 || index >= Attributes.Count()) return;
  Attributes[index]->Value = AnsiString(value);
}

void TOstraXMLNode2::SetAttribute(std::string_view name, std::string_view value) {
  const int i = IndexOfAttribute(name);
  // A match keeps its position and spelling: setting "ID" where "id" exists changes only the
  // value, so a name repeated in a parsed tag ends with its last value.
  if (i >= 0)
    Attributes[i]->Value = AnsiString(value);
  else
    Attributes.Add(std::make_unique<TOstraXMLAttribute2>(AnsiString(name), AnsiString(value)));
}

void TOstraXMLNode2::SetAttribute(const Variant& key, std::string_view value) {
  if (key.Type() == VarType::Integer) {
    const long long i = key.RawInt();
    if (i >= 0 && i < Attributes.Count()) SetAttribute(static_cast<int>(i), value);
  } else if (key.Type() == VarType::String) {
    SetAttribute(std::string_view(key.RawString()), value);
  }
}

int TOstraXMLNode2::IndexOfAttribute(std::string_view name) const {
  for (int i = 0; i < Attributes.Count(); ++i)
    if (SameText(Attributes[i]->Name, name)) return i;
  return -1;
}

bool TOstraXMLNode2::DeleteAttribute(std::string_view name) {
  const int i = IndexOfAttribute(name);
  if (i < 0) return false;
  Attributes.Delete(i);
  return true;
}

void TOstraXMLNode2::SetText(std::string_view text) {
  Text = AnsiString(text);
  // Recomputed on each call: "a<b" sets it, "a&b" clears it. Assigning Text directly bypasses
  // this, and the writer would then emit a bare '<' that the parser reads as a tag.
  IsCData = text.find_first_of("<>") != std::string_view::npos;
}

}  // namespace vr
