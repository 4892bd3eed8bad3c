// The page's data engine list.
#include "server/TOstraDataEngines.h"

#include "server/TDataEngine.h"

namespace vr {

void TOstraDataEngines::Add(const AnsiString& name, std::shared_ptr<TDataEngine> engine) {
  // Duplicates are appended, not merged, so an index stays valid until Clear and Name(i) and
  // Find(i) describe the same entry.
  items_.push_back({LowerCase(name), std::move(engine)});
}

std::shared_ptr<TDataEngine> TOstraDataEngines::Find(int index) const {
  // Checked while still signed: -1 cast to size_t would become a huge index.
  if (index < 0 || index >= Count()) return nullptr;
  return items_[static_cast<size_t>(index)].Engine;
}

std::shared_ptr<TDataEngine> TOstraDataEngines::Find(const AnsiString& name) const {
  const AnsiString wanted = LowerCase(name);
  // Scans in insertion order, matching BuildPackage, which archives only the first non-empty
  // packet of a name.
  for (const auto& e : items_)
    if (e.Name == wanted) return e.Engine;
  return nullptr;
}

AnsiString TOstraDataEngines::Name(int index) const {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<size_t>(index)].Name;
}

}  // namespace vr
