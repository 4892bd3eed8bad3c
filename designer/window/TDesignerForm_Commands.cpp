// The designer window's commands on the report as a whole and on its pages:
// new report, open, save as, preview, variables, report and page options,
// adding and deleting pages, and moving a page by dragging its tab. Every
// command that deletes or moves pages keeps the page indexes of the
// subreport objects right.
//
// Saving normally goes to the host (the save target the window was made
// with); the window writes files itself only when it was given none. A load
// or save that fails is reported and leaves the window's file name and the
// report as they were.
#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>

#include <algorithm>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/window/TDesignerForm.h"
#include "designer/dialogs/TInsFieldsForm.h"
#include "designer/tools/TInspForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/tools/TvrDictForm.h"
#include "designer/dialogs/TvrDocOptForm.h"
#include "designer/dialogs/TvrPgoptForm.h"
#include "designer/dialogs/TvrTemplNewForm.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrCompositeReport.h"
#include "engine/TvrPage.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "engine/TvrSubReportView.h"
#include "output/forms/TvrToolBar.h"
#include "platform/graphics/TBitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

constexpr int kTextFormFilter = 55213, kTextTemplateFilter = 55214, kTextDictionaryFilter = 55215,
              kTextXmlFormFilter = 55481;
// The save dialog's filters, in order, and the extension each writes.
enum TSaveFilter { sfTemplate = 1, sfXml = 2, sfTemplateWithPicture = 3, sfDictionary = 4 };
// Indexed by TSaveFilter, so the order here, in the enum and in SaveFilter() must stay the same.
// Slot 0 is filler, because filter indexes start at 1: filter 3 gives ".lrt".
constexpr const char* kSaveExtensions[5] = {"", ".lrf", ".lr3", ".lrt", ".lrd"};

// The dictionary pair has to stay second, since FileBtn2Click takes FilterIndex 2 as "load a
// dictionary" and anything else as a report.
AnsiString OpenFilter() {
  return LoadLocaleStr(kTextFormFilter) + " (*.lrf)|*.lrf|" + LoadLocaleStr(kTextDictionaryFilter) + " (*.lrd)|*.lrd";
}

AnsiString SaveFilter() {
  return LoadLocaleStr(kTextFormFilter) + " (*.lrf)|*.lrf|" + LoadLocaleStr(kTextXmlFormFilter) + " (*.lr3)|*.lr3|" +
         LoadLocaleStr(kTextTemplateFilter) + " (*.lrt)|*.lrt|" + LoadLocaleStr(kTextDictionaryFilter) +
         " (*.lrd)|*.lrd";
}

// "Caption|pattern|Caption|pattern" as the platform's file dialog lists it.
QStringList QtFilters(const AnsiString& filter) {
  // Splitting "A (*.lrf)|*.lrf|B (*.lrd)|*.lrd" gives four parts, and parts 0 and 2 are kept. The
  // bare patterns can be dropped because Qt reads the pattern from the parentheses in the caption.
  // A last caption without its pattern is left out.
  const QStringList parts = ToQString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i];
  return out;
}

// The choice goes both ways: its file name and filter index preset the dialog, and an accepted
// dialog overwrites them. On Cancel the function returns false and leaves the choice as it was.
bool RunFileDialog(QWidget* parent, bool save, const AnsiString& filter, const AnsiString& folder,
                   TDesignerForm::TFileChoice& choice) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = QtFilters(filter);
  dialog.setNameFilters(filters);
  // The index counts from 1, as in the filter string, while the list counts from 0. An index
  // outside the list leaves the filter Qt selects by itself.
  if (choice.FilterIndex >= 1 && choice.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[choice.FilterIndex - 1]);
  if (!folder.empty()) dialog.setDirectory(ToQString(folder));
  // The folder is cut off the suggested name, so the folder argument decides where the dialog
  // starts.
  if (save && !choice.FileName.empty()) dialog.selectFile(ToQString(ExtractFileName(choice.FileName)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  choice.FileName = FromQString(dialog.selectedFiles().front());
  // A filter that is not found gives -1 and so becomes 0, which stands for no filter; N20Click
  // clamps that value before it uses it.
  choice.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return true;
}

// The page-tab row's mouse: the right button opens the tab menu, a left
// press then a move drags the tab, and the release over a tab drops it.
class TTabDragFilter : public QObject {
 public:
  // The form is also the filter's QObject parent and deletes it, so form_ stays valid for as long
  // as the filter lives.
  explicit TTabDragFilter(TDesignerForm* form) : QObject(form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    auto* tabs = qobject_cast<QTabBar*>(watched);
    if (!tabs) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // The press arms the drag but is passed on, so the tab bar still handles it as a normal
        // click. moved_ keeps that click apart from a drag: without a move in between, the release
        // drops nothing.
        if (m->button() == Qt::LeftButton) {
          form_->TabDragging = 1;
          moved_ = false;
        }
        return false;
      }
      case QEvent::MouseMove:
        if (form_->TabDragging) {
          moved_ = true;
          tabs->setCursor(Qt::DragMoveCursor);
        }
        // While a drag is armed the moves are kept from the tab bar; otherwise they pass through.
        return form_->TabDragging != 0;
      case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Worked out before the two flags are cleared, because it depends on both. The flags and
        // the cursor are reset on the release of whichever button, so no drag outlives it.
        const bool drop = form_->TabDragging && moved_ && m->button() == Qt::LeftButton;
        form_->TabDragging = 0;
        moved_ = false;
        tabs->unsetCursor();
        if (drop) {
          // tabAt gives -1 beside the tabs, and then the drag ends without moving a page.
          const int target = tabs->tabAt(m->position().toPoint());
          if (target >= 0) form_->Tab1DragDrop(target);
          return true;
        }
        return false;
      }
      default: return false;
    }
  }

 private:
  TDesignerForm* form_;
  bool moved_ = false;
};

}  // namespace

// Run this once the bar buttons and Tab1 exist: they are used without a test, while a menu item
// may be null and is then skipped.
void TDesignerForm::ConnectReportCommands() {
  FileBtn1->OnClick = [this](TvrSpeedButton*) { FileBtn1Click(); };
  FileBtn2->OnClick = [this](TvrSpeedButton*) { FileBtn2Click(); };
  FileBtn4->OnClick = [this](TvrSpeedButton*) { FileBtn4Click(); };
  PgB1->OnClick = [this](TvrSpeedButton*) { PgB1Click(); };
  PgB2->OnClick = [this](TvrSpeedButton*) { PgB2Click(); };
  PgB3->OnClick = [this](TvrSpeedButton*) { PgB3Click(); };
  PgB4->OnClick = [this](TvrSpeedButton*) { PgB4Click(); };
  const std::pair<QAction*, void (TDesignerForm::*)()> items[] = {
      {N39, &TDesignerForm::FileBtn4Click}, {N42, &TDesignerForm::N42Click}, {N8, &TDesignerForm::N8Click},
      {N25, &TDesignerForm::PgB3Click},     {N44, &TDesignerForm::PgB3Click}, {N29, &TDesignerForm::PgB1Click},
      {N41, &TDesignerForm::PgB1Click},     {N30, &TDesignerForm::PgB2Click}, {N43, &TDesignerForm::PgB2Click}};
  // The init capture copies the member pointer into the lambda, which outlives the loop and its
  // bindings.
  for (auto [action, handler] : items)
    if (action) connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
  Tab1->installEventFilter(new TTabDragFilter(this));
  // The commands reach the file dialogs through these two members, so a function assigned later
  // replaces the platform dialog without a change to the commands.
  OpenFileDialog = [this](const AnsiString& filter, const AnsiString& folder, TFileChoice& choice) {
    return RunFileDialog(this, false, filter, folder, choice);
  };
  SaveFileDialog = [this](const AnsiString& filter, const AnsiString& folder, TFileChoice& choice) {
    return RunFileDialog(this, true, filter, folder, choice);
  };
}

// ---- the report ---------------------------------------------------------------------

bool TDesignerForm::SaveChangesQuestion() {
  // True means the caller may throw the present report away: nothing was changed, the answer was
  // No, or the answer was Yes and the save succeeded. A Yes whose save fails or is given up
  // returns false, so the caller stops and the changes are kept.
  if (!Modified) return true;
  const AnsiString text =
      LoadLocaleStr(kTextSaveChanges) + " " + LoadLocaleStr(kTextTo) + " " + ExtractFileName(FileName) + "?";
  const int answer = UiService().MessageBox(text, LoadLocaleStr(kTextConfirm), MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    FileBtn3Click();
    return LastSaveOK;
  }
  return true;
}

void TDesignerForm::FileBtn1Click() {
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoNewReport)) return;
  if (!SaveChangesQuestion()) return;
  // The undo and redo steps belong to the report that is about to be emptied, so they go before
  // its contents do.
  ClearUndo();
  ClearRedo();
  report->Clear();
  // The page has to exist before SetCurPage(0) can show it.
  report->Pages.Add();
  SetCurPage(0);
  SetFileName(LoadLocaleStr(kTextUntitledReport));
  // An untouched new report counts as unmodified, so the next New or Open asks no question;
  // ChangedSinceOpened records the replacement separately.
  SetModified(false);
  ChangedSinceOpened = true;
}

void TDesignerForm::FileBtn2Click() {
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoOpenReport)) return;
  if (!SaveChangesQuestion()) return;
  // The load replaces the pages the view draws from, so drawing stays off until the load has
  // ended. The error path and the normal path both have to switch it on again.
  PageView->DrawSuspended = true;
  bool opened = false;
  AnsiString name = FileName;
  // What the report was, for a load that fails half way.
  TMemoryStream before;
  report->SaveToStream(before);
  try {
    if (DesignerComponent() && DesignerComponent()->OnLoadReport) {
      // Set before the call, so a handler that leaves the flag alone counts as having opened a
      // report. The handler may also change the name, which becomes the window's file name below.
      opened = true;
      DesignerComponent()->OnLoadReport(report, name, opened);
    } else {
      TFileChoice choice;
      const AnsiString folder = DesignerComponent() ? DesignerComponent()->OpenDir : AnsiString();
      if (OpenFileDialog && OpenFileDialog(OpenFilter(), folder, choice)) {
        name = choice.FileName;
        // A dictionary replaces no report: opened stays false, so the window keeps its file name,
        // its undo steps and its page, and the page is just redrawn.
        if (choice.FilterIndex == 2) {
          report->Dictionary.LoadFromFile(name);
        } else {
          // A false result is turned into an exception so that it takes the same way back as a
          // load that throws.
          if (!report->LoadFromFile(name)) throw Exception("Cannot open the report " + name);
          opened = true;
        }
      }
    }
  } catch (const std::exception& e) {
    opened = false;
    // Writing left the position at the end of the stream, so it is rewound before the report is
    // read back.
    before.SetPosition(0);
    report->LoadFromStream(before);
    PageView->DrawSuspended = false;
    // The restored report has new page objects, so the page is looked up again by its index, held
    // within the page count.
    SetCurPage(std::min(PageIndex, report->Pages.Count() - 1));
    UiService().ShowError(LoadLocaleStr(kTextConfirm), e.what());
    return;
  }
  PageView->DrawSuspended = false;
  if (!opened) {
    RedrawPage();
    return;
  }
  ClearUndo();
  ClearRedo();
  SetFileName(name);
  SetModified(false);
  ChangedSinceOpened = true;
  SetCurPage(0);
}

void TDesignerForm::N20Click() {
  // Cleared first, so each early return below reads as "not saved" to SaveChangesQuestion and
  // other callers that look at the flag.
  LastSaveOK = false;
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoSave)) return;
  try {
    if (SaveTarget_) {
      AnsiString name = FileName;
      // The save target has to clear this flag to report a refusal. It may also change the name,
      // which the window takes over after a successful save.
      bool saved = true;
      SaveTarget_(report, name, true, saved);
      if (saved) {
        SetFileName(name);
        LastSaveOK = true;
      }
    } else {
      TFileChoice choice;
      choice.FileName = FileName;
      choice.FilterIndex = sfTemplate;
      const AnsiString folder = DesignerComponent() ? DesignerComponent()->SaveDir : AnsiString();
      if (!SaveFileDialog || !SaveFileDialog(SaveFilter(), folder, choice)) return;
      // Keeps the index inside kSaveExtensions: a 0 from the dialog becomes 1, and the report is
      // written as .lrf.
      const int filter = std::clamp(choice.FilterIndex, 1, 4);
      // The extension written is the one the chosen filter shows.
      AnsiString name = ChangeFileExt(choice.FileName, kSaveExtensions[filter]);
      switch (filter) {
        case sfTemplate:
          report->SaveToFile(name);
          SetFileName(name);
          LastSaveOK = true;
          break;
        case sfXml:
          report->SaveToLr3File(name);
          SetFileName(name);
          LastSaveOK = true;
          break;
        case sfTemplateWithPicture: {
          const AnsiString dir = DesignerComponent() ? DesignerComponent()->TemplateDir : AnsiString();
          // A set template folder wins over the folder picked in the dialog; just the file name is
          // taken from the choice.
          if (!dir.empty()) name = IncludeTrailingPathDelimiter(dir) + ExtractFileName(name);
          TStringList description;
          TBitmap picture;
          bool described = false;
          if (TemplateForm) {
            described = TemplateForm(description, picture);
          } else {
            TvrTemplNewForm form(this);
            described = form.exec() == QDialog::Accepted;
            if (described) {
              description = form.Description();
              picture = form.Image1;
            }
          }
          // Cancel in the description dialog writes nothing and leaves LastSaveOK false. A written
          // template does not become the window's file, as SetFileName is not called here.
          if (described) {
            report->SaveTemplate(name, description, picture);
            LastSaveOK = true;
          }
          break;
        }
        // The dictionary is one part of the report, so LastSaveOK stays false and the report still
        // counts as modified.
        case sfDictionary: report->Dictionary.SaveToFile(name); break;
      }
    }
  } catch (const std::exception& e) {
    LastSaveOK = false;
    UiService().ShowError(LoadLocaleStr(kTextConfirm), e.what());
  }
  if (LastSaveOK) SetModified(false);
}

void TDesignerForm::FileBtn4Click() {
  TvrReport* report = Report();
  if (!report || dynamic_cast<TvrCompositeReport*>(report) || (DesignerRestrictions() & drNoPreview)) return;
  // Kept to be put back afterwards. The preview is forced to be modal because the code below
  // restores the designer as soon as ShowPreparedReport returns, which must not happen while the
  // preview is open.
  const bool modal = report->ModalPreview;
  report->ModalPreview = true;
  QApplication::processEvents();
  UnselectAll();
  RedrawPage();
  // With no current page, the commands that test Page, such as DoClick and PgB3Click, do nothing
  // during the build. PageIndex keeps its value, and SetCurPage finds the page again from it.
  Page = nullptr;
  PageView->DrawSuspended = true;
  // The inspector shows nothing and takes no edit while the preview runs:
  // its rows are the designer's page, which the build does not show.
  if (InspectorForm) {
    InspectorForm->Locked = true;
    InspectorForm->ItemsChanged();
  }
  try {
    // A false result shows no preview and no message; the designer is then restored as after a
    // normal run.
    if (report->PrepareReport()) {
      if (report->Preview) report->Preview->ClearPages();
      report->ShowPreparedReport();
    }
  } catch (const std::exception& e) {
    UiService().ShowError(LoadLocaleStr(kTextConfirm), e.what());
  }
  // Reached after success and after a reported error alike, because the handler above does not
  // return.
  report->ModalPreview = modal;
  PageView->DrawSuspended = false;
  if (InspectorForm) InspectorForm->Locked = false;
  SetCurPage(std::min(PageIndex, report->Pages.Count() - 1));
  // Comes after the inspector is unlocked and the page is back, so the bars and the inspector fill
  // from the real selection again.
  SelectionChanged();
  if (DesignerComponent() && DesignerComponent()->OnShow) DesignerComponent()->OnShow(this);
  unsetCursor();
}

void TDesignerForm::N42Click() {
  if (!Report()) return;
  bool changed = false;
  if (DictionaryForm) {
    changed = DictionaryForm();
  } else {
    TvrDictForm form(this);
    form.Report = Report();
    changed = form.exec() == QDialog::Accepted;
  }
  if (!changed) return;
  // The field lists are refreshed after an accepted change to the dictionary, if that tool exists.
  if (InsFieldsTool()) InsFieldsTool()->RefreshLists();
  SetModified(true);
}

void TDesignerForm::N8Click() {
  if (!Report()) return;
  if (ReportOptionsForm ? ReportOptionsForm() : ShowReportOptions(*this)) SetModified(true);
  // Runs after Cancel too, so the current page is set up afresh either way.
  SetCurPage(PageIndex);
}

// ---- pages --------------------------------------------------------------------------

void TDesignerForm::PgB3Click() {
  // Serves as this command's result: AddPage reads it to learn whether the options were accepted,
  // and it turns true at the very end.
  LastSaveOK = false;
  if (!BoundToReport || !Page) return;
  // With drNoPageOptions the dialog can still be opened, but its outcome is dropped: store is
  // tested last, after the dialog has run.
  const bool store = !(DesignerRestrictions() & drNoPageOptions);
  if (!PageOptionsForm && PageOptionsDialog) {
    PageOptionsDialog();
    return;
  }
  if (!(PageOptionsForm ? PageOptionsForm(*Page, store) : ShowPageOptions(*this)) || !store) return;
  SetModified(true);
  LastSaveOK = true;
  SetCurPage(PageIndex);
}

void TDesignerForm::PgB1Click() {
  ResetSelection();
  AddPage();
}

void TDesignerForm::AddPage() {
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoAddPage)) return;
  // PgB3Click works on Page, so the new page is made current before the dialog opens. PageIndex
  // still names the old page, which is where Cancel returns to.
  Page = &report->Pages.Add();
  const int added = report->Pages.Count() - 1;
  // The new page takes its options from the page options dialog; Cancel
  // takes it away again.
  bool confirmed = true;
  // With just PageOptionsDialog set, PgB3Click would report no result, so the page is then added
  // without asking.
  if (PageOptionsForm || !PageOptionsDialog) {
    PgB3Click();
    confirmed = LastSaveOK;
  }
  if (confirmed) {
    SetModified(true);
    // PgB3Click has just shown PageIndex, still the old page, so the new one is selected by its
    // own index.
    SetCurPage(added);
  } else {
    report->Pages.Delete(added);
    SetCurPage(PageIndex);
  }
}

void TDesignerForm::PgB4Click() {
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoAddPage)) return;
  Page = &report->Pages.Add();
  // Set before SetCurPage, so the page is already a dialog page when it is first shown.
  Page->PageType = ptDialogPage;
  SetModified(true);
  SetCurPage(report->Pages.Count() - 1);
}

void TDesignerForm::PgB2Click() {
  TvrReport* report = Report();
  // The last page cannot be deleted from here; DeletePage itself would empty it instead.
  if (!report || report->Pages.Count() <= 1) return;
  if (UiService().MessageBox(LoadLocaleStr(kTextDeletePageQuestion), LoadLocaleStr(kTextConfirm),
                             MB_YESNO | MB_ICONQUESTION) == IDYES)
    DeletePage(PageIndex);
}

void TDesignerForm::DeletePage(int index) {
  TvrReport* report = Report();
  if (!report || (DesignerRestrictions() & drNoDeletePage)) return;
  SetModified(true);
  if (index >= 0 && index < report->Pages.Count()) {
    if (report->Pages.Count() > 1) {
      ResetSelection();
      // Delete removes the object Page points to, so the pointer is dropped first; SetCurPage(0)
      // sets it again.
      Page = nullptr;
      report->Pages.Delete(index);
      // The subreports that showed the page go; those above it move down.
      for (int p = 0; p < report->Pages.Count(); ++p) {
        TvrPage& page = report->Pages[p];
        // Runs backwards because DeleteObject closes the gap, and a forward loop would skip the
        // object after it. With page 1 deleted, a subreport showing page 1 goes, one showing 3 now
        // shows 2, and one showing 0 stays.
        for (int i = page.ObjectList.Count() - 1; i >= 0; --i) {
          auto* sub = dynamic_cast<TvrSubReportView*>(page.ObjectList[i]);
          if (!sub) continue;
          if (sub->SubPage == index) page.DeleteObject(i);
          else if (sub->SubPage > index) --sub->SubPage;
        }
      }
      FillPageTabs();
      SetCurPage(0);
    } else {
      // The only page stays in the report and merely loses its objects.
      ResetSelection();
      report->Pages[index].ClearObjects();
      RedrawPage();
    }
  }
  ClearUndo();
  ClearRedo();
  EnableCommands();
}

void TDesignerForm::RetargetSubreports(int from, int to) {
  TvrReport* report = Report();
  if (!report) return;
  // Covers the subreports on all pages. If some already point to the new index, the two groups can
  // no longer be told apart, so callers must free that index first.
  for (int p = 0; p < report->Pages.Count(); ++p) {
    TReportObjectList& objects = report->Pages[p].ObjectList;
    for (int i = 0; i < objects.Count(); ++i)
      if (auto* sub = dynamic_cast<TvrSubReportView*>(objects[i]); sub && sub->SubPage == from) sub->SubPage = to;
  }
}

void TDesignerForm::Tab1DragDrop(int target) {
  TvrReport* report = Report();
  if (!report || target < 0 || target >= report->Pages.Count()) return;
  const int p = PageIndex;
  // Parks the moved page's subreports on -1, which is no page index, so the shifts below cannot
  // catch them.
  RetargetSubreports(p, -1);
  // Each shift moves into the index just freed, so the loop direction matters. Moving page 1 to 3
  // runs 1 to -1, 2 to 1, 3 to 2, then -1 to 3. Moving 3 to 1 runs 3 to -1, 2 to 3, 1 to 2, then
  // -1 to 1.
  if (target > p)
    for (int i = p + 1; i <= target; ++i) RetargetSubreports(i, i - 1);
  else
    for (int i = p - 1; i >= target; --i) RetargetSubreports(i, i + 1);
  RetargetSubreports(-1, target);
  report->Pages.Move(p, target);
  PageIndex = target;
  Page = report->Pages.Pages(target);
  FillPageTabs();
  {
    // Selecting the tab in code would send the tab bar's change signal; it is blocked because the
    // page is set directly by SetCurPage below.
    const QSignalBlocker block(Tab1);
    Tab1->setCurrentIndex(target);
  }
  ClearUndo();
  ClearRedo();
  SetModified(true);
  SetCurPage(target);
  RedrawPage();
}

}  // namespace vr
