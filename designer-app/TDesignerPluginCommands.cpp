// Raising the designer's plug-in commands.
#include "designer-app/TDesignerPluginCommands.h"

#include "foundation/TVessaPluginCommand.h"
#include "foundation/TVessaPluginManager.h"

#include <exception>

namespace vr {

// Sends named commands to the plug-ins and reads their replies. Raise builds the parameters in
// Command_, has Manager_ execute the command and, on request, loads the reply into the same
// Command_. The Read methods therefore see the last reply loaded, and must be called before
// another Raise reuses the object. Both objects are held by reference and must outlive this one.
bool TDesignerPluginCommands::Served(const char* command) const { return Manager_.HasCommand(command); }

bool TDesignerPluginCommands::Raise(const char* command, std::initializer_list<TPluginParam> params,
                                    bool readReply) {
  if (!Served(command)) return false;
  AnsiString text;
  if (params.size() > 0) {
    Command_.NewCommand();
    for (const TPluginParam& p : params) {
      switch (p.Value.Type()) {
        case VarType::Boolean: Command_.SetParam(p.Name, p.Value.AsBoolean()); break;
        case VarType::Integer: Command_.SetParam(p.Name, static_cast<int32_t>(p.Value.AsInteger())); break;
        default: Command_.SetParam(p.Name, p.Value.AsString()); break;
      }
    }
    text = Command_.SaveToText(true);
  }
  AnsiString reply;
  Manager_.ExecuteCommand(command, text, reply);
  // Without readReply the reply is dropped, and Command_ still holds what it held before the call
  // was executed.
  if (readReply) Command_.LoadFromText(reply, true);
  return true;
}

// A reply value that does not convert reads as 0, like a missing one.
bool TDesignerPluginCommands::ReadBool(const char* name) const {
  try {
    return Command_.GetParam(name).AsBoolean();
  } catch (const std::exception&) {
    return false;
  }
}

int32_t TDesignerPluginCommands::ReadInt(const char* name) const {
  try {
    return Command_.GetParam(name).AsInteger();
  } catch (const std::exception&) {
    return 0;
  }
}

AnsiString TDesignerPluginCommands::ReadText(const char* name) const { return Command_.GetParam(name).AsString(); }

}  // namespace vr
