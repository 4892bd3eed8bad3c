// The project main window over a copy of the sample project, with the real
// design libraries: the tree's sections and folders, the lists a folder
// shows, new and renamed folders, drags from the lists into the tree,
// empty folders removed upwards, the enabled states, the connection list's
// masked strings, the recent projects and their INI file, and the window
// side of opening, creating and saving a project.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "designer-app/TOstraMruMenu.h"
#include "designer-app/TfNewProject.h"
#include "designer-app/TfSelectDesSource.h"
#include "designer-app/tests/MainWindowCase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/TOstraReportBase.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

using namespace vr;
using namespace vr::testing;
namespace fs = std::filesystem;

namespace {

// Chinese literals in this file are UTF-8. Widget texts are compared through this helper, while
// captions, messages and answers of the UI service are compared or given in code page 936 through
// Utf8ToCp936.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Holds no password key, so the masking test expects this string to be shown unchanged.
const std::string kSampleDb = std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB;

class MainWindow : public MainWindowCase {
 protected:
  void SetUp() override {
    MainWindowCase::SetUp();
    // The raw pointer is kept because ownership moves into InstallUiService on the next line. The
    // tests need it afterwards to queue answers and to read the questions asked.
    Ui = new TScriptedUiService;
    Previous = InstallUiService(std::unique_ptr<TUiService>(Ui));
  }
  void TearDown() override {
    // The base closes down first, while the scripted service is still installed, so a question
    // raised during closing meets the script and not the previous service. After the next line Ui
    // must not be used.
    MainWindowCase::TearDown();
    InstallUiService(std::move(Previous));
  }

  // A copy of the sample project in the work folder; its file.
  std::string CopySample(const std::string& name) {
    // The reports folder is looked for beside the sample project file, and the copy keeps that
    // layout.
    const fs::path from = fs::path(VESSA_SAMPLE_PROJECT).parent_path();
    const fs::path to = fs::path(Work()) / name;
    fs::create_directories(to / "reports");
    // copy_file without options throws when the target exists. A second call with the same name in
    // one test therefore needs the folder removed first.
    fs::copy_file(VESSA_SAMPLE_PROJECT, to / "Sales.ldr");
    // Copies just the regular files directly inside reports; a sub-folder there is skipped.
    for (const auto& e : fs::directory_iterator(from / "reports"))
      if (e.is_regular_file()) fs::copy_file(e.path(), to / "reports" / e.path().filename());
    return (to / "Sales.ldr").string();
  }
  // The sample opened with the reports' and data sources' paths set (in
  // document order) and the tree filled again from the document.
  void OpenSample(const std::vector<AnsiString>& reportPaths = {},
                  const std::vector<AnsiString>& sourcePaths = {}) {
    // An ASSERT in a helper returns from the helper, not from the test. If the open fails, the
    // paths are not set and the test body still goes on.
    ASSERT_TRUE(Window().OpenProjectFile(CopySample("sales")));
    SetPaths(Window().Project().XmlReportsRoot, kXmlReport, reportPaths);
    SetPaths(Window().Project().XmlDataSourcesRoot, kXmlDataSource, sourcePaths);
    Window().FillProjectView();
  }
  // Pairs paths with elements by position. Children with another tag use up no path, and elements
  // beyond the end of the list keep the path they had. In the sample, {"A.B", "AB", ""} gives A.B
  // to OrdersByCustomer, AB to CityOrders and the empty path to CustomerAmounts; data sources come
  // as Orders, CityOrders, CustomerTotals.
  static void SetPaths(TOstraXMLNode2* list, const char* tag, const std::vector<AnsiString>& paths) {
    size_t i = 0;
    for (const auto& child : list->Children)
      if (child->Name == tag && i < paths.size()) child->SetAttribute("Path", paths[i++]);
  }
  // The tree node of a section or of a folder path below it.
  QTreeWidgetItem* Node(int section, const char* path = "") {
    QTreeWidgetItem* at = Window().SectionNode(section);
    if (!*path) return at;
    // Goes down one level for each part between dots: "A.B" finds A below the section, then B
    // below A. Names are compared exactly, case included.
    for (const QString& part : QString::fromUtf8(path).split('.')) {
      QTreeWidgetItem* found = nullptr;
      for (int i = 0; at && i < at->childCount() && !found; ++i)
        if (at->child(i)->text(0) == part) found = at->child(i);
      // A missing part makes this null, and the loop condition keeps it null for the parts that
      // follow. The result is then nullptr, which tests use to show that a folder is gone.
      at = found;
    }
    return at;
  }
  // Making the node current runs the window's own selection handling, which switches the page and
  // fills the list. A null node fails the test but leaves the earlier selection in place.
  void Select(QTreeWidgetItem* node) {
    ASSERT_TRUE(node);
    Window().TreeView->setCurrentItem(node);
  }
  static std::vector<std::string> Column(QTreeWidget* list, int column) {
    std::vector<std::string> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) out.push_back(list->topLevelItem(i)->text(column).toStdString());
    return out;
  }
  // A null node gives an empty list, so comparing with {} holds both for a folder without
  // sub-folders and for a folder that no longer exists.
  static std::vector<std::string> Children(QTreeWidgetItem* node) {
    std::vector<std::string> out;
    for (int i = 0; node && i < node->childCount(); ++i) out.push_back(node->child(i)->text(0).toStdString());
    return out;
  }
  TOstraXMLNode2* Report(const char* name) { return Window().Project().FindReportNode(name); }
  TOstraXMLNode2* Source(const char* name) { return Window().Project().FindDataSourceNode(name); }
  // Searches the second column, which holds the used name, and gives -1 when no row has it. Rows
  // are looked up by name so that tests do not depend on the order of the list.
  int Row(QTreeWidget* list, const char* usedName) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(1) == U(usedName)) return i;
    return -1;
  }
  // A drag from a list sent to the tree at a node; whether it was taken.
  bool Drop(QTreeWidget* list, int row, QTreeWidgetItem* target, const void* window = nullptr,
            const char* format = kListItemMimeType) {
    QMimeData data;
    // The payload is three fields parted by spaces: the window's address in hexadecimal, the
    // list's Tag and the row. A window at 0x5a10, a list with Tag 2 and row 0 would give "5a10 2
    // 0". Passing another address as window imitates a drag that began in a different window.
    const quintptr owner = reinterpret_cast<quintptr>(window ? window : &Window());
    data.setData(format, QByteArray::number(owner, 16) + ' ' + QByteArray::number(list->property("Tag").toInt()) +
                             ' ' + QByteArray::number(row));
    // The events are aimed at the centre of the target's rectangle, so the tree has to be shown
    // and laid out first. A target inside a collapsed folder has no rectangle to aim at.
    if (!Window().isVisible()) Window().show();
    QWidget* viewport = Window().TreeView->viewport();
    const QPointF at = Window().TreeView->visualItemRect(target).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Enter, move and drop are sent in the order of a real drag, straight to the viewport, where
    // item views receive their drag events.
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // A refused move ends the drag here, as Qt delivers no drop after one. The result is thus
    // false both when the move is refused and when the drop itself is.
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  // The answer must be queued before the command is triggered, because the question is asked while
  // the command runs. The text is turned into code page 936, the encoding in which the tests
  // expect the service's strings.
  void Answer(int button, const char* text = "") { Ui->Answers.push_back({button, Utf8ToCp936(text)}); }

  // Borrowed: the installed service is owned elsewhere, and this pointer is good until TearDown
  // puts the previous one back.
  TScriptedUiService* Ui = nullptr;
  // The service that was installed before the test, held here so that TearDown can give it back.
  std::unique_ptr<TUiService> Previous;
};

}  // namespace

TEST_F(MainWindow, TreeHoldsTheSectionsWithTheirCodesAndTheFoldersOfThePaths) {
  // "A.B" comes first, so A is made as a mere step on the way to B, and the later path "A" must
  // find that folder instead of adding a second one. "AB" begins with the same letter but is a
  // folder of its own.
  OpenSample({"A.B", "AB", "A"}, {"X.Y"});
  TfOstraReportProForm& w = Window();
  w.Project().XmlParser->SetAttribute("DisplayName", Utf8ToCp936("销售"));
  w.Project().XmlReportsRoot->SetAttribute("DisplayName", LoadLocaleStr(kReportsText));
  // The display names were changed after OpenSample had filled the tree, so it has to be filled
  // once more to show them.
  w.FillProjectView();
  QTreeWidgetItem* root = w.TreeView->topLevelItem(0);
  ASSERT_TRUE(root);
  EXPECT_EQ(w.TreeView->topLevelItemCount(), 1);
  EXPECT_EQ(TfOstraReportProForm::NodeCode(root), kProjectNodeCode);
  EXPECT_EQ(root->text(0), U("销售"));
  std::vector<int> codes, icons;
  for (int i = 0; i < root->childCount(); ++i) {
    codes.push_back(TfOstraReportProForm::NodeCode(root->child(i)));
    icons.push_back(root->child(i)->data(0, kTreeNodeIconRole).toInt());
  }
  EXPECT_EQ(codes, (std::vector<int>{kConnectionsNodeCode, kDataSourcesNodeCode, kReportsNodeCode, kParamsNodeCode,
                                     kFunctionsNodeCode}));
  // Runs parallel to the codes above: connections 7, data sources 1, reports 2, parameters 5,
  // functions 6. A change in the order of the sections has to be made in both lists.
  EXPECT_EQ(icons, (std::vector<int>{7, 1, 2, 5, 6}));
  EXPECT_EQ(root->child(2)->text(0), ToQString(LoadLocaleStr(kReportsText)));
  // The report folders in the order their paths came, B inside A.
  EXPECT_EQ(Children(Node(kReportsNodeCode)), (std::vector<std::string>{"A", "AB"}));
  EXPECT_EQ(Children(Node(kReportsNodeCode, "A")), (std::vector<std::string>{"B"}));
  EXPECT_EQ(TfOstraReportProForm::NodeCode(Node(kReportsNodeCode, "A.B")), kReportFolderCode);
  EXPECT_EQ(TfOstraReportProForm::NodeCode(Node(kDataSourcesNodeCode, "X.Y")), kDataSourceFolderCode);
  // Icons: a folder with sub-folders shows open while expanded, closed
  // while collapsed; one without shows its section's icon.
  QTreeWidgetItem* a = Node(kReportsNodeCode, "A");
  EXPECT_TRUE(a->isExpanded());
  EXPECT_EQ(a->data(0, kTreeNodeIconRole).toInt(), kExpandedFolderIcon);
  // Goes through collapsed and back to expanded, so the icon must follow each change and not just
  // the state in which the tree was filled.
  a->setExpanded(false);
  EXPECT_EQ(a->data(0, kTreeNodeIconRole).toInt(), kCollapsedFolderIcon);
  a->setExpanded(true);
  EXPECT_EQ(a->data(0, kTreeNodeIconRole).toInt(), kExpandedFolderIcon);
  EXPECT_EQ(Node(kReportsNodeCode, "AB")->data(0, kTreeNodeIconRole).toInt(), kReportIcon);
  EXPECT_EQ(Node(kDataSourcesNodeCode, "X.Y")->data(0, kTreeNodeIconRole).toInt(), kDataSourceIcon);
  // The parameter list is filled at once; the report and data-source lists
  // wait for their node.
  EXPECT_EQ(Column(w.ParamsListView, 0), (std::vector<std::string>{"City"}));
  EXPECT_EQ(w.ParamsListView->topLevelItem(0)->text(1), U("字符串类型"));
  EXPECT_EQ(w.RepListView->topLevelItemCount(), 0);
  EXPECT_EQ(w.CurrentPage(), "ProjectNote");
  EXPECT_EQ(w.windowTitle(), ToQString("[" + w.CaptionTitle() + "]" + w.Project().CurrProjectName));
}

// A folder lists only its own items: the path compared whole and exactly.
TEST_F(MainWindow, EachNodeListsOnlyTheItemsOfItsOwnPath) {
  // CustomerAmounts and Orders have an empty path and so belong to the sections themselves.
  // Nothing sits directly in A, which must list nothing although its sub-folder B holds a report.
  OpenSample({"A.B", "AB", ""}, {"", "X", "X"});
  struct TCase {
    int Section;
    const char* Path;
    const char* Page;
    std::vector<std::string> Used;  // the lists' second column
  } cases[] = {
      {kReportsNodeCode, "", "ReportListNote", {"CustomerAmounts"}},
      {kReportsNodeCode, "A", "ReportListNote", {}},
      {kReportsNodeCode, "A.B", "ReportListNote", {"OrdersByCustomer"}},
      {kReportsNodeCode, "AB", "ReportListNote", {"CityOrders"}},
      {kDataSourcesNodeCode, "", "DataSourceListNote", {"Orders"}},
      {kDataSourcesNodeCode, "X", "DataSourceListNote", {"CityOrders", "CustomerTotals"}},
      {kParamsNodeCode, "", "ParamsListNote", {}},
      {kFunctionsNodeCode, "", "FunctionsListNote", {}},
      {kConnectionsNodeCode, "", "DataBaseListNode", {}},
      {kProjectNodeCode, "", "ProjectNote", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Page) + " " + c.Path);
    Select(Node(c.Section, c.Path));
    EXPECT_EQ(Window().CurrentPage(), c.Page);
    // Lists are compared for reports and data sources alone, since these are grouped by folder.
    // The {} in the other rows makes no claim about their lists; the parameter list, for one,
    // holds City.
    if (c.Section == kReportsNodeCode) { EXPECT_EQ(Column(Window().RepListView, 1), c.Used); }
    if (c.Section == kDataSourcesNodeCode) { EXPECT_EQ(Column(Window().DatsSourceListView, 1), c.Used); }
  }
  // The items keep their elements, and show the kind texts.
  Select(Node(kReportsNodeCode, "AB"));
  QTreeWidgetItem* item = Window().RepListView->topLevelItem(0);
  // The item must point to the very element in the project's document, not to a copy, for commands
  // on the selected item to reach the project.
  EXPECT_EQ(TfOstraReportProForm::ItemNode(item), Report("CityOrders"));
  EXPECT_EQ(item->text(2), U("自动列报表样式"));
  EXPECT_EQ(item->data(0, kListItemStateRole).toInt(), kReportItemState);
  Select(Node(kDataSourcesNodeCode, "X"));
  EXPECT_EQ(Window().DatsSourceListView->topLevelItem(0)->text(2), U("SQL语句"));
  EXPECT_EQ(TfOstraReportProForm::ItemNode(Window().DatsSourceListView->topLevelItem(0)), Source("CityOrders"));
}

// The cases share one window and build on each other: folder C, once added, is still there for the
// cases after it. The refused "a" differs from the existing A in case alone.
TEST_F(MainWindow, NewFolderIsAddedOnlyWhenNoSiblingHasTheNameInAnyCase) {
  OpenSample({"A"});
  struct TCase {
    const char* Name;
    int Section;
    const char* Parent;
    int Button;
    const char* Answer;
    bool Added;
    bool Refused;  // told of the duplicate
  } cases[] = {
      {"beside A, a", kReportsNodeCode, "", IDOK, "a", false, true},
      {"beside A, C", kReportsNodeCode, "", IDOK, "C", true, false},
      {"inside A", kReportsNodeCode, "A", IDOK, "Inner", true, false},
      {"empty answer", kReportsNodeCode, "", IDOK, "", false, false},
      {"cancelled", kReportsNodeCode, "", IDCANCEL, "D", false, false},
      {"data-source folder", kDataSourcesNodeCode, "", IDOK, "Q", true, false},
  };
  // Taken before the first case and compared after the last one, so it covers all the folders
  // added in between.
  const std::string before = Window().Project().XmlParser->GetXMLText();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTreeWidgetItem* parent = Node(c.Section, c.Parent);
    Select(parent);
    // Mark and errors are cleared for each case, so that what is checked below comes from this
    // case's command alone.
    Window().SetModified(false);
    Errors.clear();
    // Counted before the command runs. A new folder is appended, so its index is this count: with
    // two children before, it is child(2).
    const int count = parent->childCount();
    Answer(c.Button, c.Answer);
    Window().NewTreeDirAction->trigger();
    ASSERT_FALSE(Ui->Asked.empty());
    EXPECT_EQ(Ui->Asked.back().Caption, Utf8ToCp936("目录操作"));
    EXPECT_EQ(Ui->Asked.back().Text, Utf8ToCp936("输入新目录名称:"));
    EXPECT_EQ(parent->childCount(), count + (c.Added ? 1 : 0));
    // Adding a folder marks the project as modified although the document's text stays the same,
    // as the last check of the test shows.
    EXPECT_EQ(Window().GetModified(), c.Added);
    ASSERT_EQ(Errors.size(), c.Refused ? 1u : 0u);
    if (c.Refused) {
      EXPECT_EQ(Errors[0].Caption, Utf8ToCp936("目录操作"));
      // The message ends with the name as it was typed: "a", not the "A" it collides with.
      EXPECT_EQ(Errors[0].Message, Utf8ToCp936("已经有其他的目录名为：") + c.Answer);
    }
    if (c.Added) {
      QTreeWidgetItem* folder = parent->child(count);
      EXPECT_EQ(folder->text(0), U(c.Answer));
      EXPECT_EQ(Window().TreeView->currentItem(), folder);
      EXPECT_EQ(TfOstraReportProForm::NodeCode(folder),
                c.Section == kReportsNodeCode ? kReportFolderCode : kDataSourceFolderCode);
      // A folder that gains a sub-folder stops showing its section's icon and shows the
      // open-folder icon. The check is made when the parent is a folder, not a section.
      if (*c.Parent) { EXPECT_EQ(parent->data(0, kTreeNodeIconRole).toInt(), kExpandedFolderIcon); }
    }
  }
  // An empty folder lives in the tree only.
  EXPECT_EQ(Window().Project().XmlParser->GetXMLText(), before);
}

TEST_F(MainWindow, RenamingAFolderMovesTheItemsBelowItAndLeavesLikeNamedFoldersAlone) {
  // One path for each way a rename can go: "A.B" lies below the folder, "a.x" does so in another
  // case, "AB" merely starts with the same letter, and the data source's "A" belongs to another
  // section.
  OpenSample({"A.B", "a.x", "AB"}, {"A"});
  Select(Node(kReportsNodeCode, "A"));
  Answer(IDOK, "C");
  Window().ModiTreeDirAction->trigger();
  ASSERT_FALSE(Ui->Asked.empty());
  EXPECT_EQ(Ui->Asked.back().Caption, Utf8ToCp936("目录操作"));
  EXPECT_EQ(Node(kReportsNodeCode, "A"), nullptr);
  EXPECT_TRUE(Node(kReportsNodeCode, "C.B"));
  // The first part of the path is replaced and the rest is kept: A.B becomes C.B. Paths are
  // compared by whole parts, which is why AB below stays as it is.
  EXPECT_EQ(Report("OrdersByCustomer")->GetAttribute("Path"), "C.B");
  EXPECT_EQ(Report("CityOrders")->GetAttribute("Path"), "C.x");  // the path's case does not matter
  EXPECT_EQ(Report("CustomerAmounts")->GetAttribute("Path"), "AB");
  EXPECT_EQ(Source("Orders")->GetAttribute("Path"), "A");  // another kind's folder
  EXPECT_TRUE(Window().GetModified());

  // A sibling's name (in any case), the same name and an empty one change
  // nothing; only the sibling is told.
  struct TCase {
    const char* Answer;
    bool Told;
  } cases[] = {{"ab", true}, {"C", false}, {"", false}};
  // The folder is called C by now and has AB as a sibling. "ab" therefore meets a sibling, while
  // "C" is the folder's own name and passes without a message.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer);
    Errors.clear();
    Window().SetModified(false);
    Select(Node(kReportsNodeCode, "C"));
    Answer(IDOK, c.Answer);
    Window().ModiTreeDirAction->trigger();
    EXPECT_TRUE(Node(kReportsNodeCode, "C"));
    EXPECT_EQ(Report("OrdersByCustomer")->GetAttribute("Path"), "C.B");
    EXPECT_FALSE(Window().GetModified());
    EXPECT_EQ(Errors.size(), c.Told ? 1u : 0u);
  }
}

TEST_F(MainWindow, ReportDraggedIntoAFolderTakesItsPathAndLeavesTheList) {
  // OrdersByCustomer and CityOrders start in the section and CustomerAmounts in A, so the section
  // lists two rows and the folder one.
  OpenSample({"", "", "A"});
  TfOstraReportProForm& w = Window();
  Select(Node(kReportsNodeCode));
  ASSERT_EQ(w.RepListView->topLevelItemCount(), 2);
  const int row = Row(w.RepListView, "OrdersByCustomer");
  ASSERT_GE(row, 0);
  w.SetModified(false);
  EXPECT_TRUE(Drop(w.RepListView, row, Node(kReportsNodeCode, "A")));
  EXPECT_EQ(Report("OrdersByCustomer")->GetAttribute("Path"), "A");
  EXPECT_TRUE(w.GetModified());
  // The list shows the section, to which the moved report no longer belongs, so its row goes at
  // once without the node being selected again.
  EXPECT_EQ(Column(w.RepListView, 1), (std::vector<std::string>{"CityOrders"}));
  EXPECT_EQ(w.RepListView->currentItem(), w.RepListView->topLevelItem(0));  // the item now at its place, the last
  // CurNode has to move on together with the selection. Otherwise the next command would act on
  // the report that has just left the list.
  EXPECT_EQ(w.CurNode, Report("CityOrders"));
  // The tree is not changed; the folder shows its two reports.
  Select(Node(kReportsNodeCode, "A"));
  EXPECT_EQ(w.RepListView->topLevelItemCount(), 2);

  // The last report of a folder dragged to the section: the list is
  // empty, nothing is selected, the folder stays until the project is read
  // again.
  ASSERT_TRUE(Drop(w.RepListView, 0, Node(kReportsNodeCode)));
  // Row 0 again: the first drop took the old row 0 out, so the remaining report has moved up to
  // that place.
  ASSERT_TRUE(Drop(w.RepListView, 0, Node(kReportsNodeCode)));
  EXPECT_EQ(w.RepListView->topLevelItemCount(), 0);
  EXPECT_EQ(w.RepListView->currentItem(), nullptr);
  EXPECT_EQ(w.CurItem, nullptr);
  EXPECT_TRUE(Node(kReportsNodeCode, "A"));
  EXPECT_EQ(Report("CustomerAmounts")->GetAttribute("Path"), "");
}

// What the tree refuses: another kind's section or folder, the node
// selected, lists whose items cannot move, another window's drag, another
// kind of data.
TEST_F(MainWindow, DragsTheTreeRefusesChangeNothing) {
  OpenSample({"A", "A"}, {"X", "X"});
  TfOstraReportProForm& w = Window();
  // Selecting the report folder first fills the report list, which keeps its items when the
  // data-source folder is selected next. Both lists then have a row to drag, and X is the selected
  // node.
  Select(Node(kReportsNodeCode, "A"));
  Select(Node(kDataSourcesNodeCode, "X"));
  ASSERT_GT(w.RepListView->topLevelItemCount(), 0);
  ASSERT_GT(w.DatsSourceListView->topLevelItemCount(), 0);
  // Any address that is not this window's will do; it is written into the payload as the owner and
  // never read.
  const int other = 0;
  struct TCase {
    const char* Name;
    QTreeWidget* List;
    QTreeWidgetItem* Target;
    const void* Window;
    const char* Format;
  } cases[] = {
      {"data source to the report section", w.DatsSourceListView, Node(kReportsNodeCode), nullptr, kListItemMimeType},
      {"data source to the selected node", w.DatsSourceListView, Node(kDataSourcesNodeCode, "X"), nullptr,
       kListItemMimeType},
      {"parameter to the data-source section", w.ParamsListView, Node(kDataSourcesNodeCode), nullptr,
       kListItemMimeType},
      {"data source to the parameters", w.DatsSourceListView, Node(kParamsNodeCode), nullptr, kListItemMimeType},
      {"from another window", w.DatsSourceListView, Node(kDataSourcesNodeCode), &other, kListItemMimeType},
      {"plain text", w.DatsSourceListView, Node(kDataSourcesNodeCode), nullptr, "text/plain"},
  };
  const std::string before = w.Project().XmlParser->GetXMLText();
  w.SetModified(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case differs from a drag that would be taken in one respect, such as the target, the
    // list, the owner or the format, and row 0 is used throughout.
    EXPECT_FALSE(Drop(c.List, 0, c.Target, c.Window, c.Format));
  }
  EXPECT_EQ(w.Project().XmlParser->GetXMLText(), before);
  EXPECT_FALSE(w.GetModified());
  EXPECT_EQ(w.DatsSourceListView->topLevelItemCount(), 2);
  // And a report to the report section is taken.
  Select(Node(kReportsNodeCode, "A"));
  // Shows that the helper can deliver a drag the tree takes, so the refusals above are the tree's
  // doing and not a fault in the events sent.
  EXPECT_TRUE(Drop(w.RepListView, 0, Node(kReportsNodeCode)));
}

// After the last item of a folder is deleted: the folder goes, and its
// parent too while nothing else keeps it.
TEST_F(MainWindow, EmptyFoldersAreRemovedUpwards) {
  struct TCase {
    const char* Name;
    std::vector<AnsiString> Paths;  // Orders, CityOrders, CustomerTotals
    // In the second case Orders leaves X.Y empty, but X still holds Y and Z, so nothing goes. In
    // the third, Y is the sole sub-folder and goes, while X stays because CityOrders lies in it.
    std::vector<std::string> Left;  // folders below the section afterwards
    std::vector<std::string> LeftInX;
  } cases[] = {
      {"X and Y go", {"X.Y", "", ""}, {}, {}},
      // Y itself stays while its parent has another sub-folder.
      {"X keeps another sub-folder", {"X.Y", "X.Z", ""}, {"X"}, {"Y", "Z"}},
      {"X keeps an item", {"X.Y", "X", ""}, {"X"}, {}},
      {"X keeps an item below another path", {"X.Y", "", "X.W"}, {"X"}, {"Y", "W"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CloseWindow();
    // The next OpenSample copies to the same folder, and copying over an existing file would
    // throw.
    fs::remove_all(Work() + "sales");
    OpenSample({}, c.Paths);
    TfOstraReportProForm& w = Window();
    Select(Node(kDataSourcesNodeCode, "X.Y"));
    ASSERT_EQ(w.DatsSourceListView->topLevelItemCount(), 1);
    // The delete command's part: the element and the item go.
    TOstraXMLNode2* orders = Source("Orders");
    // Deleting a QTreeWidgetItem also takes it out of its list. It goes before the element it
    // points to, so no item is left holding a deleted element.
    delete w.DatsSourceListView->topLevelItem(0);
    w.Project().XmlDataSourcesRoot->DeleteNode(orders);
    // Must come after both deletions, since it judges by what is left. The emptied folder X.Y is
    // still the selected node, and the removal starts from there.
    w.RemoveEmptyFolders();
    EXPECT_EQ(Children(Node(kDataSourcesNodeCode)), c.Left);
    EXPECT_EQ(Children(Node(kDataSourcesNodeCode, "X")), c.LeftInX);
    if (!c.Left.empty() && c.LeftInX.empty()) {
      // X has lost its last sub-folder but keeps an item, so it goes back from the folder icon to
      // the icon of its section.
      EXPECT_EQ(Node(kDataSourcesNodeCode, "X")->data(0, kTreeNodeIconRole).toInt(), kDataSourceIcon);
    }
  }
}

TEST_F(MainWindow, CommandsAreEnabledByTheSelectedNodeAndItem) {
  OpenSample();
  TfOstraReportProForm& w = Window();
  // Orders becomes a stored procedure, CustomerTotals a custom structure.
  Source("Orders")->SetAttribute("Type", "1");
  // The types are changed before the data-source node is selected for the first time in this test,
  // so the list is filled with the new types.
  Source("CustomerTotals")->SetAttribute("Type", "2");
  struct TCase {
    const char* Name;
    int Section;
    QTreeWidget* List;
    // When a list is given together with "", the first row is selected, as the parameter case
    // does.
    const char* Item;  // used name, "" for none
    std::vector<QAction*> Enabled, Disabled;
  } cases[] = {
      {"project root", kProjectNodeCode, nullptr, "", {w.CloseProjectAction, w.NewProjectAction},
       {w.SaveProjectAction, w.NewTreeDirAction, w.NewDataSourceAction, w.newreport, w.NewParamAction}},
      {"data-source section", kDataSourcesNodeCode, nullptr, "", {w.NewDataSourceAction, w.NewTreeDirAction},
       {w.ModiDataSourceAction, w.EditSQL, w.ModiTreeDirAction, w.newreport}},
      {"stored procedure", kDataSourcesNodeCode, w.DatsSourceListView, "Orders",
       {w.ModiDataSourceAction, w.ModiMastSourceAction, w.DeleteDataSourceAction, w.EditSQL, w.ViewSQL,
        w.ViewReportDataAction},
       {}},
      {"custom structure", kDataSourcesNodeCode, w.DatsSourceListView, "CustomerTotals",
       {w.ModiDataSourceAction, w.DeleteDataSourceAction}, {w.EditSQL, w.ViewSQL}},
      {"report section", kReportsNodeCode, nullptr, "", {w.newreport},
       {w.ModiReportAction, w.DesignReportAction, w.ViewReportAction}},
      {"designed report", kReportsNodeCode, w.RepListView, "OrdersByCustomer",
       {w.ModiReportAction, w.DeleteReport, w.DesignReportAction, w.SelectRepDataSource, w.ViewReportAction}, {}},
      {"automatic table report", kReportsNodeCode, w.RepListView, "CityOrders",
       {w.ModiReportAction, w.ViewReportAction}, {w.DesignReportAction}},
      {"parameters", kParamsNodeCode, nullptr, "", {w.NewParamAction}, {w.ModiParamAction, w.NewFunctionAction}},
      {"a parameter", kParamsNodeCode, w.ParamsListView, "", {w.ModiParamAction, w.DeleteParamAction}, {}},
      {"functions", kFunctionsNodeCode, nullptr, "", {w.NewFunctionAction}, {w.ModiFunctionAction}},
      {"connections", kConnectionsNodeCode, nullptr, "", {w.NewDataBaseAction},
       {w.ModiDataBaseAction, w.ConnectDbAction, w.DisConnectionDBAction}},
  };
  // All cases run in the same window, so states must also be taken back: DesignReportAction is
  // enabled for OrdersByCustomer and has to be disabled again for CityOrders right after it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The section is selected first because that fills the list from which the item is then
    // picked.
    Select(Node(c.Section));
    if (c.List) {
      const int row = *c.Item ? Row(c.List, c.Item) : 0;
      ASSERT_GE(row, 0);
      c.List->setCurrentItem(c.List->topLevelItem(row));
    }
    for (QAction* a : c.Enabled) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (QAction* a : c.Disabled) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  }
  // A stored procedure's SQL commands say so.
  Select(Node(kDataSourcesNodeCode));
  w.DatsSourceListView->setCurrentItem(w.DatsSourceListView->topLevelItem(Row(w.DatsSourceListView, "Orders")));
  EXPECT_EQ(w.EditSQL->text(), U("编辑存储过程"));
  EXPECT_EQ(w.ViewSQL->text(), U("查看存储过程"));
  w.DatsSourceListView->setCurrentItem(w.DatsSourceListView->topLevelItem(Row(w.DatsSourceListView, "CityOrders")));
  // The caption has to change back when an ordinary SQL source follows a stored procedure.
  EXPECT_EQ(w.EditSQL->text(), U("编辑SQL语句"));
  // The bridge holds the selected report.
  Select(Node(kReportsNodeCode));
  w.RepListView->setCurrentItem(w.RepListView->topLevelItem(Row(w.RepListView, "CustomerAmounts")));
  // The report host must hold the same element as the document, as the designer's tools work on
  // whatever report it holds.
  EXPECT_EQ(w.GetReportHost()->ReportXmlData, Report("CustomerAmounts"));
  // The save follows the modified mark.
  w.SetModified(true);
  EXPECT_TRUE(w.SaveProjectAction->isEnabled());
  w.SetModified(false);
  EXPECT_FALSE(w.SaveProjectAction->isEnabled());
}

TEST_F(MainWindow, ConnectionsAreListedWithTheirSecretsMaskedAndConnectOrDisconnectByState) {
  OpenSample();
  TfOstraReportProForm& w = Window();
  struct TCase {
    const char* Name;
    std::string ConnectionString;
    // Reaches up to and including the equals sign of the password key, so the check demands that
    // everything before the password stays readable. The key's own spelling is kept too.
    std::string Kept;    // the start of the shown text
    const char* Secret;  // never shown ("" for none)
  } cases[] = {
      {"sales", kSampleDb, kSampleDb, ""},
      {"pwd", "Driver=SQLite3;Database=/x.db;PWD=hunter2", "Driver=SQLite3;Database=/x.db;PWD=", "hunter2"},
      {"password", "DSN=Sales;UID=ann;Password=Se-cret", "DSN=Sales;UID=ann;Password=", "Se-cret"},
      {"lower", "DSN=Sales;pwd={a;b};x=1", "DSN=Sales;pwd=", "a;b"},
      {"upper", "DSN=Sales;PASSWORD=abc1", "DSN=Sales;PASSWORD=", "abc1"},
  };
  for (const TCase& c : cases) {
    TDataBaseXmlInfo info;
    info.DataBaseName = c.Name;
    info.DisplayName = c.Name;
    info.ConnectionStr = c.ConnectionString;
    List().SaveDataBaseInfo(info, false);
  }
  Select(Node(kConnectionsNodeCode));
  // The list shows the connections in the order they were saved, which lets the loop below match
  // rows with cases by index.
  ASSERT_EQ(w.DataBaseListView->topLevelItemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].Name);
    QTreeWidgetItem* item = w.DataBaseListView->topLevelItem(i);
    EXPECT_EQ(item->text(0), U(cases[i].Name));
    const std::string shown = item->text(2).toStdString();
    EXPECT_EQ(shown.substr(0, cases[i].Kept.size()), cases[i].Kept);
    EXPECT_EQ(item->data(0, kListItemStateRole).toInt(), kConnectionItemState);
    if (*cases[i].Secret) {
      EXPECT_EQ(shown.find(cases[i].Secret), std::string::npos) << shown;
      // Absence of the password alone would also hold if the text had simply been cut off, so the
      // mask itself must be there as well.
      EXPECT_NE(shown.find("***"), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown, cases[i].ConnectionString);
    }
  }
  w.DataBaseListView->setCurrentItem(w.DataBaseListView->topLevelItem(0));
  EXPECT_TRUE(w.ConnectDbAction->isEnabled());
  EXPECT_FALSE(w.DisConnectionDBAction->isEnabled());
  // The connection is opened on the list directly, not through a command of the window, so the
  // window has to be told to work out its enabled states again on the next line.
  List().FindDataBase(Variant(AnsiString("sales")))->SetConnected(true);
  w.AllMenusActionExecute();
  EXPECT_FALSE(w.ConnectDbAction->isEnabled());
  EXPECT_TRUE(w.DisConnectionDBAction->isEnabled());
}

// The recent projects: four at most, the newest first, a name in another
// case moving up; written at the end into the user's configuration folder
// in the INI form another reader takes.
TEST_F(MainWindow, RecentProjectsKeepFourAndAreReadBackByAnotherIniReader) {
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "p" + std::to_string(i);
    fs::create_directories(Work() + name);
    fs::copy_file(VESSA_SAMPLE_PROJECT, Work() + name + "/Sales.ldr");
    files.push_back(Work() + name + "/Sales.ldr");
    // Five projects are opened for four places. Each goes to the front, so p0 is pushed out and p4
    // to p1 remain.
    ASSERT_TRUE(Window().OpenProjectFile(files.back()));
  }
  TOstraMruMenu& mru = *Window().OstraMruMenu;
  EXPECT_EQ(Window().RecentProjects(), (std::vector<AnsiString>{files[4], files[3], files[2], files[1]}));
  // The same name in other letters moves up, written as given.
  std::string upper = files[2];
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes in a path.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  mru.AddFile(upper);
  // From p4, p3, p2, p1 the entry p2 is taken out and put in front in its new spelling. The count
  // stays four and p1 is not pushed out.
  EXPECT_EQ(Window().RecentProjects(), (std::vector<AnsiString>{upper, files[4], files[3], files[1]}));
  QMenu* menu = Window().ReOpenProjectAction->menu();
  ASSERT_EQ(menu->actions().size(), 4);
  // Entries are numbered from 1 with a shortcut key, so the action at index 1 starts with "&2 ".
  EXPECT_EQ(menu->actions()[1]->text(), "&2 " + QString::fromStdString(files[4]));
  // Closing the window writes the list, so the file can be looked at only after this line.
  CloseWindow();

  const fs::path ini = Case.Root / "config" / "VessaReports" / "VessaDesigner.INI";
  ASSERT_TRUE(fs::exists(ini));
  EXPECT_FALSE(fs::exists(Case.Folder / "VessaDesigner.INI"));
  const fs::path out = Case.Root / "read.txt";
  // The section holds Count and the entries File_0 to File_3, counted from 0. The script prints
  // the count and then one entry a line. Both paths are in single quotes, so the shell leaves
  // spaces in them alone.
  const std::string cmd = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
                          "s=c['MRU_Files_fOstraReportProForm']; print(s['Count']); "
                          "[print(s['File_%d' % i]) for i in range(int(s['Count']))]\" '" +
                          ini.string() + "' > '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadText(out), "4\n" + upper + "\n" + files[4] + "\n" + files[3] + "\n" + files[1] + "\n");

  // The next window reads them, and the first is the start's project.
  EXPECT_EQ(Window().RecentProjects().size(), 4u);
  // Gives the upper-case spelling, which shows that the order and the letters both survived the
  // way through the file.
  EXPECT_EQ(Window().StartRecentProject(), upper);
}

// A recent project goes the way every open goes: the open plug-in may
// refuse it, and the project it opens is not new.
TEST_F(MainWindow, ChoosingARecentProjectOpensItThroughTheOpenCommand) {
  const std::string sample = CopySample("sales");
  struct TCase {
    const char* Name;
    std::string Reply;
    bool Opens;
  } cases[] = {
      {"accepted", "Vessa_OpenProject CanOpenProject=3:True\n", true},
      {"refused", "Vessa_OpenProject CanOpenProject=3:False\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CloseWindow();
    // The plug-in is added while no window exists, so the window made below starts with this
    // case's reply.
    Case.AddPlugin({"Vessa_OpenProject"}, c.Reply);
    // The log is removed so that the comparison below sees the calls of this case and no earlier
    // ones.
    fs::remove(Case.Root / "plugin.log");
    TfOstraReportProForm& w = Window();
    w.OstraMruMenu->AddFile(sample);
    // Both cases share the work folder, so each makes its project under a name of its own: new-a
    // when the open is accepted, new-b when it is refused.
    w.CreateProject(Work(), std::string("new-") + (c.Opens ? "a" : "b"), "New");
    // Sets the mark by hand so that the accepted open has something to clear; otherwise the later
    // check would pass without proving anything.
    w.Project().IsNewProject = true;
    w.OstraMruMenu->SelectFile(0);
    // The whole log is compared, so the plug-in must be asked exactly once and no other function
    // of it called.
    EXPECT_EQ(Case.PluginLog(), "Vessa_OpenProject\n");
    if (c.Opens) {
      EXPECT_EQ(w.Project().CurrProjectName, sample);
      EXPECT_FALSE(w.Project().IsNewProject);
      EXPECT_TRUE(w.SectionNode(kReportsNodeCode));
    } else {
      EXPECT_NE(w.Project().CurrProjectName, sample);
    }
  }
}

TEST_F(MainWindow, RecentProjectWhoseFileIsGoneOpensNothingAndMovesUp) {
  const std::string sample = CopySample("sales");
  const std::string gone = Work() + "gone/Sales.ldr";
  TfOstraReportProForm& w = Window();
  w.OstraMruMenu->AddFile(gone);
  w.OstraMruMenu->AddFile(Work() + "other.ldr");
  ASSERT_TRUE(w.OpenProjectFile(sample));
  // Newest first, the list is sample, other, gone, so the missing file is at index 2.
  ASSERT_EQ(w.RecentProjects()[2], gone);
  w.OstraMruMenu->SelectFile(2);
  EXPECT_EQ(w.Project().CurrProjectName, sample);
  EXPECT_TRUE(w.Project().XmlParser);
  EXPECT_EQ(w.RecentProjects().front(), gone);
  // Chosen from the menu, the entry's item runs the same.
  w.ReOpenProjectAction->menu()->actions()[1]->trigger();
  // Lets a choice that was put into the event queue run before its result is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.RecentProjects().front(), sample);
  EXPECT_EQ(w.Project().CurrProjectName, sample);
}

// A project that does not load: the load error with its cause, nothing
// left open, the recent list as it was.
TEST_F(MainWindow, ProjectThatDoesNotLoadIsReportedAndLeavesNothing) {
  const std::string damaged = Work() + "damaged.ldr";
  std::ofstream(damaged) << "not a project";
  fs::create_directories(Work() + "later");
  TOstraXMLParser2 doc;
  doc.SetName(kXmlProjectRoot);
  // A well-formed project file whose version number is higher than the program accepts. It gets
  // past the XML reader and fails at the version check, unlike the damaged file.
  doc.SetAttribute(kXmlProjectVersion, "37");
  doc.SaveToFile(Work() + "later/later.ldr", true);
  struct TCase {
    const char* Name;
    std::string File;
    // Left empty for the damaged file, where the test asks merely that some cause follows the load
    // error's text. The version case compares the cause exactly.
    AnsiString Cause;  // part of the message after the load error's text
  } cases[] = {{"damaged", damaged, ""}, {"later version", Work() + "later/later.ldr", LoadLocaleStr(kNewerProjectText)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Errors.clear();
    // Taken before each attempt, since a failed open must neither add the file to the list nor
    // change its order.
    const std::vector<AnsiString> recent = Window().RecentProjects();
    EXPECT_FALSE(Window().OpenProjectFile(c.File));
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].Caption, LoadLocaleStr(kErrorPrefixText));
    const AnsiString head = LoadLocaleStr(kLoadProjectErrorText);
    EXPECT_EQ(Errors[0].Message.substr(0, head.size()), head);
    EXPECT_GT(Errors[0].Message.size(), head.size());
    if (!c.Cause.empty()) { EXPECT_EQ(Errors[0].Message.substr(head.size()), c.Cause); }
    EXPECT_FALSE(Window().Project().XmlParser);
    EXPECT_EQ(Window().Project().CurrProjectName, "");
    EXPECT_EQ(Window().TreeView->topLevelItemCount(), 0);
    EXPECT_EQ(Window().RecentProjects(), recent);
  }
}

TEST_F(MainWindow, CancelAtTheSaveQuestionKeepsTheModifiedProject) {
  OpenSample({"A"});
  const std::string other = CopySample("other");
  TfOstraReportProForm& w = Window();
  w.SetModified(true);
  const AnsiString kept = w.Project().CurrProjectName;
  // New and close ask the save question before doing anything else. A cancel must leave the
  // project, and also its modified mark, as they were.
  for (QAction* command : {w.NewProjectAction, w.CloseProjectAction}) {
    SCOPED_TRACE(command->objectName().toStdString());
    Answer(IDCANCEL);
    command->trigger();
    EXPECT_EQ(w.Project().CurrProjectName, kept);
    EXPECT_TRUE(w.GetModified());
  }
  Answer(IDCANCEL);
  // Opening by file name asks the same question and reports the cancel as false, with no project
  // closed on the way.
  EXPECT_FALSE(w.OpenProjectFile(other));
  EXPECT_EQ(w.Project().CurrProjectName, kept);
  EXPECT_TRUE(Node(kReportsNodeCode, "A"));
  EXPECT_EQ(Ui->Asked.back().Text, LoadLocaleStr(kSaveProjectQuestionText));
  // No leaves the changes; the other project opens.
  Answer(IDNO);
  // Answering no still counts as going ahead, so the open succeeds, and the project it brings in
  // starts unmodified.
  EXPECT_TRUE(w.OpenProjectFile(other));
  EXPECT_FALSE(w.GetModified());
}

// The new-project command: the dialog's three boxes, or the plug-in's
// reply, whose name must be one folder name before anything is made.
TEST_F(MainWindow, NewProjectFromTheDialogIsMadeShownModifiedAndNew) {
  TfOstraReportProForm& w = Window();
  // The command below blocks in a modal dialog, so the timer is set first. It fires inside the
  // dialog's own event loop, fills in the boxes and ends the dialog, and the trigger then returns.
  QTimer::singleShot(0, &w, [this] {
    auto* dialog = dynamic_cast<TfNewProject*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->Edit1->setText("demo");
    dialog->Edit2->setText(QString::fromStdString((Case.Root / "work").string()));
    dialog->Edit3->setText(U("演示项目"));
    dialog->OkButton->click();
  });
  w.NewProjectAction->trigger();
  // The name from the first box is used three times: for the folder, the project file and the
  // local database file.
  EXPECT_TRUE(fs::is_regular_file(Work() + "demo/demo.ldr"));
  EXPECT_TRUE(fs::is_regular_file(Work() + "demo/demo.localdb"));
  EXPECT_TRUE(fs::is_directory(Work() + "demo/reports/datastructure"));
  EXPECT_EQ(w.Project().CurrProjectName, Work() + "demo/demo.ldr");
  EXPECT_TRUE(w.GetModified());
  // The save command follows the modified mark, so a project just made can be saved at once.
  EXPECT_TRUE(w.SaveProjectAction->isEnabled());
  EXPECT_TRUE(w.Project().IsNewProject);
  ASSERT_TRUE(w.TreeView->topLevelItem(0));
  EXPECT_EQ(w.TreeView->topLevelItem(0)->text(0), U("演示项目"));
  // It heads the recent list, so it is found again after a restart.
  ASSERT_FALSE(w.RecentProjects().empty());
  EXPECT_EQ(w.RecentProjects().front(), Work() + "demo/demo.ldr");
  // Saved, it is neither modified nor new.
  w.SaveProjectAction->trigger();
  EXPECT_FALSE(w.GetModified());
  EXPECT_FALSE(w.Project().IsNewProject);
}

TEST_F(MainWindow, NewProjectFromThePluginReply) {
  struct TCase {
    // The word "name" in this text also selects the cases that must end with the invalid-name
    // error, so take care when rewording one.
    const char* Name;
    std::string Reply;
    bool Made;
    // A path below the work folder, expected to exist exactly when Made is true. For the name a/b
    // it is "a", so not even the first part may have been created; for nodb the folder must be
    // gone or never made.
    const char* Folder;  // what must not exist or must
  } cases[] = {
      {"made", "Vessa_NewProject ProjectName=1:plug ProjectPath=1:" + Work() +
                   " ProjectDispName=1:P CanCreateNew=3:True DoOldProcess=3:False\n"
                   "Vessa_DataBaseInfo LoadDataBaseSucess=3:True\n",
       true, "plug"},
      {"name that climbs out", "Vessa_NewProject ProjectName=1:../../escaped ProjectPath=1:" + Work() +
                                   " CanCreateNew=3:True DoOldProcess=3:False\n",
       false, "../../escaped"},
      {"name with a separator", "Vessa_NewProject ProjectName=1:a/b ProjectPath=1:" + Work() +
                                    " CanCreateNew=3:True DoOldProcess=3:False\n",
       false, "a"},
      {"connection plug-in fails", "Vessa_NewProject ProjectName=1:nodb ProjectPath=1:" + Work() +
                                       " CanCreateNew=3:True DoOldProcess=3:False\n"
                                       "Vessa_DataBaseInfo LoadDataBaseSucess=3:False\n",
       false, "nodb"},
      {"not to be made", "Vessa_NewProject ProjectName=1:no ProjectPath=1:" + Work() +
                             " CanCreateNew=3:False DoOldProcess=3:False\n",
       false, "no"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CloseWindow();
    Case.AddPlugin({"Vessa_NewProject", "Vessa_DataBaseInfo"}, c.Reply);
    fs::remove(Case.Root / "plugin.log");
    Errors.clear();
    // The reply says not to use the dialog: one that shows is a failure.
    QTimer::singleShot(0, &Window(), [] {
      // The lambda does nothing when no dialog is open. An unexpected dialog is rejected as well
      // as reported, because the command would otherwise wait in it for ever.
      if (auto* dialog = dynamic_cast<TfNewProject*>(QApplication::activeModalWidget())) {
        ADD_FAILURE() << "the new-project dialog was shown";
        dialog->reject();
      }
    });
    Window().NewProjectAction->trigger();
    EXPECT_EQ(fs::exists(Work() + c.Folder), c.Made);
    // A refused creation must leave the window without an open project, not with one half made.
    EXPECT_EQ(Window().Project().XmlParser != nullptr, c.Made);
    const std::string log = Case.PluginLog();
    if (c.Made) {
      // The connection plug-in is given the database file inside the new project's folder, built
      // from the path and the name in the first reply: plug gives plug/plug.localdb.
      EXPECT_NE(log.find("Vessa_DataBaseInfo DataBaseFilePath=" + Work() + "plug/plug.localdb\n"), std::string::npos)
          << log;
      EXPECT_TRUE(Window().Project().IsNewProject);
    }
    // A name that is not one folder is refused before the connection
    // plug-in hears of it, and said so.
    if (std::string(c.Name).find("name") != std::string::npos) {
      // The order matters here: the name is checked before the second plug-in function is called,
      // so that function must not be in the log at all.
      EXPECT_EQ(log.find("Vessa_DataBaseInfo"), std::string::npos) << log;
      ASSERT_EQ(Errors.size(), 1u);
      EXPECT_NE(Errors[0].Message.find(LoadLocaleStr(kInvalidNameText)), std::string::npos);
    }
  }
}

// The save plug-in's reload under another name shows that project.
TEST_F(MainWindow, SaveThatReloadsAnotherProjectShowsIt) {
  // The project to reload has to exist on disk before the save, because its file name is written
  // into the plug-in's reply.
  const std::string other = TProjectDocument::CreateProjectFiles(Work(), "other", "Other");
  Case.AddPlugin({"Vessa_SaveProject"},
                 "Vessa_SaveProject ReloadProject=3:True SaveSucess=3:True NewProjectName=1:" + other + "\n");
  OpenSample({"A"});
  TfOstraReportProForm& w = Window();
  // Selects a folder that the reloaded project does not have, so that a selection or tree node
  // left over from the old project would show up in the checks below.
  Select(Node(kReportsNodeCode, "A"));
  w.SetModified(true);
  w.SaveProjectAction->trigger();
  EXPECT_EQ(w.Project().CurrProjectName, other);
  EXPECT_FALSE(w.GetModified());
  ASSERT_TRUE(w.TreeView->topLevelItem(0));
  EXPECT_EQ(w.TreeView->topLevelItem(0)->text(0), "Other");
  EXPECT_EQ(Node(kReportsNodeCode, "A"), nullptr);
  // The old items are gone with the old tree, so a pointer still kept here would refer to a
  // deleted item.
  EXPECT_EQ(w.CurItem, nullptr);
  EXPECT_EQ(w.windowTitle(), ToQString("[" + w.CaptionTitle() + "]" + other));
}

// The designer's SQL tool button lists the data sources of the report the
// bridge holds.
TEST_F(MainWindow, DesignersSqlToolListsTheSelectedReportsDataSources) {
  OpenSample();
  TfOstraReportProForm& w = Window();
  Select(Node(kReportsNodeCode));
  // Selecting the report is what hands it to the bridge; the tool called below is not told which
  // report is meant.
  w.RepListView->setCurrentItem(w.RepListView->topLevelItem(Row(w.RepListView, "OrdersByCustomer")));
  std::vector<std::string> lines;
  bool shown = false;
  // Capturing the locals by reference works because the dialog is modal: ShowReportSqlTool returns
  // after the lambda has closed it, while lines and shown are still alive.
  QTimer::singleShot(0, &w, [&] {
    auto* dialog = dynamic_cast<TfSelectDesSource*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    // Tells a dialog that never opened apart from one that opened with an empty list.
    shown = true;
    for (int i = 0; i < dialog->ListBox1->count(); ++i) lines.push_back(dialog->ListBox1->item(i)->text().toStdString());
    dialog->CloseButton->click();
  });
  w.ShowReportSqlTool();
  EXPECT_TRUE(shown);
  EXPECT_EQ(lines, (std::vector<std::string>{"Orders"}));
}

// The embedded SQL builder's question when another data source is chosen:
// its Cancel keeps the data source it holds selected, any other answer
// lets the choice go on.
TEST_F(MainWindow, TheBuildersCancelKeepsTheDataSourceItHolds) {
  // Stands in for the builder form: CheckModified gives the preset answer, false for Cancel, and
  // counts how often it is asked. The other two overrides do nothing, so no real form is needed.
  struct TBuilder : TOstraSQLBuilderFormBase {
    bool Answer = false;
    int Asked = 0;
    bool CheckModified() override {
      ++Asked;
      return Answer;
    }
    void FitToParent(int, int) override {}
    bool OpenDataSource(TOstraXMLNode2*, bool) override { return true; }
  } builder;
  OpenSample({}, {"", "", ""});
  TOstraSQLBuilderFormBase* real = Globals->SqlBuilderForm;
  const bool embedded = Globals->Settings().SQL_ParentForm;
  Globals->SqlBuilderForm = &builder;
  Globals->Settings().SQL_ParentForm = true;
  Select(Node(kDataSourcesNodeCode));
  QTreeWidget* list = Window().DatsSourceListView;
  ASSERT_GE(list->topLevelItemCount(), 2);
  list->setCurrentItem(list->topLevelItem(0));
  TOstraXMLNode2* first = Window().CurNode;
  ASSERT_EQ(first, TfOstraReportProForm::ItemNode(list->topLevelItem(0)));
  // Selecting the first row may already have asked, so the count starts again just before the
  // change under test.
  builder.Asked = 0;
  list->setCurrentItem(list->topLevelItem(1));
  // Putting the selection back to the first row is itself a change of the current item and must
  // not bring up the question a second time.
  EXPECT_EQ(builder.Asked, 1);
  EXPECT_EQ(Window().CurNode, first);
  // The row highlighted in the list and CurNode must agree after the cancel; if one of them moved
  // on, commands would act on a data source other than the one shown.
  EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
  builder.Answer = true;
  list->setCurrentItem(list->topLevelItem(1));
  // The same change with the other answer goes through, so the earlier return to row 0 was caused
  // by the cancel.
  EXPECT_EQ(Window().CurNode, TfOstraReportProForm::ItemNode(list->topLevelItem(1)));
  Globals->SqlBuilderForm = real;
  Globals->Settings().SQL_ParentForm = embedded;
}
