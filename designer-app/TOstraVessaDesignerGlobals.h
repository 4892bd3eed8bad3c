// TOstraVessaDesignerGlobals: the designer program's settings, kept in the
// current user's registry under Software\VessaReports. Each setting is one
// value of a sub-key (the section); Booleans and integers are stored in the
// registry's integer form (a Boolean as 1 or 0, read back as true for any
// value but 0). A missing value takes the default of its field.
//
//   Form\MainForm                MainFormParams, MainForm_X/_Y/_Width/_Height,
//                                MainForm_Tree_Width, CanEditAfterNew,
//                                LinkDataBase, LoadProjectFile
//   Form\MainForm\<list>         "0", "1", "2": column widths of the lists
//                                DataBaseList, DataSourceList,
//                                ReportSourceList, ParamList, FunctionList
//   Form\SQLDesigner             SQL_DesignFormParams, SQL_DesignForm_X/_Y/
//                                _Width/_Height/_Table/_Designer_Height,
//                                SQL_Use_AS, SQL_CanUseBCD,
//                                SQL_NoneDataBaseName, SQL_Case_Type,
//                                SQL_Data_MaxLine, SQL_ParentForm
//   Form\DesignerForm            Designer_ParentForm
//
// The main window's placement and the column widths are read and written
// only while MainFormParams is set, the SQL builder's placement only while
// SQL_DesignFormParams is set; everything else always.
#pragma once

#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/rtl/Variant.h"

namespace vr {

// The key every setting of the suite lives under.
inline constexpr const char* kRegistryRoot = "Software\\VessaReports";

class TOstraVessaDesignerGlobals : public TDesignerBaseGlobals {
 public:
  VR_CLASS_NAME(TOstraVessaDesignerGlobals)
  void LoadGlobals() override;
  void SaveGlobals() override;
};

// The registry helper of the parameter-value dialog: the value lives in the
// key Software\VessaReports\<section>\<section>. The sample's type decides
// the registry type: a text as a string (default empty), a Boolean as a
// Boolean (default false), anything else as an integer (default 0).
void WriteRegValue(const AnsiString& section, const AnsiString& name, const Variant& value);
Variant ReadRegValue(const AnsiString& section, const AnsiString& name, const Variant& typeSample);

}  // namespace vr
