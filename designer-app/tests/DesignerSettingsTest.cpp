// The designer's settings in the registry stand-in: the defaults of a first
// start, a round trip that an independent INI reader (Python's configparser)
// reads back, the placement values kept only while their switch is on, and
// the parameter-value dialog's helper key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// Runs the designer's settings and the helper's registry values through a registry file that the
// fixture makes anew for each test. Values go in through a globals object, through WriteRegValue
// or as a hand-written file, and come out through a newly made globals object, through
// ReadRegValue or through a Python script that parses the file on its own. Reading by two routes
// shows that the stored text is right, and not just that writer and reader agree with each other.
// A save must come before the Python read, since the script sees only what is in the file.
class DesignerSettings : public ::testing::Test {
 protected:
  // Python's configparser over the registry file: "section|name" per line
  // of keys, the values printed one per line ("<missing>" when absent).
  std::string PythonReads(const std::vector<std::pair<std::string, std::string>>& keys) {
    // Without optionxform=str configparser would lower-case the names, and with interpolation on,
    // a percent sign in a value would be expanded.
    std::string script = "import configparser,sys\nc=configparser.ConfigParser(interpolation=None)\n"
                         "c.optionxform=str\nc.read(sys.argv[1])\n";
    // The section goes into a raw triple-quoted Python literal, so its backslashes are not taken
    // as escapes.
    for (const auto& [section, name] : keys)
      script += "print(c.get(r'''" + section + "''', '" + name + "', fallback='<missing>'))\n";
    const std::string scriptFile = Root + "/read.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(scriptFile) << script;
    // If the pipe can't be opened the result stays empty, which fails the caller's comparison.
    FILE* p = ::popen(("/usr/bin/python3 '" + scriptFile + "' '" + TRegistry::FileName() + "'").c_str(), "r");
    std::string out;
    char buf[256];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    if (p) ::pclose(p);
    return out;
  }
  // Must stay declared before Root, because members are initialised in order of declaration and
  // Root takes its path from here.
  const vr::testing::TFreshRegistry Registry{"/tmp/vessa-designer-settings-XXXXXX"};
  const std::string Root = Registry.Path();
};

}  // namespace

TEST_F(DesignerSettings, FirstStartTakesTheDefaults) {
  TVessaFormVarGlobals globals;
  globals.LoadGlobals();
  const TOstraVessaDesignerGlobals& s = globals.Settings();
  EXPECT_EQ(globals.DesignerOptions, &s);
  EXPECT_FALSE(s.MainFormParams);
  // -1 marks a position or size that has not been stored, so it differs from a real 0.
  for (int v : {s.MainForm_X, s.MainForm_Y, s.MainForm_Width, s.MainForm_Height, s.MainForm_Tree_Width,
                s.DataBaseList.Width[0], s.FunctionList.Width[2], s.SQL_DesignForm_X, s.SQL_DesignForm_Designer_Height})
    EXPECT_EQ(v, -1);
  EXPECT_TRUE(s.CanEditAfterNew);
  EXPECT_TRUE(s.LinkDataBase);
  EXPECT_FALSE(s.LoadProjectFile);
  EXPECT_TRUE(s.SQL_DesignFormParams);
  EXPECT_TRUE(s.SQL_Use_AS);
  EXPECT_TRUE(s.SQL_CanUseBCD);
  EXPECT_FALSE(s.SQL_NoneDataBaseName);
  EXPECT_EQ(s.SQL_Case_Type, 0);
  EXPECT_EQ(s.SQL_Data_MaxLine, 0);
  EXPECT_FALSE(s.SQL_ParentForm);
  EXPECT_FALSE(s.Designer_ParentForm);
}

TEST_F(DesignerSettings, RoundTripIsReadByAnIndependentIniReader) {
  {
    TVessaFormVarGlobals globals;
    TOstraVessaDesignerGlobals& s = globals.Settings();
    s.MainFormParams = true;
    s.MainForm_X = 12;
    s.MainForm_Width = 800;
    s.MainForm_Tree_Width = 222;
    // A width of 0 has to come back as 0 and not be taken for the unset -1.
    s.DataBaseList.Width[0] = 0;
    s.ReportSourceList.Width[2] = 77;
    s.CanEditAfterNew = false;
    s.LoadProjectFile = true;
    s.SQL_DesignFormParams = false;
    s.SQL_DesignForm_X = 99;  // not kept: its switch is off
    s.SQL_Case_Type = 2;
    s.SQL_Data_MaxLine = 500;
    s.SQL_ParentForm = true;
    s.Designer_ParentForm = true;
    globals.SaveGlobals();
  }
  const std::string mainForm = "Software\\VessaReports\\Form\\MainForm";
  const std::string sql = "Software\\VessaReports\\Form\\SQLDesigner";
  // The output follows the order of the keys: switches are stored as 1 or 0, and each list is a
  // subsection whose names are the column indexes, so ReportSourceList.Width[2] = 77 is the name 2
  // with the value 77.
  EXPECT_EQ(PythonReads({{mainForm, "MainFormParams"},
                         {mainForm, "MainForm_X"},
                         {mainForm, "MainForm_Width"},
                         {mainForm, "MainForm_Tree_Width"},
                         {mainForm + "\\DataBaseList", "0"},
                         {mainForm + "\\ReportSourceList", "2"},
                         {mainForm, "CanEditAfterNew"},
                         {mainForm, "LoadProjectFile"},
                         {sql, "SQL_DesignFormParams"},
                         {sql, "SQL_DesignForm_X"},
                         {sql, "SQL_Case_Type"},
                         {sql, "SQL_Data_MaxLine"},
                         {sql, "SQL_ParentForm"},
                         {"Software\\VessaReports\\Form\\DesignerForm", "Designer_ParentForm"}}),
            "1\n12\n800\n222\n0\n77\n0\n1\n0\n<missing>\n2\n500\n1\n1\n");

  // A second object starts from its own defaults, so the values below can only have come from the
  // file.
  TVessaFormVarGlobals again;
  again.LoadGlobals();
  const TOstraVessaDesignerGlobals& s = again.Settings();
  EXPECT_TRUE(s.MainFormParams);
  EXPECT_EQ(s.MainForm_X, 12);
  // Never set above, so it stays unset although the placement switch is on.
  EXPECT_EQ(s.MainForm_Y, -1);
  EXPECT_EQ(s.MainForm_Width, 800);
  EXPECT_EQ(s.MainForm_Tree_Width, 222);
  EXPECT_EQ(s.DataBaseList.Width[0], 0);
  EXPECT_EQ(s.ReportSourceList.Width[2], 77);
  EXPECT_FALSE(s.CanEditAfterNew);
  EXPECT_TRUE(s.LoadProjectFile);
  EXPECT_FALSE(s.SQL_DesignFormParams);
  EXPECT_EQ(s.SQL_DesignForm_X, -1);
  EXPECT_EQ(s.SQL_Case_Type, 2);
  EXPECT_EQ(s.SQL_Data_MaxLine, 500);
  EXPECT_TRUE(s.SQL_ParentForm);
  EXPECT_TRUE(s.Designer_ParentForm);
}

TEST_F(DesignerSettings, PlacementIsReadOnlyWhileItsSwitchIsOn) {
  // A file that holds a placement but has the switch off (written by hand).
  const std::string file = TRegistry::FileName();
  // Nothing has been saved in this test, so the folder for the file may not exist yet.
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file) << "[Software\\VessaReports\\Form\\MainForm]\nMainFormParams=0\nMainForm_X=5\nLinkDataBase=0\n"
                         "[Software\\VessaReports\\Form\\MainForm\\ParamList]\n1=30\n";
  TVessaFormVarGlobals globals;
  globals.LoadGlobals();
  EXPECT_EQ(globals.Settings().MainForm_X, -1);
  // The list widths sit in a subsection but obey the MainFormParams switch as well, so the 30 is
  // ignored.
  EXPECT_EQ(globals.Settings().ParamList.Width[1], -1);
  // The default is true, so this shows that the file was read and that the switch does not hold
  // back ordinary options.
  EXPECT_FALSE(globals.Settings().LinkDataBase);
}

TEST_F(DesignerSettings, HelperKeepsAValueInTheKeyNamedTwiceAfterItsSection) {
  WriteRegValue("WriteParamValue", "ShowForm", Variant(true));
  WriteRegValue("WriteParamValue", "Title", Variant(AnsiString("季度")));
  WriteRegValue("WriteParamValue", "Rows", Variant(42));
  const std::string key = "Software\\VessaReports\\WriteParamValue\\WriteParamValue";
  EXPECT_EQ(PythonReads({{key, "ShowForm"}, {key, "Rows"}}), "1\n42\n");
  // The sample tells the helper which type to return. Each sample differs from the expected value,
  // so handing the sample back would fail: a missing name with the sample 7 gives 0, not 7.
  struct {
    const char* Name;
    Variant Sample, Expected;
  } cases[] = {
      {"ShowForm", Variant(false), Variant(true)},
      {"Title", Variant(AnsiString()), Variant(AnsiString("季度"))},
      {"Rows", Variant(0), Variant(42)},
      {"Missing", Variant(true), Variant(false)},
      {"Missing", Variant(AnsiString("x")), Variant(AnsiString())},
      {"Missing", Variant(7), Variant(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Variant v = ReadRegValue("WriteParamValue", c.Name, c.Sample);
    // The type is compared too, because equal text could hide a value of the wrong type.
    EXPECT_EQ(v.Type(), c.Expected.Type());
    EXPECT_EQ(v.AsString(), c.Expected.AsString());
  }
}
