// The designer window: the command table of a run, page tabs, units, the
// close question, the designer operations, one design run per show of a
// modal window and per embedding, the dialog page's form, and pictures.
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "designer/host/DesignLibrary.h"
#include "designer/host/TRsRuler.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrSubReportView.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "output/forms/TvrToolBar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// Drives a shown designer window through its own handlers and reads back what the form, the page
// and the engine then hold. A test shapes the report and page of the fixture, calls Open, which
// starts a design run, and then acts on the form. The modal and embedded tests instead register
// the form's class and let the report make the window. Message boxes are answered from a queue
// that has to be filled before the call that asks. A test that opens several windows in turn drops
// the form and clears the engine's CurDesigner before the next one.
class DesignerWindow : public TDesignerWindowTest {};

QString Utf8(const char* s) { return QString::fromUtf8(s); }

// The run's restrictions, 0x8600: new, open and the dialog-page button are
// unavailable: hidden buttons while the designer component hides them,
// else disabled ones; menu items are disabled either way.
TEST_F(DesignerWindow, RunRestrictionsWithAndWithoutHiding) {
  struct TCase {
    const char* Name;
    bool Component, Hide;
  } cases[] = {{"no component", false, false}, {"component hides", true, true}, {"component greys", true, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Nothing hands the component to the form: it counts by existing, so it is made before Open.
    // It also outlives the form, which is reset at the end of the pass.
    std::unique_ptr<TvrDesigner> component;
    if (c.Component) {
      component = std::make_unique<TvrDesigner>();
      component->HideDisabledButtons = c.Hide;
    }
    Open();
    EXPECT_EQ(DesignerRestrictions(), 0x8600);
    struct TCommand {
      TvrSpeedButton* Button;
      bool Available;
    } commands[] = {{form->FileBtn1, false}, {form->FileBtn2, false}, {form->PgB4, false},
                    {form->PgB1, true},      {form->PgB2, true},      {form->PgB3, true},
                    {form->FileBtn4, true},  {form->OB4, true},       {form->OB6, true}};
    for (const TCommand& k : commands) {
      SCOPED_TRACE(k.Button->objectName().toStdString());
      // The two modes must not mix: with hiding, an unavailable button is hidden but stays
      // enabled; without it, the button stays in view and is disabled. isHidden reads the button's
      // own state, whatever its parents show.
      if (c.Hide) {
        EXPECT_EQ(k.Button->isHidden(), !k.Available);
        EXPECT_TRUE(k.Button->isEnabled());
      } else {
        EXPECT_FALSE(k.Button->isHidden());
        EXPECT_EQ(k.Button->isEnabled(), k.Available);
      }
    }
    // Save shows, and is enabled exactly while the report is modified.
    EXPECT_FALSE(form->FileBtn3->isHidden());
    EXPECT_FALSE(form->FileBtn3->isEnabled());
    form->SetModified(true);
    EXPECT_TRUE(form->FileBtn3->isEnabled());
    EXPECT_TRUE(form->N29->isEnabled());
    EXPECT_TRUE(form->N42->isEnabled());
    EXPECT_TRUE(form->N8->isEnabled());
    EXPECT_TRUE(form->N39->isEnabled());
    // Open constructs the new form before its assignment destroys the old one, so without this
    // reset two designer windows would exist at once.
    form.reset();
    Engine().CurDesigner = nullptr;
  }
}

TEST_F(DesignerWindow, PageTabCaptions) {
  TvrPage& second = report->Pages.Add();
  report->Pages.Add();
  auto sub = Make<TvrSubReportView>(gtSubReport);
  sub->SetPropertyValue("Name", Variant(AnsiString("SubReport1")));
  // SubPage is an index from 0: the value 1 means the second page, whose tab then shows the
  // sub-report's name, while the tabs around it keep their numbers 1 and 3.
  sub->SubPage = 1;
  page->AddObject(std::move(sub));
  (void)second;
  Open();
  ASSERT_EQ(form->Tab1->count(), 3);
  EXPECT_EQ(form->Tab1->tabText(0), Utf8("页1"));
  EXPECT_EQ(form->Tab1->tabText(1), Utf8("SubReport1"));
  EXPECT_EQ(form->Tab1->tabText(2), Utf8("页3"));
  // Switching the tab alone must carry through to the form's index, its page pointer and the
  // engine's current page.
  form->Tab1->setCurrentIndex(2);
  EXPECT_EQ(form->PageIndex, 2);
  EXPECT_EQ(form->Page, &report->Pages[2]);
  EXPECT_EQ(Engine().CurPage, form->Page);
}

TEST_F(DesignerWindow, Units) {
  Open();
  struct TCase {
    int Units;
    const char* Text;
    int RulerUnits;
    // The scale is 36 pixels to 10 mm, that is 3.6 pixels per mm or 91.44 per inch, so 36 pixels
    // show as 10 / 25.4, about 0.3937 inch.
    double Pixels, Shown;
  } cases[] = {{kUnitsPixels, "象素", kRulerPixels, 36, 36},
               {kUnitsMillimetres, "MM", kRulerMillimetres, 36, 10},
               {kUnitsInches, "英寸", kRulerInches, 36, 10 / 25.4}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    form->SetUnits(c.Units);
    EXPECT_EQ(form->StatusPanels[0]->text(), Utf8(c.Text));
    EXPECT_EQ(form->RsRulerTop->UnitsValue, c.RulerUnits);
    EXPECT_EQ(form->RsRulerLeft->UnitsValue, c.RulerUnits);
    EXPECT_EQ(form->RsRulerCornerTop->UnitsValue, c.RulerUnits);
    EXPECT_NEAR(form->PixelsToUnits(c.Pixels), c.Shown, 1e-9);
    EXPECT_NEAR(form->UnitsToPixels(c.Shown), c.Pixels, 1e-9);
  }
  // A double click cycles the units only after a press within the first 75
  // pixels of the status bar.
  form->SetUnits(kUnitsPixels);
  // The double click gets no position of its own; it goes by the last press. 120 is too far right
  // and leaves the units alone, while 74 is the last pixel that counts.
  form->StatusBar1MouseDown(120);
  form->StatusBar1DblClick();
  EXPECT_EQ(form->Units, kUnitsPixels);
  for (int want : {kUnitsMillimetres, kUnitsInches, kUnitsPixels}) {
    form->StatusBar1MouseDown(74);
    form->StatusBar1DblClick();
    EXPECT_EQ(form->Units, want);
  }
}

TEST_F(DesignerWindow, CloseQuestion) {
  struct TCase {
    const char* Name;
    bool Modified;
    int Answer;        // 0: no question expected
    bool SaveSucceeds;
    bool MayClose;
    // What the query leaves in the form: No sets mrCancel, while Yes leaves mrNone even after a
    // good save.
    int ModalResult;
  } cases[] = {
      {"unmodified asks nothing", false, 0, true, true, mrNone},
      {"No closes with Cancel", true, IDNO, true, true, mrCancel},
      {"Cancel stays", true, IDCANCEL, true, false, mrNone},
      {"Yes saves and closes", true, IDYES, true, true, mrNone},
      {"Yes with a failed save stays", true, IDYES, false, false, mrNone},
  };
  TvrDesigner component;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int saves = 0;
    // The handler's last argument decides the outcome: with saved left false the window must stay
    // open. The lambda holds this pass's counter and case by reference, so it is set anew in each
    // pass.
    component.OnSaveReport = [&](TvrReport* r, AnsiString& name, bool saveAs, bool& saved) {
      EXPECT_EQ(r, report.get());
      EXPECT_EQ(name, "reports/orders.lrf");
      EXPECT_FALSE(saveAs);
      ++saves;
      saved = c.SaveSucceeds;
    };
    report->FileName = "reports/orders.lrf";
    Open();
    form->SetModified(c.Modified);
    // Asked keeps growing over the passes; clearing it makes the count and index 0 below refer to
    // this case alone.
    asked->Asked.clear();
    // Queued only when a question is due, so that no unused answer is left over for the next case.
    if (c.Answer) asked->Answers.push_back({c.Answer, ""});
    EXPECT_EQ(form->FormCloseQuery(), c.MayClose);
    EXPECT_EQ(form->ModalResult, c.ModalResult);
    ASSERT_EQ(asked->Asked.size(), c.Answer ? 1u : 0u);
    if (c.Answer) {
      // The box gets its text in code page 936, hence the conversion. It names the file without
      // its folder, though the save handler receives the whole path.
      EXPECT_EQ(Cp936ToUtf8(asked->Asked[0].Text), "保存变动 到 orders.lrf?");
      EXPECT_EQ(Cp936ToUtf8(asked->Asked[0].Caption), "确认");
      EXPECT_EQ(asked->Asked[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    EXPECT_EQ(saves, c.Answer == IDYES ? 1 : 0);
    form.reset();
    Engine().CurDesigner = nullptr;
  }
  // No question when the component or the restriction says so.
  Open();
  form->SetModified(true);
  asked->Asked.clear();
  component.CloseQuery = false;
  EXPECT_TRUE(form->FormCloseQuery());
  component.CloseQuery = true;
  DesignerRestrictions() |= drNoSave;
  EXPECT_TRUE(form->FormCloseQuery());
  // The restrictions are reached by reference and are not part of the form, so the added flag is
  // taken out again by hand.
  DesignerRestrictions() = kDesignRunRestrictions;
  EXPECT_TRUE(asked->Asked.empty());
}

TEST_F(DesignerWindow, InsertExpressionBrackets) {
  struct TCase {
    const char* Entered;
    const char* Returned;
  } cases[] = {
      {"", ""},
      {"Date", "[Date]"},
      {"[Date]", "[Date]"},
      {"[A] + [B]", "[[A] + [B]]"},
      {"[Date", "[[Date]"},
      {"Date]", "[Date]]"},
  };
  // Text is wrapped unless it is empty or already one bracketed whole. "[A] + [B]" begins and ends
  // with brackets but holds a second "[", so it gets an outer pair; a lone bracket does not count
  // as a pair, and "[Date" becomes "[[Date]".
  for (const TCase& c : cases) EXPECT_EQ(TDesignerForm::BracketExpression(c.Entered), c.Returned) << c.Entered;
  // A "[" past character 256 does not count.
  const AnsiString longOne = "[" + AnsiString(300, 'x') + "[y]";
  // The second "[" is character 302, after one bracket and 300 letters, so the text passes for a
  // single bracketed whole and comes back unchanged.
  EXPECT_EQ(TDesignerForm::BracketExpression(longOne), longOne);
  // Through the expression builder itself.
  Open();
  // Arranged beforehand, because InsertExpression returns only once the builder has closed.
  // Accepting yields the bracketed text; rejecting yields an empty string, whatever was typed.
  WhenShown<TvrExprForm>([](TvrExprForm& f) {
    f.SetExprText("Sum(Amount)");
    f.accept();
  });
  EXPECT_EQ(form->InsertExpression(), "[Sum(Amount)]");
  WhenShown<TvrExprForm>([](TvrExprForm& f) {
    f.SetExprText("Sum(Amount)");
    f.reject();
  });
  EXPECT_EQ(form->InsertExpression(), "");
}

TEST_F(DesignerWindow, SelectObjectTakesOnlyPagesThatExist) {
  TvrMemoView* m = Memo("Memo1", 10, 10, 50, 20);
  report->Pages.Add();
  Open();
  struct TCase {
    const char* Name;
    // Page names count from 1 and indexes from 0, so with two pages Page2 gives index 1, and
    // Page0, Page3 and Page99 change nothing. Page1 comes after Page2 so that it has to switch
    // back.
    int PageAfter;
  } cases[] = {{"Page99", 0}, {"Page0", 0}, {"Page3", 0}, {"Page2", 1}, {"Page1", 0}};
  for (const TCase& c : cases) {
    form->SelectObject(c.Name);
    EXPECT_EQ(form->PageIndex, c.PageAfter) << c.Name;
    EXPECT_EQ(form->Page, &report->Pages[c.PageAfter]) << c.Name;
  }
  form->SelectObject("Memo1");
  EXPECT_TRUE(m->Selected);
  EXPECT_EQ(form->FSelectedCount, 1);
  // A page name without a number is the caller's error; the window keeps
  // its state.
  EXPECT_THROW(form->SelectObject("PageX"), EConvertError);
  EXPECT_EQ(form->Page, &report->Pages[0]);
}

TEST_F(DesignerWindow, ShowingAgainKeepsTheRun) {
  TvrMemoView* m = Memo("Memo1", 10, 10, 50, 20);
  Open();
  EXPECT_EQ(form->RunsStarted, 1);
  Select({m});
  // Called before the move, so that the undo step is taken while the object is still in its old
  // place.
  form->BeforeChange();
  m->SetLeft(30);
  form->SetCurPage(0);
  form->hide();
  form->show();  // an embedded window whose page came back
  QApplication::processEvents();
  // A new run would start with no undo steps and an unmodified report, so the checks that follow
  // guard the user's work as well as the counter.
  EXPECT_EQ(form->RunsStarted, 1);
  EXPECT_EQ(form->UndoCount(), 1);
  EXPECT_TRUE(form->IsModified());
  EXPECT_TRUE(form->FileBtn3->isEnabled());
  asked->Answers.push_back({IDCANCEL, ""});
  EXPECT_FALSE(form->FormCloseQuery());  // the changes still meet the question
  EXPECT_EQ(asked->Asked.size(), 1u);
}

TEST_F(DesignerWindow, ModalRunThroughTheEngine) {
  TvrEditorRegistration designerClass;
  RegisterDesignerForm(designerClass);
  TvrMemoView* m = Memo("Memo1", 10, 10, 50, 20);
  int runs = 0;
  // DesignReport blocks until the window closes, so the checks are queued first and run inside its
  // event loop. ExitBClick has to come last: it is what lets the call return.
  QTimer::singleShot(0, [&] {
    TDesignerForm* f = CurDesignerForm();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->ExitB->isHidden());
    EXPECT_EQ(f->Page, page);
    // Copied out now, because the window is no longer there to ask once DesignReport has returned.
    runs = f->RunsStarted;
    f->ExitBClick();
  });
  EXPECT_EQ(report->DesignReport(), mrOk);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Engine().CurDesigner, nullptr);
  (void)m;
}

TEST_F(DesignerWindow, EmbeddedRunStaysOneRun) {
  TvrEditorRegistration designerClass;
  RegisterDesignerForm(designerClass);
  Memo("Memo1", 10, 10, 50, 20);
  QWidget host;
  host.resize(900, 600);
  host.show();
  TQtHostControl control(&host);
  // Unlike the modal run, this returns with the window still open, and the exit button is hidden
  // because the host decides when to close.
  report->DesignReportInControl(control);
  TDesignerForm* f = CurDesignerForm();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->parentWidget(), &host);
  EXPECT_TRUE(f->ExitB->isHidden());
  QApplication::processEvents();
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->RunsStarted, 1);
  f->SetModified(true);
  host.hide();  // the host's page goes away and comes back
  host.show();
  QApplication::processEvents();
  EXPECT_EQ(f->RunsStarted, 1);
  EXPECT_TRUE(f->IsModified());
  const std::string shot = ShotPath("designer-embedded");
  EXPECT_TRUE(host.grab().save(QString::fromStdString(shot), "PNG"));
  // The fixture's form was never set here, so TearDown would not end this window; it is closed
  // through the control while the host still exists.
  control.Close(f);
  Engine().CurDesigner = nullptr;
}

TEST_F(DesignerWindow, DialogPageForm) {
  TvrPage& dialog = report->Pages.Add();
  dialog.PageType = ptDialogPage;
  dialog.Caption = "Ask";
  dialog.Color = RGB(200, 220, 240);
  Open();
  EXPECT_FALSE(form->OB2->isHidden());
  form->SetCurPage(1);
  ASSERT_TRUE(form->DialogForm);
  // A window of its own although it has a parent, so its geometry is in screen coordinates, not
  // the designer's.
  EXPECT_TRUE(form->DialogForm->isWindow());
  EXPECT_EQ(form->DialogForm->parentWidget(), static_cast<QWidget*>(form.get()));  // owned: stays above
  EXPECT_EQ(form->DialogForm->windowTitle(), "Ask");
  EXPECT_EQ(form->DialogForm->geometry(), QRect(220, 120, 380, 300));
  EXPECT_TRUE(form->OB2->isHidden());  // the palette is in its dialog state
  // Placing the form on opening must not count as an edit, although a later change of its geometry
  // does and is written back to the page.
  EXPECT_FALSE(form->IsModified());
  form->DialogForm->setGeometry(240, 130, 400, 310);
  EXPECT_TRUE(form->IsModified());
  EXPECT_EQ(dialog.DialogLeft, 240);
  EXPECT_EQ(dialog.DialogWidth, 400);
  EXPECT_EQ(form->PageView->size(), form->DialogForm->size());  // the surface fills the form
  EXPECT_TRUE(form->DialogForm->grab().save(QString::fromStdString(ShotPath("designer-dialog-page")), "PNG"));
  // Only a change of page takes the form away, as the next step shows; a refused close leaves it
  // in place.
  EXPECT_FALSE(form->DialogForm->close());  // it refuses to close
  form->SetCurPage(0);
  EXPECT_FALSE(form->DialogForm);
  EXPECT_FALSE(form->OB2->isHidden());
}

TEST_F(DesignerWindow, SizeAndWidthLists) {
  Open();
  QStringList sizes, widths;
  for (int i = 0; i < form->C3->count(); ++i) sizes << form->C3->itemText(i);
  for (int i = 0; i < form->C4->count(); ++i) widths << form->C4->itemText(i);
  EXPECT_EQ(sizes.join(" "), "5 6 7 8 9 10 11 12 14 16 18 20 22 24 26 28 36 48 72");
  // The widths are texts with a decimal comma, "0,1" being a tenth; the spaces come from the join.
  EXPECT_EQ(widths.join(" "), "0,1 0,5 1 1,5 2 3 4 5 6 7 8 9 10");
  EXPECT_GT(form->C2->count(), 0);
  // New objects take Arial when the font list has it, else its first face.
  const bool arial = form->C2->findText("Arial") >= 0;
  // Installed fonts differ between machines, so the expected name is worked out from the list
  // itself.
  EXPECT_EQ(RememberedFormatting().LastFontName, arial ? AnsiString("Arial") : form->C2->ItemName(0));
  EXPECT_EQ(RememberedFormatting().LastFontSize, 10);
}

TEST_F(DesignerWindow, OneTextEditorOfTheKindAsked) {
  Open();
  // Open stored SyntaxHighlight as false, hence the plain editor first; the swap must change the
  // flag and the editor object together.
  EXPECT_FALSE(form->SyntaxHighlight);
  EXPECT_TRUE(dynamic_cast<TvrEditorForm1*>(form->MemoEditor.get()));
  form->SwapMemoEditor();
  EXPECT_TRUE(form->SyntaxHighlight);
  EXPECT_TRUE(dynamic_cast<TvrEditorForm*>(form->MemoEditor.get()));
}

TEST_F(DesignerWindow, TheEngineForgetsThePageWhenTheWindowGoes) {
  Open();
  EXPECT_EQ(Engine().DesignerPageLink, page);
  // The test clears only CurDesigner itself, so the two page links can become null only through
  // the form's own end. The report and its page are still alive here.
  form.reset();
  Engine().CurDesigner = nullptr;
  EXPECT_EQ(Engine().DesignerPageLink, nullptr);
  EXPECT_EQ(Engine().CurPage, nullptr);
}

TEST_F(DesignerWindow, DefaultObjectSize) {
  Open();
  struct TCase {
    // Widths are whole grid steps: 12 * 8 = 96 and 6 * 18 = 108. Height depends on grid and font
    // size: with grid 8, sizes 14 and 16 give 24 but 10 and 17 give 20; with grid 18, size 10
    // gives 18 and size 12 gives 20.
    int Grid, FontSize, Width, Height;
  } cases[] = {{8, 10, 96, 20}, {18, 10, 108, 18}, {18, 12, 108, 20}, {8, 14, 96, 24}, {8, 16, 96, 24}, {8, 17, 96, 20}};
  for (const TCase& c : cases) {
    form->SetGridSize(c.Grid);
    RememberedFormatting().LastFontSize = c.FontSize;
    int w = 0, h = 0;
    form->DefaultObjectSize(w, h);
    EXPECT_EQ(w, c.Width) << c.Grid << "/" << c.FontSize;
    EXPECT_EQ(h, c.Height) << c.Grid << "/" << c.FontSize;
  }
  // The remembered formatting outlives the window, so the size goes back to the 10 that a newly
  // opened designer is expected to have.
  RememberedFormatting().LastFontSize = 10;
}

// A sample report's first page, selected objects and all, for a person to
// look at.
TEST_F(DesignerWindow, PictureOfASampleReport) {
  const std::string file = std::string(VESSA_SAMPLE_REPORTS) + "/customer-orders.lrf";
  ASSERT_TRUE(report->LoadFromFile(file)) << file;
  // Loading brings in the file's own pages, so the fixture's pointer is set again before Open and
  // the selection use it.
  page = &report->Pages[0];
  Open(true);
  form->resize(1100, 800);
  QApplication::processEvents();
  // An assertion rather than an expectation, because the next line indexes the last two objects
  // and must not run on a shorter list.
  ASSERT_GT(page->ObjectList.Count(), 2);
  Select({page->ObjectList[page->ObjectList.Count() - 1], page->ObjectList[page->ObjectList.Count() - 2]});
  const std::string shot = ShotPath("designer-window");
  EXPECT_TRUE(form->grab().save(QString::fromStdString(shot), "PNG"));
  // The second picture is the page surface's own buffer, without the window around it.
  EXPECT_TRUE(form->PageView->Buffer().save(QString::fromStdString(ShotPath("designer-surface")), "PNG"));
}

}  // namespace
}  // namespace vr::testing
