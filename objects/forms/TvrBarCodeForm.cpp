// TvrBarCodeForm: the barcode object's editor dialog.
#include "objects/forms/TvrBarCodeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "objects/TvrBarCodeView.h"
#include "objects/forms/ButtonRow.h"
#include "output/TvrTextExport.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/TMetafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

// Looks up the localized text for an id and converts it for Qt. The dialog calls it once per
// caption while it is built, so a form keeps the language that was current at its construction.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// A small filled triangle pointing up or down, the glyph of the zoom
// buttons.
QImage ArrowGlyph(bool up) {
  // RGB32 carries no alpha, so the background has to be an ordinary colour that stands for
  // transparent.
  QImage image(9, 5, QImage::Format_RGB32);
  image.fill(kInitialTransparentColor);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  // Up puts the tip at (4,0) above a base from (0,4) to (8,4); down mirrors it, with the tip at
  // (4,4) and the base on row 0.
  const QPoint tip(4, up ? 0 : 4);
  const QPoint a(0, up ? 4 : 0), b(8, up ? 4 : 0);
  p.drawPolygon(QPolygon({tip, a, b}));
  return image;
}

// Indexed like the radio buttons RB1 to RB4; TakeInto relies on both having the same order.
constexpr double kRotations[] = {0, 90, 180, 270};

}  // namespace

TvrBarCodeForm::TvrBarCodeForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrBarCodeForm");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Text(kTextBarcodeEditorCaption));
  M1 = new TvrComboEdit(this);
  M1->SetButtonHint(Text(kTextBarcodeInsertExpression));
  M1->SetGlyph(ArrowGlyph(false));
  // Without a running designer the button does nothing. An empty answer leaves the field as it
  // was, while any other replaces the whole text instead of being inserted at the cursor.
  M1->OnButtonClick = [this](TvrComboEdit*) {
    TvrReportDesigner* d = Engine().CurDesigner;
    if (!d) return;
    const AnsiString expression = d->InsertExpression();
    if (!expression.empty()) M1->setText(ToQString(expression));
  };
  Label1 = new QLabel(Text(kTextBarcodeCodeLabel), this);
  Label1->setBuddy(M1);
  cbType = new QComboBox(this);
  // Items are added in table order and are not sorted, so an item's index is the object's BarType.
  // FillFrom, Validate and TakeInto all use the index that way.
  for (const auto& info : BarcodeTypeTable) cbType->addItem(QString::fromLatin1(info.Name));
  cbType->setCurrentIndex(0);
  Label2 = new QLabel(Text(kTextBarcodeTypeLabel), this);
  Label2->setBuddy(cbType);
  GroupBox1 = new QGroupBox(Text(kTextBarcodeOptions), this);
  ckCheckSum = new QCheckBox(Text(kTextBarcodeCheckSum), GroupBox1);
  ckViewText = new QCheckBox(Text(kTextBarcodeShowText), GroupBox1);
  Label3 = new QLabel(Text(kTextBarcodeZoom), GroupBox1);
  eZoom = new QLineEdit(GroupBox1);
  Label3->setBuddy(eZoom);
  vrSpeedButton1 = new TvrSpeedButton(GroupBox1);
  vrSpeedButton1->SetGlyph(ArrowGlyph(true));
  vrSpeedButton1->setFixedSize(17, 11);
  vrSpeedButton1->OnClick = [this](TvrSpeedButton*) { StepZoom(1.0); };
  vrSpeedButton2 = new TvrSpeedButton(GroupBox1);
  vrSpeedButton2->SetGlyph(ArrowGlyph(false));
  vrSpeedButton2->setFixedSize(17, 11);
  vrSpeedButton2->OnClick = [this](TvrSpeedButton*) { StepZoom(-1.0); };
  GroupBox2 = new QGroupBox(Text(kTextBarcodeRotation), this);
  RB1 = new QRadioButton("0", GroupBox2);
  RB2 = new QRadioButton("90", GroupBox2);
  RB3 = new QRadioButton("180", GroupBox2);
  RB4 = new QRadioButton("270", GroupBox2);
  // Radio buttons with one parent exclude each other, so starting with one checked means that
  // TakeInto finds exactly one.
  RB1->setChecked(true);
  bOk = new QPushButton(Text(kTextOk), this);
  bCancel = new QPushButton(Text(kTextCancel), this);
  bOk->setDefault(true);
  // accept is virtual, so this connection runs the override below, and with it the validation,
  // although it names the base class.
  connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
           {M1, "M1"}, {cbType, "cbType"}, {ckCheckSum, "ckCheckSum"}, {ckViewText, "ckViewText"},
           {eZoom, "eZoom"}, {vrSpeedButton1, "vrSpeedButton1"}, {vrSpeedButton2, "vrSpeedButton2"},
           {RB1, "RB1"}, {RB2, "RB2"}, {RB3, "RB3"}, {RB4, "RB4"}, {bOk, "bOk"}, {bCancel, "bCancel"}})
    w->setObjectName(name);

  auto* options = new QGridLayout(GroupBox1);
  // The check boxes span all three columns; the zoom row below uses them for the label, the field
  // and the pair of arrows.
  options->addWidget(ckCheckSum, 0, 0, 1, 3);
  options->addWidget(ckViewText, 1, 0, 1, 3);
  options->addWidget(Label3, 2, 0);
  options->addWidget(eZoom, 2, 1);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  arrows->addWidget(vrSpeedButton1);
  arrows->addWidget(vrSpeedButton2);
  options->addLayout(arrows, 2, 2);
  auto* rotation = new QVBoxLayout(GroupBox2);
  for (QRadioButton* rb : {RB1, RB2, RB3, RB4}) rotation->addWidget(rb);
  auto* groups = new QHBoxLayout;
  groups->addWidget(GroupBox1, 2);
  groups->addWidget(GroupBox2, 1);
  QHBoxLayout* buttons = MakeButtonRow({bOk, bCancel});
  auto* main = new QVBoxLayout(this);
  main->addWidget(Label1);
  main->addWidget(M1);
  main->addWidget(Label2);
  main->addWidget(cbType);
  main->addLayout(groups);
  main->addLayout(buttons);
  resize(269, 249);
}

// Puts the cursor in the barcode text each time the dialog appears.
void TvrBarCodeForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  M1->setFocus();
}

// The counterpart of TakeInto. Only the first memo line is shown, and an empty memo or an unknown
// BarType leaves the control as the constructor set it: an empty text or the first symbology.
void TvrBarCodeForm::FillFrom(const TvrBarCodeView& view) {
  if (view.Memo.Count() > 0) M1->setText(ToQString(view.Memo[0]));
  if (view.BarType < kBarcodeTypeCount) cbType->setCurrentIndex(view.BarType);
  ckCheckSum->setChecked(view.CalcCheckSum);
  ckViewText->setChecked(view.ShowText);
  eZoom->setText(ToQString(FloatToStr(view.Zoom)));
  // RB4 is the fallback, so a rotation that equals none of 0, 90 and 180 is displayed as 270.
  QRadioButton* rb = RB4;
  if (view.Rotation == 0) rb = RB1;
  else if (view.Rotation == 90) rb = RB2;
  else if (view.Rotation == 180) rb = RB3;
  rb->setChecked(true);
}

// Overwrites the object's settings without checking them, which is why accept runs Validate before
// the dialog can close with OK. Afterwards the memo holds exactly one line, the barcode text.
void TvrBarCodeForm::TakeInto(TvrBarCodeView& view) const {
  view.Memo.Clear();
  view.Memo.Add(FromQString(M1->text()));
  view.Zoom = StrToFloat(FromQString(eZoom->text()));
  view.CalcCheckSum = ckCheckSum->isChecked();
  view.ShowText = ckViewText->isChecked();
  view.BarType = static_cast<uint8_t>(cbType->currentIndex());
  const QRadioButton* rbs[] = {RB1, RB2, RB3, RB4};
  // The position of the checked button selects the angle, so RB3, at index 2, stores 180.
  for (int i = 0; i < 4; ++i)
    if (rbs[i]->isChecked()) view.Rotation = kRotations[i];
}

// Checks the zoom first and then the text, stopping at the first failure. The caption is the same
// for both failures and is therefore set up front; on success the message stays untouched.
bool TvrBarCodeForm::Validate(QString& message, QString& caption) const {
  caption = Text(kTextError);
  double zoom = 0;
  const AnsiString zoomText = FromQString(eZoom->text());
  if (!TryStrToFloat(zoomText, zoom)) {
    message = ToQString("'" + zoomText + "' is not a valid floating point value");
    return false;
  }
  const AnsiString text = FromQString(M1->text());
  // A text such as "[Code]" is an expression whose value is not known while editing, so there is
  // nothing to test and it passes. The empty check has to come first because text[0] is read after
  // it.
  if (!text.empty() && text[0] == '[') return true;
  // A test drawing with the entered text and symbology.
  try {
    // Uses a temporary barcode, so the edited object is not touched by the test.
    TvrBarcode b;
    b.SetText(text);
    b.SetChecksum(ckCheckSum->isChecked());
    b.SetTyp(static_cast<TvrBarcodeType>(cbType->currentIndex()));
    b.SetHeight(16);
    // The picture is thrown away; what matters is whether drawing raises an exception. The canvas
    // is declared after the metafile it draws on and is therefore destroyed before it.
    TMetafile probe(16, 16);
    TMetafileCanvas canvas(probe);
    b.DrawSymbol(canvas);
  } catch (const std::exception&) {
    message = Text(kTextBarcodeError);
    return false;
  }
  return true;
}

// Closes the dialog only when Validate agrees. Returning without the base call keeps it open with
// the user's input intact.
void TvrBarCodeForm::accept() {
  QString message, caption;
  if (!Validate(message, caption)) {
    UiService().MessageBox(FromQString(message), FromQString(caption), MB_OK | MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

// Shared by both arrow buttons, which pass 1 or -1. A field that does not hold a number is
// reported and left unchanged.
void TvrBarCodeForm::StepZoom(double delta) {
  double zoom = 0;
  const AnsiString zoomText = FromQString(eZoom->text());
  if (!TryStrToFloat(zoomText, zoom)) {
    UiService().MessageBox("'" + zoomText + "' is not a valid floating point value", LoadLocaleStr(kTextError),
                           MB_OK | MB_ICONERROR);
    return;
  }
  zoom += delta;
  // Only a step down is corrected: 1 would become 0 and is set back to 1, and 0.5 would become
  // -0.5 and also ends at 1, while 1.5 goes to 0.5 and stays there.
  if (delta < 0 && zoom <= 0) zoom = 1.0;
  eZoom->setText(ToQString(FloatToStr(zoom)));
}

bool ShowBarCodeEditor(TvrBarCodeView& view) {
  TvrBarCodeForm form;
  form.FillFrom(view);
  if (form.exec() != QDialog::Accepted) return false;
  // Tested after the dialog has closed, so a protected object can still be opened and looked at;
  // OK then changes nothing and the answer is false.
  if (view.Restrictions & vrNoModify) return false;
  ChangeUnderDesigner([&] { form.TakeInto(view); });
  return true;
}

}  // namespace vr
