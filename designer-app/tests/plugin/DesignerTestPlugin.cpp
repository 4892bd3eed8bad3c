// A plug-in for the designer program's tests, with a reply table: the file
// named by VESSA_PLUGIN_REPLIES holds one line per answer,
//   <command> <name>=<type>:<value> ...      (type 1 text, 2 integer, 3 Boolean)
// and a command without a line answers an empty command. Every command the
// plug-in is sent is appended to the file VESSA_PLUGIN_LOG as one line: the
// command name, then each parameter sent as name=value.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/VessaPluginAbi.h"

namespace {

char* CopyOut(const std::string& text) {
  char* p = static_cast<char*>(std::malloc(text.size() + 1));
  if (p) std::memcpy(p, text.c_str(), text.size() + 1);
  return p;
}

void Log(const char* command, const char* commandText) {
  const char* logFile = std::getenv("VESSA_PLUGIN_LOG");
  if (!logFile) return;
  std::ofstream log(logFile, std::ios::app);
  log << command;
  if (commandText && *commandText) {
    vr::TVessaPluginCommand sent;
    sent.LoadFromText(commandText, true);
    if (vr::TOstraXMLNode2* params = sent.CommandParams())
      for (const auto& p : params->Children) log << " " << p->GetAttribute("ParamName") << "=" << p->Text;
  }
  log << "\n";
}

void Answer(const char* command, char** resultText, const char* commandText) {
  try {
    Log(command, commandText);
    vr::TVessaPluginCommand answer;
    answer.NewCommand();
    if (const char* table = std::getenv("VESSA_PLUGIN_REPLIES")) {
      std::ifstream in(table);
      std::string line;
      while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name != command) continue;
        std::string param;
        while (words >> param) {
          const size_t eq = param.find('='), colon = param.find(':', eq);
          if (eq == std::string::npos || colon == std::string::npos) continue;
          const std::string key = param.substr(0, eq), type = param.substr(eq + 1, colon - eq - 1),
                            value = param.substr(colon + 1);
          if (type == "2")
            answer.SetParam(key, static_cast<int32_t>(std::stol(value)));
          else if (type == "3")
            answer.SetParam(key, value == "True" || value == "true" || value == "1");
          else
            answer.SetParam(key, value);
        }
        break;
      }
    }
    *resultText = CopyOut(answer.SaveToText(true));
  } catch (...) {
    // Nothing may leave the export.
  }
}

}  // namespace

#define VESSA_COMMAND(name) \
  extern "C" void name(char** resultText, const char* commandText) { Answer(#name, resultText, commandText); }

VESSA_COMMAND(Vessa_UserLoginDesigner)
VESSA_COMMAND(Vessa_CheckObjectVisible)
VESSA_COMMAND(Vessa_OpenProject)
VESSA_COMMAND(Vessa_CloseProject)
VESSA_COMMAND(Vessa_CloseDesigner)
VESSA_COMMAND(Vessa_SaveProject)
VESSA_COMMAND(Vessa_NewProject)
VESSA_COMMAND(Vessa_DataBaseInfo)
VESSA_COMMAND(Vessa_BeforeSaveDesignSnapshot)
VESSA_COMMAND(Vessa_CheckSaveDesignSnapshot)
VESSA_COMMAND(Vessa_SaveDesignSnapshot)
VESSA_COMMAND(Vessa_NewReport)
VESSA_COMMAND(Vessa_ModiReport)
VESSA_COMMAND(Vessa_DeleteReport)
VESSA_COMMAND(Vessa_OpenReport)
VESSA_COMMAND(Vessa_DoDataBaseBefore)
VESSA_COMMAND(Vessa_NewDataBase)
VESSA_COMMAND(Vessa_ModiDataBase)
VESSA_COMMAND(Vessa_DeleteDataBase)
