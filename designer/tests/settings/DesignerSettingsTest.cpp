// The designer window's settings through the real registry stand-in: the
// defaults of a fresh user, every value written with its type and read
// back, missing and damaged values, and the file as another INI reader
// (Python's configparser) sees it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "designer/window/TDesignerSettings.h"
#include "designer/tests/settings/SettingsTestSupport.h"

namespace vr::testing {
namespace {

using Settings = FreshRegistry;

// Each test drives TDesignerSettings against a registry that starts without designer values, and
// looks at the result from both sides: the stored text through Stored, and the state through
// ReadAll or ReadSettings. The table from ValueCases is the shared source. AllChanged applies its
// changes to a default state, and the tests for writing, missing values and the outside reader
// walk the same rows. Damaged texts go in directly with Store, since WriteAll could not produce
// them. Sections are written relative to the product's root key, which only the outside reader's
// test has to spell out.
constexpr const char* kDes = "Form\\DesignerForm";
constexpr const char* kInsp = "Form\\InspForm";
constexpr const char* kIns = "Form\\InsFieldsForm";
constexpr const char* kRul = "Form\\DesignerForm\\Ruler";

// One stored value: where it lives, the text a changed state stores, and
// how the field reads back on its own.
struct TValueCase {
  // Section and name are the stored ones, which may differ from the field: GridSize holds
  // GridStepX, and Selection holds ShowContentsWhileMoving. The name alone is no key, as isVisible
  // occurs in both kInsp and kIns.
  const char* section;
  const char* name;
  std::function<void(TDesignerState&)> change;  // a value other than the default
  // Compared byte for byte. Booleans are stored as 0 or 1 and colours as signed decimals: clNavy
  // is 0x800000 with blue in the high byte, so its text is 8388608.
  const char* stored;                           // the text that change stores
  // Looks at this one field only, so it holds whatever the other fields contain.
  std::function<bool(const TDesignerState&)> isDefault;
};

// A row must change its own field and no other, because the missing-value test leaves out one row
// at a time and expects the rest to be unaffected. PagePosition has no row: it does not read back
// as written, so it would break the round-trip comparison.
std::vector<TValueCase> ValueCases() {
  return {
      {kDes, "GridSize", [](auto& s) { s.GridStepX = 18; }, "18", [](auto& s) { return s.GridStepX == 4; }},
      {kDes, "GridAlign", [](auto& s) { s.GridAlign = false; }, "0", [](auto& s) { return s.GridAlign; }},
      {kDes, "GridShow", [](auto& s) { s.ShowGrid = false; }, "0", [](auto& s) { return s.ShowGrid; }},
      {kDes, "Units", [](auto& s) { s.Units = 2; }, "2", [](auto& s) { return s.Units == 0; }},
      {kDes, "GrayButtons", [](auto& s) { s.GrayButtons = true; }, "1", [](auto& s) { return !s.GrayButtons; }},
      {kDes, "EditAfterInsert", [](auto& s) { s.EditAfterInsert = false; }, "0",
       [](auto& s) { return s.EditAfterInsert; }},
      {kDes, "Selection", [](auto& s) { s.ShowContentsWhileMoving = 0; }, "0",
       [](auto& s) { return s.ShowContentsWhileMoving == 1; }},
      {kDes, "BandTitles", [](auto& s) { s.BandTitles = false; }, "0", [](auto& s) { return s.BandTitles; }},
      {kDes, "LocalizedPropNames", [](auto& s) { s.LocalizedPropNames = true; }, "1",
       [](auto& s) { return !s.LocalizedPropNames; }},
      {kDes, "UnlimitedHeight", [](auto& s) { s.UnlimitedHeight = true; }, "1",
       [](auto& s) { return !s.UnlimitedHeight; }},
      {kDes, "DisableUndo", [](auto& s) { s.DisableUndo = true; }, "1", [](auto& s) { return !s.DisableUndo; }},
      {kDes, "SyntaxHighlight", [](auto& s) { s.SyntaxHighlight = false; }, "0",
       [](auto& s) { return s.SyntaxHighlight; }},
      {kInsp, "SplitPos", [](auto& s) { s.InspectorSplitPos = 140; }, "140",
       [](auto& s) { return s.InspectorSplitPos == 75; }},
      {kInsp, "isVisible", [](auto& s) { s.InspectorVisible = false; }, "0",
       [](auto& s) { return s.InspectorVisible; }},
      {kIns, "isVisible", [](auto& s) { s.InsFieldsVisible = false; }, "0",
       [](auto& s) { return s.InsFieldsVisible; }},
      {kRul, "Flat", [](auto& s) { s.Ruler.Flat = false; }, "0", [](auto& s) { return s.Ruler.Flat; }},
      {kRul, "FontName", [](auto& s) { s.Ruler.FontName = "\xCB\xCE\xCC\xE5"; }, "\xCB\xCE\xCC\xE5",  // 宋体
       [](auto& s) { return s.Ruler.FontName == "Arial"; }},
      {kRul, "FontSize", [](auto& s) { s.Ruler.FontSize = 14; }, "14", [](auto& s) { return s.Ruler.FontSize == 10; }},
      {kRul, "FontStyleBold", [](auto& s) { s.Ruler.Bold = true; }, "1", [](auto& s) { return !s.Ruler.Bold; }},
      {kRul, "FontStyleItalic", [](auto& s) { s.Ruler.Italic = true; }, "1", [](auto& s) { return !s.Ruler.Italic; }},
      {kRul, "FontColor", [](auto& s) { s.Ruler.FontColor = clNavy; }, "8388608",
       [](auto& s) { return s.Ruler.FontColor == 0; }},
      {kRul, "HairLineStyle", [](auto& s) { s.Ruler.HairLineStyle = kHairLineBlock; }, "1",
       [](auto& s) { return s.Ruler.HairLineStyle == 0; }},
      {kRul, "TickColor", [](auto& s) { s.Ruler.TickColor = clRed; }, "255",
       [](auto& s) { return s.Ruler.TickColor == 0; }},
      // A system colour keeps its flag: the stored number is negative.
      {kRul, "Color", [](auto& s) { s.Ruler.Color = clBtnFace; }, "-2147483633",
       [](auto& s) { return s.Ruler.Color == clActiveBorder; }},
      {kRul, "ScaleColor", [](auto& s) { s.Ruler.ScaleColor = clYellow; }, "65535",
       [](auto& s) { return s.Ruler.ScaleColor == 0xFFFFFF; }},
      {kRul, "ScaleDir", [](auto& s) { s.Ruler.ScaleDir = kScaleReversed; }, "1",
       [](auto& s) { return s.Ruler.ScaleDir == 0; }},
  };
}

// Starts from the defaults and applies every row. PagePosition therefore stays at 3, the value
// that reading returns, which lets a state written from here compare equal to the one read back.
TDesignerState AllChanged() {
  TDesignerState s;
  for (const auto& c : ValueCases()) c.change(s);
  return s;
}

// Nothing is stored first, so each value here comes from the reader's fallback. The literals are
// spelled out one by one so that a default changed in both the reader and TDesignerState still
// shows up.
TEST_F(Settings, AFreshUserGetsTheDefaults) {
  const TDesignerState s = TDesignerSettings::ReadAll();
  EXPECT_EQ(s.GridStepX, 4);
  EXPECT_TRUE(s.ShowGrid);
  EXPECT_TRUE(s.GridAlign);
  EXPECT_EQ(s.Units, 0);
  EXPECT_FALSE(s.GrayButtons);  // coloured buttons
  EXPECT_TRUE(s.EditAfterInsert);
  EXPECT_EQ(s.ShowContentsWhileMoving, 1);
  EXPECT_EQ(s.PagePosition, 3);
  EXPECT_TRUE(s.BandTitles);
  EXPECT_FALSE(s.LocalizedPropNames);
  EXPECT_FALSE(s.UnlimitedHeight);
  EXPECT_FALSE(s.DisableUndo);
  EXPECT_TRUE(s.SyntaxHighlight);
  EXPECT_EQ(s.InspectorSplitPos, 75);
  EXPECT_TRUE(s.InspectorVisible);
  EXPECT_TRUE(s.InsFieldsVisible);
  EXPECT_TRUE(s.Ruler.Flat);
  EXPECT_EQ(s.Ruler.FontName, "Arial");
  EXPECT_EQ(s.Ruler.FontSize, 10);
  EXPECT_FALSE(s.Ruler.Bold);
  EXPECT_FALSE(s.Ruler.Italic);
  EXPECT_EQ(s.Ruler.FontColor, 0);
  EXPECT_EQ(s.Ruler.HairLineStyle, 0);
  EXPECT_EQ(s.Ruler.TickColor, 0);
  // The system's active-border colour, not the button face.
  EXPECT_EQ(s.Ruler.Color, clActiveBorder);
  EXPECT_NE(s.Ruler.Color, clBtnFace);
  EXPECT_EQ(s.Ruler.ScaleColor, 0xFFFFFF);
  EXPECT_EQ(s.Ruler.ScaleDir, 0);
  // Ties the reader's fallbacks to the member defaults of TDesignerState. The later tests use a
  // default-constructed state to mean "nothing stored", which holds only while the two agree.
  EXPECT_EQ(s, TDesignerState{});
}

TEST_F(Settings, EveryValueIsStoredAsItsTypeAndReadBack) {
  const TDesignerState changed = AllChanged();
  // If the changes had no effect, the comparison at the end would pass on defaults alone.
  ASSERT_NE(changed, TDesignerState{});
  TDesignerSettings::WriteAll(changed);
  for (const auto& c : ValueCases())
    EXPECT_EQ(Stored(c.section, c.name), c.stored) << c.section << " " << c.name;
  // The text check above covers the writer; this covers the reader, and the whole state is
  // compared at once so that no value can land in another's field.
  EXPECT_EQ(TDesignerSettings::ReadAll(), changed);
}

TEST_F(Settings, AMissingValueGivesItsDefaultAndLeavesTheOthers) {
  const std::vector<TValueCase> cases = ValueCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TValueCase& c = cases[i];
    // Written anew in each round, because the round before removed one of the values.
    TDesignerSettings::WriteAll(AllChanged());
    Remove(c.section, c.name);
    const TDesignerState s = TDesignerSettings::ReadAll();
    EXPECT_TRUE(c.isDefault(s)) << c.section << " " << c.name;
    // Every other value still reads as stored.
    TDesignerState expected;
    // Builds the state with every change but the removed one. For i = 0 GridSize is gone, so
    // GridStepX is 4 while Units is 2, GridAlign is false and so on down the table.
    for (size_t j = 0; j < cases.size(); ++j) {
      if (j != i) cases[j].change(expected);
    }
    EXPECT_EQ(s, expected) << c.section << " " << c.name;
  }
}

// Most rows expect the default, but SplitPos separates two kinds of damage. A number that is too
// small is raised to the lower limit, so 0, 5 and -300 all give 20, while text that is no number,
// such as "wide", gives the default 75.
TEST_F(Settings, ADamagedValueGivesItsDefault) {
  struct TDamaged {
    const char* section;
    const char* name;
    const char* text;
    // The expected outcome for this text, which is not the default in every row.
    std::function<bool(const TDesignerState&)> holds;
  };
  const TDamaged cases[] = {
      {kDes, "GridSize", "0", [](auto& s) { return s.GridStepX == 4; }},
      {kDes, "GridSize", "-8", [](auto& s) { return s.GridStepX == 4; }},
      {kDes, "GridSize", "eight", [](auto& s) { return s.GridStepX == 4; }},
      {kDes, "GridShow", "yes", [](auto& s) { return s.ShowGrid; }},
      {kDes, "GridAlign", "", [](auto& s) { return s.GridAlign; }},
      {kDes, "Units", "3", [](auto& s) { return s.Units == 0; }},
      {kDes, "Units", "-1", [](auto& s) { return s.Units == 0; }},
      {kDes, "Selection", "2", [](auto& s) { return s.ShowContentsWhileMoving == 1; }},
      {kDes, "SyntaxHighlight", "off", [](auto& s) { return s.SyntaxHighlight; }},
      {kInsp, "SplitPos", "0", [](auto& s) { return s.InspectorSplitPos == 20; }},
      {kInsp, "SplitPos", "5", [](auto& s) { return s.InspectorSplitPos == 20; }},
      {kInsp, "SplitPos", "-300", [](auto& s) { return s.InspectorSplitPos == 20; }},
      {kInsp, "SplitPos", "wide", [](auto& s) { return s.InspectorSplitPos == 75; }},
      {kInsp, "isVisible", "1x", [](auto& s) { return s.InspectorVisible; }},
      {kRul, "FontName", "", [](auto& s) { return s.Ruler.FontName == "Arial"; }},
      {kRul, "FontSize", "0", [](auto& s) { return s.Ruler.FontSize == 10; }},
      {kRul, "FontSize", "12pt", [](auto& s) { return s.Ruler.FontSize == 10; }},
      {kRul, "HairLineStyle", "2", [](auto& s) { return s.Ruler.HairLineStyle == 0; }},
      {kRul, "ScaleDir", "7", [](auto& s) { return s.Ruler.ScaleDir == 0; }},
      {kRul, "Color", "grey", [](auto& s) { return s.Ruler.Color == clActiveBorder; }},
      {kRul, "ScaleColor", "99999999999", [](auto& s) { return s.Ruler.ScaleColor == 0xFFFFFF; }},
  };
  for (const auto& c : cases) {
    // Only this value is stored while the state is read, so a failure points to this row alone.
    Store(c.section, c.name, c.text);
    EXPECT_TRUE(c.holds(TDesignerSettings::ReadAll())) << c.section << " " << c.name << " = " << c.text;
    // Some names occur in several rows; removing the value keeps one row's text from reaching the
    // next.
    Remove(c.section, c.name);
  }
  // A Boolean stored as any other number reads as true.
  Store(kDes, "GrayButtons", "7");
  // GrayButtons suits this check because its default is false: reading true shows that the 7 was
  // accepted and not replaced by the default.
  EXPECT_TRUE(TDesignerSettings::ReadSettings().GrayButtons);
}

TEST_F(Settings, ThePagePositionIsWrittenButAlwaysReadsAsLeft) {
  TDesignerState s;
  s.PagePosition = 5;
  TDesignerSettings::WriteSettings(s);
  EXPECT_EQ(Stored(kDes, "PagePosition"), "5");
  // The stored 5 is ignored on reading. Code that needs another position must not expect it to
  // survive a write and a read.
  EXPECT_EQ(TDesignerSettings::ReadSettings().PagePosition, 3);
}

// Both windows store their flag under the name isVisible, told apart only by the section, so
// hiding one must not show up in the other.
TEST_F(Settings, HidingOnlyTheInsertFieldsWindowLeavesTheInspector) {
  TDesignerState s;
  s.InsFieldsVisible = false;
  TDesignerSettings::WriteSettings(s);
  TDesignerState read = TDesignerSettings::ReadSettings();
  EXPECT_FALSE(read.InsFieldsVisible);
  EXPECT_TRUE(read.InspectorVisible);
  // Goes on from the state that was read, as a second session would, with the insert-fields window
  // still hidden.
  s = read;
  s.InspectorVisible = false;
  TDesignerSettings::WriteSettings(s);
  EXPECT_FALSE(TDesignerSettings::ReadSettings().InspectorVisible);
}

TEST_F(Settings, TheRulerValuesAreTheirOwnSection) {
  TRulerLook look;
  look.FontName = "Courier New";
  look.Bold = true;
  // Bold and the face name differ from the defaults, so ReadSettings would return a changed Ruler
  // member if it read the rulers' section too.
  TDesignerSettings::WriteRulerSettings(look);
  // The window's values are untouched by the rulers' and the reverse.
  EXPECT_EQ(TDesignerSettings::ReadSettings(), TDesignerState{});
  // The state passed here carries a changed ruler look of its own. WriteSettings has to leave it
  // out, or the look stored above would be overwritten.
  TDesignerSettings::WriteSettings(AllChanged());
  EXPECT_EQ(TDesignerSettings::ReadRulerSettings(), look);
}

// The file as another INI reader sees it: Python's configparser, taking the
// names as they are (no lower-casing, no interpolation).
TEST_F(Settings, PythonsConfigParserReadsTheValuesWritten) {
  TDesignerState s = AllChanged();
  // A plain ASCII name keeps the check independent of the encoding in which Python prints to the
  // pipe; the table's own name is made of CP936 bytes.
  s.Ruler.FontName = "Courier New";
  TDesignerSettings::WriteAll(s);
  const std::string script =
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform=str\n"
      "c.read(sys.argv[1],encoding='gb18030')\n"
      "for sec in sorted(c.sections()):\n"
      "  for k,v in c.items(sec):\n"
      "    if k!='@': print(sec+'|'+k+'='+v)\n";
  // The stream that writes the script is a temporary, closed at the end of its statement, so the
  // text is on disk before Python opens it.
  const std::filesystem::path py = dir_ / "read.py";
  { std::ofstream(py) << script; }
  const std::string cmd = "/usr/bin/python3 " + py.string() + " '" + TRegistry::FileName() + "'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::map<std::string, std::string> seen;
  char line[512];
  // Reads to the end of the output before pclose, so that Python can finish writing and exit
  // normally. A line looks like Software\VessaReports\Form\DesignerForm|GridSize=18 and is split
  // at the first equals sign, leaving any later one in the value.
  while (fgets(line, sizeof line, p)) {
    std::string l(line);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    const size_t eq = l.find('=');
    seen[l.substr(0, eq)] = l.substr(eq + 1);
  }
  // pclose returns the exit status, so a missing interpreter or a file that configparser rejects
  // ends the test here.
  ASSERT_EQ(pclose(p), 0);
  const std::string root = "Software\\VessaReports\\";
  for (const auto& c : ValueCases()) {
    const std::string key = root + c.section + "|" + c.name;
    // Asked with count first, because the index operator below would insert an empty entry for a
    // missing key.
    ASSERT_TRUE(seen.count(key)) << key;
    // The table's text for FontName is not what was written in this test; its value is checked
    // after the loop.
    if (std::string(c.name) != "FontName") {
      EXPECT_EQ(seen[key], c.stored) << key;
    }
  }
  EXPECT_EQ(seen[root + kRul + "|FontName"], "Courier New");
  EXPECT_EQ(seen[root + kDes + "|PagePosition"], "3");
  // Nothing else is written into the window's sections.
  int designerValues = 0;
  // The bar after the section name keeps out the Ruler section, whose key continues with a
  // backslash instead.
  for (const auto& [key, value] : seen) {
    if (key.rfind(root + kDes + "|", 0) == 0) ++designerValues;
  }
  // The twelve kDes rows of the table and PagePosition.
  EXPECT_EQ(designerValues, 13);
}

}  // namespace
}  // namespace vr::testing
