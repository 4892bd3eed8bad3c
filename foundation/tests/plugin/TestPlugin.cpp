// A plug-in library for the plug-in manager's tests. It answers commands
// through the C interface: Vessa_OpenProject echoes the project name it was
// sent, with the main window handle it was initialised with and the number
// of answers the host has released so far; Vessa_Silent stores no answer.
#include <cstdlib>
#include <cstring>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/VessaPluginAbi.h"

namespace {
void* g_mainWindow = nullptr;
int g_inits = 0;
int g_released = 0;

char* CopyOut(const std::string& text) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (p) std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}
}  // namespace

extern "C" int Exp_InitPlugin(void* mainWindow) {
  g_mainWindow = mainWindow;
  return ++g_inits;
}

extern "C" void Vessa_OpenProject(char** resultText, const char* commandText) {
  try {
    vr::TVessaPluginCommand command;
    command.LoadFromText(commandText ? commandText : "", true);
    vr::TVessaPluginCommand answer;
    answer.NewCommand();
    answer.Document()->SetAttribute("CommandResult", "True");
    answer.SetParam("ProjectName", command.GetParam("ProjectName").AsString());
    answer.SetParam("HadText", commandText != nullptr);
    answer.SetParam("MainWindow", static_cast<int64_t>(reinterpret_cast<intptr_t>(g_mainWindow)));
    answer.SetParam("Inits", g_inits);
    answer.SetParam("Released", g_released);
    *resultText = CopyOut(answer.SaveToText(true));
  } catch (...) {
    // Nothing may leave the export; the host then sees no answer.
  }
}

extern "C" void Vessa_Silent(char**, const char*) {}

extern "C" void Exp_FreeResult(char* text) {
  ++g_released;
  std::free(text);
}
