// TOstraDataEngines: the data engines of one page, in the order the page's
// reports brought them, each under its data source's lower-cased name.
//
// The list holds one reference to each data engine; a page that fetched one
// holds another, and a data engine goes with its last reference. The same
// data source inserted twice gives two entries.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TDataEngine;

struct TOstraDataEngine {
  AnsiString Name;  // lower-cased
  std::shared_ptr<TDataEngine> Engine;
};

class TOstraDataEngines {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  // Appends (name lower-cased here).
  void Add(const AnsiString& name, std::shared_ptr<TDataEngine> engine);
  // By position (none out of range) and by name (the name lower-cased, then
  // compared exactly; the first entry wins; none when absent).
  std::shared_ptr<TDataEngine> Find(int index) const;
  std::shared_ptr<TDataEngine> Find(const AnsiString& name) const;
  // Empty out of range.
  AnsiString Name(int index) const;
  const std::vector<TOstraDataEngine>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<TOstraDataEngine> items_;
};

}  // namespace vr
