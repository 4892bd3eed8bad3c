// The cross-tab's editor, offscreen: opened through the object's ShowEditor,
// its fields moved between the lists by drop events sent to the lists as a
// drag delivers them, subtotal marks and functions, swapping, OK writing the
// four settings lines between the designer's notices, Cancel leaving the
// object as it was, the lists taken from the data dictionary (aliases,
// excluded and hidden data sets) in the one form of the process, the
// dictionary dialog, and a picture for a person to look at
// (<build>/objects/forms/cross-form.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrCrossView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TvrCrossForm.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

std::vector<AnsiString> Entries(const QListWidget& list) {
  std::vector<AnsiString> out;
  for (int i = 0; i < list.count(); ++i) out.push_back(FromQString(list.item(i)->text()));
  return out;
}

int Row(const QListWidget& list, const char* text) {
  for (int i = 0; i < list.count(); ++i)
    if (FromQString(list.item(i)->text()) == text) return i;
  return -1;
}

// A drop as a drag delivers it: enter, move and drop on the list's viewport
// (at its bottom: below every entry).
void Drop(TCrossEntryList& source, const char* entry, TCrossEntryList& target) {
  const int row = Row(source, entry);
  ASSERT_GE(row, 0) << entry;
  source.setCurrentRow(row);
  std::unique_ptr<QMimeData> mime(source.MimeFor(row));
  const QPoint at(5, target.viewport()->height() - 2);
  QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &enter);
  QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &move);
  QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target.viewport(), &drop);
}

class CrossForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::StartObjectFormsTests();
  }
  void SetUp() override {
    Engine().CurDesigner = &designer;
    sales = new TClientDataSet(&owner);
    sales->SetName("Sales");
    sales->FieldDefs() = {{"region", ftString, 20}, {"customer", ftString, 20}, {"month", ftInteger},
                          {"amount", ftFloat}};
    report = new TvrReport(&owner);
    report->Pages.Add();
    Engine().CurReport = report;
    view = report->Pages[0].AddObject(std::make_unique<TvrCrossView>());
    view->Name = "Cross1";
    Engine().CurReport = nullptr;
  }
  void TearDown() override { Engine().CurDesigner = nullptr; }
  static void Answer(std::function<void(TvrCrossForm&)> answer) {
    vr::testing::AnswerModal(std::move(answer));
  }

  testing::TLoggingDesigner designer;
  TComponent owner;
  TClientDataSet* sales = nullptr;
  TvrReport* report = nullptr;
  TvrCrossView* view = nullptr;
};

using Texts = std::vector<AnsiString>;

TEST_F(CrossForm, DragAndDropMarksFunctionsSwapAndOk) {
  Answer([](TvrCrossForm& f) {
    EXPECT_EQ(FromQString(f.DatasetsLB->currentText()), "Sales");
    EXPECT_EQ(Entries(*f.FieldsLB), (Texts{"region", "customer", "month", "amount"}));
    // From the field list into the rows: a subtotal mark; on into the
    // columns: the mark goes.
    Drop(*f.FieldsLB, "region", *f.ListBox2);
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"region+"}));
    EXPECT_EQ(Row(*f.FieldsLB, "region"), -1);
    Drop(*f.ListBox2, "region+", *f.ListBox3);
    EXPECT_EQ(Entries(*f.ListBox2), Texts{});
    EXPECT_EQ(Entries(*f.ListBox3), (Texts{"region"}));
    // A cell field stays in the field list and cannot go to the rows.
    Drop(*f.FieldsLB, "amount", *f.ListBox4);
    EXPECT_EQ(Entries(*f.ListBox4), (Texts{"amount+"}));
    Drop(*f.FieldsLB, "amount", *f.ListBox2);
    EXPECT_EQ(Entries(*f.ListBox2), Texts{});
    EXPECT_EQ(Entries(*f.FieldsLB), (Texts{"customer", "month", "amount"}));
    Drop(*f.FieldsLB, "customer", *f.ListBox2);
    Drop(*f.FieldsLB, "month", *f.ListBox2);
    // Inside one list two entries change places.
    Drop(*f.ListBox2, "customer+", *f.ListBox2);
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"month+", "customer+"}));
    // The check box takes the mark off the selected row entry.
    f.ListBox2->setCurrentRow(1);
    EXPECT_TRUE(f.CheckBox1->isEnabled() && f.CheckBox1->isChecked());
    f.CheckBox1->click();
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"month+", "customer"}));
    // Swapping keeps every mark.
    f.SpeedButton1->click();
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"region"}));
    EXPECT_EQ(Entries(*f.ListBox3), (Texts{"month+", "customer"}));
    // The function list writes the cell entry's function and shows it back.
    f.ListBox4->setCurrentRow(0);
    EXPECT_TRUE(f.ComboBox2->isEnabled());
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_EQ(f.ComboBox2->currentIndex(), 1);
    f.ComboBox2->setCurrentIndex(5);
    emit f.ComboBox2->activated(5);
    EXPECT_EQ(Entries(*f.ListBox4), (Texts{"amount+count"}));
    EXPECT_EQ(CrossEntryParts("amount+count", true), (std::pair<AnsiString, AnsiString>{"amount", "count"}));
    EXPECT_EQ(CrossEntryParts("amount+", true).second, "sum");
    EXPECT_EQ(CrossEntryParts("region+", false).second, "total");
    f.ListBox4->setCurrentRow(-1);
    f.ListBox4->setCurrentRow(0);
    EXPECT_EQ(f.ComboBox2->currentIndex(), 5);
    // A row entry dropped on the cells gives its field back to the list.
    Drop(*f.ListBox2, "region", *f.ListBox4);
    EXPECT_EQ(Entries(*f.ListBox4), (Texts{"amount+count", "region"}));
    EXPECT_NE(Row(*f.FieldsLB, "region"), -1);
    Drop(*f.FieldsLB, "region", *f.ListBox2);  // a cell field now: refused
    EXPECT_EQ(Entries(*f.ListBox2), Texts{});
    Drop(*f.ListBox4, "region", *f.ListBox2);  // a cell entry to the rows
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"region"}));
    EXPECT_EQ(Entries(*f.ListBox4), (Texts{"amount+count"}));
    EXPECT_EQ(Row(*f.FieldsLB, "region"), -1);

    const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "forms";
    std::filesystem::create_directories(dir);
    f.show();
    f.grab().save(QString::fromStdString((dir / "cross-form.png").string()), "PNG");
    f.Button1->click();
  });
  view->ShowEditor();
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(view->Memo.Text(), "Sales\r\nregion;\r\nmonth+;customer;\r\namount+count;\r\n");
}

// Cancel after changes leaves the object as it was; a stored object fills
// the lists and takes its row and column fields out of the field list.
TEST_F(CrossForm, CancelLeavesTheObjectAndStoredSettingsFillTheLists) {
  view->Memo.SetText("Sales\nregion+;customer;\nmonth;\namount+avg;");
  const AnsiString before = view->Memo.Text();
  Answer([](TvrCrossForm& f) {
    EXPECT_EQ(Entries(*f.ListBox2), (Texts{"region+", "customer"}));
    EXPECT_EQ(Entries(*f.ListBox3), (Texts{"month"}));
    EXPECT_EQ(Entries(*f.ListBox4), (Texts{"amount+avg"}));
    EXPECT_EQ(Entries(*f.FieldsLB), (Texts{"amount"}));
    Drop(*f.ListBox2, "customer", *f.FieldsLB);
    f.SpeedButton1->click();
    f.Button2->click();
  });
  view->ShowEditor();
  EXPECT_TRUE(designer.Log.empty());
  EXPECT_EQ(view->Memo.Text(), before);
  // A data set the report no longer has: name and entries kept on OK.
  view->Memo.SetText("Gone\nregion;\nmonth;\namount+;");
  Answer([](TvrCrossForm& f) {
    EXPECT_EQ(f.DatasetsLB->currentIndex(), -1);
    f.Button1->click();
  });
  view->ShowEditor();
  EXPECT_EQ(view->Memo.Text(), "Gone\r\nregion;\r\nmonth;\r\namount+;\r\n");
}

// The editor's lists are the data dictionary's: the data sets of the
// report's owner by name, engine data sources among them, those of the
// program's data modules as "Module.Name", hidden and excluded ones left
// out; with aliases only the aliased data sets, by alias, and the fields by
// alias, an empty alias hiding one; nothing is opened. One form serves
// every showing in the process. Drawn for a person to look at
// (<build>/objects/forms/cross-form-aliases.png).
TEST_F(CrossForm, ListsComeFromTheDataDictionaryInOneFormPerProcess) {
  auto* orders = new TClientDataSet(&owner);
  orders->SetName("Orders");
  orders->FieldDefs() = {{"id", ftInteger}, {"total", ftFloat}};
  auto* engineSource = new TvrDBDataSet(&owner);
  engineSource->SetName("OrderSource");
  engineSource->SetDataSet(orders);
  (new TClientDataSet(&owner))->SetName("OstraHidden_Real_Sales");
  (new TClientDataSet(&owner))->SetName("TempTotals");
  report->Dictionary.DisabledDataSets.Add("Temp*");
  TDataModule module;
  module.SetName("Shared");
  auto* items = new TClientDataSet(&module);
  items->SetName("Items");
  items->FieldDefs() = {{"sku", ftString, 10}};

  auto listed = [](const QComboBox& box) {
    Texts out;
    for (int i = 0; i < box.count(); ++i) out.push_back(FromQString(box.itemText(i)));
    return out;
  };
  const TvrCrossForm* first = nullptr;
  Answer([&](TvrCrossForm& f) {
    first = &f;
    const Texts names = listed(*f.DatasetsLB);
    auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Sales"), at("Orders"));
    EXPECT_LT(at("Orders"), at("OrderSource"));
    EXPECT_LT(at("OrderSource"), at("Shared.Items"));
    EXPECT_LT(at("Shared.Items"), static_cast<long>(names.size()));
    for (const char* gone : {"OstraHidden_Real_Sales", "TempTotals"})
      EXPECT_EQ(at(gone), static_cast<long>(names.size())) << gone;
    f.DatasetsLB->setCurrentIndex(static_cast<int>(at("OrderSource")));
    f.DatasetsLBClick();
    EXPECT_EQ(Entries(*f.FieldsLB), (Texts{"id", "total"}));
    f.Button2->click();
  });
  view->ShowEditor();

  const AnsiString salesAlias = Utf8ToCp936("销售"), amountAlias = Utf8ToCp936("金额");
  report->Dictionary.FieldAliases.SetVariable("Sales", Variant(salesAlias));
  report->Dictionary.FieldAliases.SetVariable("Orders", Variant(AnsiString()));
  report->Dictionary.FieldAliases.SetVariable("Sales.amount", Variant(amountAlias));
  report->Dictionary.FieldAliases.SetVariable("Sales.customer", Variant(AnsiString()));
  Answer([&](TvrCrossForm& f) {
    EXPECT_EQ(&f, first);
    EXPECT_EQ(&f, &CrossEditorForm());
    EXPECT_EQ(listed(*f.DatasetsLB), (Texts{salesAlias}));
    EXPECT_EQ(Entries(*f.FieldsLB), (Texts{"region", "month", amountAlias}));
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_FALSE(f.ComboBox2->isEnabled());
    Drop(*f.FieldsLB, "region", *f.ListBox2);
    Drop(*f.FieldsLB, "month", *f.ListBox3);
    f.FieldsLB->setCurrentRow(Row(*f.FieldsLB, amountAlias.c_str()));
    Drop(*f.FieldsLB, amountAlias.c_str(), *f.ListBox4);
    const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "forms";
    std::filesystem::create_directories(dir);
    f.grab().save(QString::fromStdString((dir / "cross-form-aliases.png").string()), "PNG");
    f.Button1->click();
  });
  view->ShowEditor();
  EXPECT_FALSE(sales->Active());
  EXPECT_EQ(view->Memo.Text(), salesAlias + "\r\nregion+;\r\nmonth+;\r\n" + amountAlias + "+;\r\n");
}

TEST_F(CrossForm, TheDictionaryStartsFromTheSettingsAndCancelKeepsIt) {
  view->Memo.SetText("Sales\nregion+;\nmonth;\namount+avg;");
  auto answerDictionary = [](bool ok, const char* text) {
    QTimer::singleShot(0, [ok, text] {
      auto* f = dynamic_cast<TDictionaryForm*>(QApplication::activeModalWidget());
      if (!f) return;
      EXPECT_EQ(FromQString(f->Memo1->toPlainText()), "region=\nmonth=\namount+avg=\n");
      f->Memo1->setPlainText(QString::fromUtf8(text));
      (ok ? f->Button1 : f->Button2)->click();
    });
  };
  answerDictionary(false, "region=Area");
  Editor<TvrEditorId::CrossDictionary>()(view);
  EXPECT_EQ(view->Dictionary.Count(), 0);
  answerDictionary(true, "region=Area\nmonth=Month");
  Editor<TvrEditorId::CrossDictionary>()(view);
  EXPECT_EQ(view->Dictionary.Values("region"), "Area");
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"modified"}));
}

}  // namespace
}  // namespace vr
