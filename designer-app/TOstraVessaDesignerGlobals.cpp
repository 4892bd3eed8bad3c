// The designer's settings in the registry.
#include "designer-app/TOstraVessaDesignerGlobals.h"

#include "platform/rtl/TRegistry.h"

namespace vr {

namespace {

// Moves the designer's settings between a globals object and the registry. Exchange names each
// value once and serves both directions, so loading and saving can't drift apart. TSettingsIo
// carries the direction and the key opened last, which means each Value call belongs to the Open
// before it. WriteRegValue and ReadRegValue stand apart from this and open a registry object of
// their own on each call.
constexpr const char* kMainFormKey = "Form\\MainForm";
constexpr const char* kSqlDesignerKey = "Form\\SQLDesigner";
constexpr const char* kDesignerFormKey = "Form\\DesignerForm";

AnsiString Key(const AnsiString& section) { return AnsiString(kRegistryRoot) + "\\" + section; }

// One registry object for a whole load or save, opening one key at a time.
class TSettingsIo {
 public:
  explicit TSettingsIo(bool writing) : Writing_(writing) {}
  void Open(const AnsiString& section) {
    // A key to read that does not exist leaves every value at its default.
    Open_ = Registry_.OpenKey(Key(section), Writing_);
  }
  void Value(const char* name, bool& field) {
    if (!Open_) return;
    // A value that is missing reads as the default given: the field stays.
    if (Writing_)
      Registry_.WriteInteger(name, field ? 1 : 0);
    else
      field = Registry_.ReadInteger(name, field ? 1 : 0) != 0;
  }
  void Value(const char* name, int32_t& field) {
    if (!Open_) return;
    if (Writing_)
      Registry_.WriteInteger(name, field);
    else
      field = Registry_.ReadInteger(name, field);
  }
  // Leaves the list's sub-key open, so values of the main form's own key must be exchanged before
  // the first call.
  void Columns(const char* list, TListColumnWidths& widths) {
    Open(AnsiString(kMainFormKey) + "\\" + list);
    static const char* const kNames[3] = {"0", "1", "2"};
    for (int i = 0; i < 3; ++i) Value(kNames[i], widths.Width[i]);
  }

 private:
  TRegistry Registry_;
  bool Writing_;
  bool Open_ = false;
};

void Exchange(TOstraVessaDesignerGlobals& g, bool writing) {
  // A save writes the file once, when every key is in.
  const TRegistry::TBatch once;
  TSettingsIo io(writing);
  io.Open(kMainFormKey);
  io.Value("MainFormParams", g.MainFormParams);
  // On a load the flag tested here has just been read from the registry. On a save with the flag
  // off, the placement stored earlier stays in the registry untouched.
  if (g.MainFormParams) {
    io.Value("MainForm_X", g.MainForm_X);
    io.Value("MainForm_Y", g.MainForm_Y);
    io.Value("MainForm_Width", g.MainForm_Width);
    io.Value("MainForm_Height", g.MainForm_Height);
    io.Value("MainForm_Tree_Width", g.MainForm_Tree_Width);
  }
  io.Value("CanEditAfterNew", g.CanEditAfterNew);
  io.Value("LinkDataBase", g.LinkDataBase);
  io.Value("LoadProjectFile", g.LoadProjectFile);
  // A second test of the same flag, because these calls switch keys and would send the three
  // values above to a list's sub-key if they came first.
  if (g.MainFormParams) {
    io.Columns("DataBaseList", g.DataBaseList);
    io.Columns("DataSourceList", g.DataSourceList);
    io.Columns("ReportSourceList", g.ReportSourceList);
    io.Columns("ParamList", g.ParamList);
    io.Columns("FunctionList", g.FunctionList);
  }

  io.Open(kSqlDesignerKey);
  io.Value("SQL_DesignFormParams", g.SQL_DesignFormParams);
  if (g.SQL_DesignFormParams) {
    io.Value("SQL_DesignForm_X", g.SQL_DesignForm_X);
    io.Value("SQL_DesignForm_Y", g.SQL_DesignForm_Y);
    io.Value("SQL_DesignForm_Width", g.SQL_DesignForm_Width);
    io.Value("SQL_DesignForm_Height", g.SQL_DesignForm_Height);
    io.Value("SQL_DesignForm_Table", g.SQL_DesignForm_Table);
    io.Value("SQL_DesignForm_Designer_Height", g.SQL_DesignForm_Designer_Height);
  }
  // Still in the SQL designer key, but outside the test: these are exchanged whether or not the
  // placement is kept.
  io.Value("SQL_Use_AS", g.SQL_Use_AS);
  io.Value("SQL_CanUseBCD", g.SQL_CanUseBCD);
  io.Value("SQL_NoneDataBaseName", g.SQL_NoneDataBaseName);
  io.Value("SQL_Case_Type", g.SQL_Case_Type);
  io.Value("SQL_Data_MaxLine", g.SQL_Data_MaxLine);
  io.Value("SQL_ParentForm", g.SQL_ParentForm);

  io.Open(kDesignerFormKey);
  io.Value("Designer_ParentForm", g.Designer_ParentForm);
}

AnsiString HelperKey(const AnsiString& section) { return Key(section) + "\\" + section; }

}  // namespace

void TOstraVessaDesignerGlobals::LoadGlobals() { Exchange(*this, false); }

void TOstraVessaDesignerGlobals::SaveGlobals() { Exchange(*this, true); }

void WriteRegValue(const AnsiString& section, const AnsiString& name, const Variant& value) {
  TRegistry reg;
  // A key that can't be opened or made drops the value without telling the caller.
  if (!reg.OpenKey(HelperKey(section), true)) return;
  if (value.IsString())
    reg.WriteString(name, value.AsString());
  else if (value.Type() == VarType::Boolean)
    reg.WriteInteger(name, value.AsBoolean() ? 1 : 0);
  else
    reg.WriteInteger(name, value.IsNullOrEmpty() ? 0 : value.AsInteger());
}

Variant ReadRegValue(const AnsiString& section, const AnsiString& name, const Variant& typeSample) {
  TRegistry reg;
  // ValueExists runs only once the key is open; a missing key and a missing value are then treated
  // alike below.
  const bool open = reg.OpenKey(HelperKey(section), false) && reg.ValueExists(name);
  // Only the sample's type matters, not its content: an integer sample of 5 with nothing stored
  // gives 0, not 5.
  if (typeSample.IsString()) return open ? Variant(reg.ReadString(name)) : Variant(AnsiString());
  if (typeSample.Type() == VarType::Boolean) return Variant(open && reg.ReadInteger(name, 0) != 0);
  return Variant(open ? reg.ReadInteger(name, 0) : 0);
}

}  // namespace vr
