// TvrRoundRectForm: the rounded rectangle's editor.
#include "objects/forms/TvrRoundRectForm.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "objects/TvrRoundRectView.h"
#include "objects/forms/ButtonRow.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the dialog.
constexpr int kCaption = 53670, kSample = 53671, kExpression = 53672, kDataField = 53673, kGradient = 53674,
              kShadowWidth = 53675, kColor = 53676, kCurve = 53677, kEndColor = 53679, kStartColor = 53680,
              kStyle = 53681, kStyleItems = 53682, kSwatchHint = 53683, kNotAWholeNumber = 53684;
constexpr int kSampleWidth = 160, kSampleHeight = 72;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The number of an edit, or false when it holds no whole number.
bool EditNumber(const QLineEdit* edit, int& value) {
  // Blanks around the number are ignored, so " 12 " reads as 12. Both number fields are read
  // through here, which keeps the check, the sample and the stored values in agreement.
  return TryStrToInt(FromQString(edit->text().trimmed()), value);
}

}  // namespace

// ---- the colour swatch -------------------------------------------------------

TvrColorSwatch::TvrColorSwatch(int tag, QWidget* parent) : QWidget(parent), Tag(tag) {
  setFixedSize(40, 20);
  setCursor(Qt::PointingHandCursor);
  setToolTip(Text(kSwatchHint));
}

// ColorToRGB turns a system colour into plain RGB before Qt gets it. A one-pixel outline reaches
// one pixel past the rectangle's width and height, so 39 by 19 fills the 40 by 20 widget without
// losing the right and bottom edges.
void TvrColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(ToQColor(ColorToRGB(Color)));
  p.drawRect(0, 0, width() - 1, height() - 1);
}

// The swatch passes itself along, so one handler can serve several swatches and tell them apart by
// Tag.
void TvrColorSwatch::mouseReleaseEvent(QMouseEvent*) {
  if (OnClick) OnClick(*this);
}

// ---- the form ------------------------------------------------------------------

TvrRoundRectForm::TvrRoundRectForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrRoundRectForm");
  setWindowTitle(Text(kCaption));
  M1 = new QPlainTextEdit(this);
  M1->setObjectName("M1");
  // The form has to see the memo's keys before the memo handles them; eventFilter takes Insert and
  // Escape from it.
  M1->installEventFilter(this);
  M1->setMinimumSize(320, 120);
  Button5 = new QPushButton(Text(kExpression), this);
  Button6 = new QPushButton(Text(kDataField), this);
  lblSample = new QLabel(Text(kSample), this);
  imgSample = new QLabel(this);
  imgSample->setFixedSize(kSampleWidth, kSampleHeight);
  cbGradian = new QCheckBox(Text(kGradient), this);

  // panCurve and panGrad hold the settings of the two modes and sit one below the other in the
  // right column. One is shown while the other is hidden.
  panCurve = new QWidget(this);
  cmShadow = new QCheckBox(Text(kCurve), panCurve);
  sCurve = new QLineEdit(panCurve);
  lblSWidth = new QLabel(Text(kShadowWidth), panCurve);
  ShWidth = new QLineEdit(panCurve);
  lblSColor = new QLabel(Text(kColor), panCurve);
  bcolor = new TvrColorSwatch(0, panCurve);
  auto* curve = new QGridLayout(panCurve);
  curve->setContentsMargins(0, 0, 0, 0);
  curve->addWidget(cmShadow, 0, 0);
  curve->addWidget(sCurve, 0, 1);
  curve->addWidget(lblSWidth, 1, 0);
  curve->addWidget(ShWidth, 1, 1);
  curve->addWidget(lblSColor, 2, 0);
  curve->addWidget(bcolor, 2, 1);

  panGrad = new QWidget(this);
  Label2 = new QLabel(Text(kStartColor), panGrad);
  bColor2 = new TvrColorSwatch(1, panGrad);
  Label1 = new QLabel(Text(kEndColor), panGrad);
  bcolor3 = new TvrColorSwatch(0, panGrad);
  Label3 = new QLabel(Text(kStyle), panGrad);
  cbStyle = new QComboBox(panGrad);
  // The items in style order; the first underscore of each becomes a blank.
  for (QString item : Text(kStyleItems).split(',')) {
    const qsizetype at = item.indexOf('_');
    if (at >= 0) item[at] = ' ';
    // The position in the list is the style number itself: TakeInto stores currentIndex and
    // DrawSample passes it to DrawGradient, so the order of the items must not change.
    cbStyle->addItem(item);
  }
  Label3->setBuddy(cbStyle);
  lblSWidth->setBuddy(ShWidth);
  auto* grad = new QGridLayout(panGrad);
  grad->setContentsMargins(0, 0, 0, 0);
  grad->addWidget(Label2, 0, 0);
  grad->addWidget(bColor2, 0, 1);
  grad->addWidget(Label1, 1, 0);
  grad->addWidget(bcolor3, 1, 1);
  grad->addWidget(Label3, 2, 0);
  grad->addWidget(cbStyle, 2, 1);
  // Matches the check box, which starts unchecked; GradientToggled runs only when its state
  // changes.
  panGrad->hide();

  bOk = new QPushButton(Text(kTextOk), this);
  bCancel = new QPushButton(Text(kTextCancel), this);
  bOk->setDefault(true);
  const std::pair<QObject*, const char*> names[] = {
      {Button5, "Button5"}, {Button6, "Button6"}, {imgSample, "imgSample"}, {cbGradian, "cbGradian"},
      {panCurve, "panCurve"}, {cmShadow, "cmShadow"}, {sCurve, "sCurve"}, {ShWidth, "ShWidth"},
      {bcolor, "bcolor"}, {panGrad, "panGrad"}, {bColor2, "bColor2"}, {bcolor3, "bcolor3"},
      {cbStyle, "cbStyle"}, {bOk, "bOk"}, {bCancel, "bCancel"}};
  for (const auto& [object, name] : names) object->setObjectName(name);

  auto* left = new QVBoxLayout;
  left->addWidget(M1);
  auto* insert = new QHBoxLayout;
  insert->addWidget(Button5);
  insert->addWidget(Button6);
  insert->addStretch();
  left->addLayout(insert);
  auto* right = new QVBoxLayout;
  right->addWidget(lblSample);
  right->addWidget(imgSample);
  right->addWidget(cbGradian);
  right->addWidget(panCurve);
  right->addWidget(panGrad);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right);
  QHBoxLayout* buttons = MakeButtonRow({bOk, bCancel});
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addLayout(buttons);

  // QColorDialog answers Cancel with an invalid colour, which becomes an empty optional here so
  // that SwatchClicked can leave both colours alone.
  ChooseColor = [this](TColor preset) -> std::optional<TColor> {
    const QColor chosen = QColorDialog::getColor(ToQColor(ColorToRGB(preset)), this);
    if (!chosen.isValid()) return std::nullopt;
    return RGB(static_cast<uint8_t>(chosen.red()), static_cast<uint8_t>(chosen.green()),
               static_cast<uint8_t>(chosen.blue()));
  };
  for (TvrColorSwatch* s : {bcolor, bColor2, bcolor3}) s->OnClick = [this](TvrColorSwatch& w) { SwatchClicked(w); };

  // The callback is looked up at the click, not now, because ShowRoundRectEditor sets it after the
  // constructor has run. Without one the button does nothing.
  connect(Button5, &QPushButton::clicked, this, [this] {
    if (InsertExpression) InsertText(InsertExpression());
  });
  connect(Button6, &QPushButton::clicked, this, [this] {
    if (InsertDBField) InsertText(InsertDBField());
  });
  connect(cbGradian, &QCheckBox::toggled, this, [this](bool on) { GradientToggled(on); });
  connect(cmShadow, &QCheckBox::toggled, this, [this] { DrawSample(); });
  // An emptied field is a usual moment between two numbers while typing, so the sample waits for
  // the next character.
  for (QLineEdit* e : {sCurve, ShWidth})
    connect(e, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (!t.isEmpty()) DrawSample();
    });
  connect(cbStyle, &QComboBox::currentIndexChanged, this, [this] { DrawSample(); });
  connect(bOk, &QPushButton::clicked, this, &TvrRoundRectForm::accept);
  connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Return and the keypad's Enter are different keys to Qt, so each gets its shortcut. The window
  // context lets them work while the memo has the focus, where a plain Return starts a new line.
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
    auto* ok = new QShortcut(keys, this);
    ok->setContext(Qt::WindowShortcut);
    connect(ok, &QShortcut::activated, this, &TvrRoundRectForm::accept);
  }
}

// Loads the object into the fields. The colours and the frame are set before the widgets, because
// changing a field or the style already redraws the sample through its signal; the last DrawSample
// then shows the complete state.
void TvrRoundRectForm::FillFrom(TvrRoundRectView& v) {
  QStringList lines;
  for (int i = 0; i < v.Memo.Count(); ++i) lines << ToQString(v.Memo[i]);
  M1->setPlainText(lines.join('\n'));
  frameTyp_ = v.FrameTyp;
  frameColor_ = v.FrameColor;
  ShadowColor = v.ShadowColor;
  // Without the block, setChecked would run GradientToggled, which overwrites width, corners and
  // style with its defaults. The block lasts to the end of the method, so the panels are switched
  // by hand below.
  const QSignalBlocker block(cbGradian);
  if (v.IsGradient()) {
    cbGradian->setChecked(true);
    panGrad->show();
    panCurve->hide();
    StartColor = v.FillColor;
    // A style the list does not hold shows as the first.
    cbStyle->setCurrentIndex(v.RoundSize >= 0 && v.RoundSize < cbStyle->count() ? v.RoundSize : 0);
    sCurve->setText("0");
  } else {
    cbGradian->setChecked(false);
    panCurve->show();
    panGrad->hide();
    // An object with no fill is edited as white, which gives the swatch a real colour to show.
    StartColor = v.FillColor == clNone ? clWhite : v.FillColor;
    cmShadow->setChecked(v.RoundRect);
    sCurve->setText(QString::number(v.RoundSize));
  }
  ShWidth->setText(QString::number(v.ShadowWidth));
  PaintSwatches();
  DrawSample();
  M1->setFocus();
}

// Checks the width first, since it decides whether the corner field counts: at
// kRoundRectGradientMode the corners are not read. With width "10" and corners "abc", sCurve is
// the wrong field and "abc" goes into the message.
bool TvrRoundRectForm::Validate(AnsiString& message) const {
  int width = 0, curve = 0;
  const QLineEdit* wrong = nullptr;
  if (!EditNumber(ShWidth, width)) wrong = ShWidth;
  else if (width != kRoundRectGradientMode && !EditNumber(sCurve, curve)) wrong = sCurve;
  if (!wrong) return true;
  message = LoadLocaleStr(kNotAWholeNumber);
  const size_t at = message.find("%s");
  if (at != AnsiString::npos) message.replace(at, 2, FromQString(wrong->text()));
  return false;
}

// Relies on Validate having succeeded, so the results of EditNumber are not looked at. Splitting
// an empty text would give one empty line, hence the test: an empty memo stores no lines, while
// "A\nB" stores two.
void TvrRoundRectForm::TakeInto(TvrRoundRectView& v) const {
  TStringList memo;
  const QString text = M1->toPlainText();
  if (!text.isEmpty())
    for (const QString& line : text.split('\n')) memo.Add(FromQString(line));
  v.Memo = memo;
  v.ShadowColor = ShadowColor;
  v.FillColor = StartColor;
  v.RoundRect = cmShadow->isChecked();
  int width = 0, curve = 0;
  EditNumber(ShWidth, width);
  v.ShadowWidth = width;
  // ShadowWidth doubles as the mode mark, and RoundSize changes its meaning with it: the style's
  // index for a gradient, the corner size otherwise.
  if (width == kRoundRectGradientMode) {
    v.RoundSize = cbStyle->currentIndex();
  } else {
    EditNumber(sCurve, curve);
    v.RoundSize = curve;
  }
}

// The OK button and both shortcuts end up here. Returning before QDialog::accept keeps the dialog
// open with the entries as typed.
void TvrRoundRectForm::accept() {
  AnsiString message;
  if (!Validate(message)) {
    UiService().MessageBox(message, LoadLocaleStr(kCaption), MB_OK | MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

// Plain Insert acts as a click on the expression button, and Escape cancels the dialog. Returning
// true keeps the key from the memo. Insert with a modifier, such as Shift+Insert for pasting,
// passes through.
bool TvrRoundRectForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == M1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
      Button5->click();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Switching replaces the numbers instead of remembering them: a width of 3 is 10 after the
// gradient was turned on and off again.
void TvrRoundRectForm::GradientToggled(bool on) {
  panGrad->setVisible(on);
  panCurve->setVisible(!on);
  if (on) {
    // The hidden width field carries the mode, and this number is what makes Validate and TakeInto
    // treat the object as a gradient.
    ShWidth->setText(QString::number(kRoundRectGradientMode));
    sCurve->setText("0");
    cbStyle->setCurrentIndex(0);
  } else {
    ShWidth->setText("10");
    sCurve->setText("10");
  }
  DrawSample();
}

void TvrRoundRectForm::SwatchClicked(TvrColorSwatch& swatch) {
  const std::optional<TColor> chosen = ChooseColor ? ChooseColor(ShadowColor) : std::nullopt;
  if (!chosen) return;
  // Both swatches with tag 0 set ShadowColor, so the shadow colour and the gradient's end stay one
  // value whichever panel was used.
  if (swatch.Tag != 0) StartColor = *chosen;
  else ShadowColor = *chosen;
  PaintSwatches();
  DrawSample();
}

// Empty text, as after a cancelled chooser, must not be inserted, or it would delete the
// selection. The focus returns to the memo either way.
void TvrRoundRectForm::InsertText(const AnsiString& text) {
  if (!text.empty()) M1->insertPlainText(ToQString(text));  // in place of the selection
  M1->setFocus();
}

// Color is a plain field that triggers no repaint when set, so each swatch needs its update()
// call.
void TvrRoundRectForm::PaintSwatches() {
  bcolor->Color = ShadowColor;
  bcolor3->Color = ShadowColor;
  bColor2->Color = StartColor;
  for (TvrColorSwatch* s : {bcolor, bColor2, bcolor3}) s->update();
}

void TvrRoundRectForm::DrawSample() {
  int width = 0, curve = 0;
  // A field that holds no number leaves the sample as it was.
  if (!EditNumber(ShWidth, width)) return;
  QImage image(kSampleWidth, kSampleHeight, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the image is turned into a pixmap.
    QPainter painter(&image);
    TQtCanvas c(&painter);
    if (cbGradian->isChecked()) {
      DrawGradient(&c, 0, 0, kSampleWidth, kSampleHeight, StartColor, ShadowColor,
                   std::max(0, cbStyle->currentIndex()));
    } else {
      if (!EditNumber(sCurve, curve)) return;
      c.Brush.Style = TBrushStyle::bsSolid;
      c.Brush.Color = clBtnFace;
      c.FillRect({0, 0, kSampleWidth, kSampleHeight});
      const int m = 6;
      // The shadow's offset, held to 0..36 so that a large width cannot turn the shapes inside
      // out. Width 10 puts the shadow at 16,16 to 154,66 and the body at 6,6 to 144,56, leaving 10
      // pixels of shadow at the right and below.
      const int s = std::clamp(width, 0, kSampleHeight / 2);
      auto shape = [&](const TRect& r) {
        if (cmShadow->isChecked()) c.RoundRect(r, curve, curve);
        else c.Rectangle(r);
      };
      c.Pen.Style = TPenStyle::psSolid;
      c.Pen.Color = ShadowColor;
      c.Brush.Color = ShadowColor;
      // The shadow goes first because the body is painted over it.
      shape({m + s, m + s, kSampleWidth - m, kSampleHeight - m});
      const TColor body = StartColor == clNone ? clWhite : StartColor;
      // Without a frame the pen takes the body's colour, so the outline disappears into the fill.
      c.Pen.Color = frameTyp_ != 0 ? frameColor_ : body;
      c.Brush.Color = body;
      shape({m, m, kSampleWidth - m - s, kSampleHeight - m - s});
    }
  }
  imgSample->setPixmap(QPixmap::fromImage(image));
}

// ---- the editor ----------------------------------------------------------------

bool ShowRoundRectEditor(TvrRoundRectView& view) {
  if (view.Restrictions & vrNoModify) return false;
  TvrRoundRectForm form;
  form.FillFrom(view);
  // The designer is fetched at each click and may be absent; the empty text then leaves the memo
  // unchanged.
  form.InsertExpression = [] {
    TvrReportDesigner* d = Engine().CurDesigner;
    return d ? d->InsertExpression() : AnsiString();
  };
  form.InsertDBField = [] {
    TvrReportDesigner* d = Engine().CurDesigner;
    return d ? d->InsertDBField() : AnsiString();
  };
  if (form.exec() != QDialog::Accepted) return false;
  // TakeInto runs inside the designer's change step, and only after accept() has validated the
  // fields. The answer is true after OK even if every value stayed the same.
  ChangeUnderDesigner([&] { form.TakeInto(view); });
  return true;
}

}  // namespace vr
