// The SQL query builder window.
#include "design-forms/builder/TOstraQueryDesignerForm.h"

#include <QtCore/QEventLoop>
#include <QtGui/QCloseEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "design-forms/DesignFormsLibrary.h"
#include "design-forms/builder/TOstraDataBaseToolsSQLDesigner.h"
#include "design-forms/builder/TOstraFormExpressionBuilder.h"
#include "design-forms/builder/TOstraQBArea.h"
#include "design-forms/builder/TOstraSQL.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "design-forms/builder/TQueryDesignStream.h"
#include "design-forms/sources/TfMastDataSource.h"
#include "design-forms/sources/TfShowSQLForm.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/Ostra_CommUtil.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "output/forms/FormPlacement.h"
#include "platform/data/TADOQuery.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// A text of the window that the string table does not hold.
QString C(const char* utf8) { return QString::fromUtf8(utf8); }
// Looks the caption up by its number in the string table, so a text follows the locale; C above is
// for literals that have no number.
QString T(int id) { return ToQString(LoadLocaleStr(id)); }

// The window's captions, by text number.
enum : int {
  kViewSqlText = 1411, kSaveAndViewText = 1412, kSaveText = 1413, kCloseText = 1414, kDesignAreaText = 1415,
  kReloadTablesText = 1416, kFieldsTabText = 1418, kCalcTabText = 1419, kGroupTabText = 1420, kSortTabText = 1421,
  kWhereTabText = 1422, kDistinctText = 1423, kAddText = 1431,
  kDeleteText = 1432, kDownText = 1433, kUpText = 1434, kChooseFieldText = 1435, kEditExpressionText = 1436
};

// These are positions in pgcDesigner and must match the order of the addTab calls in BuildRowTabs.
// ConnectGroupSortLists compares the current index with kGroupTab and kSortTab, so a tab inserted
// before them without a change here would refill the offered fields on the wrong page.
constexpr int kFieldsTab = 0, kCalcTab = 1, kGroupTab = 2, kSortTab = 3, kWhereTab = 4;
// The same rule for PageControl: BuildLayout adds the visual page first and the text page second,
// and LoadDataSource switches between them by these numbers.
constexpr int kVisualPage = 0, kTextPage = 1;
constexpr const char* kSumFunction = "SUM";
constexpr const char* kNewConditionField = "Fields";

// Each pair is a caption and a width in pixels. The list has no in-place editors; the sort rows
// use it, and their cells change through buttons instead.
QTreeWidget* RowList(QWidget* parent, const std::vector<std::pair<QString, int>>& columns) {
  auto* t = new QTreeWidget(parent);
  t->setRootIsDecorated(false);
  t->setColumnCount(static_cast<int>(columns.size()));
  QStringList labels;
  for (size_t i = 0; i < columns.size(); ++i) {
    labels << columns[i].first;
    t->setColumnWidth(static_cast<int>(i), columns[i].second);
  }
  t->setHeaderLabels(labels);
  return t;
}

// Passing the tree as parent appends the item at its end and makes the tree its owner, so a later
// clear() frees it.
QTreeWidgetItem* RowItem(QTreeWidget* t, const std::vector<AnsiString>& cells) {
  QStringList texts;
  for (const AnsiString& c : cells) texts << ToQString(c);
  return new QTreeWidgetItem(t, texts);
}

// A row of a list with in-place editors, high enough for them.
void EditorRow(TOstraListView* t, const std::vector<AnsiString>& cells) {
  // The first cell becomes the row's caption and the rest its sub-items, so `cells` must hold at
  // least one text. A field row {Name, Source} gives the caption Name and one sub-item, Source,
  // read back later as columns 0 and 1.
  QStringList subItems;
  for (size_t i = 1; i < cells.size(); ++i) subItems << ToQString(cells[i]);
  t->AddRow(ToQString(cells[0]), subItems);
}

// Reads a cell back as the AnsiString that the builder's rows hold, the reverse of the conversion
// in EditorRow and RowItem.
AnsiString Cell(const QTreeWidgetItem* item, int column) { return FromQString(item->text(column)); }

// Puts a tools object into the globals' slot while it lives.
class TToolsInSlot {
 public:
  // Without the library's globals there is no slot: g_ stays null and both constructor and
  // destructor do nothing.
  explicit TToolsInSlot(TOstraDataBaseTools* tools) {
    if ((g_ = DesignFormsLibrary().Globals)) {
      saved_ = g_->DataBaseTools;
      g_->DataBaseTools = tools;
    }
  }
  // Being a destructor, this puts the earlier tools back on an early return or an exception as
  // well. Nested uses unwind in the reverse order, so each restores what it found.
  ~TToolsInSlot() {
    if (g_) g_->DataBaseTools = saved_;
  }

 private:
  TVessaFormBaseVarGlobals* g_ = nullptr;
  TObject* saved_ = nullptr;
};

// May return null. Callers test for that and for SQL_DesignFormParams, the switch that says
// whether the window's geometry is kept at all.
TDesignerBaseGlobals* Options() {
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  return g ? g->DesignerOptions : nullptr;
}

}  // namespace

// Returns a reference, so callers assign through it. The constructor puts the newest builder here,
// the destructor takes it out, and OpenDataSource points it at the modal copy while that runs.
TOstraQueryDesignerForm*& CurrentBuilder() {
  static TOstraQueryDesignerForm* b = nullptr;
  return b;
}

// The window used for modal opening over an embedded builder. It is made on first use and kept for
// later ones; its destructor empties the slot, so the next modal opening makes a new one.
TOstraQueryDesignerForm*& ModalBuilder() {
  static TOstraQueryDesignerForm* b = nullptr;
  return b;
}

// The order of the steps matters: BuildLayout creates the widgets that the geometry, naming and
// connecting steps use. Constructing a builder also takes the CurrentBuilder slot and both slots
// of the globals, so code that makes a second one must save and restore them, as OpenDataSource
// does.
TOstraQueryDesignerForm::TOstraQueryDesignerForm(QWidget* parent, bool embedded)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Window), Embedded(embedded) {
  setWindowTitle(T(kBuilderCaptionText));
  QFont f(C("宋体"));
  f.setPointSize(9);
  setFont(f);
  resize(kBuilderWidth, kBuilderHeight);
  CurrentBuilder() = this;
  BuildLayout();
  pgcDesigner->setCurrentIndex(kFieldsTab);
  if (Embedded) {
    CloseAction->setVisible(false);
    CloseDivider->setVisible(false);
  }

  // The design area works on the builder's rows and table list.
  DesignArea->TableList = lsbTables;
  // The area keeps a pointer to this form's Rows and edits them directly; RowsChanged is how it
  // asks for the lists to be redrawn after that.
  DesignArea->Rows = &Rows;
  DesignArea->RowsChanged = [this] { ShowRows(); };
  // Two sets of tools: TableTools lists the tables of the connection, while PlacedTableTools is
  // made on the design area and sits in the globals' slot just while the expression editor or the
  // field chooser is open.
  TableTools = std::make_unique<TOstraDataBaseToolsSQLDesigner>();
  PlacedTableTools = std::make_unique<TOstraDataBaseToolsSQLDesigner2>(DesignArea);
  if (TReportsFormBase* mw = MainWindow()) TableTools->Progress = &mw->ProgressForm();
  if (TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals) {
    // The globals hold plain pointers to the tools and to this form, without ownership; the
    // destructor takes them out again.
    g->DataBaseTools = TableTools.get();
    g->SqlBuilderForm = this;
  }
  ApplyGeometry();
  NameControls();
  ConnectCommands();
  ConnectRowLists();
  ConnectGroupSortLists();
}

// The tool bar above the design group; the group's two pages (visual and
// text), the visual page's area and table list above the row tabs.
void TOstraQueryDesignerForm::BuildLayout() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(2, 2, 2, 2);
  ToolBar2 = new QToolBar(this);
  QAction* lastAction = nullptr;
  // Adds a text button to the tool bar and remembers its QAction. A widget in a QToolBar is shown
  // and hidden through that action, not through the widget's own setVisible.
  auto tool = [&](int caption) {
    auto* b = new QToolButton(ToolBar2);
    b->setText(T(caption));
    b->setAutoRaise(true);
    lastAction = ToolBar2->addWidget(b);
    return b;
  };
  btvewsql = tool(kViewSqlText);
  SpeedButton4 = tool(kSaveAndViewText);
  SpeedButton7 = tool(kSaveText);
  CloseDivider = ToolBar2->addSeparator();
  SpeedButton29 = tool(kCloseText);
  // Must directly follow the close button, as lastAction holds the action of the button made last.
  CloseAction = lastAction;
  top->addWidget(ToolBar2);
  auto* group = new QGroupBox(T(kDesignAreaText), this);
  top->addWidget(group, 1);
  auto* gl = new QVBoxLayout(group);
  PageControl = new QTabWidget(group);
  // With the tab bar hidden the user cannot change pages; LoadDataSource picks the page that suits
  // the source.
  PageControl->tabBar()->hide();
  gl->addWidget(PageControl);
  // Made without a parent, as addTab below hands both pages to PageControl, which then owns them.
  VisuleSQLPage = new QWidget;
  EditSQLPage = new QWidget;
  VisuleSQLPage->setObjectName("VisuleSQLPage");
  EditSQLPage->setObjectName("EditSQLPage");
  PageControl->addTab(VisuleSQLPage, "VisuleSQLPage");
  PageControl->addTab(EditSQLPage, "EditSQLPage");
  auto* el = new QVBoxLayout(EditSQLPage);
  EditSQLMemo = new TSyntaxMemo(EditSQLPage);
  EditSQLMemo->SetSyntax(kSyntaxSql);
  EditSQLMemo->SetFontFace("Courier New", 10);
  el->addWidget(EditSQLMemo);

  // The visual page: the area and the table list above the row tabs.
  auto* vl = new QVBoxLayout(VisuleSQLPage);
  vl->setContentsMargins(0, 0, 0, 0);
  DesignerSplitter = new QSplitter(Qt::Vertical, VisuleSQLPage);
  vl->addWidget(DesignerSplitter, 1);
  TableSplitter = new QSplitter(Qt::Horizontal, DesignerSplitter);
  // The order of creation sets the splitter index: the area is 0 and Panel16 is 1. ApplyGeometry
  // and StoreGeometry rely on index 1 being the table list's width.
  DesignArea = new TOstraQBArea(TableSplitter);
  Panel16 = new QWidget(TableSplitter);
  auto* pl = new QVBoxLayout(Panel16);
  pl->setContentsMargins(0, 0, 0, 0);
  SpeedButton3 = new QToolButton(Panel16);
  SpeedButton3->setText(T(kReloadTablesText));
  SpeedButton3->setToolButtonStyle(Qt::ToolButtonTextOnly);
  pl->addWidget(SpeedButton3);
  lsbTables = new TOstraQBTableList(Panel16);
  pl->addWidget(lsbTables);
  // Extra width goes to the area, so the table list keeps its width when the window grows.
  TableSplitter->setStretchFactor(0, 1);
  PopupDataBaseMenu = new QMenu(this);
  // Created after TableSplitter, so it has index 1 in DesignerSplitter; the kept designer height
  // is the height of these row tabs.
  pgcDesigner = new QTabWidget(DesignerSplitter);
  BuildRowTabs();
  DistinctCheckBox = new QCheckBox(T(kDistinctText), VisuleSQLPage);
  vl->addWidget(DistinctCheckBox);
}

// The five tabs below the area: the field, calculated and condition rows,
// the group and sort lists.
void TOstraQueryDesignerForm::BuildRowTabs() {
  DesignerSplitter->setStretchFactor(0, 1);
  auto* fieldsTab = new QWidget;
  auto* calcTab = new QWidget;
  auto* groupTab = new QWidget;
  auto* sortTab = new QWidget;
  auto* whereTab = new QWidget;
  pgcDesigner->addTab(fieldsTab, T(kFieldsTabText));
  pgcDesigner->addTab(calcTab, T(kCalcTabText));
  pgcDesigner->addTab(groupTab, T(kGroupTabText));
  pgcDesigner->addTab(sortTab, T(kSortTabText));
  pgcDesigner->addTab(whereTab, T(kWhereTabText));
  {
    auto* l = new QVBoxLayout(fieldsTab);
    l->setContentsMargins(0, 0, 0, 0);
    FieldRows = new TOstraQBFieldListView(DesignArea, fieldsTab);
    l->addWidget(FieldRows);
  }
  // Gives the list the spare width and stacks the buttons at the top of a column beside it; the
  // stretch below them keeps them from spreading over the height.
  auto buttonsBeside = [](QWidget* tab, QWidget* list, std::vector<QPushButton*> buttons) {
    auto* l = new QHBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(list, 1);
    auto* bl = new QVBoxLayout;
    for (QPushButton* b : buttons) bl->addWidget(b);
    bl->addStretch();
    l->addLayout(bl);
  };
  CalcRows = new TOstraQBCalcListView(calcTab);
  BitBtn1 = new QPushButton(T(kAddText), calcTab);
  BitBtn2 = new QPushButton(T(kDeleteText), calcTab);
  CalcSelectFieldButton = new QPushButton(T(kChooseFieldText), calcTab);
  buttonsBeside(calcTab, CalcRows, {BitBtn1, BitBtn2, CalcSelectFieldButton});
  WhereRows = new TOstraQBWhereListView(whereTab);
  BitBtn3 = new QPushButton(T(kAddText), whereTab);
  BitBtn4 = new QPushButton(T(kDeleteText), whereTab);
  FieldComboButton = new QPushButton(T(kChooseFieldText), whereTab);
  WhereComboButton = new QPushButton(T(kEditExpressionText), whereTab);
  buttonsBeside(whereTab, WhereRows, {BitBtn3, BitBtn4, FieldComboButton, WhereComboButton});
  BuildGroupTab(groupTab);
  BuildSortTab(sortTab);
}

// The group tab: the offered fields, the chosen ones, the buttons between
// and beside them.
void TOstraQueryDesignerForm::BuildGroupTab(QWidget* groupTab) {
  auto* l = new QHBoxLayout(groupTab);
  l->setContentsMargins(0, 0, 0, 0);
  lstGroupLeft = new QListWidget(groupTab);
  lstGroupRight = new QListWidget(groupTab);
  btnAddGroup = new QPushButton(">>", groupTab);
  btnDeleteGroup = new QPushButton("<<", groupTab);
  SpeedButton1 = new QPushButton(T(kDownText), groupTab);
  SpeedButton2 = new QPushButton(T(kUpText), groupTab);
  auto* mid = new QVBoxLayout;
  mid->addStretch();
  mid->addWidget(btnAddGroup);
  mid->addWidget(btnDeleteGroup);
  mid->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(SpeedButton1);
  right->addWidget(SpeedButton2);
  right->addStretch();
  l->addWidget(lstGroupLeft, 1);
  l->addLayout(mid);
  l->addWidget(lstGroupRight, 1);
  l->addLayout(right);
}

// The sort tab: the offered fields, the sort rows with their marks, the
// buttons between and beside them.
void TOstraQueryDesignerForm::BuildSortTab(QWidget* sortTab) {
  auto* l = new QHBoxLayout(sortTab);
  l->setContentsMargins(0, 0, 0, 0);
  lstSortLeft = new QListWidget(sortTab);
  // Column 0 is the sorted field and column 1 its mark, in the order ShowRows passes them to
  // RowItem.
  lsvSortRight = RowList(sortTab, {{"Field", 190}, {"ASC/DEC", 70}});
  btnAddSort = new QPushButton(">>", sortTab);
  btnDeleteSort = new QPushButton("<<", sortTab);
  btnSortAsc = new QPushButton("A..Z", sortTab);
  btnSortDec = new QPushButton("Z..A", sortTab);
  SpeedButton5 = new QPushButton(T(kDownText), sortTab);
  SpeedButton6 = new QPushButton(T(kUpText), sortTab);
  auto* mid = new QVBoxLayout;
  mid->addStretch();
  mid->addWidget(btnAddSort);
  mid->addWidget(btnDeleteSort);
  mid->addStretch();
  auto* right = new QVBoxLayout;
  for (QPushButton* b : {btnSortAsc, btnSortDec, SpeedButton5, SpeedButton6}) right->addWidget(b);
  right->addStretch();
  l->addWidget(lstSortLeft, 1);
  l->addLayout(mid);
  l->addWidget(lsvSortRight, 1);
  l->addLayout(right);
}

// The controls go by their names, for the host's scripts and tests.
void TOstraQueryDesignerForm::NameControls() {
  setObjectName("QueryDesignerForm");
  const std::pair<QObject*, const char*> names[] = {
      {btvewsql, "btvewsql"},          {SpeedButton4, "SpeedButton4"},   {SpeedButton7, "SpeedButton7"},
      {SpeedButton29, "SpeedButton29"}, {EditSQLMemo, "EditSQLMemo"},     {DesignArea, "DesignArea"},
      {SpeedButton3, "SpeedButton3"},   {lsbTables, "lsbTables"},         {PopupDataBaseMenu, "PopupDataBaseMenu"},
      {pgcDesigner, "pgcDesigner"},     {FieldRows, "FieldRows"},         {CalcRows, "CalcRows"},
      {WhereRows, "WhereRows"},         {BitBtn3, "BitBtn3"},             {FieldComboButton, "FieldComboButton"},
      {WhereComboButton, "WhereComboButton"}, {DistinctCheckBox, "DistinctCheckBox"}};
  for (const auto& [object, name] : names) object->setObjectName(name);
}

// The tool bar's commands, the table list's and the catalogue button's.
void TOstraQueryDesignerForm::ConnectCommands() {
  connect(btvewsql, &QToolButton::clicked, this, [this] { btvewsqlClick(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  connect(SpeedButton29, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });
  // The menu is rebuilt on each press, so its entries and check mark follow the connection of that
  // moment. It opens at the button's lower left corner.
  connect(SpeedButton3, &QToolButton::clicked, this, [this] {
    FillCatalogMenu();
    PopupDataBaseMenu->popup(SpeedButton3->mapToGlobal(QPoint(0, SpeedButton3->height())));
  });
  connect(lsbTables, &QListWidget::itemDoubleClicked, this, [this] { DesignArea->AddTable(0, 0); });
}

// The row lists' buttons, their cell edits and their double clicks.
void TOstraQueryDesignerForm::ConnectRowLists() {
  connect(BitBtn1, &QPushButton::clicked, this, [this] { AddCalcRow(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { DeleteSelected(CalcRows); });
  connect(CalcSelectFieldButton, &QPushButton::clicked, this, [this] { CalcSelectFieldClick(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { AddWhereRow(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { DeleteSelected(WhereRows); });
  // 0 is the Field column of a condition row; the 2 on the next line is its Value column. The
  // numbers follow the cell order used in ShowRows.
  connect(FieldComboButton, &QPushButton::clicked, this, [this] { EditWhereCell(0); });
  connect(WhereComboButton, &QPushButton::clicked, this, [this] { EditWhereCell(2); });
  // The casts give the three different views one common element type, which the braced list needs.
  for (TOstraQBRowsView* t : {static_cast<TOstraQBRowsView*>(FieldRows), static_cast<TOstraQBRowsView*>(CalcRows),
                              static_cast<TOstraQBRowsView*>(WhereRows)}) {
    connect(t, &QTreeWidget::itemChanged, this, [this] {
      // While ShowRows refills the views, a change signal must not read them back. The views are
      // filled one after another, so a signal sent while the field rows are being added would copy
      // the old calculated and condition cells over the new ones in Rows.
      if (!filling_) ReadRowsFromViews();
    });
    t->DeleteRow = [this, t] { DeleteSelected(t); };  // a double click on a row
  }
}

// The group and sort tabs: refilled as they are shown; adding, deleting,
// moving and marking their items.
void TOstraQueryDesignerForm::ConnectGroupSortLists() {
  connect(pgcDesigner, &QTabWidget::currentChanged, this, [this](int i) {
    // The offered fields come from the field and calculated rows, which may have changed while
    // another tab was open, so they are collected anew on each visit.
    if (i == kGroupTab || i == kSortTab) FillGroupSortLists();
  });
  // The lambda takes no arguments, so it serves both the button's clicked and the list's
  // itemDoubleClicked. The item's text is the group entry; a field added twice is listed twice.
  auto addGroup = [this] {
    if (QListWidgetItem* it = lstGroupLeft->currentItem()) {
      Rows.Groups.push_back(FromQString(it->text()));
      ShowRows();
    }
  };
  auto deleteGroup = [this] {
    // The list shows Rows.Groups one to one and in order, so its row number is the index into the
    // vector; currentRow is -1 when nothing is selected.
    const int r = lstGroupRight->currentRow();
    if (r < 0) return;
    Rows.Groups.erase(Rows.Groups.begin() + r);
    ShowRows();
  };
  connect(btnAddGroup, &QPushButton::clicked, this, addGroup);
  connect(lstGroupLeft, &QListWidget::itemDoubleClicked, this, addGroup);
  connect(btnDeleteGroup, &QPushButton::clicked, this, deleteGroup);
  connect(lstGroupRight, &QListWidget::itemDoubleClicked, this, deleteGroup);
  // Swaps the chosen entry with its neighbour. With three groups, moving row 2 down gives 3 and
  // moving row 0 up gives -1; both are out of range and change nothing.
  auto moveGroup = [this](int by) {
    const int r = lstGroupRight->currentRow(), to = r + by;
    if (r < 0 || to < 0 || to >= static_cast<int>(Rows.Groups.size())) return;
    std::swap(Rows.Groups[r], Rows.Groups[to]);
    ShowRows();
    // ShowRows has rebuilt the list and lost the selection. Selecting the new position lets
    // repeated presses carry the same entry further.
    lstGroupRight->setCurrentRow(to);
  };
  connect(SpeedButton1, &QPushButton::clicked, this, [moveGroup] { moveGroup(1); });
  connect(SpeedButton2, &QPushButton::clicked, this, [moveGroup] { moveGroup(-1); });
  auto addSort = [this] {
    if (QListWidgetItem* it = lstSortLeft->currentItem()) {
      // An empty mark stands for ascending order, the state of a new sort entry; markSort writes
      // the descending text or empties it again.
      Rows.Sorts.push_back({FromQString(it->text()), ""});
      ShowRows();
    }
  };
  auto deleteSort = [this] {
    // Without a current item the index is -1, which the next line catches before it reaches the
    // vector.
    const int r = lsvSortRight->indexOfTopLevelItem(lsvSortRight->currentItem());
    if (r < 0) return;
    Rows.Sorts.erase(Rows.Sorts.begin() + r);
    ShowRows();
  };
  connect(btnAddSort, &QPushButton::clicked, this, addSort);
  connect(lstSortLeft, &QListWidget::itemDoubleClicked, this, addSort);
  connect(btnDeleteSort, &QPushButton::clicked, this, deleteSort);
  connect(lsvSortRight, &QTreeWidget::itemDoubleClicked, this, deleteSort);
  auto markSort = [this](bool descending) {
    const int r = lsvSortRight->indexOfTopLevelItem(lsvSortRight->currentItem());
    if (r < 0) return;
    // The descending mark is the localized text itself, stored in the row as the list shows it.
    Rows.Sorts[r].Mark = descending ? LoadLocaleStr(kDescendingText) : AnsiString();
    ShowRows();
    // The items were made anew by ShowRows, so the row is found again by its index rather than by
    // an item pointer from before.
    lsvSortRight->setCurrentItem(lsvSortRight->topLevelItem(r));
  };
  connect(btnSortAsc, &QPushButton::clicked, this, [markSort] { markSort(false); });
  connect(btnSortDec, &QPushButton::clicked, this, [markSort] { markSort(true); });
  auto moveSort = [this](int by) {
    // With no selection r is -1, and moving down would give 0, a valid position; that is why r is
    // tested as well as the target.
    const int r = lsvSortRight->indexOfTopLevelItem(lsvSortRight->currentItem()), to = r + by;
    if (r < 0 || to < 0 || to >= static_cast<int>(Rows.Sorts.size())) return;
    std::swap(Rows.Sorts[r], Rows.Sorts[to]);
    ShowRows();
    lsvSortRight->setCurrentItem(lsvSortRight->topLevelItem(to));
    // A moved row may leave the visible part of the list; the group list needs no such call, as
    // setCurrentRow scrolls to its row by itself.
    lsvSortRight->scrollToItem(lsvSortRight->topLevelItem(to));
  };
  connect(SpeedButton5, &QPushButton::clicked, this, [moveSort] { moveSort(1); });
  connect(SpeedButton6, &QPushButton::clicked, this, [moveSort] { moveSort(-1); });
}

// Each slot is emptied only when it still points to this form or its tools, so deleting one
// builder leaves the entries of another alone. This has to happen in the body, while the tools
// still exist for the comparison.
TOstraQueryDesignerForm::~TOstraQueryDesignerForm() {
  if (TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals) {
    if (g->DataBaseTools == TableTools.get() || g->DataBaseTools == PlacedTableTools.get()) g->DataBaseTools = nullptr;
    if (g->SqlBuilderForm == this) g->SqlBuilderForm = nullptr;
  }
  if (CurrentBuilder() == this) CurrentBuilder() = nullptr;
  if (ModalBuilder() == this) ModalBuilder() = nullptr;
  // The area is a child widget and outlives the form's own members, Rows among them, by a moment:
  // Qt deletes children in the base destructor. It is emptied here, while the rows it points to
  // still exist.
  DesignArea->ClearDesign();
}

TReportsFormBase* TOstraQueryDesignerForm::MainWindow() const { return DesignFormsLibrary().MainWindow; }

void TOstraQueryDesignerForm::ApplyGeometry() {
  TDesignerBaseGlobals* o = Options();
  // Without options, or with the geometry switch off, the sizes given by the constructor and the
  // layouts stay.
  if (!o || !o->SQL_DesignFormParams) return;
  // The kept size now; a window of its own is placed each time it shows
  // (PlaceForShow), an embedded one fits its page.
  QSize size = this->size();
  // A kept value of 0 or less counts as not set, here and for the other sizes below.
  if (o->SQL_DesignForm_Height > 0) size.setHeight(o->SQL_DesignForm_Height);
  if (o->SQL_DesignForm_Width > 0) size.setWidth(o->SQL_DesignForm_Width);
  resize(size);
  if (o->SQL_DesignForm_Table > 0) Panel16->resize(o->SQL_DesignForm_Table, Panel16->height());
  if (o->SQL_DesignForm_Table > 0) {
    // Leaves the area at least 100 pixels. With a kept table width of 300 and a splitter still 200
    // wide, the total is 400 and the sizes are 100 and 300; with a splitter 900 wide they are 600
    // and 300.
    const int total = std::max(TableSplitter->width(), o->SQL_DesignForm_Table + 100);
    TableSplitter->setSizes({total - o->SQL_DesignForm_Table, o->SQL_DesignForm_Table});
  }
  if (o->SQL_DesignForm_Designer_Height > 0) {
    // The same calculation for the height: the row tabs get their kept height and the part above
    // them the rest, at least 100.
    const int total = std::max(DesignerSplitter->height(), o->SQL_DesignForm_Designer_Height + 100);
    DesignerSplitter->setSizes({total - o->SQL_DesignForm_Designer_Height, o->SQL_DesignForm_Designer_Height});
  }
}

void TOstraQueryDesignerForm::PlaceForShow() {
  if (Embedded) return;
  // Over the middle of its owner, the main window (of the screen without
  // one), with each coordinate the options keep (its frame's, when greater
  // than 0) in place of that; on the screen either way, so its title bar is
  // there to move it by.
  QPoint at;
  // The parent may be a widget inside a window, so the window around it is the one to centre on.
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  if (owner && owner->isVisible()) {
    // The centre less half the builder's size gives its top left corner: an owner centred at
    // 800,450 and a builder of 1000 by 600 give 300,150.
    at = owner->frameGeometry().center() - QPoint(width() / 2, height() / 2);
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    at = s->availableGeometry().center() - QPoint(width() / 2, height() / 2);
  }
  if (TDesignerBaseGlobals* o = Options(); o && o->SQL_DesignFormParams) {
    // Each coordinate is taken by itself, so a kept X can go with a centred Y.
    if (o->SQL_DesignForm_X > 0) at.setX(o->SQL_DesignForm_X);
    if (o->SQL_DesignForm_Y > 0) at.setY(o->SQL_DesignForm_Y);
  }
  PlaceWindow(*this, at, size());
}

void TOstraQueryDesignerForm::StoreGeometry() {
  TDesignerBaseGlobals* o = Options();
  if (!o || !o->SQL_DesignFormParams) return;
  // A window's frame place (where PlaceForShow puts it again).
  const QPoint at = FramePlace(*this);
  o->SQL_DesignForm_X = at.x();
  o->SQL_DesignForm_Y = at.y();
  o->SQL_DesignForm_Width = width();
  o->SQL_DesignForm_Height = height();
  // Index 1 is Panel16, the table list's side. value(1) gives 0 if the splitter has no such part,
  // and ApplyGeometry ignores 0.
  o->SQL_DesignForm_Table = TableSplitter->sizes().value(1);
  o->SQL_DesignForm_Designer_Height = DesignerSplitter->sizes().value(1);
}

// Acts on the current builder when there is one, whichever instance the call was made on.
void TOstraQueryDesignerForm::FitToParent(int w, int h) {
  TOstraQueryDesignerForm* b = CurrentBuilder() ? CurrentBuilder() : this;
  b->setGeometry(0, 0, w, h);
}

// A QWidget has no exec of its own, so the window is shown and a local event loop runs until
// closeEvent quits it. The result is whatever SetModalResult stored before closing.
int TOstraQueryDesignerForm::ShowModal() {
  // Reset for each run: the window is used again, and closing it by its title bar sets no result,
  // so an old mrOk must not remain.
  modalResult_ = mrNone;
  setWindowModality(Qt::ApplicationModal);
  PlaceForShow();
  show();
  QEventLoop loop;
  // The loop lives on this stack frame. The pointer is cleared once exec returns, and closeEvent
  // takes a null pointer to mean that nobody is waiting.
  modalLoop_ = &loop;
  loop.exec();
  modalLoop_ = nullptr;
  setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TOstraQueryDesignerForm::SetModalResult(int result) {
  // Stored before close(), as closing may end the loop in ShowModal, which then returns this
  // value. If the user cancels the question about changes, the window stays open and the loop goes
  // on.
  modalResult_ = result;
  close();
}

void TOstraQueryDesignerForm::closeEvent(QCloseEvent* e) {
  // CheckModified asks about unsaved changes; on Cancel the event is ignored and neither the
  // geometry nor the modal loop is touched.
  if (!CheckModified()) {
    e->ignore();
    return;
  }
  // Marks the loaded source as no longer current; LoadDataSource clears this again.
  NeedsReload = true;
  StoreGeometry();
  e->accept();
  if (modalLoop_) modalLoop_->quit();
}

// Returns true only when a modal run ended with mrOk. A builder in its own window loads the node
// and runs modally whatever `modal` says; an embedded one does so through a separate copy, or
// loads the node in place and returns false at once.
bool TOstraQueryDesignerForm::OpenDataSource(TOstraXMLNode2* node, bool modal) {
  if (!Embedded) {
    LoadDataSource(node);
    return ShowModal() == mrOk;
  }
  if (modal) {
    // The modal copy is the library's builder only while it runs: the
    // globals' builder and tools slots are the embedded window's before and
    // after (the copy takes both when it is made, and its tables are listed
    // by its own tools while it runs).
    TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
    TOstraSQLBuilderFormBase* savedBuilder = g ? g->SqlBuilderForm : nullptr;
    TObject* savedTools = g ? g->DataBaseTools : nullptr;
    TOstraQueryDesignerForm* embedded = this;
    // Shared by the normal and the exception path, so the embedded builder gets its slots back
    // even if loading or showing the copy throws.
    auto restore = [&] {
      CurrentBuilder() = embedded;
      if (g) {
        g->SqlBuilderForm = savedBuilder;
        g->DataBaseTools = savedTools;
      }
    };
    try {
      // The slots were saved above, before this point, because the constructor called here
      // overwrites them.
      if (!ModalBuilder()) {
        ModalBuilder() = new TOstraQueryDesignerForm(MainWindow(), false);
        ModalBuilder()->setObjectName("ModalQueryDesignerForm");
      }
      TOstraQueryDesignerForm* copy = ModalBuilder();
      CurrentBuilder() = copy;
      if (g) {
        g->SqlBuilderForm = savedBuilder;
        // A copy left from an earlier run does not pass through the constructor again, so its
        // tools are put into the slot explicitly. They must be there before LoadDataSource, whose
        // RefreshTables takes the tools from the slot.
        g->DataBaseTools = copy->TableTools.get();
      }
      copy->LoadDataSource(node);
      const bool ok = copy->ShowModal() == mrOk;
      restore();
      return ok;
    } catch (...) {
      restore();
      throw;
    }
  }
  LoadDataSource(node);
  show();
  return false;
}

// ShowRows redraws the five row lists from Rows but not the two lists of offered fields, which is
// why those are cleared separately.
void TOstraQueryDesignerForm::ClearDesign() {
  Rows.Clear();
  lstGroupLeft->clear();
  lstSortLeft->clear();
  DesignArea->ClearDesign();
  ShowRows();
}

// Reads the node's record and picks the editing page: a statement with a readable design opens
// visually, others as text. Whether btvewsql is enabled records that choice for the rest of the
// class.
void TOstraQueryDesignerForm::LoadDataSource(TOstraXMLNode2* node) {
  pgcDesigner->setCurrentIndex(kFieldsTab);
  // A null node leaves the present source and design as they are; just the tab has changed.
  if (!node) return;
  DataSourceNode = node;
  NeedsReload = false;
  ClearDesign();
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // Kept encoded, as the node holds it; CheckModified decodes it before comparing.
  StoredSQL = rec.SourceDesc;
  SourceName = rec.SourceName;
  TReportsFormBase* mw = MainWindow();
  switch (rec.Type) {
    case dstSql: {
      auto* list = mw ? dynamic_cast<TOstraDataBaseListBase*>(mw->ConnectionList) : nullptr;
      // With the source node cleared, CheckModified has nothing to ask about and SaveDataSource
      // returns false, so closing the window goes through without a question.
      if (!list || !list->SelectDataBase(rec.UseDataBase)) {
        // The list has reported it; nothing can be saved into this source.
        DataSourceNode = nullptr;
        StoredSQL.clear();
        Connection = nullptr;
        return;
      }
      Connection = list->GetCurrent();
      // The connection is given to the tools and the area before RefreshTables, which lists the
      // tables through those tools.
      TableTools->Connection = Connection;
      DesignArea->SchemaRows = Connection ? &Connection->TableCache : nullptr;
      RefreshTables();
      // The main window cannot be null here: without it `list` is null as well and the branch
      // above has returned.
      RawDataSet = mw->Project().FindDataSourceComponent(rec, hkRawDataSet);
      AnsiString sql;
      // The live query's text is preferred; the record's encoded text serves when the project has
      // no such component.
      if (auto* q = dynamic_cast<TADOQuery*>(RawDataSet)) sql = q->SQLText();
      else sql = DecodeBase64(rec.SourceDesc);
      bool visual = rec.VisibleSQL;
      if (visual) {
        TDecodedDesign d = DecodeDesign(rec.DesignSourceDesc);
        DesignStream = std::move(d.Bytes);
        LegacyLines = std::move(d.LegacyLines);
        const bool read = ReadDesign();
        // A statement that the design does not hold (none was drawn, or it
        // cannot be read) is shown as the text it is: the empty design would
        // replace it with nothing.
        if ((!read || DesignArea->Tables().empty()) && !ComparableSql(sql).empty()) {
          // Clears what ReadDesign may have put into the area and rows, so nothing of a failed
          // design stays behind the text page.
          ClearDesign();
          visual = false;
        }
      }
      if (visual) {
        PageControl->setCurrentIndex(kVisualPage);
        // The enabled state of this button doubles as the mark of visual mode: CurrentSqlText and
        // SaveDataSource test it to decide between the statement built from the design and the
        // memo's text. Disabling it for another reason would change what is saved.
        btvewsql->setEnabled(true);
      } else {
        PageControl->setCurrentIndex(kTextPage);
        EditSQLMemo->GetLines().SetText(sql);
        // Text mode: from here on the memo holds the statement, and the design is not consulted.
        btvewsql->setEnabled(false);
      }
      break;
    }
    case dstOverSources: {
      // A source over other sources has no design, so it opens as text in every case.
      RawXQuery = mw ? mw->Project().FindDataSourceComponent(rec, hkRawDataSet) : nullptr;
      PageControl->setCurrentIndex(kTextPage);
      AnsiString sql;
      if (auto* x = dynamic_cast<TOstraxQueryUtil*>(RawXQuery)) sql = x->GetSqlText();
      else sql = DecodeBase64(rec.SourceDesc);
      EditSQLMemo->GetLines().SetText(sql);
      btvewsql->setEnabled(false);
      break;
    }
    default:
      if (mw) mw->ShowReportError(LoadLocaleStr(kNoteCaptionText), LoadLocaleStr(kXmlSourceNoteText), "", true);
      break;
  }
}

// Serializes the design as it stands, without taking in open cell editors; CommitEdits has to run
// before it when edits may be pending.
void TOstraQueryDesignerForm::WriteDesign() { DesignStream = WriteQueryDesign(DesignArea->Snapshot(DistinctCheckBox->isChecked())); }

// Legacy lines, when the decoded design has them, are read in preference to the byte stream. What
// was read is applied even on failure, after which the error is shown and false returned;
// LoadDataSource then clears the design if there is a statement to show as text.
bool TOstraQueryDesignerForm::ReadDesign() {
  TQueryDesign d;
  AnsiString error;
  const bool ok = !LegacyLines.empty() ? ReadLegacyQueryDesign(LegacyLines, d, error)
                                       : ReadQueryDesign(DesignStream, d, error);
  DistinctCheckBox->setChecked(d.Distinct);
  DesignArea->ApplyDesign(d);
  if (!ok) UiService().ShowError(LoadLocaleStr(kBuilderCaptionText), error);
  return ok;
}

// Moves pending input in two steps: the editors' text into the cells, then the cells into Rows.
// Snapshots taken before this would miss a cell that is still being typed.
void TOstraQueryDesignerForm::CommitEdits() {
  // An in-place editor that still has the focus stores its text first (a
  // tool button takes no focus, so leaving the editor is not what ends it).
  FieldRows->StoreEditors();
  CalcRows->StoreEditors();
  WhereRows->StoreEditors();
  ReadRowsFromViews();
}

// Takes in pending edits and rebuilds SQLLines from the design; nothing is written to the source.
void TOstraQueryDesignerForm::BuildSQL() {
  CommitEdits();
  TOstraSQL sql;
  SQLLines = sql.Build(DesignArea->Snapshot(DistinctCheckBox->isChecked()), DesignerSqlTextOptions());
}

// In visual mode this is more than a getter: it commits open editors and replaces SQLLines.
AnsiString TOstraQueryDesignerForm::CurrentSqlText() {
  if (btvewsql->isEnabled()) {
    BuildSQL();
    return JoinSqlLines(SQLLines);
  }
  return EditSQLMemo->GetLines().Text();
}

// Brings texts to one form for comparing: a carriage return, with or without a line feed after it,
// becomes one line feed, and TrimRight then takes off the end. "A\r\nB\r\n" becomes "A\nB\n" and
// then "A\nB", equal to a stored "A\nB". Used for comparisons and tests for emptiness, not for the
// text that is saved.
AnsiString ComparableSql(std::string_view text) {
  AnsiString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Steps over the line feed of a pair, which would otherwise count as a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return TrimRight(out);
}

// Tells whether the opened node is still among the project's data sources. The node may have been
// freed, so its address is compared with the root's direct children and it is not dereferenced;
// callers must ask here before reading it.
bool TOstraQueryDesignerForm::HoldsLiveSource() {
  if (!DataSourceNode) return false;
  TReportsFormBase* mw = MainWindow();
  const TOstraXMLNode2* root = mw ? mw->Project().XmlDataSourcesRoot : nullptr;
  if (root)
    for (const auto& child : root->Children)
      if (child.get() == DataSourceNode) return true;
  // The source was deleted or its project closed since it was opened:
  // nothing can be saved into it any more.
  DataSourceNode = nullptr;
  StoredSQL.clear();
  RawDataSet = RawXQuery = nullptr;
  return false;
}

// True means the caller may go on and close; false comes only from Cancel in the question. Both
// texts go through ComparableSql first, so differing line endings alone raise no question.
bool TOstraQueryDesignerForm::CheckModified() {
  if (!HoldsLiveSource()) return true;  // no source: nothing can be lost
  const AnsiString current = CurrentSqlText();
  // The memo gives its text back with a line break after every line: the
  // statement counts as changed only when more than that differs.
  if (ComparableSql(current) != ComparableSql(DecodeBase64(StoredSQL))) {
    const int answer = UiService().MessageBox(LoadLocaleStr(kStatementChangedText), LoadLocaleStr(kBuilderCaptionText),
                                              MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      // SaveDataSource writes the design before it commits edits, so the commit is made first.
      CommitEdits();
      SaveDataSource();
    }
  }
  // Reached after No as well: the current text becomes the one to compare with, so the same change
  // is not asked about twice.
  StoredSQL = EncodeBase64(current, 0);
  return true;
}

// Writes the statement into the live data set and into the project's node. It returns false when
// the source is gone, is of another type, or the user declines an empty statement; those returns
// come before the data set and the node are changed.
bool TOstraQueryDesignerForm::SaveDataSource() {
  if (!HoldsLiveSource()) return false;
  TReportsFormBase* mw = MainWindow();
  TXmlDataSourceRecord rec;
  // Starts from the node's present record, so the properties this window does not edit are written
  // back unchanged.
  ReadDataSourceNode(DataSourceNode, rec);
  // The raw data sets are looked up again: the host frees and remakes them
  // whenever it drops its report data.
  TComponent* raw = mw ? mw->Project().FindDataSourceComponent(rec, hkRawDataSet) : nullptr;
  std::vector<AnsiString> params;
  // Gives the statement to the live component and then collects its parameter names, in that order
  // so the names belong to the new text. The xQuery component takes the text encoded, the query
  // takes it plain; with no component `params` stays empty.
  auto takeQuery = [&](const AnsiString& sql) {
    if (auto* q = dynamic_cast<TADOQuery*>(raw)) {
      q->SetSQL(sql);
      for (int i = 0; i < q->Parameters().Count(); ++i) params.push_back(q->Parameters().Items(i).Name);
    } else if (auto* x = dynamic_cast<TOstraxQueryUtil*>(raw)) {
      x->SetEncodedSql(EncodeBase64(sql, 0));
      for (int i = 0; i < x->Params.Count(); ++i) params.push_back(x->Params.Items(i).Name);
    }
  };
  AnsiString sql;
  if (rec.Type == dstSql) {
    RawDataSet = raw;
    if (btvewsql->isEnabled()) {
      // The design is captured before BuildSQL commits open editors, so the two agree only if the
      // caller has run CommitEdits already, as each caller here does.
      WriteDesign();
      BuildSQL();
      sql = JoinSqlLines(SQLLines);
      // A design without tables makes no statement: the one the project
      // holds is replaced by nothing only when the user says so.
      if (DesignArea->Tables().empty() && !ComparableSql(DecodeBase64(rec.SourceDesc)).empty() &&
          UiService().MessageBox(LoadLocaleStr(kEmptyStatementText), LoadLocaleStr(kBuilderCaptionText),
                                 MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
      // The design is stored beside the statement, and LoadDataSource decodes it from this field
      // when the source is opened again.
      rec.DesignSourceDesc = EncodeDesign(DesignStream);
    } else {
      sql = EditSQLMemo->GetLines().Text();
      if (rec.VisibleSQL) {
        // Opened as text because the design did not hold the statement:
        // the source is now what it is, a statement written as text.
        rec.VisibleSQL = false;
        rec.DesignSourceDesc.clear();
      }
    }
  } else if (rec.Type == dstOverSources) {
    RawXQuery = raw;
    // This type is edited as text only, so the memo is the one place its statement comes from.
    sql = EditSQLMemo->GetLines().Text();
  } else {
    return false;
  }
  rec.SourceDesc = EncodeBase64(sql, 0);
  // Left until the question above has been answered, so declining leaves the live component with
  // its old statement.
  takeQuery(sql);
  if (mw) {
    TReportsBase& project = mw->Project();
    // The project is searched by name for each parameter's node through this callback.
    FillDataParamNames(rec, params, [&project](const AnsiString& name) { return project.FindParamNode(name); });
  }
  // Written before the link fields are chosen, so the node already holds the new statement at that
  // point.
  UpdateDataSourceNode(rec, *DataSourceNode);
  // A detail source: its link fields are chosen again over the new
  // statement's fields, and the record written back once more.
  if (mw && !rec.MastSource.MastSourceName.empty()) {
    SelectLinkFields(*mw, rec);
    UpdateDataSourceNode(rec, *DataSourceNode);
  }
  // Matches the node again, so closing right after a save finds no change to ask about.
  StoredSQL = rec.SourceDesc;
  if (mw) mw->SetModified(true);
  return true;
}

void TOstraQueryDesignerForm::RefreshTables() {
  lsbTables->clear();
  TVessaFormBaseVarGlobals* g = DesignFormsLibrary().Globals;
  // Tools in the globals' slot go before this form's own, so the list shows the tables of
  // whichever tools are placed there at the time.
  TOstraDataBaseTools* tools = g && g->DataBaseToolsObject() ? g->DataBaseToolsObject() : TableTools.get();
  TStringList names;
  tools->GetTableNames(names);
  for (int i = 0; i < names.Count(); ++i) lsbTables->AddTableName(ToQString(names[i]));
}

// Each entry carries a tag for SelectCatalog: 0 is the default database and i + 1 the catalogue at
// index i. With catalogues A, B, C and B as the default, the entries are B with 0, A with 1 and C
// with 3.
void TOstraQueryDesignerForm::FillCatalogMenu() {
  PopupDataBaseMenu->clear();
  if (!Connection) return;
  const AnsiString current = Connection->CurrentDefaultDatabase();
  QAction* def = PopupDataBaseMenu->addAction(ToQString(Connection->DefDataBase + " - " + LoadLocaleStr(kDefaultDatabaseText)));
  def->setData(0);
  def->setCheckable(true);
  def->setChecked(Connection->DefDataBase == current);
  connect(def, &QAction::triggered, this, [this] { SelectCatalog(0); });
  if (Connection->CatalogNames.Count() > 0) {
    QAction* sep = PopupDataBaseMenu->addSeparator();
    sep->setData(-1);
    for (int i = 0; i < Connection->CatalogNames.Count(); ++i) {
      const AnsiString name = Connection->CatalogNames[i];
      // The default database already stands at the top. Skipping it here does not renumber the
      // others, as the tag comes from the loop index.
      if (name == Connection->DefDataBase) continue;
      QAction* a = PopupDataBaseMenu->addAction(ToQString(name + " - " + LoadLocaleStr(kOtherDatabaseText)));
      a->setData(i + 1);
      a->setCheckable(true);
      a->setChecked(name == current);
      connect(a, &QAction::triggered, this, [this, i] { SelectCatalog(i + 1); });
    }
  }
}

void TOstraQueryDesignerForm::SelectCatalog(int tag) {
  if (!Connection) return;
  // The connection lists that catalogue's tables from now on (for the
  // procedure editor too), until another is chosen.
  Connection->SelectDefaultDatabase(tag == 0 ? Connection->DefDataBase : Connection->CatalogNames[tag - 1]);
  ReloadTables();
}

// Lists the tables anew with RefreshSchema raised for just that time; it is lowered on the
// exception path too, so later listings do not inherit it.
void TOstraQueryDesignerForm::ReloadTables() {
  if (!Connection) return;
  Connection->RefreshSchema = true;
  TableTools->Clear();
  try {
    RefreshTables();
  } catch (...) {
    Connection->RefreshSchema = false;
    throw;
  }
  Connection->RefreshSchema = false;
  // Done last, on the new listing; if the listing throws, the placed tables keep their names.
  RequalifyTables();
}

// Gives each placed table the full name that the connection's table cache has for it, in the tool
// tip as well. A table the cache does not know keeps the name it had.
void TOstraQueryDesignerForm::RequalifyTables() {
  if (!Connection) return;
  for (TOstraQBTable* t : DesignArea->Tables()) {
    TOstraTableInfo info;
    if (FindSchemaRecord(Connection->TableCache, Variant(t->TableName), info)) {
      t->TableName = info.FullName;
      t->setToolTip(ToQString(info.FullName));
    }
  }
}

// Rebuilds the five lists from Rows, which is the master copy. Selections are lost and item
// pointers from before are no longer valid, so callers that need the same row selected set it
// again by index.
void TOstraQueryDesignerForm::ShowRows() {
  // Keeps the itemChanged handler from reading half-filled views back into Rows.
  filling_ = true;
  FieldRows->clear();
  for (const TQBFieldRow& f : Rows.Fields) EditorRow(FieldRows, {f.Name, f.Source});
  CalcRows->clear();
  // The order of these cells is the column order that ReadRowsFromViews reads back; change both
  // together.
  for (const TQBCalcRow& c : Rows.Calcs) EditorRow(CalcRows, {c.Column, c.Name, c.Function, c.Expression});
  WhereRows->clear();
  for (const TQBWhereRow& w : Rows.Wheres) EditorRow(WhereRows, {w.Field, w.Operator, w.Value, w.Connector});
  lstGroupRight->clear();
  for (const AnsiString& g : Rows.Groups) lstGroupRight->addItem(ToQString(g));
  lsvSortRight->clear();
  for (const TQBSortRow& s : Rows.Sorts) RowItem(lsvSortRight, {s.Item, s.Mark});
  filling_ = false;
}

// The way back from ShowRows, for cells edited in place. Group and sort entries are missing here
// because their buttons change Rows directly.
void TOstraQueryDesignerForm::ReadRowsFromViews() {
  auto rows = [](QTreeWidget* t) {
    std::vector<QTreeWidgetItem*> v;
    for (int i = 0; i < t->topLevelItemCount(); ++i) v.push_back(t->topLevelItem(i));
    return v;
  };
  auto fields = rows(FieldRows);
  // Only the output name can be edited in a field row, so the source is left as it is. The double
  // bound covers lists of different length: with two rows in the view and three in Rows, the third
  // is not touched.
  for (size_t i = 0; i < fields.size() && i < Rows.Fields.size(); ++i) Rows.Fields[i].Name = Cell(fields[i], 0);
  auto calcs = rows(CalcRows);
  for (size_t i = 0; i < calcs.size() && i < Rows.Calcs.size(); ++i)
    Rows.Calcs[i] = {Cell(calcs[i], 0), Cell(calcs[i], 1), Cell(calcs[i], 2), Cell(calcs[i], 3)};
  auto wheres = rows(WhereRows);
  for (size_t i = 0; i < wheres.size() && i < Rows.Wheres.size(); ++i)
    Rows.Wheres[i] = {Cell(wheres[i], 0), Cell(wheres[i], 1), Cell(wheres[i], 2), Cell(wheres[i], 3)};
}

// A new row starts with the sum function and an empty column, to be filled through the cell
// editors or the field button.
void TOstraQueryDesignerForm::AddCalcRow() {
  Rows.Calcs.push_back({"", "", kSumFunction, ""});
  ShowRows();
}

void TOstraQueryDesignerForm::AddWhereRow() {
  // The field cell starts with a placeholder text that the user replaces; operator, value and
  // connector start empty.
  Rows.Wheres.push_back({kNewConditionField, "", "", ""});
  ShowRows();
}

void TOstraQueryDesignerForm::DeleteSelected(QTreeWidget* list) {
  const int r = list->indexOfTopLevelItem(list->currentItem());
  if (r < 0) return;
  // Has to come before the erase, while view and Rows still match by index. Read after erasing row
  // 0 of three, the deleted row's cells would be written over the row that took its place.
  ReadRowsFromViews();
  if (list == FieldRows) Rows.Fields.erase(Rows.Fields.begin() + r);
  else if (list == CalcRows) Rows.Calcs.erase(Rows.Calcs.begin() + r);
  else if (list == WhereRows) Rows.Wheres.erase(Rows.Wheres.begin() + r);
  ShowRows();
}

void TOstraQueryDesignerForm::EditWhereCell(int column) {
  const int r = WhereRows->indexOfTopLevelItem(WhereRows->currentItem());
  if (r < 0) return;
  ReadRowsFromViews();
  // Column 0 selects the field; any other number selects the value, the cell that WhereComboButton
  // edits.
  AnsiString& cell = column == 0 ? Rows.Wheres[r].Field : Rows.Wheres[r].Value;
  // The editor works on a copy, so a cancelled or emptied expression leaves the cell unchanged.
  AnsiString text = cell;
  // For the length of this call the slot holds the tools made on the design area; the earlier ones
  // return when the method ends.
  TToolsInSlot placed(PlacedTableTools.get());
  if (EditSQLExpression(text, this) && !text.empty()) cell = text;
  ShowRows();
  WhereRows->setCurrentItem(WhereRows->topLevelItem(r));
}

void TOstraQueryDesignerForm::CalcSelectFieldClick() {
  const int r = CalcRows->indexOfTopLevelItem(CalcRows->currentItem());
  if (r < 0) return;
  ReadRowsFromViews();
  AnsiString choice;
  {
    // The inner block puts the earlier tools back as soon as the chooser has closed, before the
    // rows are redrawn.
    TToolsInSlot placed(PlacedTableTools.get());
    // A cancelled chooser counts as an empty choice, which empties both the column and the output
    // name below.
    if (!ChooseSqlField(this, choice)) choice.clear();
  }
  TQBCalcRow& row = Rows.Calcs[static_cast<size_t>(r)];
  row.Column = choice;
  const size_t dot = choice.find('.');
  // The output name is the part after the first dot: "t1.amount" gives "amount", and a choice
  // without a dot is used whole.
  row.Name = dot == AnsiString::npos ? choice : choice.substr(dot + 1);
  ShowRows();
  CalcRows->setCurrentItem(CalcRows->topLevelItem(r));
}

// Both lists offer the same entries: the source of each field row, then the column of each
// calculated row. The cells are read first, so a column just edited is offered under its new text.
void TOstraQueryDesignerForm::FillGroupSortLists() {
  ReadRowsFromViews();
  for (QListWidget* l : {lstGroupLeft, lstSortLeft}) {
    l->clear();
    for (const TQBFieldRow& f : Rows.Fields) l->addItem(ToQString(f.Source));
    for (const TQBCalcRow& c : Rows.Calcs) l->addItem(ToQString(c.Column));
  }
}

void TOstraQueryDesignerForm::btvewsqlClick() {
  BuildSQL();
  // The read-only view of the data sources, on the statement built here.
  TXmlDataSourceRecord rec;
  // Without a live source the record keeps its defaults and carries just the statement set below.
  if (HoldsLiveSource()) ReadDataSourceNode(DataSourceNode, rec);
  // Changes the local record only; the project's node keeps its statement until a save.
  rec.SourceDesc = EncodeBase64(JoinSqlLines(SQLLines), 0);
  // Over the builder's own window (the main window when it is embedded),
  // so the builder stays above the main window once the view closes.
  TfShowSQLForm::Execute(window(), rec);
}

void TOstraQueryDesignerForm::SpeedButton4Click() {
  CommitEdits();
  SaveDataSource();
  // The save clears DataSourceNode when the source has left the project, and then there is nothing
  // to view.
  if (!DataSourceNode) return;
  TXmlDataSourceRecord rec;
  // Read from the node after the save, so the view gets what the project now holds: the earlier
  // statement if the user declined to store an empty one.
  ReadDataSourceNode(DataSourceNode, rec);
  if (TReportsFormBase* mw = MainWindow())
    if (TOstraReportBase* host = mw->GetReportHost()) host->ViewSourceData(rec);
}

void TOstraQueryDesignerForm::SpeedButton7Click() {
  CommitEdits();
  SaveDataSource();
}

// Closing goes through closeEvent, so unsaved changes are still asked about before the cancel
// result takes effect.
void TOstraQueryDesignerForm::SpeedButton29Click() { SetModalResult(mrCancel); }

// Returns the current builder, making one only when there is none: inside `parent` when that is
// given, otherwise as a window of the main window.
TOstraQueryDesignerForm* CreateSQLBuilderForm(QWidget* parent) {
  if (!CurrentBuilder()) {
    if (parent) {
      auto* b = new TOstraQueryDesignerForm(parent, true);
      b->move(0, 0);
    } else {
      // The pointer need not be kept, as the constructor enters the new form in CurrentBuilder,
      // from where it is read below.
      new TOstraQueryDesignerForm(DesignFormsLibrary().MainWindow, false);
    }
  }
  TOstraQueryDesignerForm* b = CurrentBuilder();
  // Set on each call, as a builder that already existed may have been made for the other use; the
  // close button and its divider follow this setting.
  b->Embedded = parent != nullptr;
  b->CloseAction->setVisible(!b->Embedded);
  b->CloseDivider->setVisible(!b->Embedded);
  b->SourceName.clear();
  return b;
}

void CloseSQLBuilderForm() {
  TOstraQueryDesignerForm* b = CurrentBuilder();
  if (!b) return;
  // A builder in its own window is closed first, so closeEvent can ask about changes and keep the
  // geometry; an embedded one is deleted without that.
  if (!b->Embedded) b->close();
  delete b;
  CurrentBuilder() = nullptr;
}

}  // namespace vr
