// The plug-in libraries of the designer and the commands they answer.
//
// The plug-in list (ext/VessaReportsPlugins.xml beside the program, an
// encoded, scrambled XML document) names the libraries and maps each command
// to an export of one of them:
//
//   <root>
//     <PluginList>
//       <any PluginName="audit" PluginLibFile="ext/libaudit.so"/>
//     </PluginList>
//     <PluginProcessList>
//       <any VessaCommand="Vessa_OpenProject" UsePlugin="audit" ProcessName="OnOpen"/>
//     </PluginProcessList>
//   </root>
//
// Libraries are loaded only from the program's folder or the list's own
// folder, by the name the list gives: a name that points anywhere else
// (an absolute path, "..", another folder) is refused, and the library
// search path is never consulted. A library that cannot be loaded is
// reported on stderr, stays in the list unloaded and answers nothing. The
// exports follow the C interface of VessaPluginAbi.h.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TOstraXMLNode2;
class TOstraXMLParser2;

// The plug-in list's place below the program's folder.
inline constexpr const char* kPluginListFile = "ext/VessaReportsPlugins.xml";

// One plug-in library.
class TVessaPlugin : public TObject {
 public:
  VR_CLASS_NAME(TVessaPlugin)
  TVessaPlugin(AnsiString pluginName, AnsiString pluginLibFile);
  ~TVessaPlugin() override;
  TVessaPlugin(const TVessaPlugin&) = delete;
  TVessaPlugin& operator=(const TVessaPlugin&) = delete;

  AnsiString PluginName;
  AnsiString PluginLibFile;  // the full path the library is loaded from
  bool Loaded = false;

  // (Re)loads the library and calls its Exp_InitPlugin with mainWindow;
  // reports a failure on stderr. Gives Loaded.
  bool Load(void* mainWindow = nullptr);
  void Unload();
  // True when loaded and exporting name (matched exactly).
  bool HasProc(const AnsiString& name);
  // Calls the command export name with commandText; resultText becomes the
  // answer (empty when the export is missing or stored nothing). Not loaded:
  // resultText is not touched.
  void CallProc(const AnsiString& name, const AnsiString& commandText, AnsiString& resultText);

 private:
  void* Handle_ = nullptr;
  void* LastProc_ = nullptr;  // the export found by the last lookup
  void* InitProc_ = nullptr;  // Exp_InitPlugin, none when not exported
};

class TVessaPluginManager : public TObject {
 public:
  VR_CLASS_NAME(TVessaPluginManager)
  TVessaPluginManager();
  ~TVessaPluginManager() override;
  TVessaPluginManager(const TVessaPluginManager&) = delete;
  TVessaPluginManager& operator=(const TVessaPluginManager&) = delete;

  // Handed to every plug-in's Exp_InitPlugin.
  void* MainWindowHandle = nullptr;

  // Reads the list baseFolder + fileName and loads the plug-ins it names,
  // appending them. A missing list loads nothing and says nothing (a
  // program without plug-ins has none). A list that is there but does not
  // read (damaged, not a plain file) loads nothing: the list and the reason
  // are on stderr and in LoadError. Plug-ins loaded before a failure stay.
  void LoadFromFile(const AnsiString& baseFolder, const AnsiString& fileName);
  // Why the last LoadFromFile read no list from a file that was there, as
  // one line naming the file; empty when it read one or found none.
  AnsiString LoadError;
  // True when the command maps to a loaded plug-in that has the export.
  bool HasCommand(const AnsiString& command);
  // Runs the command's export; resultText is empty when any step is missing.
  void ExecuteCommand(const AnsiString& command, const AnsiString& commandText, AnsiString& resultText);
  // Destroys every plug-in object, which frees its library.
  void ClearPlugins();

  int PluginCount() const { return static_cast<int>(Plugins_.size()); }
  TVessaPlugin* Plugins(int i) const { return Plugins_[static_cast<size_t>(i)].get(); }

 private:
  // The list entry, plug-in and export name of a command; false when any is
  // missing.
  bool Lookup(const AnsiString& command, TVessaPlugin*& plugin, AnsiString& procName);

  AnsiString BaseFolder_;
  std::vector<std::unique_ptr<TVessaPlugin>> Plugins_;
  std::unique_ptr<TOstraXMLParser2> List_;
};

}  // namespace vr
