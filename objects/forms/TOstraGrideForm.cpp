// The grid-table object's editor. See TOstraGrideForm.h.
#include "objects/forms/TOstraGrideForm.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "objects/TOstraGrideView.h"
#include "objects/forms/ButtonRow.h"
#include "objects/forms/TFGridInstForm.h"
#include "objects/forms/TRMGridExControl.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
// Texts of the grid's popup menu.
constexpr int kTextMerge = 1871, kTextSplit = 1872, kTextInsert = 1873, kTextDelete = 1874, kTextColumn = 1875,
              kTextRow = 1876, kTextCellKind = 1877, kTextTextCell = 1878, kTextPictureCell = 1879,
              kTextClearBands = 1885;

std::string RecordOf(TOstraGrideView& view) {
  // The stream version is engine-wide state. It is set here and again in Restore, so the record is
  // read back in the format it was written in, whatever was set in between.
  Engine().StreamVersion = kCurrentStreamVersion;
  TMemoryStream s;
  view.SaveToStream(s);
  return s.Bytes();
}
}  // namespace

// The record is taken in the initialiser list, before the body touches the grid's events, so it
// holds the object as the caller passed it.
TOstraGrideForm::TOstraGrideForm(TOstraGrideView& view, QWidget* parent)
    : QDialog(parent), View(view), saved_(RecordOf(view)) {
  setWindowTitle(ToQString(view.Name));
  // A click in the editor's grid is the editor's: the designer's grid
  // control gets its events and its repaint back when the editor goes.
  TRMGridEx& g = view.Grid();
  // Copied before the grid control is made, because that control puts its own handler into
  // OnRepaint.
  savedRepaint_ = g.OnRepaint;
  // The click handlers are swapped for null. The control tests each one before calling it, so
  // clicks made here reach no handler of the designer.
  savedClick_ = std::exchange(g.OnClick, nullptr);
  savedDblClick_ = std::exchange(g.OnDblClick, nullptr);
  savedRowHeaderDblClick_ = std::exchange(g.OnRowHeaderDblClick, nullptr);
  Grid = new TRMGridExControl(g, this);
  Grid->setMinimumSize(420, 200);
  bOk = new QPushButton(ToQString(Utf8ToCp936("确定")), this);
  bCancel = new QPushButton(ToQString(Utf8ToCp936("取消")), this);
  QHBoxLayout* buttons = MakeButtonRow({bOk, bCancel});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid);
  layout->addLayout(buttons);
  connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto text = [](int id) { return ToQString(LoadLocaleStr(id)); };
  PopupMenu = new QMenu(this);
  PopupMenu->addAction(text(kTextMerge), [this] { View.MergeCommand(); });
  PopupMenu->addAction(text(kTextSplit), [this] { View.SplitCommand(); });
  PopupMenu->addSeparator();
  PopupMenu->addAction(text(kTextInsert), [this] { InsertCommand(); });
  QMenu* remove = PopupMenu->addMenu(text(kTextDelete));
  remove->addAction(text(kTextColumn), [this] { View.DeleteColumnCommand(); });
  remove->addAction(text(kTextRow), [this] { View.DeleteRowCommand(); });
  PopupMenu->addSeparator();
  QMenu* kind = PopupMenu->addMenu(text(kTextCellKind));
  kind->addAction(text(kTextTextCell), [this] { View.CellKindCommand(gtMemo, ""); });
  kind->addAction(text(kTextPictureCell), [this] { View.CellKindCommand(gtPicture, ""); });
  PopupMenu->addAction(text(kTextClearBands), [this] { View.ClearBandsCommand(); });
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the point in the control's coordinates, while popup expects screen
  // coordinates.
  connect(Grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu->popup(Grid->mapToGlobal(at)); });
}

TOstraGrideForm::~TOstraGrideForm() {
  // The control must go before the handlers return: its destructor sets OnRepaint to null and
  // would wipe the restored one. Deleting it also takes it out of the dialog's children, so Qt
  // does not delete it a second time.
  delete Grid;
  TRMGridEx& g = View.Grid();
  g.OnRepaint = savedRepaint_;
  g.OnClick = savedClick_;
  g.OnDblClick = savedDblClick_;
  g.OnRowHeaderDblClick = savedRowHeaderDblClick_;
}

void TOstraGrideForm::InsertCommand() {
  TFGridInstForm dialog(this);
  // RadioButton1 chooses rows over columns and RadioButton3 the place before the current cell over
  // the one after it. The band texts are synchronised after a cancelled dialog too.
  if (RunInsertDialog ? RunInsertDialog(dialog) : dialog.exec() == QDialog::Accepted)
    View.InsertCommand(dialog.RadioButton1->isChecked(), dialog.RadioButton3->isChecked(), dialog.SpinEdit1->value());
  View.SyncBandTexts();
}

void TOstraGrideForm::Restore() {
  Engine().StreamVersion = kCurrentStreamVersion;
  TMemoryStream s(saved_);
  View.LoadFromStream(s);
}

void ShowGridTableEditor(TOstraGrideView& view) {
  // The form is a local object, so its destructor gives the grid its handlers back on both paths,
  // after any Restore. Closing the window without OK does not yield Accepted and so restores as
  // well.
  TOstraGrideForm form(view);
  if (form.exec() != QDialog::Accepted) form.Restore();
}

}  // namespace vr
