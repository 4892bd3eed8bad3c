// The designer window's report, page and file commands on a real report:
// deleting and moving pages (the subreports keep showing the pages they
// showed), adding pages, saving and saving as (by the host's handler or into
// files), opening, and a new report.
#include <QMouseEvent>
#include <QTabBar>

#include <fstream>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TOstraLocalize.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"
#include "engine/TvrCompositeReport.h"
#include "engine/TvrSubReportView.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TStringList.h"

namespace vr::testing {
namespace {

// Runs the page and file commands of a real designer window and checks what they leave in the
// report, the window and the folder. A test puts objects on the report's pages, calls Open, then
// calls the command handlers directly. Lambdas set on the form stand in for the file, page options
// and template dialogs, and questions take their replies from asked->Answers, which must be filled
// before the command runs. The fixture gives each test an empty folder and puts the shared
// restriction bits back afterwards, so a test may set or clear them freely.
class DesignerCommands : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    // Read after the base SetUp, so TearDown restores the bits as the base left them.
    savedRestrictions_ = DesignerRestrictions();
    folder_ = std::filesystem::temp_directory_path() /
              ("vessa-designer-commands-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder name can come up again in a later run, so whatever an aborted run left behind is
    // removed first.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    TDesignerWindowTest::TearDown();
    DesignerRestrictions() = savedRestrictions_;
    std::filesystem::remove_all(folder_);
  }
  // Puts a subreport on a page. The shows argument is a zero-based page index, so 2 means the
  // third page. The view is moved into the page, and the returned pointer is only borrowed: it is
  // good as long as the page keeps the object.
  TvrSubReportView* Sub(TvrPage& on, const AnsiString& name, int shows) {
    auto v = Make<TvrSubReportView>(gtSubReport);
    v->SetPropertyValue("Name", Variant(name));
    v->SetBounds(10, 10, 100, 40);
    v->SubPage = shows;
    return static_cast<TvrSubReportView*>(on.AddObject(std::move(v)));
  }
  // Three pages; each page's memo names it.
  void ThreePages() {
    Memo("PageA", 10, 100, 50, 20);
    Memo("PageB", 10, 100, 50, 20, &report->Pages.Add());
    Memo("PageC", 10, 100, 50, 20, &report->Pages.Add());
  }
  AnsiString PageName(int index) { return report->Pages[index].ObjectList.Count() ? NameOf(report->Pages[index]) : ""; }
  // Finds a page's marker memo: rfind with position 0 matches only at the start of the name, so
  // "SubToC" is passed over and "PageB" is found. The loop is needed because a subreport may share
  // the page. The result is empty when no object's name starts that way.
  static AnsiString NameOf(TvrPage& p) {
    for (int i = 0; i < p.ObjectList.Count(); ++i)
      if (p.ObjectList[i]->Name.rfind("Page", 0) == 0) return p.ObjectList[i]->Name;
    return "";
  }
  // One undo step: a change of the current page's first object.
  void DirtyHistories() {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(form->Page && form->Page->ObjectList.Count() > 0);
    form->UnselectAll();
    // The selection is made by hand, so the object's flag and the window's count have to be set
    // together.
    form->Page->ObjectList[0]->SetSelected(true);
    form->FSelectedCount = 1;
    form->AddUndoAction(uaModify);
    ASSERT_GE(form->UndoCount(), 1);
  }
  std::string Path(const char* name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;

 private:
  uint16_t savedRestrictions_ = 0;
};

TEST_F(DesignerCommands, DeletingAPageFixesTheSubreports) {
  ThreePages();
  // Page indexes count from 0: A is 0, B is 1, C is 2. With B deleted, C moves to 1, so this
  // subreport must go from 2 to 1, while the one showing 1 has lost its page.
  TvrSubReportView* toC = Sub(*page, "SubToC", 2);
  Sub(*page, "SubToB", 1);
  Open();
  form->SetCurPage(1);
  DirtyHistories();
  asked->Answers.push_back({IDYES, {}});
  form->PgB2Click();
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, Utf8ToCp936("删除该页吗?"));
  EXPECT_EQ(asked->Asked[0].Caption, Utf8ToCp936("确认"));
  ASSERT_EQ(report->Pages.Count(), 2);
  EXPECT_EQ(PageName(1), "PageC");
  EXPECT_EQ(toC->SubPage, 1) << "the subreport of the page above shows it one lower";
  EXPECT_EQ(page->FindObject("SubToB"), nullptr) << "the subreport of the deleted page goes";
  // The deleted page was the current one, so the window has to settle on a page that still exists.
  EXPECT_EQ(form->PageIndex, 0);
  EXPECT_EQ(form->Tab1->count(), 2);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_TRUE(form->IsModified());
}

TEST_F(DesignerCommands, DeletingAsksAndKeepsTheLastPage) {
  ThreePages();
  Open();
  asked->Answers.push_back({IDNO, {}});
  form->PgB2Click();
  EXPECT_EQ(report->Pages.Count(), 3);
  // The only page: the command is not offered; DeletePage empties it.
  report->Pages.Delete(2);
  // The higher index goes first; after deleting page 1 there would be no page 2 left to delete.
  report->Pages.Delete(1);
  // The pages were taken out of the report directly, not by a window command, so the window is set
  // to the remaining page before going on.
  form->SetCurPage(0);
  const size_t questions = asked->Asked.size();
  form->PgB2Click();
  // Compared with the earlier count because the question answered No above is still in the list.
  EXPECT_EQ(asked->Asked.size(), questions);
  form->DeletePage(0);
  EXPECT_EQ(report->Pages.Count(), 1);
  EXPECT_EQ(report->Pages[0].ObjectList.Count(), 0);
  // Restriction 64 keeps the page.
  Memo("Again", 10, 10, 20, 20);
  DesignerRestrictions() |= drNoDeletePage;
  // The same call emptied the page a moment ago, so the memo still being there shows that the
  // restriction bit stopped it.
  form->DeletePage(0);
  EXPECT_EQ(report->Pages[0].ObjectList.Count(), 1);
}

TEST_F(DesignerCommands, DraggingATabMovesItsPage) {
  ThreePages();
  TvrSubReportView* toA = Sub(report->Pages[2], "SubToA", 0);
  TvrSubReportView* toC = Sub(report->Pages[1], "SubToC", 2);
  Open();
  DirtyHistories();
  QTabBar* tabs = form->Tab1;
  // Both points are taken before the press, while the tabs still stand in their first order.
  const QPoint from = tabs->tabRect(0).center(), to = tabs->tabRect(2).center();
  // The button and the held buttons are passed apart, as Qt reports them: a move has no button of
  // its own but the left one held, and a release names the left button with none held any more.
  auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), tabs->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(tabs, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(PageName(0), "PageB");
  EXPECT_EQ(PageName(1), "PageC");
  EXPECT_EQ(PageName(2), "PageA");
  // Taking A from 0 to 2 gives B, C, A: the index 0 becomes 2, and C's index 2 becomes 1.
  EXPECT_EQ(toA->SubPage, 2) << "it still shows page A";
  EXPECT_EQ(toC->SubPage, 1) << "it still shows page C";
  EXPECT_EQ(form->PageIndex, 2) << "the moved page stays current";
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(form->TabDragging, 0);
}

TEST_F(DesignerCommands, DroppingATabOntoItselfOnlyEmptiesTheHistories) {
  ThreePages();
  TvrSubReportView* toC = Sub(*page, "SubToC", 2);
  Open();
  form->SetCurPage(1);
  DirtyHistories();
  // The argument is the tab dropped on; the page that moves is the current one, here also 1. The
  // order stays, yet the undo step is gone and the report counts as modified.
  form->Tab1DragDrop(1);
  EXPECT_EQ(PageName(0), "PageA");
  EXPECT_EQ(PageName(1), "PageB");
  EXPECT_EQ(PageName(2), "PageC");
  EXPECT_EQ(toC->SubPage, 2);
  EXPECT_EQ(form->UndoCount(), 0);
  EXPECT_TRUE(form->IsModified());
  // Moving down the other way: page C onto page A's tab.
  form->SetCurPage(2);
  form->Tab1DragDrop(0);
  EXPECT_EQ(PageName(0), "PageC");
  EXPECT_EQ(PageName(1), "PageA");
  // C moves from 2 to 0 and pushes A and B up by one, so the subreport follows it to 0.
  EXPECT_EQ(toC->SubPage, 0);
}

TEST_F(DesignerCommands, AddingPages) {
  Open();
  // The page options dialog's OK keeps the new page.
  form->PageOptionsForm = [](TvrPage&, bool) { return true; };
  form->PgB1Click();
  EXPECT_EQ(report->Pages.Count(), 2);
  EXPECT_EQ(form->PageIndex, 1);
  EXPECT_TRUE(form->IsModified());
  // A cancelled page options dialog takes the new page away again.
  int asks = 0;
  form->PageOptionsForm = [&](TvrPage&, bool store) {
    ++asks;
    EXPECT_TRUE(store);
    return false;
  };
  // Starting from page 0 tells a return to the earlier page from a fall back to the last one,
  // which would be 1.
  form->SetCurPage(0);
  form->PgB1Click();
  EXPECT_EQ(asks, 1);
  EXPECT_EQ(report->Pages.Count(), 2);
  EXPECT_EQ(form->PageIndex, 0);
  form->PageOptionsForm = [&](TvrPage&, bool) { return true; };
  form->PgB1Click();
  EXPECT_EQ(report->Pages.Count(), 3);
  EXPECT_EQ(form->PageIndex, 2);
  // A dialog page asks nothing.
  form->PgB4Click();
  EXPECT_EQ(report->Pages.Count(), 4);
  EXPECT_EQ(report->Pages[3].PageType, ptDialogPage);
  EXPECT_EQ(form->PageIndex, 3);
  EXPECT_TRUE(form->IsDialogPage);
  // Restriction 128.
  DesignerRestrictions() |= drNoAddPage;
  // One restriction bit covers both commands, so neither the report page nor the dialog page is
  // added to the four.
  form->PgB1Click();
  form->PgB4Click();
  EXPECT_EQ(report->Pages.Count(), 4);
}

TEST_F(DesignerCommands, PageOptionsUnderRestrictionChangeNothing) {
  Open();
  // Starts as true, so a false below can only come from the dialog having been called.
  bool stored = true;
  form->PageOptionsForm = [&](TvrPage&, bool store) {
    stored = store;
    return true;
  };
  DesignerRestrictions() |= drNoPageOptions;
  form->PgB3Click();
  EXPECT_FALSE(stored) << "the dialog shows but may not store";
  EXPECT_FALSE(form->LastSaveOK);
  EXPECT_FALSE(form->IsModified());
}

TEST_F(DesignerCommands, SaveAsWritesTheExtensionTheFilterShows) {
  struct TCase {
    // Counts from 1 in the order of the filter string. The dialog always returns "report.txt", so
    // the extension written comes from the filter: with 2 the file is "report.lr3".
    int Filter;
    const char* Written;
    bool Saved;  // the report counts as saved
  } cases[] = {{1, "report.lrf", true}, {2, "report.lr3", true}, {3, "report.lrt", true}, {4, "report.lrd", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Written);
    Memo("Memo1", 10, 10, 40, 20);
    Open();
    form->SetModified(true);
    AnsiString filter;
    form->SaveFileDialog = [&](const AnsiString& f, const AnsiString&, TDesignerForm::TFileChoice& choice) {
      filter = f;
      EXPECT_EQ(choice.FilterIndex, 1);
      choice.FileName = Path("report.txt");
      choice.FilterIndex = c.Filter;
      return true;
    };
    form->TemplateForm = [](TStringList& description, TBitmap&) {
      description.Add("a template");
      return true;
    };
    form->N20Click();
    EXPECT_EQ(filter, Utf8ToCp936(" 表单 (*.lrf)|*.lrf| 表单 (*.lr3)|*.lr3| 模版 (*.lrt)|*.lrt| 字典 (*.lrd)|*.lrd"));
    EXPECT_TRUE(std::filesystem::exists(Path(c.Written)));
    EXPECT_FALSE(std::filesystem::exists(Path("report.frt")));
    EXPECT_FALSE(std::filesystem::exists(Path("report.frd")));
    EXPECT_EQ(form->LastSaveOK, c.Saved);
    // A dictionary alone does not save the report, so after filter 4 the changes still count as
    // unsaved.
    EXPECT_EQ(form->IsModified(), !c.Saved);
    // Checked for the two form filters only, where the window takes the written file's name as its
    // own.
    if (c.Filter <= 2) {
      EXPECT_EQ(form->FileName, Path(c.Written));
    }
    // The window goes before the objects it shows are cleared; the next round then starts with an
    // empty page and an empty folder.
    form.reset();
    page->ClearObjects();
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
}

TEST_F(DesignerCommands, SavedReportOpensAgain) {
  Memo("Memo1", 24, 32, 80, 20);
  Open();
  form->SaveFileDialog = [&](const AnsiString&, const AnsiString&, TDesignerForm::TFileChoice& choice) {
    choice.FileName = Path("again.lrf");
    return true;
  };
  form->N20Click();
  ASSERT_TRUE(form->LastSaveOK);
  // Differs from the saved 24, so the value read at the end shows that the file was really loaded.
  page->FindObject("Memo1")->SetLeft(200);
  form->SetModified(true);
  // Clears this one bit and leaves the others; the cast is there because ~ works on an int.
  DesignerRestrictions() &= static_cast<uint16_t>(~drNoOpenReport);
  asked->Answers.push_back({IDNO, {}});  // the changes are dropped
  form->OpenFileDialog = [&](const AnsiString& filter, const AnsiString&, TDesignerForm::TFileChoice& choice) {
    EXPECT_EQ(filter, Utf8ToCp936(" 表单 (*.lrf)|*.lrf| 字典 (*.lrd)|*.lrd"));
    choice.FileName = Path("again.lrf");
    choice.FilterIndex = 1;
    return true;
  };
  form->FileBtn2Click();
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_EQ(asked->Asked[0].Text, Utf8ToCp936("保存变动 到 again.lrf?"));
  TvrView* memo = report->Pages[0].FindObject("Memo1");
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->GetLeft(), 24);
  EXPECT_FALSE(form->IsModified());
  EXPECT_EQ(form->FileName, Path("again.lrf"));
}

TEST_F(DesignerCommands, AFileThatDoesNotOpenChangesNothing) {
  Memo("Memo1", 24, 32, 80, 20);
  Open();
  form->SetFileName("kept.lrf");
  {
    // The inner block closes the stream, so the text is in the file before the window reads it.
    std::ofstream bad(Path("bad.lrf"), std::ios::binary);
    bad << "not a report";
  }
  DesignerRestrictions() &= static_cast<uint16_t>(~drNoOpenReport);
  form->OpenFileDialog = [&](const AnsiString&, const AnsiString&, TDesignerForm::TFileChoice& choice) {
    choice.FileName = Path("bad.lrf");
    return true;
  };
  form->FileBtn2Click();
  ASSERT_FALSE(asked->Asked.empty());
  EXPECT_EQ(asked->Asked.back().Kind, "error");
  EXPECT_EQ(form->FileName, "kept.lrf");
  ASSERT_EQ(report->Pages.Count(), 1);
  EXPECT_TRUE(report->Pages[0].FindObject("Memo1"));
}

TEST_F(DesignerCommands, SavingThroughTheHost) {
  TvrDesigner component;
  std::vector<std::pair<AnsiString, bool>> requests;
  bool succeed = true;
  // The name comes by reference: what the handler writes into it on a save as becomes the window's
  // file name, and the next plain save is asked for under "Hosted".
  component.OnSaveReport = [&](TvrReport*, AnsiString& name, bool saveAs, bool& saved) {
    requests.emplace_back(name, saveAs);
    if (saveAs) name = "Hosted";
    saved = succeed;
  };
  Open();
  form->SetFileName(LoadLocaleStr(kTextUntitledReport));
  form->SetModified(true);
  form->FileBtn3Click();  // untitled: save as
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].second);
  EXPECT_EQ(form->FileName, "Hosted");
  EXPECT_FALSE(form->IsModified());
  form->SetModified(true);
  form->FileBtn3Click();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1], std::make_pair(AnsiString("Hosted"), false));
  // A host that fails leaves the report modified, and closing is refused.
  succeed = false;
  form->SetModified(true);
  asked->Answers.push_back({IDYES, {}});
  // Yes starts a save, the handler reports saved as false, and the window must then stay open with
  // its changes.
  EXPECT_FALSE(form->FormCloseQuery());
  EXPECT_TRUE(form->IsModified());
  EXPECT_FALSE(form->LastSaveOK);
}

TEST_F(DesignerCommands, NewReport) {
  Memo("Memo1", 24, 32, 80, 20);
  report->Pages.Add();
  Open();
  form->FileBtn1Click();  // restriction 512 in every run
  EXPECT_EQ(report->Pages.Count(), 2);
  DesignerRestrictions() &= static_cast<uint16_t>(~drNoNewReport);
  // Marked as modified so that the command has something to ask about; Cancel keeps both pages,
  // and No goes on to a single empty page.
  form->SetModified(true);
  asked->Answers.push_back({IDCANCEL, {}});
  form->FileBtn1Click();
  EXPECT_EQ(report->Pages.Count(), 2) << "Cancel stops it";
  asked->Answers.push_back({IDNO, {}});
  form->FileBtn1Click();
  ASSERT_EQ(report->Pages.Count(), 1);
  EXPECT_EQ(report->Pages[0].ObjectList.Count(), 0);
  EXPECT_EQ(form->FileName, LoadLocaleStr(kTextUntitledReport));
  EXPECT_FALSE(form->IsModified());
  EXPECT_EQ(form->PageIndex, 0);
}

TEST_F(DesignerCommands, PreviewOfACompositeReportDoesNothing) {
  Memo("Memo1", 24, 32, 80, 20);
  Open();
  form->SetModified(true);
  DirtyHistories();
  TvrCompositeReport composite(&root);
  Engine().CurReport = &composite;
  form->FileBtn4Click();
  // Put back before the checks, since the composite is a local that ends with the test and the
  // engine must not keep pointing to it.
  Engine().CurReport = report.get();
  EXPECT_EQ(form->UndoCount(), 1) << "the page was not left";
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(form->Page, page);
}

}  // namespace
}  // namespace vr::testing
