// The dialog-page controls' editors. See TvrDialogControlEditors.h.
#include "designer/TvrDialogControlEditors.h"

#include <QtWidgets/QFontDialog>

#include <algorithm>

#include "designer/TDesignerForm.h"
#include "engine/TvrPage.h"
#include "objects/TvrStdControl.h"
#include "platform/ui/QtText.h"

namespace vr {

// Runs the font dialog and hands its result to the selected dialog-page controls. EditControlFont
// takes the start font from the last selected control, lets ChooseFont show the dialog, then
// writes the picked font to the controls between BeforeChange and AfterChange. ChooseFont writes
// `picked` only on OK, so a cancelled dialog changes nothing.
bool ChooseFont(QWidget* parent, const TFont& start, TFont& picked) {
  QFontDialog dialog(parent);
  dialog.setObjectName("FontDialog1");
  QFont qf(ToQString(start.Name));
  // QFont accepts only point sizes above zero, so a stored size of 0 or less opens as 1.
  qf.setPointSize(std::max(1, start.Size));
  qf.setBold(start.Style & fsBold);
  qf.setItalic(start.Style & fsItalic);
  qf.setUnderline(start.Style & fsUnderline);
  qf.setStrikeOut(start.Style & fsStrikeOut);
  dialog.setCurrentFont(qf);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  picked = start;
  picked.Name = FromQString(chosen.family());
  // pointSize() is -1 for a font sized in pixels; the start size then stays.
  if (chosen.pointSize() > 0) picked.Size = chosen.pointSize();
  picked.Style = static_cast<TFontStyles>((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                                          (chosen.underline() ? fsUnderline : 0) |
                                          (chosen.strikeOut() ? fsStrikeOut : 0));
  return true;
}

bool EditControlFont(TDesignerForm& d) {
  auto* first = dynamic_cast<TvrStdControl*>(d.LastSelected());
  if (!first || !d.Page) return false;
  // True means "handled", not "changed": false would send the caller on to the text objects' font
  // dialog.
  if (DesignerRestrictions() & drNoEditObjects) return true;
  const TFont start = first->Control().Font;
  TFont picked;
  if (!ChooseFont(&d, start, picked)) return true;
  d.BeforeChange();
  for (int i = 0; i < d.Page->ObjectList.Count(); ++i) {
    auto* c = dynamic_cast<TvrStdControl*>(d.Page->ObjectList[i]);
    if (!c || !c->Selected || (c->Restrictions & kRestrictContents)) continue;
    c->Control().Font = picked;
    c->Control().Changed();
  }
  d.AfterChange();
  d.SetModified(true);
  return true;
}

}  // namespace vr
