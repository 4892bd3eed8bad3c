// The designer's search-and-replace window over the objects of a real page
// in a shown designer window: matching by the boxes, replacing, the
// questions, the step loop's stop, close and page rules, and the history.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "designer/tools/TvrSnrForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

class DesignerSearch : public TDesignerWindowTest {
 protected:
  TvrSnrForm& Snr() { return *form->SearchForm; }

  TvrMemoView* Obj(const AnsiString& name, const AnsiString& text, const AnsiString& script = "") {
    TvrMemoView* v = Memo(name, 10, 10 + 30 * page->ObjectList.Count(), 80, 20);
    v->Memo.SetText(text);
    v->Script.SetText(script);
    return v;
  }

  void Boxes(bool memo, bool script, bool ignoreCase = true) {
    Snr().MemoBox->setChecked(memo);
    Snr().ScriptBox->setChecked(script);
    if (Snr().CaseBox->isChecked() != ignoreCase) Snr().CaseBox->click();
  }
  void Texts(const char* find, const char* with = "") {
    Snr().SearchCombo->setEditText(QString::fromUtf8(find));
    Snr().ReplaceCombo->setEditText(QString::fromUtf8(with));
  }
  // Lets the step loop run to its end.
  void RunScan() {
    for (int guard = 0; Snr().Running() && guard < 100000; ++guard) QApplication::processEvents();
    ASSERT_FALSE(Snr().Running());
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> r;
    for (int i = 0; i < Snr().ListView1->topLevelItemCount(); ++i)
      r.push_back(Snr().ListView1->topLevelItem(i)->text(kSnrColumnObject).toStdString());
    return r;
  }
  void Search(const char* find) {
    Texts(find);
    Snr().SearchBtn->click();
    RunScan();
  }
};

using Names = std::vector<std::string>;

// The result list lies below every control and keeps to the window's edges
// when it is resized; the check boxes keep clear of the buttons; a picture
// of the window with results.
TEST_F(DesignerSearch, TheResultListKeepsBelowTheControls) {
  Open();
  Obj("Memo1", "alpha");
  Obj("Memo2", "alphabet");
  form->Search1Click();
  QApplication::processEvents();
  Boxes(true, false);
  Search("alpha");
  ASSERT_EQ(Rows(), (Names{"Memo1", "Memo2"}));
  for (QSize size : {QSize(415, 280), QSize(600, 400)}) {
    Snr().resize(size);
    QApplication::processEvents();
    const QRect list = Snr().ListView1->geometry();
    for (QWidget* w : std::initializer_list<QWidget*>{Snr().SearchCombo, Snr().ReplaceCombo, Snr().CaseBox,
                                                      Snr().ScriptBox, Snr().MemoBox, Snr().CloseBtn})
      EXPECT_FALSE(list.intersects(w->geometry())) << w->objectName().toStdString();
    for (QWidget* box : std::initializer_list<QWidget*>{Snr().CaseBox, Snr().ScriptBox, Snr().MemoBox})
      for (QWidget* b : std::initializer_list<QWidget*>{Snr().SearchBtn, Snr().ReplaceBtn, Snr().StopBtn,
                                                        Snr().ReplAllBtn, Snr().CloseBtn})
        EXPECT_FALSE(box->geometry().intersects(b->geometry())) << b->objectName().toStdString();
    EXPECT_EQ(list.right(), size.width() - 1 - 8);
    EXPECT_EQ(list.bottom(), size.height() - 1 - 8);
  }
  Snr().resize(415, 280);
  QApplication::processEvents();
  Snr().grab().save(QString::fromStdString(ShotPath("designer-search-results")));
}

// Which objects a search lists, by the boxes.
TEST_F(DesignerSearch, MatchesFollowTheBoxes) {
  Open();
  Obj("InText", "Grand total", "");
  Obj("InScript", "Sum", "if Total > 0 then Visible := False");
  Obj("Neither", "Sum", "x := 1");
  struct TCase {
    const char* Name;
    bool Memo, Script, IgnoreCase;
    Names Want;
  } cases[] = {
      {"both boxes off: nothing", false, false, true, {}},
      {"texts only", true, false, true, {"InText"}},
      {"scripts only: a script-only match", false, true, true, {"InScript"}},
      {"both", true, true, true, {"InText", "InScript"}},
      {"exact case", true, true, false, {"InScript"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Boxes(c.Memo, c.Script, c.IgnoreCase);
    Search("Total");
    EXPECT_EQ(Rows(), c.Want);
    EXPECT_EQ(Snr().ReplaceBtn->isEnabled(), !c.Want.empty());
    EXPECT_EQ(Snr().ClearResults1->isEnabled(), !c.Want.empty());
    EXPECT_TRUE(Snr().SearchBtn->isEnabled());
    EXPECT_FALSE(Snr().StopBtn->isEnabled());
  }
  // A row holds the name, the id, the text and the script.
  Boxes(false, true);
  Search("Total");
  QTreeWidgetItem* row = Snr().ListView1->topLevelItem(0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->text(kSnrColumnID).toInt(), page->FindObject("InScript")->ObjectID);
  EXPECT_EQ(row->text(kSnrColumnScript), "if Total > 0 then Visible := False\r\n");
}

// Replace all after OK, in texts and scripts as the boxes say; Cancel
// changes nothing.
TEST_F(DesignerSearch, ReplaceAllFollowsTheBoxes) {
  struct TCase {
    const char* Name;
    bool Memo, Script;
    int Answer;
    const char *Text, *Script2;  // InText's text, InScript's script
  } cases[] = {
      {"texts", true, false, IDOK, "Grand sum", "Total := 1"},
      {"scripts", false, true, IDOK, "Grand Total", "sum := 1"},
      {"both", true, true, IDOK, "Grand sum", "sum := 1"},
      {"cancelled", true, true, IDCANCEL, "Grand Total", "Total := 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    while (page->ObjectList.Count() > 0) page->DeleteObject(0);
    Open();
    TvrMemoView* inText = Obj("InText", "Grand Total");
    TvrMemoView* inScript = Obj("InScript", "Sum", "Total := 1");  // found by its script only
    Boxes(c.Memo, c.Script);
    Texts("total", "sum");
    form->SetModified(false);
    asked->Answers.push_back({c.Answer, ""});
    Snr().ReplAllBtn->click();
    RunScan();
    ASSERT_EQ(asked->Asked.size(), 1u);
    EXPECT_EQ(asked->Asked[0].Text,
              "Replace ALL occurences of \n\r\"total\"\n\rwith \n\r\"sum\"\n\rin report ?");
    EXPECT_EQ(asked->Asked[0].Flags & 0x0F, MB_OKCANCEL);
    EXPECT_EQ(inText->Memo.Text(), AnsiString(c.Text) + "\r\n");
    EXPECT_EQ(inScript->Script.Text(), AnsiString(c.Script2) + "\r\n");
    EXPECT_EQ(inScript->Memo.Text(), "Sum\r\n");
    EXPECT_EQ(form->IsModified(), c.Answer == IDOK);
    EXPECT_FALSE(inText->Selected);  // the change mark leaves nothing selected
    asked->Asked.clear();
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

// Replacing in the chosen rows: the answers to the question.
TEST_F(DesignerSearch, ReplaceInChosenRows) {
  struct TCase {
    const char* Name;
    std::vector<int> Answers;
    size_t Questions;
    const char* Want[3];
  } cases[] = {
      {"All at the first question", {IDALL}, 1, {"B", "B", "B"}},
      {"Yes, No, Yes", {IDYES, IDNO, IDYES}, 3, {"B", "A", "B"}},
      {"No, then All", {IDNO, IDALL}, 2, {"A", "B", "B"}},
      {"Cancel ends the loop", {IDYES, IDCANCEL}, 2, {"B", "A", "A"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    while (page->ObjectList.Count() > 0) page->DeleteObject(0);
    Open();
    TvrMemoView* v[3] = {Obj("M1", "A"), Obj("M2", "A"), Obj("M3", "A")};
    Boxes(true, false);
    Search("A");
    Texts("A", "B");
    Snr().ListView1->selectAll();
    for (int a : c.Answers) asked->Answers.push_back({a, ""});
    asked->Asked.clear();
    Snr().ReplaceBtn->click();
    ASSERT_EQ(asked->Asked.size(), c.Questions);
    EXPECT_EQ(asked->Asked[0].Text,
              "Replace occurences of \n\r\"A\"\n\rwith \n\r\"B\"\n\rin selected item(s) ?");
    EXPECT_EQ(asked->Asked[0].Flags & 0x0F, MB_YESNOCANCELALL);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i]->Memo.Text(), AnsiString(c.Want[i]) + "\r\n") << i;
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

// No row chosen: a message and nothing else; a row whose object went is
// skipped.
TEST_F(DesignerSearch, ReplaceWithoutRowsOrObjects) {
  Open();
  Obj("M1", "A");
  TvrMemoView* second = Obj("M2", "A");
  Boxes(true, false);
  Search("A");
  Snr().ListView1->clearSelection();
  Snr().ReplaceBtn->click();
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, "Select item(s) to replace !");
  page->DeleteObject(0);
  Snr().ListView1->selectAll();
  asked->Asked.clear();
  asked->Answers.push_back({IDYES, ""});
  Texts("A", "B");
  Snr().ReplaceBtn->click();
  EXPECT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(second->Memo.Text(), "B\r\n");
}

// Without regard to case "ABC" and "abc" alike; a double-byte character
// whose second byte is a letter is neither found nor changed.
TEST_F(DesignerSearch, CaseFoldingLeavesDoubleByteCharactersAlone) {
  const AnsiString withTrailA = "\x81\x41", withTraila = "\x81\x61";  // two CP936 characters
  struct TCase {
    const char* Name;
    AnsiString Text, Find, With;
    bool IgnoreCase;
    AnsiString Want;
  } cases[] = {
      {"ABC and abc alike", "ABC abc AbC", "abc", "x", true, "x x x"},
      {"exact", "ABC abc", "abc", "x", false, "ABC x"},
      {"trail bytes untouched", withTrailA + "a" + withTraila + "A", "a", "x", true, withTrailA + "x" + withTraila + "x"},
      {"trail bytes untouched, exact", withTraila + "a", "a", "x", false, withTraila + "x"},
      {"Chinese text", Utf8ToCp936("合计ABC合计"), "abc", Utf8ToCp936("总数"), true, Utf8ToCp936("合计总数合计")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TvrSnrForm::ReplaceText(c.Text, c.Find, c.With, c.IgnoreCase), c.Want);
  }
  EXPECT_FALSE(TvrSnrForm::ContainsText(withTrailA, "A", true));
  EXPECT_FALSE(TvrSnrForm::ContainsText(withTraila, "a", false));
  EXPECT_TRUE(TvrSnrForm::ContainsText("x" + withTrailA, withTrailA, true));
  EXPECT_FALSE(TvrSnrForm::ContainsText("abc", "", true));

  // Through the window: the page's text, CP936 throughout.
  Open();
  const AnsiString text = Utf8ToCp936("合计ABC") + withTraila;
  TvrMemoView* v = Obj("M1", text);
  Boxes(true, false);
  Search("abc");
  EXPECT_EQ(Rows(), Names{"M1"});
  Snr().SearchCombo->setEditText("abc");
  Snr().ReplaceCombo->setEditText("x");
  asked->Answers.push_back({IDOK, ""});
  Snr().ReplAllBtn->click();
  RunScan();
  EXPECT_EQ(v->Memo.Text(), Utf8ToCp936("合计x") + withTraila + "\r\n");
}

// Closing during a scan stops it and empties the list; the window shows and
// searches again.
TEST_F(DesignerSearch, CloseDuringAScanThenSearchAgain) {
  Open();
  for (int i = 0; i < 40; ++i) Obj("M" + IntToStr(i), "Total");
  form->Search1Click();
  EXPECT_TRUE(Snr().isVisible());
  Boxes(true, false);
  Texts("total");
  Snr().SearchBtn->click();
  QApplication::processEvents();
  ASSERT_TRUE(Snr().Running());
  EXPECT_FALSE(Snr().SearchBtn->isEnabled());
  EXPECT_TRUE(Snr().StopBtn->isEnabled());
  Snr().CloseBtn->click();
  EXPECT_FALSE(Snr().Running());
  EXPECT_FALSE(Snr().isVisible());
  EXPECT_EQ(Snr().ListView1->topLevelItemCount(), 0);
  form->Search1Click();
  Search("total");
  EXPECT_EQ(Snr().ListView1->topLevelItemCount(), 40);
  // Stop ends a scan after the object it is at.
  Snr().SearchBtn->click();
  QApplication::processEvents();
  Snr().StopBtn->click();
  EXPECT_FALSE(Snr().Running());
  EXPECT_LT(Snr().ListView1->topLevelItemCount(), 40);
  EXPECT_TRUE(Snr().SearchBtn->isEnabled());
}

// A scan ends when its page is no longer the designer's current page.
TEST_F(DesignerSearch, AScanEndsWhenThePageChanges) {
  TvrPage& second = report->Pages.Add();
  for (int i = 0; i < 20; ++i) Memo("S" + IntToStr(i), 10, 10 + 30 * i, 80, 20, &second)->Memo.SetText("Total");
  Open();
  for (int i = 0; i < 20; ++i) Obj("M" + IntToStr(i), "Total");
  Boxes(true, false);
  Texts("total");
  Snr().SearchBtn->click();
  QApplication::processEvents();
  form->SetCurPage(1);
  RunScan();
  const int rows = Snr().ListView1->topLevelItemCount();
  EXPECT_LT(rows, 20);
  for (const std::string& name : Rows()) EXPECT_EQ(name[0], 'M');
}

// The texts searched for and replaced with, newest first, without repeats
// and without blanks.
TEST_F(DesignerSearch, History) {
  Open();
  Obj("M1", "x");
  for (const char* t : {"alpha", "beta", "alpha", "  ", "gamma"}) Search(t);
  QStringList items;
  for (int i = 0; i < Snr().SearchCombo->count(); ++i) items << Snr().SearchCombo->itemText(i);
  EXPECT_EQ(items, (QStringList{"gamma", "beta", "alpha"}));
  Texts("gamma", "delta");
  asked->Answers.push_back({IDCANCEL, ""});
  Snr().ReplAllBtn->click();  // cancelled: no history
  EXPECT_EQ(Snr().ReplaceCombo->count(), 0);
  asked->Answers.push_back({IDOK, ""});
  Snr().ReplAllBtn->click();
  RunScan();
  EXPECT_EQ(Snr().ReplaceCombo->count(), 1);
  EXPECT_EQ(Snr().ReplaceCombo->itemText(0), "delta");
}

}  // namespace
}  // namespace vr::testing
