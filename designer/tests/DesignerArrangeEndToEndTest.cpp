// One design run from the user's side, offscreen: grid 8 and millimetres
// chosen in the options, three objects aligned left and spread down, a word
// replaced on the page with All, the window closed with its report saved;
// then a second run on the saved template keeps both the settings and the
// changes. Pictures of the run go under the build folder.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

#include "designer/tools/TvrSnrForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "output/forms/TvrDock.h"
#include "platform/rtl/Cp936.h"

namespace vr::testing {
namespace {

class DesignerArrangeEndToEnd : public TDesignerWindowTest {};

TEST_F(DesignerArrangeEndToEnd, SettingsAndChangesOutliveTheRun) {
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "designer-arrange-e2e";
  std::filesystem::create_directories(dir);
  const AnsiString file = (dir / "arrange.lrf").string();
  report->FileName = file;
  TvrMemoView* a = Memo("Memo1", 40, 20, 100, 20);
  TvrMemoView* b = Memo("Memo2", 200, 60, 80, 20);
  TvrMemoView* c = Memo("Memo3", 120, 300, 60, 20);
  a->Memo.SetText(Utf8ToCp936("合计 Total"));
  b->Memo.SetText("Sub total");
  c->Memo.SetText("Page");
  Open(true);

  // The options: grid 8, millimetres, the rest as they were.
  form->DesignerOptionsDialog = [](TDesignerForm::TDesignerOptionValues& v) {
    v.RB1 = v.RB3 = false;
    v.RB2 = true;
    v.RB6 = v.RB8 = false;
    v.RB7 = true;
    return true;
  };
  form->N14->trigger();
  ASSERT_EQ(form->GridStepX, 8);
  ASSERT_EQ(form->Units, kUnitsMillimetres);

  // Align left against the last selected, then spread down.
  Select({a, b, c});
  form->AlignButtons[0]->Click();
  form->AlignButtons[8]->Click();
  for (TvrView* v : {a, b, c}) EXPECT_EQ(v->GetLeft(), 120);
  EXPECT_EQ(a->GetTop(), 20);
  EXPECT_EQ(b->GetTop(), 160);
  EXPECT_EQ(c->GetTop(), 300);

  // Replace "total" on the page, with All at the first question.
  form->Search1->trigger();
  TvrSnrForm& snr = *form->SearchForm;
  snr.SearchCombo->setEditText("total");
  snr.ReplaceCombo->setEditText("Sum");
  snr.SearchBtn->click();
  for (int guard = 0; snr.Running() && guard < 10000; ++guard) QApplication::processEvents();
  ASSERT_EQ(snr.ListView1->topLevelItemCount(), 2);
  snr.ListView1->selectAll();
  asked->Answers.push_back({IDALL, ""});
  snr.ReplaceBtn->click();
  EXPECT_EQ(a->Memo.Text(), Utf8ToCp936("合计 Sum") + "\r\n");
  EXPECT_EQ(b->Memo.Text(), "Sub Sum\r\n");
  snr.CloseBtn->click();
  form->grab().save(QString::fromStdString(ShotPath("arrange-e2e-first-run")));

  // Close: the question is answered Yes, the report saved.
  asked->Asked.clear();
  asked->Answers.push_back({IDYES, ""});
  EXPECT_TRUE(form->FormCloseQuery());
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_TRUE(form->LastSaveOK);
  form.reset();
  Engine().CurDesigner = nullptr;

  // Design again, on the saved template.
  report = std::make_unique<TvrReport>(&root);
  Engine().CurReport = report.get();
  ASSERT_TRUE(report->LoadFromFile(file));
  page = &report->Pages[0];
  Open(true);
  EXPECT_EQ(form->GridStepX, 8);
  EXPECT_EQ(form->Units, kUnitsMillimetres);
  // The bars come back in their docks.
  EXPECT_EQ(form->Panel4->Dock(), form->OstraDock2);
  EXPECT_EQ(form->Panel5->Dock(), form->OstraDock4);
  EXPECT_EQ(form->Panel2->Dock(), form->OstraDock1);
  TvrView* a2 = page->FindObject("Memo1");
  TvrView* b2 = page->FindObject("Memo2");
  TvrView* c2 = page->FindObject("Memo3");
  ASSERT_TRUE(a2 && b2 && c2);
  for (TvrView* v : {a2, b2, c2}) EXPECT_EQ(v->GetLeft(), 120);
  EXPECT_EQ(b2->GetTop(), 160);
  EXPECT_EQ(a2->Memo.Text(), Utf8ToCp936("合计 Sum") + "\r\n");
  EXPECT_EQ(b2->Memo.Text(), "Sub Sum\r\n");
  Select({b2});
  form->SelectionChanged();
  EXPECT_EQ(form->StatusBoxTexts().Position, "33.33; 44.44");
  form->grab().save(QString::fromStdString(ShotPath("arrange-e2e-second-run")));
}

}  // namespace
}  // namespace vr::testing
