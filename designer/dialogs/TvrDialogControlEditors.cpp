// The dialog-page controls' editors. See TvrDialogControlEditors.h.
#include "designer/dialogs/TvrDialogControlEditors.h"

#include <QtWidgets/QFontDialog>

#include <algorithm>

#include "designer/window/TDesignerWindow.h"
#include "engine/TvrPage.h"
#include "objects/TvrStdControl.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/ui/QtText.h"

namespace vr {

// Runs the font dialog for dialog-page controls and writes the result back to the selection.
// EditControlFont takes the start font from the last selected control, ChooseFont turns the user's
// changes into a new font, and the selected controls then receive it between BeforeChange and
// AfterChange. ChooseFont compares the dialog's font before and after the run, so a stored value
// that Qt shows differently survives if untouched: Size 0 opens as 1 and comes back as 0.
bool ChooseFont(QWidget* parent, const TFont& start, TFont& picked) {
  QFontDialog dialog(parent);
  dialog.setObjectName("FontDialog1");
  QFont qf(QString::fromStdString(SubstituteFontFamily(start.Name)));
  qf.setPointSize(std::max(1, start.Size));
  qf.setBold(start.Style & fsBold);
  qf.setItalic(start.Style & fsItalic);
  qf.setUnderline(start.Style & fsUnderline);
  qf.setStrikeOut(start.Style & fsStrikeOut);
  dialog.setCurrentFont(qf);
  // What the dialog shows at first (it may have matched the face's styles
  // to what is installed): the user's changes are measured against it.
  const QFont shown = dialog.currentFont();
  if (dialog.exec() != QDialog::Accepted) return false;
  const QFont chosen = dialog.selectedFont();
  picked = start;
  if (chosen.family().compare(shown.family(), Qt::CaseInsensitive) != 0) picked.Name = FromQString(chosen.family());
  // pointSize() is -1 for a font sized in pixels, so such an answer keeps the stored size.
  if (chosen.pointSize() > 0 && chosen.pointSize() != shown.pointSize()) picked.Size = chosen.pointSize();
  int style = picked.Style;
  auto follow = [&](bool was, bool now, int bit) {
    if (was != now) style = now ? (style | bit) : (style & ~bit);
  };
  // If the shown face lacks bold although fsBold is stored, an untouched dialog gives false twice
  // and the bit stays set.
  follow(shown.bold(), chosen.bold(), fsBold);
  follow(shown.italic(), chosen.italic(), fsItalic);
  follow(shown.underline(), chosen.underline(), fsUnderline);
  follow(shown.strikeOut(), chosen.strikeOut(), fsStrikeOut);
  picked.Style = static_cast<TFontStyles>(style);
  return true;
}

bool EditControlFont(TDesignerWindow& d) {
  auto* first = dynamic_cast<TvrStdControl*>(d.LastSelected());
  if (!first || !d.Page) return false;
  // True means the command was dealt with, so the caller does not go on to the text objects' font
  // dialog; a cancelled dialog answers the same way.
  if (DesignerRestrictions() & drNoEditObjects) return true;
  const TFont start = first->Control().Font;
  TFont picked;
  if (!ChooseFont(d.Widget(), start, picked)) return true;
  d.BeforeChange();
  for (int i = 0; i < d.Page->ObjectList.Count(); ++i) {
    auto* c = dynamic_cast<TvrStdControl*>(d.Page->ObjectList[i]);
    if (!c || !c->Selected || (c->Restrictions & kRestrictContents)) continue;
    // The whole font is assigned, not just the user's change: with Arial 10 as the start and only
    // bold added, a selected Courier New 8 control also becomes Arial 10 bold.
    c->Control().Font = picked;
    c->Control().Changed();
  }
  d.AfterChange();
  d.SetModified(true);
  return true;
}

}  // namespace vr
