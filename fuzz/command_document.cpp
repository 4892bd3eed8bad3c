// Fuzz target of the command document's reading of an answer.
//
// The first byte says whether the rest is a scrambled encoded text or plain
// XML (encoded here). Whatever the answer holds, reading never raises, and
// every parameter that reads, set again on a new command and read back
// through its encoded text, gives the same value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  bool scrambled = (data[0] & 1) != 0;
  TVessaPluginCommand answer;
  if (data[0] & 2) rest = TOstraXMLParser2::EncodeText(rest, scrambled);
  answer.LoadFromText(rest, scrambled);
  if (!answer.CommandParams()) return 0;
  TVessaPluginCommand copy;
  copy.NewCommand();
  std::vector<std::pair<AnsiString, Variant>> values;
  for (const auto& p : answer.CommandParams()->Children) {
    AnsiString name = p->GetAttribute("ParamName");
    Variant v = answer.GetParam(name);
    values.emplace_back(name, v);
    if (copy.FindParam(name)) continue;  // the first of a name is the one read
    if (v.Type() == VarType::Integer) copy.SetParam(name, static_cast<int32_t>(v.AsInteger()));
    else if (v.Type() == VarType::Boolean) copy.SetParam(name, v.AsBoolean());
    else copy.SetParam(name, v.AsString());
  }
  AnsiString text = copy.SaveToText(true);
  if (text.empty()) return 0;  // a name holding both quote characters
  TVessaPluginCommand back;
  if (!back.LoadFromText(text, true)) abort();
  for (const auto& [name, v] : values) {
    Variant r = back.GetParam(name);
    Variant first = answer.GetParam(name);
    if (r.Type() != first.Type() || r.AsString() != first.AsString()) abort();
  }
  return 0;
}
