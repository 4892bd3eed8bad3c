// The page parameters of the report server.
#include "server/TOstraParams.h"

namespace vr {

int TOstraParams::IndexOf(const AnsiString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

void TOstraParams::SetParam(const AnsiString& name, const AnsiString& value) {
  const int i = IndexOf(name);
  if (i >= 0) items_[static_cast<size_t>(i)].Value = value;
  else items_.push_back({name, value});
}

AnsiString TOstraParams::Value(const AnsiString& name) const {
  const int i = IndexOf(name);
  return i >= 0 ? items_[static_cast<size_t>(i)].Value : AnsiString();
}

}  // namespace vr
