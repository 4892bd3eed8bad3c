// The plug-in list file of a program folder, as the tests write one: the
// plug-ins by name and library file, then the processes, each a command
// served by a plug-in's export.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"

namespace vr::testing {

// plugins as (name, library file), processes as (command, plug-in, export).
inline void WritePluginList(const std::string& file, const std::vector<std::pair<std::string, std::string>>& plugins,
                            const std::vector<std::array<std::string, 3>>& processes) {
  TOstraXMLParser2 doc;
  doc.SetName("VessaReportsPlugins");
  TOstraXMLNode2* list = doc.AddNode(std::make_unique<TOstraXMLNode2>("PluginList"));
  for (const auto& [name, libFile] : plugins) {
    TOstraXMLNode2* p = list->AddNode(std::make_unique<TOstraXMLNode2>("Plugin"));
    p->SetAttribute("PluginName", name);
    p->SetAttribute("PluginLibFile", libFile);
  }
  TOstraXMLNode2* procs = doc.AddNode(std::make_unique<TOstraXMLNode2>("PluginProcessList"));
  for (const auto& e : processes) {
    TOstraXMLNode2* p = procs->AddNode(std::make_unique<TOstraXMLNode2>("Process"));
    p->SetAttribute("VessaCommand", e[0]);
    p->SetAttribute("UsePlugin", e[1]);
    p->SetAttribute("ProcessName", e[2]);
  }
  doc.SaveToFile(file, true);
}

// One plug-in serving each command under the command's own name.
inline void WritePluginList(const std::string& file, const std::string& plugin, const std::string& libFile,
                            const std::vector<std::string>& commands) {
  std::vector<std::array<std::string, 3>> processes;
  for (const std::string& c : commands) processes.push_back({c, plugin, c});
  WritePluginList(file, {{plugin, libFile}}, processes);
}

}  // namespace vr::testing
