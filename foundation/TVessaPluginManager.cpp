// Loading plug-in libraries and calling their command exports.
#include "foundation/TVessaPluginManager.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/VessaPluginAbi.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace fs = std::filesystem;

namespace {

// The library file that a list's name stands for: the name below the
// program's folder, or for a bare name that is missing there, in the list's
// folder. Empty (with the reason in why) when the name leads out of both
// folders or names no file there.
AnsiString ResolveLibrary(const AnsiString& baseFolder, const AnsiString& listFolder, const AnsiString& name,
                          AnsiString& why) {
  AnsiString rel = NormalizeSlashes(name);
  while (rel.size() > 1 && rel.compare(0, 2, "./") == 0) rel.erase(0, 2);
  fs::path relPath(rel);
  if (rel.empty() || relPath.is_absolute() || rel[0] == '/') {
    why = "the name is not relative to the program's folder";
    return AnsiString();
  }
  for (const auto& part : relPath)
    if (part == "..") {
      why = "the name leads out of the program's folder";
      return AnsiString();
    }
  auto folderOf = [](const AnsiString& p) { return fs::path(ExcludeTrailingPathDelimiter(p)).lexically_normal(); };
  fs::path base = folderOf(baseFolder), list = folderOf(listFolder);
  AnsiString candidate = IncludeTrailingPathDelimiter(baseFolder) + rel;
  fs::path parent = folderOf(ExtractFilePath(candidate));
  if (parent != base && parent != list) {
    why = "the library must lie in the program's folder or the plug-in list's folder";
    return AnsiString();
  }
  try {
    if (FileExists(candidate)) return candidate;
    if (relPath.has_parent_path() == false) {
      AnsiString beside = IncludeTrailingPathDelimiter(listFolder) + rel;
      if (FileExists(beside)) return beside;
    }
  } catch (const std::exception& e) {
    why = AnsiString("the name is no file name: ") + e.what();  // bytes of no character
    return AnsiString();
  }
  why = "no such file in the program's folder or the plug-in list's folder";
  return AnsiString();
}

}  // namespace

TVessaPlugin::TVessaPlugin(AnsiString pluginName, AnsiString pluginLibFile)
    : PluginName(std::move(pluginName)), PluginLibFile(std::move(pluginLibFile)) {}

TVessaPlugin::~TVessaPlugin() { Unload(); }

bool TVessaPlugin::Load(void* mainWindow) {
  Unload();
  // An absolute path, so the loader never searches for it.
  std::error_code ec;
  std::string disk = fs::absolute(DiskPath(PluginLibFile), ec).string();
  // Its code stays mapped after an unload (RTLD_NODELETE): what a plug-in
  // registered with Qt is read by Qt later on.
  if (!ec && FileExists(PluginLibFile)) Handle_ = dlopen(disk.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  Loaded = Handle_ != nullptr;
  if (!Loaded) {
    const char* err = FileExists(PluginLibFile) ? dlerror() : "no such file";
    std::fprintf(stderr, "Vessa plug-in %s: cannot load %s: %s\n", PluginName.c_str(), PluginLibFile.c_str(),
                 err ? err : "unknown error");
    return false;
  }
  InitProc_ = dlsym(Handle_, VESSA_INIT_PLUGIN_EXPORT);
  if (InitProc_) reinterpret_cast<TVessaInitPluginProc>(InitProc_)(mainWindow);
  return true;
}

void TVessaPlugin::Unload() {
  if (Loaded && Handle_) dlclose(Handle_);
  Handle_ = nullptr;
  LastProc_ = InitProc_ = nullptr;
  Loaded = false;
}

bool TVessaPlugin::HasProc(const AnsiString& name) {
  if (!Loaded) return false;
  LastProc_ = dlsym(Handle_, name.c_str());
  return LastProc_ != nullptr;
}

void TVessaPlugin::CallProc(const AnsiString& name, const AnsiString& commandText, AnsiString& resultText) {
  if (!Loaded) return;
  resultText.clear();
  if (!HasProc(name)) return;
  char* answer = nullptr;
  reinterpret_cast<TVessaCommandProc>(LastProc_)(&answer, commandText.empty() ? nullptr : commandText.c_str());
  if (!answer) return;
  resultText = answer;
  if (void* release = dlsym(Handle_, VESSA_FREE_RESULT_EXPORT))
    reinterpret_cast<TVessaFreeResultProc>(release)(answer);
  else
    std::free(answer);
}

TVessaPluginManager::TVessaPluginManager() = default;

TVessaPluginManager::~TVessaPluginManager() { ClearPlugins(); }

void TVessaPluginManager::LoadFromFile(const AnsiString& baseFolder, const AnsiString& fileName) {
  BaseFolder_ = baseFolder;
  AnsiString listFile = NormalizeSlashes(IncludeTrailingPathDelimiter(baseFolder) + NormalizeSlashes(fileName));
  while (listFile.find("//") != AnsiString::npos) listFile = StringReplaceAll(listFile, "//", "/");
  LoadError.clear();
  std::string disk;
  struct stat st {};
  try {
    disk = DiskPath(listFile);
  } catch (const std::exception&) {
  }
  if (disk.empty() || ::lstat(disk.c_str(), &st) != 0) return;  // no list: no plug-ins, nothing to say
  try {
    auto list = std::make_unique<TOstraXMLParser2>();
    try {
      list->LoadFromFile(listFile, true);
    } catch (const std::exception& e) {
      LoadError = "the plug-in list " + listFile + " was not read, so no plug-in is loaded: " + e.what();
      std::fprintf(stderr, "Vessa plug-in list: %s\n", Cp936ToUtf8Lossy(LoadError).c_str());
      return;
    }
    List_ = std::move(list);
    const TOstraXMLNode2* plugins = List_->FindNode("PluginList", false);
    if (!plugins) return;
    AnsiString listFolder = ExtractFilePath(listFile);
    for (const auto& entry : plugins->Children) {
      AnsiString name = entry->GetAttribute("PluginName");
      AnsiString why;
      AnsiString file = ResolveLibrary(baseFolder, listFolder, entry->GetAttribute("PluginLibFile"), why);
      if (file.empty()) {
        std::fprintf(stderr, "Vessa plug-in %s: library %s not loaded: %s\n", name.c_str(),
                     entry->GetAttribute("PluginLibFile").c_str(), why.c_str());
        Plugins_.push_back(std::make_unique<TVessaPlugin>(name, AnsiString()));
        continue;
      }
      auto plugin = std::make_unique<TVessaPlugin>(name, file);
      plugin->Load(MainWindowHandle);
      Plugins_.push_back(std::move(plugin));
    }
  } catch (const std::exception&) {
    // A missing or broken list leaves the plug-ins read so far.
  }
}

bool TVessaPluginManager::Lookup(const AnsiString& command, TVessaPlugin*& plugin, AnsiString& procName) {
  plugin = nullptr;
  const TOstraXMLNode2* processes = List_ ? List_->FindNode("PluginProcessList", false) : nullptr;
  if (!processes) return false;
  for (const auto& entry : processes->Children) {
    if (!SameText(entry->GetAttribute("VessaCommand"), command)) continue;
    // The first plug-in of that name in the list's order, loaded or not:
    // one that failed to load answers nothing, and a later one of the same
    // name does not answer in its place.
    AnsiString use = entry->GetAttribute("UsePlugin");
    for (const auto& p : Plugins_)
      if (SameText(p->PluginName, use)) {
        plugin = p.get();
        procName = entry->GetAttribute("ProcessName");
        return true;
      }
    return false;
  }
  return false;
}

bool TVessaPluginManager::HasCommand(const AnsiString& command) {
  TVessaPlugin* plugin;
  AnsiString proc;
  return Lookup(command, plugin, proc) && plugin->HasProc(proc);
}

void TVessaPluginManager::ExecuteCommand(const AnsiString& command, const AnsiString& commandText,
                                         AnsiString& resultText) {
  resultText.clear();
  TVessaPlugin* plugin;
  AnsiString proc;
  if (Lookup(command, plugin, proc)) plugin->CallProc(proc, commandText, resultText);
}

void TVessaPluginManager::ClearPlugins() { Plugins_.clear(); }

}  // namespace vr
