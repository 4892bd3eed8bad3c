// The report designer in the main window's design page, driven as a
// developer drives it: a report of the sample project chosen in the report
// list, its design page opened (the designer embedded there through the
// design library's bridge), objects inserted with the tool buttons and the
// mouse on the page surface, undo and redo, cut and paste, saved with the
// designer's save button; the report chosen again, designed again: the
// changes are there. Unsaved changes are asked about once when the designer
// closes, also after the design page was left and came back.
// Pictures of each step go to <build>/designer-app/shots.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabWidget>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "designer-app/tests/DesignPageCase.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "output/forms/TvrSpeedButton.h"

using namespace vr;
using namespace vr::testing;

namespace {

using DesignPageEndToEnd = DesignPageCase;

// The whole round: insert, undo and redo, cut and paste, save, close, open
// again.
TEST_F(DesignPageEndToEnd, DesignSaveCloseAndDesignAgainKeepsTheChanges) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  QWidget* s = Surface(*designer);
  ASSERT_TRUE(s);
  Shot(w, "design-page-opened");
  TvrPage& page = Page();
  const int texts = Count(page, gtMemo), bands = Count(page, gtBand);

  // A text object by a click with the text tool.
  TModalAnswers answers;
  Press(Button(*designer, "OB2"));
  const QPoint textAt = FreeSpot(page, 200);
  Click(s, textAt);
  ASSERT_EQ(Count(page, gtMemo), texts + 1);
  TvrView* inserted = page.ObjectList[page.ObjectList.Count() - 1];
  const AnsiString insertedName = inserted->Name;
  const QRect insertedAt(inserted->GetLeft(), inserted->GetTop(), inserted->GetWidth(), inserted->GetHeight());
  EXPECT_TRUE(insertedAt.contains(textAt) || insertedAt.topLeft() == textAt)
      << insertedAt.x() << "," << insertedAt.y();

  // A band through the chooser.
  Press(Button(*designer, "OB3"));
  Click(s, FreeSpot(page, insertedAt.bottom() + 24));
  EXPECT_TRUE(answers.Seen.count("TvrBandTypesForm")) << "the band chooser came up";
  ASSERT_EQ(Count(page, gtBand), bands + 1);
  Shot(w, "design-page-inserted");

  // Undo takes the band away, redo brings it back, undo again.
  Press(Button(*designer, "UndoB"));
  EXPECT_EQ(Count(page, gtBand), bands);
  EXPECT_EQ(Count(page, gtMemo), texts + 1);
  Press(Button(*designer, "RedoB"));
  EXPECT_EQ(Count(page, gtBand), bands + 1);
  Press(Button(*designer, "UndoB"));
  EXPECT_EQ(Count(page, gtBand), bands);

  // The first text of the report moved with the mouse.
  Press(Button(*designer, "OB1"));
  TvrMemoView* moved = FirstText(page);
  ASSERT_TRUE(moved);
  const AnsiString movedName = moved->Name;
  const QPoint grab(moved->GetLeft() + moved->GetWidth() / 2, moved->GetTop() + moved->GetHeight() / 2);
  const QPoint movedFrom(moved->GetLeft(), moved->GetTop());
  Drag(s, grab, grab + QPoint(40, 24));
  const QPoint movedTo(moved->GetLeft(), moved->GetTop());
  EXPECT_NE(movedTo, movedFrom) << "the drag moved the text";

  // The inserted text cut, and pasted back under its own name.
  Click(s, QPoint(insertedAt.x() + 4, insertedAt.y() + 4));
  Press(Button(*designer, "CutB"));
  EXPECT_EQ(Count(page, gtMemo), texts);
  EXPECT_EQ(page.FindObject(insertedName), nullptr);
  Press(Button(*designer, "PstB"));
  EXPECT_EQ(Count(page, gtMemo), texts + 1);
  EXPECT_NE(page.FindObject(insertedName), nullptr) << "the pasted text keeps its name";
  Shot(w, "design-page-pasted");

  // Saved with the designer's button: the template file holds the changes.
  Press(Button(*designer, "FileBtn3"));
  {
    TvrReport saved;
    ASSERT_TRUE(saved.LoadFromFile(Template("OrdersByCustomer").string()));
    ASSERT_GT(saved.Pages.Count(), 0);
    TvrView* m = saved.Pages[0].FindObject(movedName);
    ASSERT_TRUE(m);
    EXPECT_EQ(QPoint(m->GetLeft(), m->GetTop()), movedTo);
    EXPECT_NE(saved.Pages[0].FindObject(insertedName), nullptr);
    EXPECT_EQ(Count(saved.Pages[0], gtBand), bands);
  }
  Shot(w, "design-page-saved");

  // Another report chosen in the list closes the designer; nothing unsaved,
  // nothing asked.
  w.ReportPageControl->setCurrentWidget(w.VewReportTab);
  SelectReport("CustomerAmounts");
  EXPECT_EQ(Engine().CurDesigner, nullptr) << "the designer closed with the other report";
  EXPECT_EQ(SaveQuestions(), 0);

  // Designed again: the changes are there.
  SelectReport("OrdersByCustomer");
  designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  TvrPage& again = Page();
  TvrView* m = again.FindObject(movedName);
  ASSERT_TRUE(m);
  EXPECT_EQ(QPoint(m->GetLeft(), m->GetTop()), movedTo);
  EXPECT_NE(again.FindObject(insertedName), nullptr);
  EXPECT_EQ(Count(again, gtMemo), texts + 1);
  EXPECT_EQ(Count(again, gtBand), bands);
  Shot(w, "design-page-designed-again");
}

// Unsaved changes survive leaving the design page and coming back, and are
// asked about once when the designer closes: No keeps the file as it was,
// Yes saves.
TEST_F(DesignPageEndToEnd, UnsavedChangesAreAskedAboutOnceWhenTheDesignerCloses) {
  struct TCase {
    int Answer;
    bool Kept;
  } cases[] = {{IDNO, false}, {IDYES, true}};
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Answer == IDYES ? "Yes" : "No");
    SelectReport("OrdersByCustomer");
    QWidget* designer = OpenDesignPage(w);
    ASSERT_TRUE(designer);
    QWidget* s = Surface(*designer);
    TvrPage& page = Page();
    const int texts = Count(page, gtMemo);
    TModalAnswers answers;
    Press(Button(*designer, "OB2"));
    Click(s, FreeSpot(page, 240));
    ASSERT_EQ(Count(page, gtMemo), texts + 1);
    const AnsiString name = page.ObjectList[page.ObjectList.Count() - 1]->Name;

    // The page left and opened again: the same designer, still modified.
    QWidget* first = designer;
    w.ReportPageControl->setCurrentWidget(w.VewReportTab);
    QApplication::processEvents();
    designer = OpenDesignPage(w);
    EXPECT_EQ(designer, first) << "the designer stays while its page is away";
    EXPECT_EQ(Count(Page(), gtMemo), texts + 1);
    EXPECT_TRUE(Button(*designer, "FileBtn3")->isEnabled() && Button(*designer, "FileBtn3")->isVisible())
        << "the save button still offers the unsaved change";
    Shot(w, "design-page-came-back");

    // Closed by choosing another report: one question.
    Ui->Asked.clear();
    Answer(c.Answer);
    w.ReportPageControl->setCurrentWidget(w.VewReportTab);
    SelectReport("CustomerAmounts");
    EXPECT_EQ(Engine().CurDesigner, nullptr);
    EXPECT_EQ(SaveQuestions(), 1);
    // The host closes the designer whatever the answer, so the question
    // offers no Cancel that would seem to keep the changes.
    for (const TUiQuestion& q : Ui->Asked)
      if (q.Text.rfind(LoadLocaleStr(kSaveChangesText), 0) == 0) EXPECT_EQ(q.Flags & 0x0F, MB_YESNO);
    TvrReport saved;
    ASSERT_TRUE(saved.LoadFromFile(Template("OrdersByCustomer").string()));
    EXPECT_EQ(saved.Pages[0].FindObject(name) != nullptr, c.Kept);
  }
}

}  // namespace
