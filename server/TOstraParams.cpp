// The page's parameter list.
#include "server/TOstraParams.h"

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "hosts/TReportsBase.h"

namespace vr {

// An existing entry keeps its position and the spelling of its first name: setting "ID" to 1 and
// then "id" to 2 leaves one entry, "ID" with value 2.
void TOstraParams::SetParam(const AnsiString& name, const AnsiString& value) {
  int i = IndexOf(name);
  if (i >= 0) items_[static_cast<size_t>(i)].Value = value;
  else items_.push_back({name, value});
}

int TOstraParams::IndexOf(const AnsiString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

AnsiString TOstraParams::Value(const AnsiString& name) const {
  int i = IndexOf(name);
  return i < 0 ? AnsiString() : items_[static_cast<size_t>(i)].Value;
}

int TOstraParams::DeclaredType(const AnsiString& name) const {
  if (!project_) return kParamUndeclared;
  const TOstraXMLNode2* node = project_->FindParamNode(name);
  if (!node) return kParamUndeclared;
  // The reader maps every type but "string" to "any", as the designer does.
  TXmlParamInfo info;
  // The declaration has been found by now, so one that cannot be read still counts as declared:
  // the exception ends here and the caller gets the widest type, not kParamUndeclared.
  try {
    ReadParamNode(node, info);
  } catch (const Exception&) {
    return kParamTypeAny;
  }
  return info.Type;
}

}  // namespace vr
