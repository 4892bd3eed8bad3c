// The band type chooser.
#include "designer/dialogs/TvrBandTypesForm.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "engine/CaptionTexts.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPage.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
constexpr int kTextCaption = 53510, kTextBandType = 53511;
// Rows of the first column: types 0 to 10.
constexpr int kFirstColumnRows = 11;
constexpr int kGroupLeft = 8, kGroupTop = 8, kButtonWidth = 75, kButtonHeight = 25;

// The type is used directly as an index, so it must be a valid one; the callers here loop from 0
// to kChooserBandTypes - 1.
QString BandTypeName(int type) { return ToQString(EngineGlobals().BandNames[static_cast<size_t>(type)]); }
}  // namespace

// The radio buttons are not made here, because which of them are enabled depends on the page that
// is current when the form is shown.
TvrBandTypesForm::TvrBandTypesForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrBandTypesForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextCaption)));
  GB1 = new QGroupBox(ToQString(LoadLocaleStr(kTextBandType)), this);
  GB1->setObjectName("GB1");
  Button1 = new QPushButton(ToQString(LoadLocaleStr(kTextOk)), this);
  Button1->setObjectName("Button1");
  Button1->setDefault(true);
  Button2 = new QPushButton(ToQString(LoadLocaleStr(kTextCancel)), this);
  Button2->setObjectName("Button2");
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TvrBandTypesForm::TypeEnabled(int type) const {
  // This test comes first so that it overrides the repeatable types below: btGroupFooter is
  // repeatable, yet it is refused on a subreport's page.
  if (SubreportPage && ((type >= btReportTitle && type <= btPageFooter) ||
                        (type >= btColumnHeader && type <= btGroupFooter)))
    return false;
  const bool repeatable = (type >= btMasterHeader && type <= btSubDetailFooter) || type == btGroupHeader ||
                          type == btGroupFooter || type == btChild;
  if (repeatable) return true;
  TvrPage* page = Engine().CurPage;
  // Without a page the single-use types cannot be checked for duplicates and are refused; the
  // repeatable ones have already been accepted.
  if (!page) return false;
  for (int i = 0; i < page->ObjectList.Count(); ++i)
    if (auto* band = dynamic_cast<TvrBandView*>(page->ObjectList[i]); band && band->GetBandType() == type) return false;
  return true;
}

void TvrBandTypesForm::showEvent(QShowEvent* e) {
  FormShow();
  QDialog::showEvent(e);
}

void TvrBandTypesForm::FormShow() {
  // Each show rebuilds the buttons. Deleting a button also takes it out of GB1, and clearing the
  // vector drops the dangling pointers.
  for (QRadioButton* b : Buttons) delete b;
  Buttons.clear();
  const QFontMetrics metrics(font());
  int w = 0;
  for (int t = 0; t < kChooserBandTypes; ++t) w = std::max(w, metrics.horizontalAdvance(BandTypeName(t)));
  // The 20 pixels leave room for the radio indicator. With a widest name of 100, w is 120 and the
  // group 294 wide; the columns start at 12 and 162, and the second ends 12 pixels before the
  // group's edge.
  w += 20;
  const int groupWidth = 2 * w + 54;
  const int groupHeight = 20 + 20 * kFirstColumnRows + 8;
  GB1->setGeometry(kGroupLeft, kGroupTop, groupWidth, groupHeight);
  const int clientWidth = groupWidth + 2 * kGroupLeft;
  const int buttonTop = kGroupTop + groupHeight + 8;
  Button2->setGeometry(clientWidth - 5 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  Button1->setGeometry(Button2->x() - 10 - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
  setFixedSize(clientWidth, buttonTop + kButtonHeight + 8);
  bool checked = false;
  for (int t = 0; t < kChooserBandTypes; ++t) {
    auto* b = new QRadioButton(BandTypeName(t), GB1);
    b->setObjectName(QString("RB%1").arg(t));
    b->setProperty("Tag", t);
    // Type 10 takes the last row of the first column and type 11 row 0 of the second; type 21
    // lands on row 10, at y = 220 in a group 248 high.
    const int row = t < kFirstColumnRows ? t : t - kFirstColumnRows;
    const int left = t < kFirstColumnRows ? 12 : w + 42;
    b->setGeometry(left, 20 + 20 * row, metrics.horizontalAdvance(BandTypeName(t)) + 20, 17);
    b->setEnabled(TypeEnabled(t));
    // The clicked signal comes only from the user, not from setChecked, which is why the
    // preselection below stores SelectedBandType itself.
    connect(b, &QRadioButton::clicked, this, [this, t] { SelectedBandType = static_cast<uint8_t>(t); });
    if (!checked && b->isEnabled()) {
      b->setChecked(true);
      SelectedBandType = static_cast<uint8_t>(t);
      checked = true;
    }
    // Qt shows the existing children before it sends the show event, so buttons created during
    // that event would stay hidden without this call.
    b->show();
    Buttons.push_back(b);
  }
}

}  // namespace vr
