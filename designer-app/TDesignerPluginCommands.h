// The plug-in commands the designer program raises, and how it raises one:
// ask the plug-in manager whether the command is served (when not, the
// caller goes its own way without plug-ins); build a new command document
// with the parameters (none: an empty text is sent); execute it; load the
// reply into the main window's one command object (scrambled form) and read
// parameters from it. A parameter the reply lacks reads as the integer 0:
// false as a Boolean, 0 as a number, "0" as a text.
#pragma once

#include <initializer_list>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TVessaPluginCommand;
class TVessaPluginManager;

inline constexpr const char* kCmdUserLoginDesigner = "Vessa_UserLoginDesigner";
inline constexpr const char* kCmdCheckObjectVisible = "Vessa_CheckObjectVisible";
inline constexpr const char* kCmdOpenProject = "Vessa_OpenProject";
inline constexpr const char* kCmdCloseProject = "Vessa_CloseProject";
inline constexpr const char* kCmdNewProject = "Vessa_NewProject";
inline constexpr const char* kCmdDataBaseInfo = "Vessa_DataBaseInfo";
inline constexpr const char* kCmdSaveProject = "Vessa_SaveProject";
inline constexpr const char* kCmdNewReport = "Vessa_NewReport";
inline constexpr const char* kCmdModiReport = "Vessa_ModiReport";
inline constexpr const char* kCmdDeleteReport = "Vessa_DeleteReport";
inline constexpr const char* kCmdOpenReport = "Vessa_OpenReport";
inline constexpr const char* kCmdDoDataBaseBefore = "Vessa_DoDataBaseBefore";
inline constexpr const char* kCmdNewDataBase = "Vessa_NewDataBase";
inline constexpr const char* kCmdModiDataBase = "Vessa_ModiDataBase";
inline constexpr const char* kCmdDeleteDataBase = "Vessa_DeleteDataBase";
inline constexpr const char* kCmdCloseDesigner = "Vessa_CloseDesigner";

// "DoType" of the report and connection notifications.
enum : int { kDoTypeModify = 1, kDoTypeNew = 2, kDoTypeDelete = 3 };

// One parameter sent: a text, an integer or a Boolean.
struct TPluginParam {
  const char* Name;
  Variant Value;
};

class TDesignerPluginCommands {
 public:
  TDesignerPluginCommands(TVessaPluginManager& manager, TVessaPluginCommand& command)
      : Manager_(manager), Command_(command) {}

  bool Served(const char* command) const;
  // Raises the command when it is served (false when not). With readReply
  // the reply is loaded into the command object for the Read calls.
  bool Raise(const char* command, std::initializer_list<TPluginParam> params, bool readReply);

  bool ReadBool(const char* name) const;
  int32_t ReadInt(const char* name) const;
  AnsiString ReadText(const char* name) const;

 private:
  TVessaPluginManager& Manager_;
  TVessaPluginCommand& Command_;
};

}  // namespace vr
