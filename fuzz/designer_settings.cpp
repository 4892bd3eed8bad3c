// Fuzz target of the designer's settings read from the registry file.
//
// The input is the registry file itself. Reading never raises; whatever was
// read, writing it and reading it back into a fresh settings object gives
// the same values.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;

namespace {

// Every field, as one text, in table order.
std::string Fields(const TOstraVessaDesignerGlobals& s) {
  std::string out;
  auto add = [&](long v) { out += std::to_string(v) + ","; };
  for (long v : {long(s.MainFormParams), long(s.MainForm_X), long(s.MainForm_Y), long(s.MainForm_Width),
                 long(s.MainForm_Height), long(s.MainForm_Tree_Width), long(s.CanEditAfterNew),
                 long(s.LinkDataBase), long(s.LoadProjectFile), long(s.SQL_DesignFormParams),
                 long(s.SQL_DesignForm_X), long(s.SQL_DesignForm_Y), long(s.SQL_DesignForm_Width),
                 long(s.SQL_DesignForm_Height), long(s.SQL_DesignForm_Table), long(s.SQL_DesignForm_Designer_Height),
                 long(s.SQL_Use_AS), long(s.SQL_CanUseBCD), long(s.SQL_NoneDataBaseName), long(s.SQL_Case_Type),
                 long(s.SQL_Data_MaxLine), long(s.SQL_ParentForm), long(s.Designer_ParentForm)})
    add(v);
  for (const TListColumnWidths* w : {&s.DataBaseList, &s.DataSourceList, &s.ReportSourceList, &s.ParamList,
                                     &s.FunctionList})
    for (int32_t v : w->Width) add(v);
  return out;
}

}  // namespace

// The registry folder of this run, the user's configuration folder.
struct TScratch : fuzzing::TScratchFolder {
  TScratch() : TScratchFolder("settings") {
    ::setenv("XDG_CONFIG_HOME", Folder.c_str(), 1);
    std::filesystem::create_directories(Folder + "/VessaReports");
  }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TScratch scratch;
  static const std::string file = TRegistry::FileName();
  fuzzing::WriteWholeFile(file, data, size);
  TOstraVessaDesignerGlobals read;
  read.LoadGlobals();
  ::unlink(file.c_str());
  read.SaveGlobals();
  TOstraVessaDesignerGlobals back;
  back.LoadGlobals();
  if (Fields(read) != Fields(back)) std::abort();
  ::unlink(file.c_str());
  return 0;
}
