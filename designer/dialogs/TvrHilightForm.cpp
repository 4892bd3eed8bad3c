// TvrHilightForm: the conditional highlight editor.
#include "designer/dialogs/TvrHilightForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/host/DesignerTexts.h"
#include "designer/page/TvrDesigner.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53520, kCondition = 53521, kFont = 53522, kFontColor = 53523, kBold = 53524,
              kItalic = 53525, kUnderline = 53526, kBackground = 53527, kFillColor = 53528,
              kTransparent = 53529, kOther = 53530;
// The colour buttons' cells of the designer's glyph strip.
constexpr int kFontGlyph = 0, kFillGlyph = 1;

// Edits a highlight: a condition, three font styles, a font colour and a background. The two
// colours live in FontColor and FillColor rather than in widgets, and a FillColor of clNone stands
// for a transparent background. Each show runs FormActivate, which brings the colour buttons and
// radio buttons in line with those fields, so values must be set before the form is shown. From
// then on the click handlers write the user's choices back to the fields.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

TvrSpeedButton* ColorButton(QWidget* owner, const char* name, int caption) {
  auto* b = new TvrSpeedButton(owner);
  b->setObjectName(name);
  b->SetCaption(LoadLocaleStr(caption));
  b->setFixedSize(110, 24);
  return b;
}

// Keeps red, green and blue; the alpha of the Qt colour is dropped.
TColor FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

}  // namespace

TvrHilightForm::TvrHilightForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrHilightForm");
  setWindowTitle(Text(kCaption));
  GroupBox1 = new QGroupBox(Text(kCondition), this);
  Edit1 = new TvrComboEdit(GroupBox1);
  Edit1->setObjectName("Edit1");
  Edit1->SetButtonHint(Text(kTextExpressionButton));
  Edit1->OnButtonClick = [this](TvrComboEdit*) { Edit1ButtonClick(); };
  (new QVBoxLayout(GroupBox1))->addWidget(Edit1);

  GroupBox2 = new QGroupBox(Text(kFont), this);
  CB1 = new QCheckBox(Text(kBold), GroupBox2);
  CB2 = new QCheckBox(Text(kItalic), GroupBox2);
  CB3 = new QCheckBox(Text(kUnderline), GroupBox2);
  SpeedButton1 = ColorButton(GroupBox2, "SpeedButton1", kFontColor);
  auto* font = new QGridLayout(GroupBox2);
  font->addWidget(CB1, 0, 0);
  font->addWidget(CB2, 1, 0);
  font->addWidget(CB3, 2, 0);
  font->addWidget(SpeedButton1, 0, 1, Qt::AlignRight);

  GroupBox3 = new QGroupBox(Text(kBackground), this);
  RB1 = new QRadioButton(Text(kTransparent), GroupBox3);
  RB2 = new QRadioButton(Text(kOther), GroupBox3);
  SpeedButton2 = ColorButton(GroupBox3, "SpeedButton2", kFillColor);
  auto* back = new QGridLayout(GroupBox3);
  back->addWidget(RB1, 0, 0);
  back->addWidget(RB2, 1, 0);
  back->addWidget(SpeedButton2, 1, 1, Qt::AlignRight);

  // Hands back the row and sets Button1 and Button2, so it must run before Button1 is connected
  // below.
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addWidget(GroupBox2);
  main->addWidget(GroupBox3);
  main->addLayout(buttons);
  setMinimumWidth(300);

  // clicked fires for the user's clicks but not for setChecked in code, which is why FormActivate
  // calls RBClick itself.
  connect(RB1, &QRadioButton::clicked, this, [this] { RBClick(); });
  connect(RB2, &QRadioButton::clicked, this, [this] { RBClick(); });
  SpeedButton1->OnClick = [this](TvrSpeedButton*) { SpeedButton1Click(); };
  SpeedButton2->OnClick = [this](TvrSpeedButton*) { SpeedButton2Click(); };
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  ChooseColor = [this](TColor preset) -> std::optional<TColor> {
    // clNone is a marker and not a colour to preselect, so the dialog then starts at white. An
    // invalid colour is how Qt reports Cancel, and it becomes nullopt.
    const QColor c = QColorDialog::getColor(ToQColor(preset == clNone ? clWhite : preset), this);
    if (!c.isValid()) return std::nullopt;
    return FromQColor(c);
  };
}

void TvrHilightForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Works from the fields to the widgets: a FillColor other than clNone checks RB2, clNone checks
// RB1. The closing RBClick then sets the enabled state of the fill button to match.
void TvrHilightForm::FormActivate() {
  SetColorGlyph(FontColor, SpeedButton1, kFontGlyph);
  SetColorGlyph(FillColor, SpeedButton2, kFillGlyph);
  if (FillColor != clNone)
    RB2->setChecked(true);
  else
    RB1->setChecked(true);
  RBClick();
}

void TvrHilightForm::RBClick() {
  SpeedButton2->setEnabled(RB2->isChecked());
  // Choosing transparent discards the fill colour. Going back to RB2 does not restore it;
  // SpeedButton2 sets a new one.
  if (RB1->isChecked()) FillColor = clNone;
}

void TvrHilightForm::SpeedButton1Click() {
  // With no chooser set, or on Cancel, the value is nullopt and both colour and glyph stay as they
  // are.
  if (const auto c = ChooseColor ? ChooseColor(FontColor) : std::nullopt) {
    FontColor = *c;
    SetColorGlyph(FontColor, SpeedButton1, kFontGlyph);
  }
}

void TvrHilightForm::SpeedButton2Click() {
  // The button is enabled while RB2 is checked, so a colour picked here does not clash with the
  // transparent choice. When FillColor is still clNone, the standard chooser opens at white.
  if (const auto c = ChooseColor ? ChooseColor(FillColor) : std::nullopt) {
    FillColor = *c;
    SetColorGlyph(FillColor, SpeedButton2, kFillGlyph);
  }
}

// The builder starts from the text now in the box, and the box changes on OK alone. The builder is
// a local object, so its text has to be read before this method returns.
void TvrHilightForm::Edit1ButtonClick() {
  TvrExprForm form(this);
  form.SetExprText(FromQString(Edit1->text()));
  if (form.exec() == QDialog::Accepted) Edit1->setText(ToQString(form.ExprText()));
}

}  // namespace vr
