// TOstraDesignReportImpl: the design-time bridge, the report host through
// which the designer program designs, previews and saves the reports of its
// project. Exp_InitDesignerForm makes one bound to the project without a
// report and registers the designer's two host tools with it.
//
// What it adds to the working host over the engine:
//
//   * the design-time data sets of the project's data sources, built in the
//     data module CustomerData over the connections of the connection list.
//     For a data source N (its SourceName exactly as the project holds it):
//       "OstraHidden__Real_" + N      the raw data set: TOstraQuery (SQL,
//                                     type 0), TOstraStoredProc (1),
//                                     TOstraXmlDataSet (a custom structure,
//                                     type 2, read from reports/
//                                     datastructure/N.lxd), TOstraFormXQuery
//                                     (SQL over other sources, type 3);
//       N                             the client data set over it (returned),
//       "OstraHidden__Provider_" + N  its provider,
//       "OstraHidden__DataSource_" + N its data source,
//       "vessa_" + N                  the engine data set over the client.
//     A source over other sources builds its members first (each opened),
//     and gives each member's raw data set to its query under the member's
//     name. A member list that leads back to a source being built is a
//     cycle: "数据源" is reported once, nothing of the sources in the cycle
//     is left behind, and every level of it gives none.
//     FreeDataSets frees them all again, leaving only the connections
//     ("LUMO_DataBase_" + name, in any letter case).
//   * the project's parameters as variables of the report, under the
//     category " 报表项目参数";
//   * the design-snapshot plug-in commands around an export;
//   * closing and sizing the designer and preview windows embedded in the
//     main window;
//   * whether the current report uses a parameter or a function;
//   * a data source's rows shown in a window (TfViewData).
//
// The template-loading step of a designed report loads the main window's
// current report file (when it exists: a new report has none yet), then
// builds the report's data sets and puts the project's parameters into its
// variables, before the designer or the preview opens.
//
// Errors go to the main window's error dialog (ShowReportError) with an
// empty detail title and the flag set. Main thread only.
#pragma once

#include <memory>
#include <set>

#include "hosts/TOstraReportBase.h"

namespace vr {

class TBitmap;
class TReportsFormBase;
class TVessaFormBaseVarGlobals;

// Captions of the two designer tools.
inline constexpr int kSelectSourcesToolText = 1228;
inline constexpr int kSqlBuilderToolText = 2181;
// The design-snapshot plug-in commands and the prefix that tells the export
// dialog the file goes to the server.
inline constexpr const char* kBeforeSaveSnapshotCommand = "Vessa_BeforeSaveDesignSnapshot";
inline constexpr const char* kCheckSaveSnapshotCommand = "Vessa_CheckSaveDesignSnapshot";
inline constexpr const char* kSaveSnapshotCommand = "Vessa_SaveDesignSnapshot";
inline constexpr const char* kServerFilePrefix = "Server_";
// The export options a snapshot to the server uses.
inline constexpr const char* kSnapshotHtmlOptions =
    "Html_Navigator=False;Html_PicsSame=True;Html_PageBreaks=False;Html_Multipage=False";
inline constexpr const char* kSnapshotHtmlMhtOption = ";Html_Mhtpage=True";
inline constexpr const char* kSnapshotJpgMhtOptions = "Img_Mhtpage=True";
// The prefix of the connection components that outlive FreeDataSets.
inline constexpr const char* kConnectionComponentPrefix = "LUMO_DataBase_";

class TOstraDesignReportImpl : public TOstraReportImplBase {
 public:
  VR_CLASS_NAME(TOstraDesignReportImpl)
  // A bridge bound to the main window's project without a report.
  explicit TOstraDesignReportImpl(TReportsFormBase& mainWindow);
  ~TOstraDesignReportImpl() override;

  // The designer's globals (options and plug-in manager), the design
  // library's (CreateDesignBridge sets them). Not owned; none: default
  // options and no plug-ins.
  TVessaFormBaseVarGlobals* Globals = nullptr;
  // The pictures of the two designer tools (select the report's data
  // sources; the SQL statement editor), made by RegisterDesignerTools; the
  // engine's tool list refers to them while the bridge lives.
  std::unique_ptr<TBitmap> SelectSourceBitmap;
  std::unique_ptr<TBitmap> SqlBuilderBitmap;

  // The client data set of a data source, built when missing, opened when
  // open is set (one that exists is given back as it is); none when it
  // cannot be built. The host's callers build without opening.
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord& rec, bool open);
  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord& rec) override { return CreateSourceDataSet(rec, false); }
  void CreateReportDataSets(TOstraXMLNode2* reportNode) override { CreateReportDataSets(reportNode, true); }
  // The data sets of the report's sources, each opened; the first left
  // closed unless openFirst.
  void CreateReportDataSets(TOstraXMLNode2* reportNode, bool openFirst);
  void FreeDataSets() override;
  void ViewSourceData(const TXmlDataSourceRecord& rec) override;
  void RegisterProjectParams() override;
  void BeforeExportPrepared(const AnsiString& reportName, bool& canExport, AnsiString& exportFileName,
                            int& exportIndex, bool& showDialog, AnsiString& optionString) override;
  void AfterExportPrepared(const AnsiString& exportFileName, bool sucess) override;
  void CloseDesignerForm() override;
  void FitDesignerForm(int width, int height) override;
  void ClosePreviewForm() override;
  void FitPreviewForm(int width, int height) override;
  bool IsReportParamUsed(const AnsiString& name) override;
  bool IsReportFunctionUsed(const AnsiString& name) override;
  bool LoadFromHost() override;
  // An automatic report builds its data sets first; its table's data set,
  // that of the first source, is opened once, by the reopening of the base.
  bool PrepareReport() override;
  // A project parameter's stored value goes to the report only when the
  // report lists the parameter among those it uses (the main window's
  // answer to the lookup, which records the use, comes first).
  void DoGetValue(const AnsiString& name, Variant& value) override;
  // A report link does not work while designing: the main window's error
  // dialog says so.
  void DoClickReportLink(const TOstraReportLink& link) override;
  // The designer's save: a designed report's template is written under
  // reportName and saved is set; a save-as keeps it in the project (the
  // report's own file, whose name goes back).
  void SaveToFile(AnsiString& reportName, bool saveAs, bool& saved) override;

  // Registers the two designer tools with their pictures; a caption
  // registered again replaces its entry, so a second bridge takes them over
  // in place.
  void RegisterDesignerTools();
  // Removes both tools again (their handlers are the library's code).
  void UnregisterDesignerTools();

 private:
  // CreateSourceDataSet's work; cycle is set when the member lists of the
  // source lead back to a source being built.
  TDataSet* BuildSourceDataSet(const TXmlDataSourceRecord& rec, bool open, bool& cycle);
  TReportsFormBase& MainWindow_;
  std::set<AnsiString> building_;  // lower-cased names of the sources being built
};

}  // namespace vr
