// TOstraQueryDesignerForm: the SQL query builder, in which the SELECT
// statement of an SQL data source (type 0) is written visually or as text,
// and the statement of a data source over other data sources (type 3) as
// text. The designer program makes it once (embedded in a page of its main
// window or as a window of its own) and drives it only through the three
// operations of TOstraSQLBuilderFormBase.
//
// Visual mode: tables of the data source's connection are dropped from the
// table list onto the design area (TOstraQBArea); columns are checked and
// joined there; calculated columns, GROUP BY and ORDER BY items and WHERE
// conditions are edited in the tabs below; the statement is made by
// TOstraSQL and the design kept by the design stream. Text mode: the
// statement in the SQL syntax of the code memo. Saving writes the
// statement, the design and the refreshed parameter list into the project
// and into the data source's raw query.
//
// The row lists are TQueryRows (the data); the list views (TOstraQBListViews.h)
// show them and write the edits of their in-place editors back. Library-wide: CurrentBuilder, the window that the
// handlers address, and ModalBuilder, the modal copy of an embedded builder.
#pragma once

#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "design-forms/builder/TOstraQBListViews.h"
#include "design-forms/builder/TQueryDesign.h"
#include "design-forms/sources/DataSourceDialogTexts.h"
#include "foundation/TVessaFormBaseVarGlobals.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TComponent;
class TOstraDataBase;
class TOstraDataBaseToolsSQLDesigner;
class TOstraDataBaseToolsSQLDesigner2;
class TOstraQBArea;
class TOstraQBTableList;
class TOstraXMLNode2;
class TReportsFormBase;
class TSyntaxMemo;
struct TXmlDataSourceRecord;

inline constexpr int kNoteCaptionText = 1405;
inline constexpr int kXmlSourceNoteText = 1406;
inline constexpr int kBuilderCaptionText = 1410;
inline constexpr int kDescendingText = 1664;
inline constexpr int kStatementChangedText = 1667;
// Asked before a design without tables replaces a statement with nothing.
inline constexpr int kEmptyStatementText = 1668;
inline constexpr int kBuilderWidth = 748, kBuilderHeight = 466;

class TOstraQueryDesignerForm : public QWidget, public TOstraSQLBuilderFormBase {
 public:
  // parent: the host's control to embed into, or none for a window owned by
  // the host's main window.
  explicit TOstraQueryDesignerForm(QWidget* parent, bool embedded);
  ~TOstraQueryDesignerForm() override;

  bool CheckModified() override;
  void FitToParent(int width, int height) override;
  bool OpenDataSource(TOstraXMLNode2* node, bool modal) override;

  // ---- controls ----
  QToolBar* ToolBar2;
  QToolButton* btvewsql;      // view the SQL
  QToolButton* SpeedButton4;  // save and view the data
  QToolButton* SpeedButton7;  // save
  QToolButton* SpeedButton29; // close
  QAction* CloseDivider;
  QAction* CloseAction;  // SpeedButton29's place on the tool bar
  QTabWidget* PageControl;    // VisuleSQLPage, EditSQLPage
  QWidget* VisuleSQLPage;
  QWidget* EditSQLPage;
  TSyntaxMemo* EditSQLMemo;
  QSplitter* TableSplitter;   // Panel2 (the area) | Panel16 (the table list)
  QSplitter* DesignerSplitter;  // the area above pgcDesigner
  TOstraQBArea* DesignArea;
  QWidget* Panel16;
  QToolButton* SpeedButton3;  // reload the tables
  TOstraQBTableList* lsbTables;
  QMenu* PopupDataBaseMenu;
  QTabWidget* pgcDesigner;
  TOstraQBFieldListView* FieldRows;
  TOstraQBCalcListView* CalcRows;
  QPushButton *BitBtn1, *BitBtn2;     // add, delete a calculated row
  QPushButton* CalcSelectFieldButton;  // the field chooser for the selected calculated row's column
  QListWidget* lstGroupLeft;
  QListWidget* lstGroupRight;
  QPushButton *btnAddGroup, *btnDeleteGroup, *SpeedButton1, *SpeedButton2;
  QListWidget* lstSortLeft;
  QTreeWidget* lsvSortRight;
  QPushButton *btnAddSort, *btnDeleteSort, *btnSortAsc, *btnSortDec, *SpeedButton5, *SpeedButton6;
  TOstraQBWhereListView* WhereRows;
  QPushButton *BitBtn3, *BitBtn4;  // add, delete a condition row
  QPushButton *FieldComboButton, *WhereComboButton;  // the expression editor on a condition's field, value
  QCheckBox* DistinctCheckBox;

  // ---- state ----
  bool Embedded = false;
  TOstraXMLNode2* DataSourceNode = nullptr;  // the project's; not owned
  AnsiString SourceName;
  AnsiString StoredSQL;  // base64, one line
  TOstraDataBase* Connection = nullptr;  // not owned
  TComponent* RawDataSet = nullptr;      // not owned
  TComponent* RawXQuery = nullptr;       // not owned
  std::vector<AnsiString> SQLLines;
  std::string DesignStream;
  std::vector<AnsiString> LegacyLines;
  TQueryRows Rows;
  std::unique_ptr<TOstraDataBaseToolsSQLDesigner> TableTools;
  std::unique_ptr<TOstraDataBaseToolsSQLDesigner2> PlacedTableTools;

  // ---- operations ----
  // Loads the source into the window. A source marked as designed visually
  // whose design holds no table (none was drawn, or it cannot be read)
  // while its statement is not empty opens as text: the statement is kept.
  void LoadDataSource(TOstraXMLNode2* node);
  // Writes the statement (and the design, in visual mode) into the project
  // and the source's raw query; a detail source then has its link fields
  // chosen again. A source opened as text is then marked as text. False
  // when nothing was saved: no live source, or the user kept the statement
  // that a design without tables would have replaced with nothing.
  bool SaveDataSource();
  // Whether the source opened last is still one of the open project's
  // (it may have been deleted, or the project closed); when not, the
  // window lets go of it.
  bool HoldsLiveSource();
  void ClearDesign();
  // CommitEdits, then the statement into SQLLines.
  void BuildSQL();
  void CommitEdits();
  // The current statement's text (CR LF after every line in visual mode).
  AnsiString CurrentSqlText();
  void RefreshTables();
  void FillCatalogMenu();
  void SelectCatalog(int tag);
  void ReloadTables();
  void RequalifyTables();
  // The design written into DesignStream, and read back from it (or the
  // legacy lines); a damaged design is reported and leaves it empty.
  void WriteDesign();
  bool ReadDesign();
  // The row lists shown again from Rows.
  void ShowRows();
  void AddCalcRow();
  void AddWhereRow();
  void DeleteSelected(QTreeWidget* list);
  // The expression editor on the selected condition's field (column 0) or
  // value (column 2), with the placed tables offered by alias.
  void EditWhereCell(int column);
  // The field chooser for the selected calculated row, over the placed
  // tables: the column := the choice, the output name := the part after its
  // first "."; cancelled, both empty.
  void CalcSelectFieldClick();
  void FillGroupSortLists();
  // Tool-bar commands.
  void btvewsqlClick();
  void SpeedButton4Click();
  void SpeedButton7Click();
  void SpeedButton29Click();
  // Ends a modal run with a result.
  void SetModalResult(int result);
  int ShowModal();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TReportsFormBase* MainWindow() const;
  // The window's make, in steps.
  void BuildLayout();
  void BuildRowTabs();
  void BuildGroupTab(QWidget* groupTab);
  void BuildSortTab(QWidget* sortTab);
  void NameControls();
  void ConnectCommands();
  void ConnectRowLists();
  void ConnectGroupSortLists();
  void ReadRowsFromViews();
  void StoreGeometry();
  void ApplyGeometry();
  // A window of its own: its place as it shows.
  void PlaceForShow();
  bool filling_ = false;
  int modalResult_ = 0;
  QEventLoop* modalLoop_ = nullptr;
};

// The library's builder windows.
TOstraQueryDesignerForm*& CurrentBuilder();
TOstraQueryDesignerForm*& ModalBuilder();

// The exports' work: create (or return) the builder, close and free it.
TOstraQueryDesignerForm* CreateSQLBuilderForm(QWidget* parent);
void CloseSQLBuilderForm();

// A statement as CheckModified compares it: line breaks of any form as
// one, trailing blanks and breaks dropped.
AnsiString ComparableSql(std::string_view text);

}  // namespace vr
