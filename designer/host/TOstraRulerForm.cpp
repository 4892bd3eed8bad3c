// The ruler settings dialog.
#include "designer/host/TOstraRulerForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/host/TRulerSample.h"
#include "designer/tools/TvrColorGrid.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Builds the dialog around two samples whose Look records hold the settings being edited. The
// controls' handlers write into those records and repaint, and EditRulers copies the looks in
// before the dialog runs and out after OK. ShowSamples works the other way, setting the controls
// from RsRuler1 at each show, while showing_ keeps the combo boxes from writing back. Font and
// colour changes go to both samples; flat, hair line and scale direction go to the top ruler
// alone.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// Group indexes of the toggles (each its own group, all up allowed) and of
// the hair-line pair (one of the two is always down).
enum : int { kFlatGroup = 1, kHairLineGroup, kBoldGroup, kItalicGroup, kColorSwitchGroup, kScaleDirGroup };

TvrSpeedButton* MakeButton(QWidget* parent, const QString& caption, int group, bool allowAllUp, int width) {
  auto* b = new TvrSpeedButton(parent);
  b->SetCaption(FromQString(caption));
  b->SetGroupIndex(group);
  b->SetAllowAllUp(allowAllUp);
  b->setFixedSize(width, 22);
  return b;
}

}  // namespace

// Built once, at the first call. The constructor selects an entry by position, so a size added or
// removed before the fifth one changes the starting size.
const std::vector<int>& TOstraRulerForm::FontSizes() {
  static const std::vector<int> sizes = {4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20, 22, 24, 26};
  return sizes;
}

TOstraRulerForm::TOstraRulerForm(QWidget* owner) : QDialog(owner) {
  setObjectName("OstraRulerForm");
  setWindowTitle(Text(4301));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  GroupBox1 = new QGroupBox(Text(4302), this);

  Panel2 = new QWidget(GroupBox1);
  SpeedButton9 = MakeButton(Panel2, Text(4311), kFlatGroup, true, 80);
  SpeedButton19 = MakeButton(Panel2, Text(4312), kHairLineGroup, false, 64);
  SpeedButton20 = MakeButton(Panel2, Text(4313), kHairLineGroup, false, 64);
  // Starting states until ShowSamples sets all three buttons from the ruler's look.
  SpeedButton9->SetDown(true);
  SpeedButton19->SetDown(true);
  auto* strip = new QHBoxLayout(Panel2);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->addWidget(SpeedButton9);
  strip->addSpacing(12);
  strip->addWidget(SpeedButton19);
  strip->addWidget(SpeedButton20);
  strip->addStretch();

  Label2 = new QLabel(Text(4303), GroupBox1);
  FontBox = new QComboBox(GroupBox1);
  // Editable so that ShowSamples can show a font the list lacks. NoInsert keeps text confirmed
  // with Enter from becoming a list entry.
  FontBox->setEditable(true);
  FontBox->setInsertPolicy(QComboBox::NoInsert);
  FontBox->setMinimumWidth(170);
  for (const TFontFace& f : ListFontFaces()) FontBox->addItem(ToQString(f.Name));
  SizeBox = new QComboBox(GroupBox1);
  SizeBox->setEditable(true);
  SizeBox->setInsertPolicy(QComboBox::NoInsert);
  SizeBox->setFixedWidth(56);
  for (int s : FontSizes()) SizeBox->addItem(QString::number(s));
  SizeBox->setCurrentIndex(4);  // "8"
  BoldBtn = MakeButton(GroupBox1, Text(4304), kBoldGroup, true, 22);
  BoldBtn->setToolTip("Bold");
  ItalicBtn = MakeButton(GroupBox1, Text(4305), kItalicGroup, true, 22);
  ItalicBtn->setToolTip("Italic");
  auto* fontRow = new QHBoxLayout;
  fontRow->addWidget(Label2);
  fontRow->addWidget(FontBox, 1);
  fontRow->addWidget(SizeBox);
  fontRow->addWidget(BoldBtn);
  fontRow->addWidget(ItalicBtn);

  Label3 = new QLabel(Text(4306), GroupBox1);
  ColorGrid1 = new TvrColorGrid(GroupBox1);
  ColorGrid1->setFixedSize(112, 96);
  ColorGrid1->setToolTip("FG = Fontcolor, BG = ScaleColor");
  Label8 = new QLabel(Text(4308), GroupBox1);
  Label9 = new QLabel(Text(4309), GroupBox1);
  // Has no click handler: ColorGridChange reads its state when a colour is picked.
  ColorSwitchBtn = MakeButton(GroupBox1, Text(4307), kColorSwitchGroup, true, 104);
  ColorSwitchBtn->setToolTip("Switch color selection");
  SpeedButton10 = MakeButton(GroupBox1, Text(4310), kScaleDirGroup, true, 104);
  auto* colorSide = new QVBoxLayout;
  colorSide->addWidget(Label8);
  colorSide->addWidget(Label9);
  colorSide->addSpacing(8);
  colorSide->addWidget(ColorSwitchBtn);
  colorSide->addWidget(SpeedButton10);
  colorSide->addStretch();
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(ColorGrid1);
  colorRow->addSpacing(8);
  colorRow->addLayout(colorSide, 1);

  Panel1 = new QWidget(GroupBox1);
  Panel1->setAccessibleName(Text(4314));  // covered by the samples
  Panel1->setFixedHeight(30);
  RsRulerCorner1 = new TRulerSample(TRulerSample::rkCorner, Panel1);
  RsRuler1 = new TRulerSample(TRulerSample::rkRuler, Panel1);
  RsRuler1->HairLine = true;
  auto* samples = new QHBoxLayout(Panel1);
  samples->setContentsMargins(0, 0, 0, 0);
  samples->setSpacing(0);
  RsRulerCorner1->setFixedWidth(30);
  samples->addWidget(RsRulerCorner1);
  samples->addWidget(RsRuler1, 1);

  auto* group = new QVBoxLayout(GroupBox1);
  group->addWidget(Panel2);
  group->addLayout(fontRow);
  group->addWidget(Label3);
  group->addLayout(colorRow);
  group->addSpacing(6);
  group->addWidget(Panel1);

  Button1 = new QPushButton(Text(4315), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(Text(4316), this);
  auto* main = new QVBoxLayout(this);
  main->addWidget(GroupBox1);
  main->addLayout(OkCancelButtonRow(Button1, Button2));

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  SpeedButton9->OnClick = [this](TvrSpeedButton*) {
    RsRuler1->Look.Flat = SpeedButton9->Down();  // the corner keeps its own
    RsRuler1->update();
  };
  // The pair's handlers write a fixed style instead of reading Down(), because the group keeps the
  // clicked button down and releases the other.
  SpeedButton19->OnClick = [this](TvrSpeedButton*) {
    RsRuler1->Look.HairLineStyle = kHairLineLine;
    RsRuler1->update();
  };
  SpeedButton20->OnClick = [this](TvrSpeedButton*) {
    RsRuler1->Look.HairLineStyle = kHairLineBlock;
    RsRuler1->update();
  };
  BoldBtn->OnClick = [this](TvrSpeedButton*) { StyleClick(BoldBtn); };
  ItalicBtn->OnClick = [this](TvrSpeedButton*) { StyleClick(ItalicBtn); };
  // Flips the look itself instead of reading the button. ShowSamples puts the button down for a
  // reversed scale, which starts the two in step.
  SpeedButton10->OnClick = [this](TvrSpeedButton*) {
    RsRuler1->Look.ScaleDir = RsRuler1->Look.ScaleDir == kScaleReversed ? kScaleNormal : kScaleReversed;
    RsRuler1->update();
  };
  ColorGrid1->OnChange = [this](Qt::MouseButton b) { ColorGridChange(b); };
  // Only a chosen list entry changes the samples; typed text does not.
  connect(FontBox, &QComboBox::currentIndexChanged, this, [this](int i) { FontBoxChange(i); });
  // Both boxes are connected after they are filled and the size is preset, so building the dialog
  // does not touch the samples' looks.
  connect(SizeBox, &QComboBox::currentIndexChanged, this, [this](int i) { SizeBoxChange(i); });

  adjustSize();
  // Needs the final size, so it follows adjustSize. A 400 by 300 dialog on an available area of
  // 1920 by 1040 at the origin goes to 959 - 199 = 760 and 519 - 149 = 370.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

bool TOstraRulerForm::EditRulers(QWidget* owner, TRulerLook& ruler, TRulerLook& corner) {
  TOstraRulerForm form(owner);
  // The looks must be in the samples before exec, because the show event fills the controls from
  // them.
  form.RsRuler1->SetLook(ruler);
  form.RsRulerCorner1->SetLook(corner);
  if (form.exec() != QDialog::Accepted) return false;
  // Reached after OK only, so the caller's looks change together or not at all.
  ruler = form.RsRuler1->Look;
  corner = form.RsRulerCorner1->Look;
  return true;
}

void TOstraRulerForm::showEvent(QShowEvent* e) {
  ShowSamples();
  QDialog::showEvent(e);
}

void TOstraRulerForm::ShowSamples() {
  // The index changes below emit currentIndexChanged. Since look refers to the sample's own
  // record, an unguarded FontBoxChange would overwrite the font name with the first entry's before
  // findText reads it.
  showing_ = true;
  const TRulerLook& look = RsRuler1->Look;
  FontBox->setCurrentIndex(FontBox->count() > 0 ? 0 : -1);
  const int font = FontBox->findText(ToQString(look.FontName), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (font >= 0) FontBox->setCurrentIndex(font);
  // Set after the index, which replaces the edit text; a font the list lacks is thus still shown
  // by its own name.
  FontBox->setEditText(ToQString(look.FontName));
  SpeedButton9->SetDown(look.Flat);
  SpeedButton19->SetDown(look.HairLineStyle == kHairLineLine);
  SpeedButton20->SetDown(look.HairLineStyle == kHairLineBlock);
  // Size 12 is found at index 7; size 11 gives -1, and the box then shows "11" through the edit
  // text.
  const int size = SizeBox->findText(QString::number(look.FontSize), Qt::MatchExactly);
  // A size the list lacks is shown as text with no entry chosen.
  SizeBox->setCurrentIndex(size);
  SizeBox->setEditText(QString::number(look.FontSize));
  BoldBtn->SetDown(look.Bold);
  ItalicBtn->SetDown(look.Italic);
  SpeedButton10->SetDown(look.ScaleDir == kScaleReversed);
  showing_ = false;
}

void TOstraRulerForm::FontBoxChange(int index) {
  // Index -1 means that no entry is chosen, so there is no text to take.
  if (showing_ || index < 0) return;
  const AnsiString name = FromQString(FontBox->itemText(index));
  for (TRulerSample* s : {RsRulerCorner1, RsRuler1}) {
    s->Look.FontName = name;
    s->update();
  }
}

void TOstraRulerForm::SizeBoxChange(int index) {
  if (showing_ || index < 0) return;
  const int size = SizeBox->itemText(index).toInt();
  for (TRulerSample* s : {RsRulerCorner1, RsRuler1}) {
    s->Look.FontSize = size;
    s->update();
  }
}

// Serves both style buttons: the conditional picks the field to write, with any button other than
// BoldBtn meaning italic. The new state is copied from the button, not toggled, so both samples
// end up equal even if their looks differed before.
void TOstraRulerForm::StyleClick(TvrSpeedButton* button) {
  for (TRulerSample* s : {RsRulerCorner1, RsRuler1}) {
    (button == BoldBtn ? s->Look.Bold : s->Look.Italic) = button->Down();
    s->update();
  }
}

// The switch is read once per pick, so flipping it recolours nothing until the next pick. With the
// switch up, a left click sets FontColor; with it down, the same click sets TickColor. Other mouse
// buttons change no field.
void TOstraRulerForm::ColorGridChange(Qt::MouseButton button) {
  const bool ticks = ColorSwitchBtn->Down();
  for (TRulerSample* s : {RsRulerCorner1, RsRuler1}) {
    if (button == Qt::LeftButton) {
      (ticks ? s->Look.TickColor : s->Look.FontColor) = ColorGrid1->ForegroundColor();
    } else if (button == Qt::RightButton) {
      (ticks ? s->Look.Color : s->Look.ScaleColor) = ColorGrid1->BackgroundColor();
    }
    s->update();
  }
}

}  // namespace vr
