// TvrDesOptionsForm: the designer options dialog.
#include "designer/dialogs/TvrDesOptionsForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "designer/window/TDesignerSettings.h"
#include "designer/tools/TvrTextEditorForm.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/ExportDialogParts.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "platform/rtl/TRegistry.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53280, kDesignerPage = 53281, kGrid = 53282, kDrawing = 53283, kUnits = 53284,
              kGridSize = 53285, kShowGrid = 53286, kAlignToGrid = 53287, kColouredButtons = 53288, kGrid4 = 53289,
              kGrid8 = 53290, kGrid18 = 53291, kContentsWhileMoving = 53293, kPixels = 53294,
              kMillimetres = 53295, kInches = 53296, kOther = 53297, kEditAfterInsert = 53298,
              kBandTitles = 53299, kPagePosition = 53300, kCentre = 53301, kLeft = 53302, kRight = 53303,
              kEditorPage = 53304, kTextEditor = 53305, kObjectFont = 53306, kFixedFont = 53307,
              kFontName = 53308, kFontSize = 53309, kScriptEditor = 53310, kLocalizedNames = 53311,
              kHighlightGroup = 55650, kHighlight = 55651, kDisableUndo = 55652;
// The designer's registry key of the editor fonts (the engine's root, then
// kDesignerSettingsKey).
constexpr const char* kFontsKey = "Software\\VessaReports\\Form\\DesignerForm";
// Page positions as the designer keeps them.
constexpr int kPageCentre = 5, kPageLeft = 3, kPageRight = 4;
// Sample text of the font panels.
constexpr const char* kSampleText = "AaBbYyZz 中文";
// These are only suggestions: the size combo boxes are editable, so ShowSamples has to cope with
// any text.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

void SetComboText(QComboBox* combo, const AnsiString& text) {
  const QString q = ToQString(text);
  // MatchFixedString compares the whole text without regard to case, so a stored font name still
  // finds its item when the capitals differ.
  const int i = combo->findText(q, Qt::MatchFixedString);
  if (i >= 0) combo->setCurrentIndex(i);
  // An editable box shows the text even if the list lacks it: "13" matches no entry of kFontSizes
  // but still appears. A box that is not editable keeps its current item in that case.
  if (combo->isEditable()) combo->setEditText(q);
}

QLabel* SamplePanel(QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(kSampleText), parent);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setAlignment(Qt::AlignCenter);
  l->setMinimumHeight(40);
  l->setAutoFillBackground(true);
  return l;
}

TvrComboBox* SizeCombo(QWidget* parent, const char* name) {
  auto* c = new TvrComboBox(parent);
  c->setObjectName(name);
  c->setEditable(true);
  for (int s : kFontSizes) c->addItem(QString::number(s));
  return c;
}

// The font rows of an editor's group: `above` (each across two columns),
// then the font name and the size with their labels, and the sample at the
// right of them all.
struct TFontRows {
  QLabel* NameLabel;
  TvrFontComboBox* Name;
  QLabel* SizeLabel;
  TvrComboBox* Size;
  QLabel* Sample;
};

TFontRows MakeFontRows(QGroupBox* box, std::initializer_list<QWidget*> above, const char* nameName,
                       const char* sizeName) {
  TFontRows r;
  r.NameLabel = new QLabel(Text(kFontName), box);
  r.Name = new TvrFontComboBox(box);
  r.Name->setObjectName(nameName);
  r.SizeLabel = new QLabel(Text(kFontSize), box);
  r.Size = SizeCombo(box, sizeName);
  r.Sample = SamplePanel(box);
  auto* grid = new QGridLayout(box);
  int row = 0;
  // Each widget in `above` takes a row of its own and pushes the font rows down. With two of them,
  // the name lands on row 2, the size on row 3, and the sample spans rows 0 to 3; with none, the
  // rows are 0 and 1 and the sample spans both.
  for (QWidget* w : above) grid->addWidget(w, row++, 0, 1, 2);
  grid->addWidget(r.NameLabel, row, 0);
  grid->addWidget(r.Name, row, 1);
  grid->addWidget(r.SizeLabel, row + 1, 0);
  grid->addWidget(r.Size, row + 1, 1);
  grid->addWidget(r.Sample, 0, 2, row + 2, 1);
  return r;
}

}  // namespace

// The dialog's values travel two ways: the fonts are read by this constructor and written by done,
// while the check boxes and the other radio buttons are filled and read back by
// RunDesignerOptions.
TvrDesOptionsForm::TvrDesOptionsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrDesOptionsForm");
  setWindowTitle(Text(kCaption));
  PageControl1 = new QTabWidget(this);
  Tab1 = new QWidget;
  Tab2 = new QWidget;
  PageControl1->addTab(Tab1, Text(kDesignerPage));
  PageControl1->addTab(Tab2, Text(kEditorPage));

  GroupBox1 = new QGroupBox(Text(kGrid), Tab1);
  CB1 = new QCheckBox(Text(kShowGrid), GroupBox1);
  CB2 = new QCheckBox(Text(kAlignToGrid), GroupBox1);
  auto* grid = new QVBoxLayout(GroupBox1);
  grid->addWidget(CB1);
  grid->addWidget(CB2);
  GroupBox4 = new QGroupBox(Text(kGridSize), Tab1);
  // Radio buttons exclude each other among those with the same parent, so every set needs its own
  // group box; moved to a shared parent, grid size, units and page position would cancel one
  // another.
  RB1 = new QRadioButton(Text(kGrid4), GroupBox4);
  RB2 = new QRadioButton(Text(kGrid8), GroupBox4);
  RB3 = new QRadioButton(Text(kGrid18), GroupBox4);
  auto* gridSize = new QVBoxLayout(GroupBox4);
  for (QRadioButton* r : {RB1, RB2, RB3}) gridSize->addWidget(r);
  GroupBox2 = new QGroupBox(Text(kDrawing), Tab1);
  // The check box has no text of its own because a QCheckBox does not wrap it. Label1 serves as
  // the caption, and the event filter passes clicks on it to the box.
  CB6 = new QCheckBox(GroupBox2);
  Label1 = new QLabel(Text(kContentsWhileMoving), GroupBox2);
  Label1->setWordWrap(true);
  Label1->installEventFilter(this);
  auto* drawing = new QHBoxLayout(GroupBox2);
  drawing->addWidget(CB6);
  drawing->addWidget(Label1, 1);
  GroupBox3 = new QGroupBox(Text(kUnits), Tab1);
  RB6 = new QRadioButton(Text(kPixels), GroupBox3);
  RB7 = new QRadioButton(Text(kMillimetres), GroupBox3);
  RB8 = new QRadioButton(Text(kInches), GroupBox3);
  auto* units = new QVBoxLayout(GroupBox3);
  for (QRadioButton* r : {RB6, RB7, RB8}) units->addWidget(r);
  GroupBox5 = new QGroupBox(Text(kOther), Tab1);
  CB3 = new QCheckBox(Text(kColouredButtons), GroupBox5);
  CB4 = new QCheckBox(Text(kEditAfterInsert), GroupBox5);
  CB5 = new QCheckBox(Text(kBandTitles), GroupBox5);
  CB7 = new QCheckBox(Text(kLocalizedNames), GroupBox5);
  CB8 = new QCheckBox(Text(kDisableUndo), GroupBox5);
  auto* other = new QVBoxLayout(GroupBox5);
  for (QCheckBox* c : {CB3, CB4, CB5, CB7, CB8}) other->addWidget(c);
  GroupBox6 = new QGroupBox(Text(kPagePosition), Tab1);
  RB9 = new QRadioButton(Text(kCentre), GroupBox6);
  RB10 = new QRadioButton(Text(kLeft), GroupBox6);
  RB11 = new QRadioButton(Text(kRight), GroupBox6);
  auto* position = new QVBoxLayout(GroupBox6);
  for (QRadioButton* r : {RB9, RB10, RB11}) position->addWidget(r);
  auto* designer = new QGridLayout(Tab1);
  designer->addWidget(GroupBox1, 0, 0);
  designer->addWidget(GroupBox4, 0, 1);
  designer->addWidget(GroupBox2, 1, 0);
  designer->addWidget(GroupBox3, 1, 1);
  designer->addWidget(GroupBox5, 2, 0);
  designer->addWidget(GroupBox6, 2, 1);

  GroupBox7 = new QGroupBox(Text(kTextEditor), Tab2);
  ERB1 = new QRadioButton(Text(kObjectFont), GroupBox7);
  ERB2 = new QRadioButton(Text(kFixedFont), GroupBox7);
  // The two radio buttons must exist before this call, which creates the group's layout and places
  // them above the font rows.
  const TFontRows text = MakeFontRows(GroupBox7, {ERB1, ERB2}, "TextFontNameCB", "TextFontSizeCB");
  Label2 = text.NameLabel;
  TextFontNameCB = text.Name;
  Label3 = text.SizeLabel;
  TextFontSizeCB = text.Size;
  SampleTextPanel = text.Sample;
  GroupBox8 = new QGroupBox(Text(kScriptEditor), Tab2);
  // The script editor has no choice between the object's font and a fixed one, so nothing stands
  // above its font rows.
  const TFontRows script = MakeFontRows(GroupBox8, {}, "ScriptFontNameCB", "ScriptFontSizeCB");
  Label4 = script.NameLabel;
  ScriptFontNameCB = script.Name;
  Label5 = script.SizeLabel;
  ScriptFontSizeCB = script.Size;
  SampleScriptPanel = script.Sample;
  GroupBox9 = new QGroupBox(Text(kHighlightGroup), Tab2);
  CB9 = new QCheckBox(Text(kHighlight), GroupBox9);
  (new QVBoxLayout(GroupBox9))->addWidget(CB9);
  auto* editors = new QVBoxLayout(Tab2);
  editors->addWidget(GroupBox7);
  editors->addWidget(GroupBox8);
  editors->addWidget(GroupBox9);
  editors->addStretch(1);

  // This call fills in Button1 and Button2, so the connection to Button1 further down has to come
  // after it.
  QHBoxLayout* buttons = MakeOkCancelRow(*this, Button1, Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addLayout(buttons);

  // Both font lists are prepared before ReadFonts, so that the saved names are set last.
  TextFontNameCB->Loaded();
  ScriptFontNameCB->Loaded();
  // Only clicks are connected; when ReadFonts sets a button in code it calls ERBClick itself.
  connect(ERB1, &QRadioButton::clicked, this, [this] { ERBClick(); });
  connect(ERB2, &QRadioButton::clicked, this, [this] { ERBClick(); });
  // The list's type is spelled out because the font and size boxes are of different classes, from
  // which a braced list cannot deduce a common pointer type.
  for (QComboBox* c : std::initializer_list<QComboBox*>{TextFontNameCB, TextFontSizeCB, ScriptFontNameCB,
                                                          ScriptFontSizeCB})
    connect(c, &QComboBox::currentTextChanged, this, [this] { ShowSamples(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  // This comes last because setting the combo boxes already triggers ShowSamples, which uses all
  // four of them and both sample panels.
  ReadFonts();
}

void TvrDesOptionsForm::ReadFonts() {
  TRegistry reg;
  // The true argument creates the key if it does not exist yet, so the reads below also work on a
  // first run.
  reg.OpenKey(kFontsKey, true);
  auto read = [&](const char* name, const char* def) {
    // The default stands in only for a missing value; a stored one is used as it is.
    return reg.ValueExists(name) ? reg.ReadString(name) : AnsiString(def);
  };
  SetComboText(TextFontNameCB, read("TextFontName", kDefaultTextFontName));
  SetComboText(TextFontSizeCB, read("TextFontSize", kDefaultTextFontSize));
  SetComboText(ScriptFontNameCB, read("ScriptFontName", kDefaultScriptFontName));
  // Checking one button is enough, since the other is cleared by their mutual exclusion.
  SetComboText(ScriptFontSizeCB, read("ScriptFontSize", kDefaultScriptFontSize));
  (ReadDesignerFlag("UseDefaultFont", true) ? ERB1 : ERB2)->setChecked(true);
  // setChecked sends no clicked signal, so the font controls are enabled or disabled here
  // explicitly.
  ERBClick();
  // The samples are drawn once more because a combo box whose text did not change sends no signal.
  ShowSamples();
}

void TvrDesOptionsForm::WriteFonts() {
  TRegistry reg;
  reg.OpenKey(kFontsKey, true);
  reg.WriteString("TextFontName", FromQString(TextFontNameCB->currentText()));
  reg.WriteString("TextFontSize", FromQString(TextFontSizeCB->currentText()));
  reg.WriteString("ScriptFontName", FromQString(ScriptFontNameCB->currentText()));
  reg.WriteString("ScriptFontSize", FromQString(ScriptFontSizeCB->currentText()));
  // The flag is stored as text, "1" for the object's own font and "0" for the fixed one, matching
  // the choice made in ReadFonts.
  reg.WriteString("UseDefaultFont", ERB1->isChecked() ? "1" : "0");
}

void TvrDesOptionsForm::ERBClick() {
  // The font name and size of the text editor matter only with the fixed font; the script editor's
  // controls are not touched.
  EnableControls({Label2, TextFontNameCB, Label3, TextFontSizeCB}, ERB2->isChecked());
}

void TvrDesOptionsForm::ShowSamples() {
  auto apply = [](QLabel* panel, QComboBox* name, QComboBox* size) {
    QFont f(name->currentText());
    bool ok = false;
    const int points = size->currentText().trimmed().toInt(&ok);
    // This runs on every keystroke in an editable box, so half-typed text is normal: "12" sets 12
    // points, while "", "abc" and "0" leave the font at its default size, because setPointSize
    // needs a value above zero.
    if (ok && points > 0) f.setPointSize(points);
    panel->setFont(f);
  };
  apply(SampleTextPanel, TextFontNameCB, TextFontSizeCB);
  apply(SampleScriptPanel, ScriptFontNameCB, ScriptFontSizeCB);
}

void TvrDesOptionsForm::done(int result) {
  // Both accept and reject end in done, so testing the result here writes the fonts on OK and
  // leaves the registry alone on Cancel.
  if (result == QDialog::Accepted) WriteFonts();
  QDialog::done(result);
}

// Qt delivers the second press of a double click as a separate double-click event. Handling both
// kinds makes two quick clicks toggle the box twice, as on a real check box. The event still goes
// on to the base class, so the label's own handling is not cut off.
bool TvrDesOptionsForm::eventFilter(QObject* watched, QEvent* event) {
  // A click or a double click on the label toggles its check box.
  if (watched == Label1 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
    CB6->toggle();
  return QDialog::eventFilter(watched, event);
}

bool RunDesignerOptions(TDesignerOptionValues& v, QWidget* parent) {
  TvrDesOptionsForm form(parent);
  // One table serves both directions, so a new option needs a single line here plus its field in
  // TDesignerOptionValues. ERB1 and ERB2 are missing on purpose: the form stores them itself
  // together with the fonts.
  const std::pair<QAbstractButton*, bool*> boxes[] = {
      {form.CB1, &v.CB1}, {form.CB2, &v.CB2}, {form.CB3, &v.CB3},   {form.CB4, &v.CB4},   {form.CB5, &v.CB5},
      {form.CB6, &v.CB6}, {form.CB7, &v.CB7}, {form.CB8, &v.CB8},   {form.CB9, &v.CB9},   {form.RB1, &v.RB1},
      {form.RB2, &v.RB2}, {form.RB3, &v.RB3}, {form.RB6, &v.RB6},   {form.RB7, &v.RB7},   {form.RB8, &v.RB8},
      {form.RB9, &v.RB9}, {form.RB10, &v.RB10}, {form.RB11, &v.RB11}};
  // Check boxes are set either way, but radio buttons, which are auto-exclusive, only when their
  // value is true. With RB1 false and RB2 true, only RB2 is set and its group clears the rest; if
  // a whole set is false, none of its buttons gets checked.
  for (auto [box, value] : boxes)
    if (*value || !box->autoExclusive()) box->setChecked(*value);
  // Leaving here keeps the caller's values as they were; after OK every value in the table is
  // overwritten, including the false ones of the unchosen radio buttons.
  if (form.exec() != QDialog::Accepted) return false;
  for (auto [box, value] : boxes) *value = box->isChecked();
  return true;
}

bool ShowDesignerOptions(TDesignerWindow& d) {
  // The dialog works on a copy of the window's options, so the window changes only through
  // ApplyOptions, after OK.
  TDesignerOptionValues values = d.OptionsFromWindow();
  if (!RunDesignerOptions(values, d.Widget())) return false;
  d.ApplyOptions(values);
  return true;
}

}  // namespace vr
