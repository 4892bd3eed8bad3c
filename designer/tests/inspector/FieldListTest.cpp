// The field list window and the insert-fields dialog over a report whose
// owner holds real client data sets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "designer/page/FieldDragData.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "designer/dialogs/TInsFieldsForm.h"
#include "designer/dialogs/TvrInsertFieldsForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// Drives the field list window and the modal insert-fields dialog through their own widgets and
// compares list contents, drag text and geometry with what the data sets hold. The fixture
// supplies an owner for the report and the data sets, and a parent widget for the window. A second
// window in the same test picks up what the first one left, through a static last data set name
// and a registry for the placement, both renewed before each test.
AnsiString Sys(const char* utf8) { return Utf8ToCp936(utf8); }

class FieldList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }

  void SetUp() override {
    // The window's placement goes to a registry of this test's own.
    registry_.emplace("/tmp/vessa-fieldlist-XXXXXX");
    // The name is static and outlives a window, so one left by an earlier test would decide which
    // data set the next window opens on.
    TInsFieldsForm::LastDataSet().clear();
    report = std::make_unique<TvrReport>(&root);
    Engine().CurReport = report.get();
    designer.resize(500, 400);
    designer.show();
  }

  void TearDown() override {
    // The window goes first, while the report and the registry still exist; otherwise its parent
    // would delete it only after both are gone. If a test already closed it, the pointer is null
    // and the delete does nothing.
    delete window.data();
    report.reset();
    registry_.reset();
  }

  // Left out of the set-up so that a test can also run with an owner that has no data sets. The
  // field order matters: tests address Id, Amount and 客户 as rows 0, 1 and 2.
  void AddDataSets() {
    orders = new TClientDataSet(&root);
    orders->SetName("Orders");
    orders->SetData({{"Id", ftInteger}, {"Amount", ftFloat}, {Sys("客户"), ftString, 20}}, {});
    items = new TClientDataSet(&root);
    items->SetName("Items");
    items->SetData({{"Qty", ftInteger}}, {});
  }

  // Overwrites the pointer without deleting an earlier window, so a test closes the first one and
  // flushes its deletion before opening another. The events are processed so that the layout is
  // settled before sizes are read.
  TInsFieldsForm& Open() {
    window = new TInsFieldsForm(&designer);
    window->show();
    QApplication::processEvents();
    return *window;
  }

  static QStringList Texts(const QListWidget* list) { return Items(list); }
  // Picks by the exact visible text, given as UTF-8. The assertion needs a void function and
  // leaves only this helper, not the calling test.
  static void Choose(QListWidget* list, const char* utf8) {
    const auto found = list->findItems(QString::fromUtf8(utf8), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << utf8;
    list->setCurrentItem(found.first());
  }

  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TClientDataSet* orders = nullptr;
  TClientDataSet* items = nullptr;
  QWidget designer;
  // Clears itself when the window is deleted, which lets tests check that closing really destroyed
  // it.
  QPointer<TInsFieldsForm> window;

 private:
  std::optional<testing::TFreshRegistry> registry_;
};

TEST_F(FieldList, DraggingAFieldGivesItsReference) {
  AddDataSets();
  TInsFieldsForm& w = Open();
  EXPECT_EQ(w.parentWidget(), &designer) << "owned by the designer, so it stays above it";
  EXPECT_EQ(w.windowType(), Qt::Tool);
  EXPECT_TRUE(Texts(w.DatasetsLB).contains("Orders"));
  EXPECT_TRUE(Texts(w.DatasetsLB).contains("Items"));
  Choose(w.DatasetsLB, "Orders");
  EXPECT_EQ(Texts(w.FieldsLB), (QStringList{"Id", "Amount", QString::fromUtf8("客户")}));
  Choose(w.FieldsLB, "Amount");
  w.FieldsStartDrag();
  EXPECT_EQ(w.DragText, "Orders.\"Amount\"");
  EXPECT_EQ(TInsFieldsForm::LastDataSet(), "Orders");
  // The drag carries the same reference, byte for byte (CP936 names too).
  Choose(w.FieldsLB, "客户");
  w.FieldsStartDrag();
  // The reference holds CP936 bytes, so the two characters take 4 bytes here, not the 6 of UTF-8.
  EXPECT_EQ(w.DragText, "Orders.\"" + Sys("客户") + "\"");
  const auto data = MakeFieldDragData(w.DragText);
  AnsiString dropped;
  ASSERT_TRUE(ReadFieldDragData(*data, dropped));
  EXPECT_EQ(dropped, w.DragText);
  QMimeData other;
  other.setText("Orders.\"Amount\"");
  EXPECT_FALSE(ReadFieldDragData(other, dropped)) << "plain text is no field drag";
}

// Pressing on a field and moving the mouse starts the drag (the drop
// itself needs a platform with drag and drop; the offscreen one has none).
TEST_F(FieldList, TheMouseStartsAFieldDrag) {
  AddDataSets();
  TInsFieldsForm& w = Open();
  Choose(w.DatasetsLB, "Orders");
  QWidget* view = w.FieldsLB->viewport();
  const QPoint from = w.FieldsLB->visualItemRect(w.FieldsLB->item(1)).center();
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  // Both moves must pass the drag distance measured from the press: with a distance of 10 they end
  // 15 and 30 pixels to the right.
  QTest::mouseMove(view, from + QPoint(QApplication::startDragDistance() + 5, 0));
  QTest::mouseMove(view, from + QPoint(2 * QApplication::startDragDistance() + 10, 0));
  QTest::mouseRelease(view, Qt::LeftButton, {}, from);
  EXPECT_EQ(w.DragText, "Orders.\"Amount\"");
  EXPECT_EQ(TInsFieldsForm::LastDataSet(), "Orders");
}

TEST_F(FieldList, ARolledUpWindowOpensRolledUp) {
  AddDataSets();
  TInsFieldsForm& first = Open();
  std::vector<bool> changes;
  first.OnHeightChanged = [&](TInsFieldsForm* f) { changes.push_back(f->RolledUp()); };
  QTest::mouseDClick(first.CaptionStrip(), Qt::LeftButton, {}, QPoint(20, 5));
  EXPECT_TRUE(first.RolledUp());
  EXPECT_EQ(first.ClientHeight(), 0);
  EXPECT_EQ(changes, std::vector<bool>{true});
  first.CaptionClose();  // saves the placement, then the window goes
  QApplication::processEvents();
  // Deferred deletion is not carried out by plain event processing here, as no event loop is
  // running, so it is delivered explicitly.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull()) << "the designer's reference is cleared with the window";

  TInsFieldsForm& second = Open();
  EXPECT_TRUE(second.RolledUp());
  EXPECT_TRUE(second.DatasetsLB->isHidden());
  EXPECT_EQ(second.SavedHeight, kDefaultFieldListHeight) << "a saved height below 30 unrolls to 300";
  second.CaptionDblClick();
  EXPECT_FALSE(second.RolledUp());
  EXPECT_EQ(second.height(), kDefaultFieldListHeight);
  EXPECT_FALSE(second.DatasetsLB->isHidden());
  // Unfold, as the designer asks for a rolled-up window, restores it too.
  second.CaptionDblClick();
  int unfolded = 0;
  // Set only after the window is rolled up again, so the count covers the unfolding alone.
  second.OnHeightChanged = [&](TInsFieldsForm*) { ++unfolded; };
  second.Unfold();
  EXPECT_EQ(unfolded, 1);
  EXPECT_FALSE(second.RolledUp());
}

TEST_F(FieldList, ANewWindowReopensOnTheLastDataSet) {
  AddDataSets();
  TInsFieldsForm& first = Open();
  Choose(first.DatasetsLB, "Items");
  EXPECT_EQ(Texts(first.FieldsLB), QStringList{"Qty"});
  first.CaptionClose();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(window.isNull());
  TInsFieldsForm& second = Open();
  EXPECT_EQ(ListItemText(second.DatasetsLB->currentItem()), "Items");
  EXPECT_EQ(Texts(second.FieldsLB), QStringList{"Qty"});
  // A refresh keeps the chosen data set and sees a new one.
  Choose(second.DatasetsLB, "Orders");
  auto* more = new TClientDataSet(&root);
  more->SetName("Customers");
  more->SetData({{"Name", ftString, 10}}, {});
  second.RefreshLists();
  EXPECT_TRUE(Texts(second.DatasetsLB).contains("Customers"));
  EXPECT_EQ(ListItemText(second.DatasetsLB->currentItem()), "Orders");
}

TEST_F(FieldList, TheSplitterMovesAndIsKept) {
  AddDataSets();
  TInsFieldsForm& first = Open();
  const int before = first.DatasetsLB->height();
  EXPECT_EQ(before, kDefaultSplitterPos);
  // The splitter handlers are given positions in the window's coordinates, so a point inside the
  // splitter is mapped to the window first.
  const QPoint at = first.Splitter->mapTo(&first, QPoint(5, 1));
  first.SplitterMouseDown(at.y());
  first.SplitterMouseMove(at.y() + 30);
  first.SplitterMouseUp();
  EXPECT_EQ(first.DatasetsLB->height(), before + 30);
  EXPECT_EQ(first.Splitter->y(), before + 30);
  // The lower list starts below the 2 pixel splitter: from a height of 100, a move of 30 puts the
  // splitter at 130 and this list at 132.
  EXPECT_EQ(first.FieldsLB->y(), before + 32);
  first.CaptionClose();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TInsFieldsForm& second = Open();
  EXPECT_EQ(second.DatasetsLB->height(), before + 30);
}

TEST_F(FieldList, AReportWithoutDataSetsShowsEmptyLists) {
  TInsFieldsForm& w = Open();
  EXPECT_EQ(w.DatasetsLB->count(), 0);
  EXPECT_EQ(w.FieldsLB->count(), 0);
  w.FieldsStartDrag();
  EXPECT_EQ(w.DragText, "");
  // Registered before exec, which blocks until the dialog closes; the handler then works the
  // dialog from inside that call.
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) {
    EXPECT_EQ(d.DatasetCB->count(), 0);
    EXPECT_EQ(d.FieldsL->count(), 0);
    d.Button1->click();
  });
  TvrInsertFieldsForm dialog;
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // Accepting with nothing to choose still counts as accepted, so a caller has to check for a null
  // data set.
  EXPECT_EQ(dialog.DataSet, nullptr);
}

TEST_F(FieldList, InsertFieldsDialogGivesDataSetFieldsAndPlacement) {
  AddDataSets();
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) {
    EXPECT_TRUE(d.HorzRB->isChecked() && d.HeaderCB->isChecked() && d.BandCB->isChecked());
    // Orders was added first, so Items at index 0 shows the sorting.
    EXPECT_EQ(d.DatasetCB->itemText(0), "Items") << "sorted, the first chosen";
    d.DatasetCB->setCurrentIndex(d.DatasetCB->findText("Orders"));
    d.FieldsL->item(0)->setSelected(true);
    d.FieldsL->item(2)->setSelected(true);
    d.VertRB->setChecked(true);
    d.HeaderCB->setChecked(false);
    d.Button1->click();
  });
  TvrInsertFieldsForm dialog;
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_EQ(dialog.DataSet, orders);
  // Rows 0 and 2 were selected, so Amount is skipped and the names come back in CP936.
  EXPECT_EQ(dialog.SelectedFields(), (std::vector<AnsiString>{"Id", Sys("客户")}));
  EXPECT_TRUE(dialog.VertRB->isChecked());
  EXPECT_FALSE(dialog.HeaderCB->isChecked());
}

TEST_F(FieldList, AnAliasResolvesToItsDataSet) {
  AddDataSets();
  // The key is the data set's name and the value is the text shown for it. Items gets no alias, so
  // one of the two data sets remains in the combo box.
  report->Dictionary.FieldAliases.SetVariable("Orders", Variant(Sys("订单")));
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) {
    ASSERT_EQ(d.DatasetCB->count(), 1) << "with aliases only aliased data sets are offered";
    EXPECT_EQ(d.DatasetCB->itemText(0), QString::fromUtf8("订单"));
    EXPECT_GT(d.FieldsL->count(), 0);
    d.Button1->click();
  });
  TvrInsertFieldsForm dialog;
  ASSERT_EQ(dialog.exec(), QDialog::Accepted);
  // The combo box showed only the alias, yet the result is the data set itself.
  EXPECT_EQ(dialog.DataSet, orders);
}

TEST_F(FieldList, Pictures) {
  AddDataSets();
  TInsFieldsForm& w = Open();
  Choose(w.DatasetsLB, "Orders");
  Choose(w.FieldsLB, "Amount");
  // A fixed size keeps the picture independent of the default placement.
  w.resize(180, 300);
  QApplication::processEvents();
  Snapshot(w, "field-list");
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) {
    d.DatasetCB->setCurrentIndex(d.DatasetCB->findText("Orders"));
    d.FieldsL->item(1)->setSelected(true);
    Snapshot(d, "insert-fields");
    // Ends exec once the picture is taken; the result does not matter here.
    d.reject();
  });
  TvrInsertFieldsForm dialog;
  dialog.exec();
}

}  // namespace
}  // namespace vr::testing
