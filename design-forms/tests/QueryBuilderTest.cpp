// The SQL query builder over a real project: a project file of the test's
// own with its data sources, the design library's connection list over an
// SQLite database, the data sources' raw queries in the data module, and a
// host main window that records what it is told.
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include "design-forms/builder/TOstraFormExpressionBuilder.h"
#include "design-forms/builder/TOstraQueryDesignerForm.h"
#include "design-forms/builder/TOstraSQL.h"
#include "design-forms/builder/TOstraSchemaCache.h"
#include "design-forms/builder/TQueryDesignStream.h"
#include "design-forms/tests/QueryAreaFixture.h"
#include "designer/host/TOstraDataBaseList.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TClientDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/tests/ScratchFolder.h"
#include "foundation/tests/DrawnSourceRecord.h"

namespace vr {
namespace {

using testing::TScriptedAnswers;
using testing::TTestMainWindow;

// The builder takes what it works on from several places: the data source nodes from the host's
// project, the connections from the host's list, the raw queries from the data module and the
// options from the globals. SetUp wires them together in that order, and the tests then open a
// source through AddSource and Embedded and look at the node, the rows and the questions asked.
class QueryBuilder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartDesignFormsApp(); }
  void SetUp() override {
    folder_ = vr::testing::MakeScratchFolder("qbuilder");
    ASSERT_FALSE(folder_.empty());
    host_ = std::make_unique<TTestMainWindow>();
    host_->Connects = false;
    data_ = std::make_unique<TDataModule>();
    data_->SetName("CustomerData");
    host_->Project().CustomerData = data_.get();
    // CreateProjectFiles gives the name that OpenProject then opens, so it has to run before it
    // and its result has to be kept in CurrProjectName.
    host_->Project().CurrProjectName = TProjectDocument::CreateProjectFiles(folder_, "Sales", "Sales");
    host_->Project().OpenProject();
    list_ = std::make_unique<TOstraDataBaseList>(&host_->Project());
    list_->FileName = folder_ + "/Sales/Sales.localdb";
    list_->OpenFile();
    TDataBaseXmlInfo info;
    info.DataBaseName = "sales";
    info.DisplayName = "sales";
    info.ConnectionStr = "Driver=SQLite3;Database=" + folder_ + "/sales.db";
    list_->SaveDataBaseInfo(info, false);
    // The connection exists in the list only after SaveDataBaseInfo has put it there, and the
    // tables are made through it before a builder can list them.
    db_ = list_->Connections.at(0);
    testing::MakeSalesTables(*db_);
    host_->ConnectionList = list_.get();
    globals_.DesignerOptions = &options_;
    // The copy has to be taken before BindDesignForms changes the library's state, since TearDown
    // puts this copy back for the tests that follow.
    savedState_ = DesignFormsLibrary();
    BindDesignForms(host_.get(), &globals_);
  }
  // The builder windows go first, while the project, the connections and the data module they
  // refer to still exist. ModalBuilder() may be null when a test opened no modal copy, and
  // deleting null does nothing. The library state comes back before the globals it was bound to
  // end with the fixture.
  void TearDown() override {
    CloseSQLBuilderForm();
    delete ModalBuilder();
    list_.reset();
    host_->ConnectionList = nullptr;
    data_.reset();
    host_.reset();
    DesignFormsLibrary() = savedState_;
    std::filesystem::remove_all(folder_);
  }
  // A data source of the project with its raw query in the data module.
  TOstraXMLNode2* AddSource(const char* name, int type, bool visual, const std::string& sql = "",
                            const char* connection = "sales") {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = name;
    rec.SourceInstanceName = name;
    rec.DisplayName = name;
    rec.Type = static_cast<uint8_t>(type);
    rec.UseDataBase = connection;
    rec.VisibleSQL = visual;
    // The node holds the statement as Base64, so the tests decode SourceDesc before they compare
    // it with readable SQL.
    rec.SourceDesc = EncodeBase64(sql, 0);
    TOstraXMLNode2* node = host_->Project().AddDataSourceNode(rec);
    // A source of another type gets its node but no query component. The query's name is the
    // hidden prefix plus the source's name, under which FindDataSourceComponent finds it for
    // hkRawDataSet.
    if (type == dstSql) {
      auto* q = new TADOQuery(data_.get());
      q->SetName(AnsiString(kHiddenRealPrefix) + name);
      q->SetConnection(db_);
      q->SetSQL(sql);
    }
    return node;
  }
  TOstraQueryDesignerForm* Embedded() {
    // A second call in the same test replaces the page. Qt deletes a widget's children with it, so
    // a builder still embedded in the old page goes too, and pointers from the earlier call must
    // not be used any more.
    parent_ = std::make_unique<QWidget>();
    parent_->resize(900, 600);
    TOstraQueryDesignerForm* b = CreateSQLBuilderForm(parent_.get());
    b->FitToParent(900, 600);
    return b;
  }
  TOstraQBTable* Place(TOstraQueryDesignerForm* b, const char* table, int x, int y) {
    auto items = b->lsbTables->findItems(table, Qt::MatchExactly);
    // ASSERT macros need a function that returns void, so a wrong count is only recorded here, and
    // the caller's own ASSERT_TRUE stops the test on the null result.
    EXPECT_EQ(items.size(), 1) << table;
    if (items.isEmpty()) return nullptr;
    // AddTable gets only a position; the table it places is the current row of the list, so the
    // row must be made current first.
    b->lsbTables->setCurrentItem(items.first());
    return b->DesignArea->AddTable(x, y);
  }

  std::string folder_;
  std::unique_ptr<TTestMainWindow> host_;
  std::unique_ptr<TDataModule> data_;
  std::unique_ptr<TOstraDataBaseList> list_;
  // Belongs to list_ and is valid only until TearDown resets the list.
  TOstraDataBase* db_ = nullptr;
  TDesignerBaseGlobals options_;
  TVessaFormBaseVarGlobals globals_;
  TDesignFormsState savedState_;
  std::unique_ptr<QWidget> parent_;
};

TEST_F(QueryBuilder, AVisualDesignIsSavedIntoTheProjectAndComesBack) {
  TOstraXMLNode2* node = AddSource("orders_by_customer", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  // Without the modal flag the call returns false even though the source was loaded, so the result
  // says nothing about success.
  EXPECT_FALSE(b->OpenDataSource(node, false));
  EXPECT_TRUE(b->btvewsql->isEnabled());
  EXPECT_EQ(b->PageControl->currentIndex(), 0);
  // The three tables of MakeSalesTables, the one with a blank in its name included.
  EXPECT_EQ(b->lsbTables->count(), 3);
  TOstraQBTable* o = Place(b, "orders", 10, 10);
  TOstraQBTable* c = Place(b, "customers", 260, 40);
  ASSERT_TRUE(o && c);
  // The row of the second window comes before the row of the first: customers.id, then orders.cid.
  // Swapped arguments would still make a link, but between other columns.
  ASSERT_TRUE(b->DesignArea->CreateLink(o, c, c->FindColumn("id"), o->FindColumn("cid")));
  o->Columns->SetChecked(o->FindColumn("total"), true);
  c->Columns->SetChecked(c->FindColumn("name"), true);
  EXPECT_EQ(b->FieldRows->topLevelItemCount(), 2);
  b->Rows.Wheres.push_back({"orders.total", ">", "60", ""});
  b->Rows.Sorts.push_back({"customers.name", ""});
  // The two rows above were put straight into Rows, so the lists on the pages have to be filled
  // from it again before saving reads them.
  b->ShowRows();
  b->SpeedButton7Click();
  EXPECT_EQ(host_->ModifiedCalls, 1);
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  const std::string sql = DecodeBase64(rec.SourceDesc);
  // The join condition comes first in the WHERE part and the row typed by the user follows after
  // AND, so a design with both must keep the two apart by that connector.
  EXPECT_EQ(sql,
            "SELECT orders.total\r\n"
            "     , customers.name\r\n"
            "FROM orders orders\r\n"
            "     , customers customers\r\n"
            " WHERE  orders.cid=customers.id\r\n"
            "      AND \r\n"
            "     orders.total > 60\r\n"
            " ORDER BY customers.name\r\n");
  EXPECT_EQ(rec.SourceDesc, b->StoredSQL);
  // The raw query took the statement, and it runs.
  auto* q = dynamic_cast<TADOQuery*>(host_->Project().FindDataSourceComponent(rec, hkRawDataSet));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->SQLText(), sql);
  q->Open();
  // The condition drops the order of 50, and each order that is left meets exactly one customer,
  // so the join neither adds nor loses a row.
  EXPECT_EQ(q->RecordCount(), 2);  // 150 and 70
  q->Close();
  // Nothing changed since: no question.
  TScriptedAnswers ui;
  EXPECT_TRUE(b->CheckModified());
  EXPECT_TRUE(ui.service->Asked.empty());
  std::string shot = testing::Snapshot(*parent_, "query-builder-embedded");

  // Opened again: the design and the statement come back.
  b->ClearDesign();
  b->OpenDataSource(node, false);
  ASSERT_EQ(b->DesignArea->Tables().size(), 2u);
  EXPECT_EQ(b->DesignArea->Links().size(), 1u);
  EXPECT_EQ(b->Rows.Fields.size(), 2u);
  // The statement is built again from the restored design and must match the stored one byte for
  // byte. Any difference in order or line breaks would make CheckModified ask about a design that
  // nobody touched.
  EXPECT_EQ(b->CurrentSqlText(), sql);
  EXPECT_TRUE(b->CheckModified());
  EXPECT_TRUE(ui.service->Asked.empty());
}

// The answers are queued and used up in the order they were added, and the count of questions
// asked shows which calls stayed silent.
TEST_F(QueryBuilder, CheckModifiedAsksYesNoOrCancel) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  ASSERT_TRUE(Place(b, "orders", 0, 0));
  b->DesignArea->Tables()[0]->Columns->SetChecked(1, true);
  TScriptedAnswers ui;
  // Cancel: false, nothing saved, asked again next time.
  ui.Add(IDCANCEL);
  // False tells the caller to stop what it was about to do, such as closing the window or loading
  // another source.
  EXPECT_FALSE(b->CheckModified());
  ASSERT_EQ(ui.service->Asked.size(), 1u);
  EXPECT_EQ(ui.service->Asked[0].Text, LoadLocaleStr(kStatementChangedText));
  EXPECT_EQ(ui.service->Asked[0].Caption, LoadLocaleStr(kBuilderCaptionText));
  EXPECT_EQ(ui.service->Asked[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  // No: true, still nothing saved, and a second call does not ask.
  ui.Add(IDNO);
  EXPECT_TRUE(b->CheckModified());
  EXPECT_TRUE(b->CheckModified());
  // Three calls but two questions: one for Cancel, one for No, and none for the call after No,
  // because the refused statement now counts as answered.
  EXPECT_EQ(ui.service->Asked.size(), 2u);
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  EXPECT_EQ(rec.SourceDesc, "");
  // Yes: saved.
  b->DesignArea->Tables()[0]->Columns->SetChecked(2, true);
  // Checking row 2 changed the statement again, so the earlier No no longer covers it and the
  // question returns.
  ui.Add(IDYES);
  EXPECT_TRUE(b->CheckModified());
  ReadDataSourceNode(node, rec);
  // Row 0 is "*", so rows 1 and 2 are cid and day. Both are saved, including the cid that was
  // refused before: No skips one save but does not take the change out of the design.
  EXPECT_EQ(DecodeBase64(rec.SourceDesc), "SELECT orders.cid\r\n     , orders.day\r\nFROM orders orders\r\n");
  // The design is stored beside the statement in a field of its own; without it the table windows
  // could not be placed again.
  EXPECT_FALSE(rec.DesignSourceDesc.empty());
}

// A source that is not designed visually opens on the text page with the switch to the design page
// disabled. The second source has no raw query component in this test, so saving it also shows
// that the node is written without one.
TEST_F(QueryBuilder, TextModeAndSourcesOverSources) {
  TOstraXMLNode2* text = AddSource("plain", dstSql, false, "SELECT id FROM orders\r\n");
  TOstraXMLNode2* over = AddSource("derived", dstOverSources, false, "SELECT * FROM plain\r\n");
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(text, false);
  EXPECT_EQ(b->PageControl->currentIndex(), 1);
  EXPECT_FALSE(b->btvewsql->isEnabled());
  EXPECT_EQ(b->EditSQLMemo->Syntax(), kSyntaxSql);
  EXPECT_EQ(b->EditSQLMemo->GetLines().Text(), "SELECT id FROM orders\r\n");
  // The same window goes from one source to the other, so the memo must take the new text and not
  // keep that of the first.
  b->OpenDataSource(over, false);
  EXPECT_EQ(b->PageControl->currentIndex(), 1);
  EXPECT_FALSE(b->btvewsql->isEnabled());
  EXPECT_EQ(b->EditSQLMemo->GetLines().Text(), "SELECT * FROM plain\r\n");
  // The memo's text is what CheckModified compares.
  TScriptedAnswers ui;
  EXPECT_TRUE(b->CheckModified());
  EXPECT_TRUE(ui.service->Asked.empty());
  // The text is set straight in the memo and no save button is pressed, so the change can only be
  // found by reading the memo at the time of the check.
  b->EditSQLMemo->GetLines().SetText("SELECT id FROM plain\r\n");
  ui.Add(IDYES);
  EXPECT_TRUE(b->CheckModified());
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(over, rec);
  EXPECT_EQ(DecodeBase64(rec.SourceDesc), "SELECT id FROM plain\r\n");
}

TEST_F(QueryBuilder, StoredProceduresAndStructuresGetTheNote) {
  for (int type : {dstStoredProc, dstCustomStructure}) {
    SCOPED_TRACE(type);
    // The host and its list of errors live through both rounds, so the list is emptied for the
    // count of one to hold in the second round too.
    host_->Errors.clear();
    TOstraXMLNode2* node = AddSource(type == 1 ? "proc" : "structure", type, false);
    TOstraQueryDesignerForm* b = Embedded();
    b->OpenDataSource(node, false);
    ASSERT_EQ(host_->Errors.size(), 1u);
    // The host records a note as caption, colon and text in UTF-8, while the localized strings are
    // in code page 936, hence the conversion of both parts.
    EXPECT_EQ(host_->Errors[0],
              Cp936ToUtf8(LoadLocaleStr(kNoteCaptionText)) + ": " + Cp936ToUtf8(LoadLocaleStr(kXmlSourceNoteText)));
    EXPECT_TRUE(b->DesignArea->Tables().empty());
    // Saving such a source does nothing.
    b->SaveDataSource();
    // The count is never reset, so zero in the second round also covers the first.
    EXPECT_EQ(host_->ModifiedCalls, 0);
  }
}

TEST_F(QueryBuilder, AnUnknownConnectionLeavesTheWindowEmpty) {
  TOstraXMLNode2* node = AddSource("lost", dstSql, true, "", "nowhere");
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  // The node is dropped when its connection cannot be found. That is what makes the SaveDataSource
  // call below harmless to the project: there is no node to write an empty design into.
  EXPECT_EQ(b->DataSourceNode, nullptr);
  EXPECT_EQ(b->StoredSQL, "");
  EXPECT_EQ(b->lsbTables->count(), 0);
  b->SaveDataSource();
  EXPECT_EQ(host_->ModifiedCalls, 0);
  EXPECT_FALSE(host_->Errors.empty());  // the list reported it
}

// The form is constructed directly, because the size options are taken in the constructor and are
// checked before the window is shown. The first half runs with the options switched on and the
// second with them switched off.
TEST_F(QueryBuilder, TheGeometryOptionsApplyOnlyWhenSetAndGreaterThanZero) {
  options_.SQL_DesignFormParams = true;
  options_.SQL_DesignForm_X = 30;
  options_.SQL_DesignForm_Y = 0;  // not applied
  options_.SQL_DesignForm_Width = 800;
  options_.SQL_DesignForm_Height = 500;
  auto b = std::make_unique<TOstraQueryDesignerForm>(nullptr, false);
  EXPECT_EQ(b->width(), 800);
  EXPECT_EQ(b->height(), 500);
  // A size other than the stored 800 by 500, so that the values written back on closing can be
  // told from those read.
  b->resize(700, 450);
  TScriptedAnswers ui;
  // Placed as it shows: its frame at the kept x; y, not kept, where the
  // owner (here none: the screen) puts it, over the middle.
  QPoint placed;
  // ShowModal does not return until the window closes, so the timer is started before it and fires
  // inside its event loop. The position is read there, since it is settled only when the window
  // shows.
  QTimer::singleShot(0, b.get(), [&] {
    placed = b->frameGeometry().topLeft();
    b->close();
  });
  b->ShowModal();
  EXPECT_EQ(placed.x(), 30);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The upper edge lies half the height, 225 pixels, above the middle of the free screen area;
  // with the middle at 500 that gives 275, give or take 4.
  EXPECT_NEAR(placed.y(), screen.center().y() - 450 / 2, 4);
  EXPECT_EQ(options_.SQL_DesignForm_X, 30);
  // Closing writes the last size back, 700 by 450 in place of 800 by 500.
  EXPECT_EQ(options_.SQL_DesignForm_Width, 700);
  EXPECT_EQ(options_.SQL_DesignForm_Height, 450);
  EXPECT_TRUE(b->NeedsReload);
  b.reset();
  options_.SQL_DesignFormParams = false;
  b = std::make_unique<TOstraQueryDesignerForm>(nullptr, false);
  EXPECT_EQ(b->width(), kBuilderWidth);
  EXPECT_EQ(b->height(), kBuilderHeight);
  b->resize(600, 300);
  b->show();
  b->close();
  // With the options switched off, closing at 600 by 300 writes nothing, and the 700 of the first
  // window is still there.
  EXPECT_EQ(options_.SQL_DesignForm_Width, 700);
}

TEST_F(QueryBuilder, TheBuilderIsMadeOnceAndEmbeddedOnlyWithAParent) {
  QWidget page;
  // One window serves both uses, and the parent argument decides which. Only the window of its own
  // shows the close action; an embedded one is closed by its host.
  TOstraQueryDesignerForm* b = CreateSQLBuilderForm(&page);
  EXPECT_TRUE(b->Embedded);
  EXPECT_EQ(b->parentWidget(), &page);
  EXPECT_FALSE(b->CloseAction->isVisible());
  EXPECT_EQ(globals_.SqlBuilderForm, b);
  EXPECT_EQ(globals_.DataBaseTools, b->TableTools.get());
  b->SourceName = "x";
  // Taking the window out of the page also matters for its lifetime: as a child it would be
  // deleted together with the page.
  EXPECT_EQ(CreateSQLBuilderForm(nullptr), b);  // the same window, no longer embedded
  EXPECT_FALSE(b->Embedded);
  EXPECT_TRUE(b->CloseAction->isVisible());
  // A repeated call hands the window out with no source name left from its earlier use.
  EXPECT_EQ(b->SourceName, "");
  CloseSQLBuilderForm();
  EXPECT_EQ(CurrentBuilder(), nullptr);
  // The tools object belongs to the builder, so the globals must let go of it when the builder
  // goes, or later field choosers would reach a deleted object.
  EXPECT_EQ(globals_.DataBaseTools, nullptr);
  EXPECT_EQ(globals_.SqlBuilderForm, nullptr);
}

TEST_F(QueryBuilder, TheFieldRowsTakeAColumnDraggedFromATableWindow) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  TOstraQBTable* o = Place(b, "orders", 0, 0);
  ASSERT_TRUE(o);
  // The drag data names only the source window, by its address as a decimal number. The column is
  // the one that is current in that window's list, so it has to be selected before the drop.
  o->Columns->setCurrentRow(o->FindColumn("day"));
  QMimeData data;
  data.setData(kColumnDragType, QByteArray::number(reinterpret_cast<quintptr>(o)));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  b->FieldRows->dropEvent(&drop);
  EXPECT_TRUE(o->Columns->Checked(o->FindColumn("day")));
  // The drop leaves the column checked and gives one row, not one for the drop and another for the
  // check mark.
  ASSERT_EQ(b->Rows.Fields.size(), 1u);
  EXPECT_EQ(b->Rows.Fields[0].Source, "orders.day");
}

TEST_F(QueryBuilder, AWindowOfItsOwnRunsModallyAndItsCloseAsksFirst) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = CreateSQLBuilderForm(nullptr);
  ASSERT_FALSE(b->Embedded);
  EXPECT_TRUE(b->isWindow());
  TScriptedAnswers ui;
  ui.Add(IDCANCEL);  // the first close: the unsaved statement keeps the window open
  ui.Add(IDNO);      // the second: closes without saving
  int closes = 0;
  // The timer fires inside the modal loop that OpenDataSource starts below, where the test can
  // work on the open window. The counter closes is checked afterwards, because expectations in a
  // lambda that never ran would go unnoticed.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(Place(b, "orders", 0, 0));
    b->DesignArea->Tables()[0]->Columns->SetChecked(1, true);
    b->SpeedButton29->click();
    ++closes;
    EXPECT_TRUE(b->isVisible());
    // This second press takes the queued No, which lets the window close and so ends the modal
    // loop; without it OpenDataSource would not return.
    b->SpeedButton29->click();
    ++closes;
  });
  EXPECT_FALSE(b->OpenDataSource(node, true));
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(b->isVisible());
  EXPECT_TRUE(b->NeedsReload);
  EXPECT_EQ(ui.service->Asked.size(), 2u);
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  EXPECT_EQ(rec.SourceDesc, "");
  // Without a node: the previous source stays, and the window still opens.
  QTimer::singleShot(0, [&] { b->SpeedButton29->click(); });
  // A null node loads nothing and clears nothing: the node and the placed orders window are still
  // those of the first run.
  EXPECT_FALSE(b->OpenDataSource(nullptr, true));
  EXPECT_EQ(b->DataSourceNode, node);
  EXPECT_EQ(b->DesignArea->Tables().size(), 1u);
}

TEST_F(QueryBuilder, AnEmbeddedBuilderOpensAModalCopy) {
  TOstraXMLNode2* node = AddSource("src", dstSql, false, "SELECT 1\r\n");
  TOstraQueryDesignerForm* b = Embedded();
  // Declared outside the timers, because the second opening compares its window with the one of
  // the first.
  TOstraQueryDesignerForm* modal = nullptr;
  // While the copy runs, CurrentBuilder() gives the copy, and after it has closed the embedded
  // window again. Code that runs meanwhile must ask for the current builder and not keep an older
  // pointer.
  QTimer::singleShot(0, [&] {
    modal = CurrentBuilder();
    EXPECT_NE(modal, b);
    EXPECT_EQ(modal, ModalBuilder());
    EXPECT_EQ(FromQString(QString::fromStdString(modal->EditSQLMemo->GetLines().Text())), "SELECT 1\r\n");
    modal->SpeedButton29->click();
  });
  EXPECT_FALSE(b->OpenDataSource(node, true));
  EXPECT_EQ(CurrentBuilder(), b);
  EXPECT_EQ(b->DataSourceNode, nullptr);  // the embedded window was not loaded
  // The copy is made once.
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(CurrentBuilder(), modal);
    CurrentBuilder()->SpeedButton29->click();
  });
  b->OpenDataSource(node, true);
  // Closing the copy keeps the object for the next opening, so it lives on until TearDown deletes
  // it.
  EXPECT_EQ(ModalBuilder(), modal);
}

TEST_F(QueryBuilder, ACalculatedRowsColumnComesFromTheChooserOverThePlacedTables) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  ASSERT_TRUE(Place(b, "orders", 0, 0));
  b->pgcDesigner->setCurrentIndex(1);
  b->BitBtn1->click();
  ASSERT_EQ(b->Rows.Calcs.size(), 1u);
  EXPECT_EQ(b->Rows.Calcs[0].Function, "SUM");
  // The select button works on the row that is current in the list, so the new row has to be
  // selected first.
  b->CalcRows->setCurrentItem(b->CalcRows->topLevelItem(0));
  testing::WhenShown<QDialog>([](QDialog& chooser) {
    auto* tree = chooser.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);  // the placed window, by alias
    QTreeWidgetItem* t = tree->topLevelItem(0);
    EXPECT_EQ(t->text(0), "orders");
    // The columns are sorted by name after "*", which makes total the last child.
    tree->setCurrentItem(t->child(t->childCount() - 1));  // orders.total
    chooser.accept();
  });
  b->CalcSelectFieldButton->click();
  EXPECT_EQ(b->Rows.Calcs[0].Column, "orders.total");
  // The output name is filled from the part after the dot: "orders.total" gives "total".
  EXPECT_EQ(b->Rows.Calcs[0].Name, "total");
  // The chooser works on the placed windows only, so the tools in the globals are exchanged while
  // it is open and must be put back afterwards.
  EXPECT_EQ(globals_.DataBaseTools, b->TableTools.get());  // the builder's tools are back
  b->BuildSQL();
  EXPECT_EQ(JoinSqlLines(b->SQLLines), "SELECT SUM(orders.total) AS total\r\nFROM orders orders\r\n");
  // The selected row's editors lie over its cells, loaded from it. The
  // function is chosen from the aggregate names; the expression is edited
  // only for "EXPRESSION".
  parent_->show();
  TOstraQBCalcListView* calc = b->CalcRows;
  calc->setCurrentItem(calc->topLevelItem(0));
  // isVisibleTo looks at whether the widget is hidden within the page and does not depend on the
  // page being on the screen.
  EXPECT_TRUE(calc->EdtCalcField->isVisibleTo(parent_.get()));
  EXPECT_EQ(calc->EdtCalcField->text(), "total");
  EXPECT_EQ(calc->CalcSelectField->text(), "orders.total");
  ASSERT_TRUE(calc->cmbCalc->isVisibleTo(parent_.get()));
  EXPECT_EQ(calc->cmbCalc->count(), 6);
  EXPECT_FALSE(calc->cmbCalc->isEditable());
  EXPECT_EQ(calc->cmbCalc->currentText(), "SUM");
  EXPECT_FALSE(calc->edtExpr->isVisibleTo(parent_.get()));
  calc->cmbCalc->setCurrentIndex(kExpressionAggregate);
  // Qt sends activated only for a choice made by the user, so after setting the index in code the
  // test sends the signal itself; the row is written in answer to it.
  emit calc->cmbCalc->activated(kExpressionAggregate);
  EXPECT_EQ(b->Rows.Calcs[0].Function, "EXPRESSION");
  EXPECT_TRUE(calc->edtExpr->isVisibleTo(parent_.get()));
  // An editor writes its cell when it is left.
  calc->edtExpr->setText("orders.total * 2");
  // Setting the text in code does not count as leaving the editor either, so this signal is sent
  // by hand too.
  emit calc->edtExpr->editingFinished();
  EXPECT_EQ(b->Rows.Calcs[0].Expression, "orders.total * 2");
  // Scrolling hides the editors until a row is selected again; a double
  // click on the row deletes it (and a click below the rows nothing).
  calc->OnScroll(*calc);
  EXPECT_FALSE(calc->cmbCalc->isVisibleTo(parent_.get()));
  b->AddCalcRow();
  ASSERT_EQ(calc->topLevelItemCount(), 2);
  // Three pixels above the lower edge of the view there is no row, since two rows do not fill it,
  // so both must still be there.
  QTest::mouseDClick(calc->viewport(), Qt::LeftButton, {}, QPoint(5, calc->viewport()->height() - 3));
  EXPECT_EQ(b->Rows.Calcs.size(), 2u);
  // The place of the row is measured now, while both rows exist and before a click can move
  // anything.
  const QRect second = calc->visualItemRect(calc->topLevelItem(1));
  QTest::mouseClick(calc->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(calc->currentItem(), calc->topLevelItem(1));
  QTest::mouseDClick(calc->viewport(), Qt::LeftButton, {}, second.center());
  ASSERT_EQ(b->Rows.Calcs.size(), 1u);
  // The expression belongs to the first row, so the double click removed the second row and not
  // simply the current or the last edited one.
  EXPECT_EQ(b->Rows.Calcs[0].Expression, "orders.total * 2");
  calc->setCurrentItem(calc->topLevelItem(0));
  // A cancelled chooser empties the column and the name.
  testing::WhenShown<QDialog>([](QDialog& chooser) { chooser.reject(); });
  b->CalcSelectFieldButton->click();
  // This differs from the expression editor of a condition, where a cancelled window leaves the
  // cell alone.
  EXPECT_EQ(b->Rows.Calcs[0].Column, "");
  EXPECT_EQ(b->Rows.Calcs[0].Name, "");
}

TEST_F(QueryBuilder, TheReloadMenuListsTheCatalogsAndAChoiceListsThatCatalogue) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  db_->DefDataBase = "main";
  db_->SetCatalogNames("main;aux;other");
  // The catalogue each table listing asks the driver for (the SQLite
  // driver has one catalogue and lists it whatever is asked).
  std::vector<std::string> asked;
  // The wrapper below calls this copy. If it asked SchemaOpener() again it would find itself and
  // never end.
  const TSchemaOpener real = SchemaOpener();
  SchemaOpener() = [&asked, real](TOstraDataBase& c, int schema, const std::vector<Variant>& r, TClientDataSet& into) {
    // The first restriction is the catalogue; a request without restrictions is noted as an empty
    // text. Requests for other kinds of schema data pass through unrecorded.
    if (schema == siTables) asked.push_back(r.empty() ? "" : r[0].AsString());
    real(c, schema, r, into);
  };
  // The opener is put back by a destructor, so this also happens when an ASSERT leaves the test
  // early. Being declared after asked, the guard ends first, and the wrapper never outlives the
  // vector it writes to.
  struct TRestore {
    TSchemaOpener opener;
    ~TRestore() { SchemaOpener() = opener; }
  } restore{real};
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  b->FillCatalogMenu();
  QList<QAction*> items = b->PopupDataBaseMenu->actions();
  // The default, a separator, then aux and other; main is not listed a second time among the
  // others.
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(FromQString(items[0]->text()), "main - " + LoadLocaleStr(kDefaultDatabaseText));
  // The number kept with an action says which catalogue it stands for: 0 is the default and -1 the
  // separator. In "main;aux;other" aux has index 1 and so carries 2, and other carries 3.
  EXPECT_EQ(items[0]->data().toInt(), 0);
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[1]->data().toInt(), -1);
  EXPECT_EQ(FromQString(items[2]->text()), "aux - " + LoadLocaleStr(kOtherDatabaseText));
  EXPECT_EQ(items[2]->data().toInt(), 2);  // the catalog's place in the list, plus one
  EXPECT_EQ(items[3]->data().toInt(), 3);
  // A table made meanwhile shows after the reload, which reads the schema again.
  db_->Execute("CREATE TABLE added (x INTEGER)");
  // Opening the source listed the tables once. Filling the menu and making the new table asked for
  // no further listing.
  EXPECT_EQ(asked, std::vector<std::string>{"main"});
  items[2]->trigger();
  EXPECT_EQ(db_->DefaultDatabase, "aux");
  EXPECT_EQ(asked.back(), "aux");
  EXPECT_FALSE(db_->RefreshSchema);
  EXPECT_EQ(b->lsbTables->findItems("added", Qt::MatchExactly).size(), 1);
  b->FillCatalogMenu();
  // The list taken before holds the actions from before the menu was filled again, so it is read
  // anew.
  items = b->PopupDataBaseMenu->actions();
  EXPECT_FALSE(items[0]->isChecked());
  EXPECT_TRUE(items[2]->isChecked());
  // Back to the default.
  items[0]->trigger();
  EXPECT_EQ(db_->CurrentDefaultDatabase(), "main");
  // One listing for the opening and one for each of the two choices, each asking for the catalogue
  // just chosen.
  EXPECT_EQ(asked, (std::vector<std::string>{"main", "aux", "main"}));
  b->FillCatalogMenu();
  EXPECT_TRUE(b->PopupDataBaseMenu->actions()[0]->isChecked());
}

TEST_F(QueryBuilder, AConditionRowIsEditedInItsCells) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  ASSERT_TRUE(Place(b, "orders", 0, 0));
  b->pgcDesigner->setCurrentIndex(4);
  b->BitBtn3->click();
  ASSERT_EQ(b->Rows.Wheres.size(), 1u);
  // A new row starts with a placeholder for its field, which the expression editor later replaces.
  EXPECT_EQ(b->Rows.Wheres[0].Field, "Fields");
  EXPECT_EQ(b->Rows.Wheres[0].Operator, "");
  parent_->show();
  b->WhereRows->setCurrentItem(b->WhereRows->topLevelItem(0));
  QComboBox* ops = b->WhereRows->FiledOpCombo;
  ASSERT_TRUE(ops->isVisibleTo(parent_.get()));
  // An operator may be typed freely, while the connector can only be picked from its list of
  // three.
  EXPECT_TRUE(ops->isEditable());
  EXPECT_EQ(ops->count(), 15);
  EXPECT_EQ(ops->itemText(14), "(+)=");
  ops->setCurrentText("BETWEEN");
  // For an editable drop-down the cell is written when its line editor is left, which setting the
  // text in code does not cause.
  emit ops->lineEdit()->editingFinished();
  QComboBox* cons = b->WhereRows->WhereOpCombo;
  EXPECT_FALSE(cons->isEditable());
  EXPECT_EQ(cons->count(), 3);
  EXPECT_EQ(b->WhereRows->FieldCombo->text(), "Fields");
  // The expression editor on the field and on the value, with the placed
  // tables offered by alias.
  SelectSqlField() = [](QWidget*, AnsiString& choice, bool) {
    TStringList tables;
    DesignFormsLibrary().Globals->DataBaseToolsObject()->GetTableNames(tables);
    // This tells whose tables are offered. The placed windows give one name, "orders", and so
    // "orders.total"; the connection's full list would give three names and "wrong tools".
    choice = tables.Count() == 1 ? tables[0] + ".total" : AnsiString("wrong tools");
    return true;
  };
  testing::WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    // The editor opens with the cell's placeholder, which must be gone for the chosen field to
    // stand alone.
    f.Edit->clear();
    f.btnInsertDataField->click();
    f.btok->click();
  });
  b->FieldComboButton->click();
  testing::WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) {
    f.Edit->setPlainText("10 AND 100");
    f.btok->click();
  });
  b->WhereComboButton->click();
  // This fixture's TearDown does not touch the chooser hook, so the test takes its own chooser out
  // again.
  SelectSqlField() = nullptr;
  EXPECT_EQ(b->Rows.Wheres[0].Field, "orders.total");
  EXPECT_EQ(b->Rows.Wheres[0].Operator, "BETWEEN");
  EXPECT_EQ(b->Rows.Wheres[0].Value, "10 AND 100");
  b->BuildSQL();
  // No column is checked, so the text has no SELECT part and begins with FROM.
  EXPECT_EQ(JoinSqlLines(b->SQLLines), "FROM orders orders\r\n WHERE orders.total BETWEEN 10 AND 100\r\n");
  // Cancelled, the editor leaves the cell as it was.
  testing::WhenShown<TOstraFormExpressionBuilder>([](TOstraFormExpressionBuilder& f) { f.BtCancel->click(); });
  b->WhereComboButton->click();
  EXPECT_EQ(b->Rows.Wheres[0].Value, "10 AND 100");
  testing::Snapshot(*parent_, "query-builder-conditions");
}

// A cell still being edited when Save is pressed is stored with the rest.
TEST_F(QueryBuilder, SavingTakesTheTextOfAnOpenCellEditor) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  parent_->show();
  TOstraQBTable* o = Place(b, "orders", 0, 0);
  ASSERT_TRUE(o);
  o->Columns->SetChecked(o->FindColumn("total"), true);
  QTreeWidgetItem* row = b->FieldRows->topLevelItem(0);
  ASSERT_NE(row, nullptr);
  // Making a cell of the name column current brings up the editor that lies over it.
  b->FieldRows->setCurrentItem(row, 0);
  QLineEdit* editor = b->FieldRows->EdtSelectFiled;
  ASSERT_TRUE(editor->isVisibleTo(parent_.get()));
  editor->setText(ToQString("\xbd\xf0\xb6\xee"));  // 金额
  // The editor has sent no signal that it was left, and a click made in code does not move the
  // focus. The new text is therefore still only in the editor, and saving itself has to fetch it.
  b->SpeedButton7->click();
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // A name that differs from the column's own adds "AS". With the unchanged name "total" the line
  // would be "SELECT orders.total", as in the first test of this fixture.
  EXPECT_EQ(DecodeBase64(rec.SourceDesc), "SELECT orders.total AS \xbd\xf0\xb6\xee\r\nFROM orders orders\r\n");
  EXPECT_EQ(b->Rows.Fields[0].Name, "\xbd\xf0\xb6\xee");
}

// A selected row whose function or connector the drop-down lists do not
// hold ("avg" of an older design, an empty connector) shows none in them,
// and saving keeps the row as it was.
TEST_F(QueryBuilder, SavingKeepsCellsThatTheListsDoNotHold) {
  TOstraXMLNode2* node = AddSource("src", dstSql, true);
  TOstraQueryDesignerForm* b = Embedded();
  b->OpenDataSource(node, false);
  parent_->show();
  ASSERT_TRUE(Place(b, "orders", 0, 0));
  b->Rows.Calcs.push_back({"orders.total", "t", "avg", ""});
  b->Rows.Wheres.push_back({"orders.total", ">", "1", ""});
  b->ShowRows();
  b->pgcDesigner->setCurrentIndex(1);
  b->CalcRows->setCurrentItem(b->CalcRows->topLevelItem(0));
  // With a row selected its editors are open, and saving takes their contents. An index of -1 has
  // to be read as "no choice made"; written back as a text, it would empty the cell.
  EXPECT_EQ(b->CalcRows->cmbCalc->currentIndex(), -1);
  b->pgcDesigner->setCurrentIndex(4);
  b->WhereRows->setCurrentItem(b->WhereRows->topLevelItem(0));
  EXPECT_EQ(b->WhereRows->WhereOpCombo->currentIndex(), -1);
  b->SpeedButton7->click();
  // The row keeps its lower-case "avg", and only the statement below writes it as AVG.
  EXPECT_EQ(b->Rows.Calcs[0].Function, "avg");
  EXPECT_EQ(b->Rows.Wheres[0].Connector, "");
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  // A single condition needs no connector, so the empty one leaves no mark on the statement.
  EXPECT_EQ(DecodeBase64(rec.SourceDesc),
            "SELECT AVG(orders.total) AS t\r\nFROM orders orders\r\n WHERE orders.total > 1\r\n");
}

// End to end, with the builder embedded in a host page: a new SQL data
// source of the sample project is designed from nothing, saved, viewed, and
// after the project is saved and opened again by another window, the design
// and the statement come back and the statement runs on the sample database.
class SampleProjectBuilder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartDesignFormsApp(); }
  void SetUp() override {
    folder_ = vr::testing::MakeScratchFolder("qbsample");
    ASSERT_FALSE(folder_.empty());
    // The tests save into the project, so they work on copies and the sample files stay as they
    // are.
    std::filesystem::copy_file(VESSA_SAMPLE_PROJECT, folder_ + "/Sales.ldr");
    std::filesystem::copy_file(VESSA_SAMPLE_DB, folder_ + "/sales.db");
    globals_.DesignerOptions = &options_;
    // Kept here and not in Open, which a test may call more than once: a second copy would already
    // hold the state bound by the first call.
    saved_ = DesignFormsLibrary();
  }
  void TearDown() override {
    CloseSQLBuilderForm();
    Close();
    DesignFormsLibrary() = saved_;
    std::filesystem::remove_all(folder_);
  }
  // A host window with the project open, its connection "default" to the
  // sample database, and the raw query of every SQL data source.
  void Open() {
    host_ = std::make_unique<TTestMainWindow>();
    host_->Connects = false;
    data_ = std::make_unique<TDataModule>();
    host_->Project().CustomerData = data_.get();
    host_->Project().CurrProjectName = folder_ + "/Sales.ldr";
    host_->OpenProject();
    ASSERT_NE(host_->Project().XmlDataSourcesRoot, nullptr);
    list_ = std::make_unique<TOstraDataBaseList>(&host_->Project());
    list_->FileName = folder_ + "/Sales.localdb";
    list_->OpenFile();
    TDataBaseXmlInfo info;
    info.DataBaseName = kDefaultDataBaseName;
    info.DisplayName = kDefaultDataBaseName;
    info.ConnectionStr = "Driver=SQLite3;Database=" + folder_ + "/sales.db";
    list_->SaveDataBaseInfo(info, false);
    host_->ConnectionList = list_.get();
    for (const auto& child : host_->Project().XmlDataSourcesRoot->Children) {
      TXmlDataSourceRecord rec;
      ReadDataSourceNode(child.get(), rec);
      // The data module is new with each call, so the queries are made again from the stored
      // statements. After the project is reopened, the designed source gets its query here, from
      // what was saved.
      auto* q = new TADOQuery(data_.get());
      q->SetName(AnsiString(kHiddenRealPrefix) + rec.SourceName);
      q->SetConnection(list_->Connections.at(0));
      q->SetSQL(DecodeBase64(rec.SourceDesc));
    }
    // The builder gets its host and globals from this binding, so it comes before
    // CreateSQLBuilderForm.
    BindDesignForms(host_.get(), &globals_);
    // The page is a child of the host window and is also held by a smart pointer, so Close has to
    // reset it before the host; in the other order it would be deleted twice.
    page_ = std::make_unique<QWidget>(host_.get());
    page_->resize(900, 620);
    builder_ = CreateSQLBuilderForm(page_.get());
    builder_->FitToParent(900, 620);
  }
  void Close() {
    CloseSQLBuilderForm();
    builder_ = nullptr;
    page_.reset();
    list_.reset();
    // Close runs again in TearDown after a test has called it, when the host is already gone.
    if (host_) host_->ConnectionList = nullptr;
    data_.reset();
    host_.reset();
  }
  // A new SQL source of the project with an empty statement, designed
  // visually, and its raw query.
  TOstraXMLNode2* AddDrawnSource(const char* name) {
    TOstraXMLNode2* node = host_->Project().AddDataSourceNode(vr::testing::DrawnSourceRecord(name));
    auto* q = new TADOQuery(data_.get());
    // The query gets no statement here; saving the design is what has to supply it.
    q->SetName(AnsiString(kHiddenRealPrefix) + name);
    q->SetConnection(list_->Connections.at(0));
    return node;
  }
  TOstraQBTable* Drop(const char* table, QPoint at) {
    auto items = builder_->lsbTables->findItems(table, Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1) << table;
    if (items.isEmpty()) return nullptr;
    QMimeData data;
    data.setData(kTableDragType, QByteArray::number(builder_->lsbTables->row(items.first())));
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    const size_t before = builder_->DesignArea->Tables().size();
    // QWidget declares event() protected, while it is public in QObject, so the call goes through
    // the base class and still reaches the canvas's own handling.
    static_cast<QObject*>(builder_->DesignArea->Canvas())->event(&drop);
    // The newest window is at the end of the list, but only if the count has grown; after a
    // refused drop the last one would be an older window, so null is returned.
    return builder_->DesignArea->Tables().size() > before ? builder_->DesignArea->Tables().back() : nullptr;
  }

  std::string folder_;
  TDesignerBaseGlobals options_;
  TVessaFormBaseVarGlobals globals_;
  TDesignFormsState saved_;
  std::unique_ptr<TTestMainWindow> host_;
  std::unique_ptr<TDataModule> data_;
  std::unique_ptr<TOstraDataBaseList> list_;
  std::unique_ptr<QWidget> page_;
  TOstraQueryDesignerForm* builder_ = nullptr;
};

TEST_F(SampleProjectBuilder, ADataSourceDesignedSavedAndOpenedAgain) {
  Open();
  TOstraXMLNode2* node = AddDrawnSource("CityCustomers");
  builder_->OpenDataSource(node, false);
  page_->show();
  ASSERT_TRUE(builder_->btvewsql->isEnabled());
  TOstraQBTable* c = Drop("customers", {16, 16});
  TOstraQBTable* o = Drop("orders", {280, 60});
  ASSERT_TRUE(c && o);
  // customers.id onto orders.customer_id.
  c->Columns->setCurrentRow(c->FindColumn("id"));
  QMimeData column;
  column.setData(kColumnDragType, QByteArray::number(reinterpret_cast<quintptr>(c)));
  // Four pixels below the upper edge of the customer_id row, which falls inside that row as long
  // as the list is not scrolled.
  QDropEvent drop(QPointF(20, o->FindColumn("customer_id") * kColumnRowHeight + 4), Qt::LinkAction, &column,
                  Qt::LeftButton, Qt::NoModifier);
  o->Columns->dropEvent(&drop);
  ASSERT_EQ(builder_->DesignArea->Links().size(), 1u);
  c->Columns->SetChecked(c->FindColumn("name"), true);
  c->Columns->SetChecked(c->FindColumn("city"), true);
  o->Columns->SetChecked(o->FindColumn("order_date"), true);
  // A condition, typed into its row.
  builder_->pgcDesigner->setCurrentIndex(4);
  builder_->BitBtn3->click();
  // The texts are set on the list's item and not through the editors over it, so saving has to
  // pick them up from the list.
  QTreeWidgetItem* where = builder_->WhereRows->topLevelItem(0);
  ASSERT_NE(where, nullptr);
  where->setText(0, "customers.city");
  where->setText(1, "=");
  where->setText(2, ToQString("'\xb1\xb1\xbe\xa9'"));  // '北京'
  // A sort: descending order dates.
  builder_->pgcDesigner->setCurrentIndex(3);
  auto sortItems = builder_->lstSortLeft->findItems("orders.order_date", Qt::MatchExactly);
  ASSERT_EQ(sortItems.size(), 1);
  builder_->lstSortLeft->setCurrentItem(sortItems.first());
  builder_->btnAddSort->click();
  // The new sort row must be current, because the button for descending order acts on the selected
  // row.
  builder_->lsvSortRight->setCurrentItem(builder_->lsvSortRight->topLevelItem(0));
  builder_->btnSortDec->click();
  builder_->pgcDesigner->setCurrentIndex(0);
  builder_->SpeedButton4->click();  // save and view
  const std::string expected =
      "SELECT customers.name\r\n"
      "     , customers.city\r\n"
      "     , orders.order_date\r\n"
      "FROM customers customers\r\n"
      "     , orders orders\r\n"
      " WHERE  customers.id=orders.customer_id\r\n"
      "      AND \r\n"
      "     customers.city = '\xb1\xb1\xbe\xa9'\r\n"
      " ORDER BY orders.order_date DESC\r\n";
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  EXPECT_EQ(DecodeBase64(rec.SourceDesc), expected);
  EXPECT_TRUE(rec.VisibleSQL);
  auto* raw = dynamic_cast<TADOQuery*>(host_->Project().FindDataSourceComponent(rec, hkRawDataSet));
  ASSERT_NE(raw, nullptr);
  raw->Open();
  // Kept for comparison with the reopened project. It must be greater than zero, or the loop over
  // the cities at the end would check nothing.
  const int rows = raw->RecordCount();
  EXPECT_GT(rows, 0);
  raw->Close();
  QApplication::processEvents();
  testing::Snapshot(*page_, "sample-project-builder");
  // Until now the design was stored only in the node of the open project; this writes it to the
  // project file that the second Open reads.
  ASSERT_TRUE(host_->Project().SaveProject());

  // Another window opens the saved project: the design and the statement.
  Close();
  Open();
  // Close destroyed the first project together with its nodes and the builder's windows, so the
  // node is looked up again by name and the earlier table pointers are not used any more.
  node = host_->Project().FindDataSourceNode("CityCustomers");
  ASSERT_NE(node, nullptr);
  builder_->OpenDataSource(node, false);
  page_->show();
  ASSERT_EQ(builder_->DesignArea->Tables().size(), 2u);
  EXPECT_EQ(builder_->DesignArea->Tables()[0]->TableAlias, "customers");
  // The point at which orders was dropped, so the window positions survive the project file too.
  EXPECT_EQ(builder_->DesignArea->Tables()[1]->pos(), QPoint(280, 60));
  EXPECT_EQ(builder_->DesignArea->Links().size(), 1u);
  EXPECT_EQ(builder_->CurrentSqlText(), expected);
  TScriptedAnswers ui;
  EXPECT_TRUE(builder_->CheckModified());
  EXPECT_TRUE(ui.service->Asked.empty());
  ReadDataSourceNode(node, rec);
  auto* again = dynamic_cast<TADOQuery*>(host_->Project().FindDataSourceComponent(rec, hkRawDataSet));
  ASSERT_NE(again, nullptr);
  again->Open();
  EXPECT_EQ(again->RecordCount(), rows);
  TField* city = again->FieldByName("city");
  // The condition is checked on the data itself: each row that comes back has the city asked for,
  // compared in the bytes of code page 936.
  for (again->First(); !again->Eof(); again->Next()) EXPECT_EQ(city->AsString(), "\xb1\xb1\xbe\xa9");
  again->Close();
  QApplication::processEvents();
  testing::Snapshot(*page_, "sample-project-builder-reopened");
}

}  // namespace
}  // namespace vr
