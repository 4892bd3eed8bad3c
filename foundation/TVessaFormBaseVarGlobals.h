// The designer's globals: the objects through which the designer program
// hands its settings and services to its two design libraries.
//
//   TDesignerBaseGlobals       the designer's settings (placement of the
//                              main window and the SQL builder, list column
//                              widths, SQL generation switches); the
//                              designer program's subclass keeps them in the
//                              registry;
//   TOstraDataBaseTools        what the field chooser and the expression
//                              editor ask for table and column names; the
//                              design-forms library puts one into the
//                              globals while its pickers are open;
//   TOstraSQLBuilderFormBase   what the designer program asks of the SQL
//                              builder that the design-forms library makes;
//   TVessaFormBaseVarGlobals   the globals object itself: the settings, the
//                              SQL-builder window and the plug-in manager,
//                              beside the interpreter of its base.
//
// The designer program creates one globals object of its subclass at start,
// calls LoadGlobals, passes it to both libraries, and at the end calls
// SaveGlobals and destroys it.
#pragma once

#include <memory>

#include "foundation/TVessaGlobalsBaseUtil.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TOstraXMLNode2;
class TStringList;
class TVessaPluginManager;

// What the designer program asks of the design-forms library's SQL-builder
// window, which the library puts into the globals object.
class TOstraSQLBuilderFormBase {
 public:
  virtual ~TOstraSQLBuilderFormBase() = default;
  // False when the user abandons the action that asked (unsaved changes).
  virtual bool CheckModified() = 0;
  virtual void FitToParent(int width, int height) = 0;
  // Opens a data source's element of the project in the builder.
  virtual bool OpenDataSource(TOstraXMLNode2* node, bool modal) = 0;
  // The builder's content no longer matches the project: cleared when the
  // builder loads a data source, set when its window may close and when the
  // designer program drops its run-time report data.
  bool NeedsReload = false;
};

// Column widths of one of the main window's lists; -1 lets the list decide.
struct TListColumnWidths {
  int32_t Width[3] = {-1, -1, -1};
};

class TDesignerBaseGlobals : public TObject {
 public:
  VR_CLASS_NAME(TDesignerBaseGlobals)
  TDesignerBaseGlobals() = default;
  // Read and write the settings; empty here.
  virtual void LoadGlobals() {}
  virtual void SaveGlobals() {}

  // The main window's placement, used only while MainFormParams is set.
  bool MainFormParams = false;
  int32_t MainForm_X = -1;
  int32_t MainForm_Y = -1;
  int32_t MainForm_Width = -1;
  int32_t MainForm_Height = -1;
  int32_t MainForm_Tree_Width = -1;
  // The main window's lists: connections, data sources, reports, parameters,
  // functions.
  TListColumnWidths DataBaseList;
  TListColumnWidths DataSourceList;
  TListColumnWidths ReportSourceList;
  TListColumnWidths ParamList;
  TListColumnWidths FunctionList;
  bool CanEditAfterNew = true;   // open the editor right after a new report or data source
  bool LinkDataBase = true;      // connect every connection when a project opens
  bool LoadProjectFile = false;  // open the most recent project at start
  // The SQL builder's placement, used only while SQL_DesignFormParams is set.
  bool SQL_DesignFormParams = true;
  int32_t SQL_DesignForm_X = -1;
  int32_t SQL_DesignForm_Y = -1;
  int32_t SQL_DesignForm_Width = -1;
  int32_t SQL_DesignForm_Height = -1;
  int32_t SQL_DesignForm_Table = -1;
  int32_t SQL_DesignForm_Designer_Height = -1;
  bool SQL_Use_AS = true;             // " AS " before column aliases
  bool SQL_CanUseBCD = true;
  bool SQL_NoneDataBaseName = false;  // table names without the database prefix
  int32_t SQL_Case_Type = 0;          // letter case of generated SQL
  int32_t SQL_Data_MaxLine = 0;       // rows fetched at design time; 0 = all
  bool SQL_ParentForm = false;        // the SQL builder inside the main window
  bool Designer_ParentForm = false;   // the report designer inside the main window
};

class TOstraDataBaseTools : public TObject {
 public:
  VR_CLASS_NAME(TOstraDataBaseTools)
  TOstraDataBaseTools() = default;
  // Forgets what the tools have gathered; nothing here.
  virtual void Clear() {}
  virtual void GetTableNames(TStringList& list) = 0;
  virtual void GetFieldNames(const AnsiString& tableName, TStringList& list) = 0;
};

class TVessaFormBaseVarGlobals : public TVessaGlobalsBaseUtil {
 public:
  VR_CLASS_NAME(TVessaFormBaseVarGlobals)
  TVessaFormBaseVarGlobals();
  ~TVessaFormBaseVarGlobals() override;

  void LoadGlobals() override { TVessaGlobalsBaseUtil::LoadGlobals(); }
  void SaveGlobals() override { TVessaGlobalsBaseUtil::SaveGlobals(); }

  // Set by the designer program's subclass; none here.
  TDesignerBaseGlobals* DesignerOptions = nullptr;
  // The design-forms library's SQL-builder window, set by that library; not
  // owned.
  TOstraSQLBuilderFormBase* SqlBuilderForm = nullptr;
  // Owned.
  TVessaPluginManager& PluginManager() const { return *PluginManager_; }
  // The database-tools object the design forms have put here, or none.
  TOstraDataBaseTools* DataBaseToolsObject() const { return dynamic_cast<TOstraDataBaseTools*>(DataBaseTools); }

 private:
  std::unique_ptr<TVessaPluginManager> PluginManager_;
};

}  // namespace vr
