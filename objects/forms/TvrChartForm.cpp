// TvrChartForm: the batch tool's chart editor.
#include "objects/forms/TvrChartForm.h"

#include <QButtonGroup>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "objects/TvrChartView.h"
#include "objects/forms/ButtonRow.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the dialog.
constexpr int kCaption = 53590, kTab1 = 53591, kTab2 = 53592, kTab3 = 53604, kGroupType = 53593,
              kGroupNames = 53594, kGroupOptions = 53595, kGroupStyle = 53605, kGroupTop = 53611, kFirstCheck = 53596,
              kFirstStyle = 53606, kLabel1 = 53602, kLabel2 = 53603, kLabel3 = 53612, kLabel4 = 53613, kLabel5 = 53614,
              kTopNotANumber = 53616;
// The chart type buttons show the type names of the chart component.
constexpr const char* kTypeCaptions[kChartSeriesTypeCount] = {"Line", "Area", "Point", "Bar", "Horiz. Bar", "Pie"};

// Turns a text id of the dialog into a Qt string in the current language.
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// A small picture of a chart of `type`: four values in their colours, drawn
// by the chart itself (the type buttons' glyphs and the kind's picture).
QPixmap ChartGlyph(TChartSeriesType type, int w, int h, bool view3D) {
  // Legend, axes and frame are switched off so that the few pixels of a glyph are left to the
  // series itself.
  TChart chart;
  chart.LegendVisible = false;
  chart.AxisVisible = false;
  chart.FrameVisible = false;
  chart.View3D = view3D;
  chart.Chart3DPercent = 30;
  TChartSeries& s = chart.AddSeries(type);
  // Line and area are drawn in one colour; the other types get a colour per value.
  s.ColorEachPoint = type != cstLine && type != cstArea;
  for (double v : {3.0, 5.0, 2.0, 4.0}) s.Add(v);
  // Premultiplied alpha keeps the unpainted background transparent, so the button's own background
  // shows through.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The block ends the painter before the image is converted: a QPainter has to be finished with
    // its device before the result is used elsewhere.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    TQtCanvas canvas(&painter);
    chart.Color = clWhite;
    chart.Draw(canvas, {0, 0, w, h});
  }
  return QPixmap::fromImage(image);
}

}  // namespace

TvrChartForm::TvrChartForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrChartForm");
  setWindowTitle(Text(kCaption));
  Image1 = new QLabel(this);
  Image1->setPixmap(ChartGlyph(cstBar, 48, 40, true));
  Page1 = new QTabWidget(this);
  // The pages are made without a parent because addTab hands them to the tab widget, which then
  // owns them.
  Tab1 = new QWidget;
  Tab2 = new QWidget;
  Tab3 = new QWidget;
  Page1->addTab(Tab1, Text(kTab1));
  Page1->addTab(Tab2, Text(kTab2));
  Page1->addTab(Tab3, Text(kTab3));

  GroupBox1 = new QGroupBox(Text(kGroupType), Tab1);
  // Makes the six tool buttons exclusive. Each is registered under its chart type as id, so
  // checkedId gives back the type directly in TakeInto.
  types_ = new QButtonGroup(this);
  auto* typeRow = new QHBoxLayout(GroupBox1);
  for (int i = 0; i < kChartSeriesTypeCount; ++i) {
    SB[static_cast<size_t>(i)] = new QToolButton(GroupBox1);
    SB[static_cast<size_t>(i)]->setText(QString::fromLatin1(kTypeCaptions[i]));
    // The loop index doubles as the chart type here, for the caption, the picture and the button
    // id, so the caption table must follow the order of TChartSeriesType.
    SB[static_cast<size_t>(i)]->setIcon(ChartGlyph(static_cast<TChartSeriesType>(i), 36, 28, false));
    SB[static_cast<size_t>(i)]->setIconSize(QSize(36, 28));
    SB[static_cast<size_t>(i)]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SB[static_cast<size_t>(i)]->setCheckable(true);
    SB[static_cast<size_t>(i)]->setAutoRaise(true);
    SB[static_cast<size_t>(i)]->setObjectName(QString("SB%1").arg(i + 1));
    types_->addButton(SB[static_cast<size_t>(i)], i);
    typeRow->addWidget(SB[static_cast<size_t>(i)]);
  }
  GroupBox3 = new QGroupBox(Text(kGroupOptions), Tab1);
  auto* options = new QGridLayout(GroupBox3);
  for (int i = 0; i < 6; ++i) {
    // The captions have consecutive text ids starting at kFirstCheck. The boxes fill two columns
    // row by row: box 3 lands in row 1, column 1. Their order must match the flag arrays in
    // FillFrom and TakeInto.
    CB[static_cast<size_t>(i)] = new QCheckBox(Text(kFirstCheck + i), GroupBox3);
    CB[static_cast<size_t>(i)]->setObjectName(QString("CB%1").arg(i + 1));
    options->addWidget(CB[static_cast<size_t>(i)], i / 2, i % 2);
  }
  auto* tab1 = new QVBoxLayout(Tab1);
  tab1->addWidget(GroupBox1);
  tab1->addWidget(GroupBox3);
  tab1->addStretch();

  GroupBox2 = new QGroupBox(Text(kGroupNames), Tab2);
  Label1 = new QLabel(Text(kLabel1), GroupBox2);
  E1 = new QLineEdit(GroupBox2);
  Label2 = new QLabel(Text(kLabel2), GroupBox2);
  E2 = new QLineEdit(GroupBox2);
  auto* names = new QGridLayout(GroupBox2);
  names->addWidget(Label1, 0, 0);
  names->addWidget(E1, 0, 1);
  names->addWidget(Label2, 1, 0);
  names->addWidget(E2, 1, 1);
  GroupBox5 = new QGroupBox(Text(kGroupTop), Tab2);
  Label3 = new QLabel(Text(kLabel3), GroupBox5);
  E3 = new QLineEdit(GroupBox5);
  Label5 = new QLabel(Text(kLabel5), GroupBox5);
  Label4 = new QLabel(Text(kLabel4), GroupBox5);
  E4 = new QLineEdit(GroupBox5);
  auto* top = new QGridLayout(GroupBox5);
  top->addWidget(Label3, 0, 0);
  top->addWidget(E3, 0, 1);
  // Stands behind the count on the same row, which is why the caption field E4 below spans two
  // columns.
  top->addWidget(Label5, 0, 2);
  top->addWidget(Label4, 1, 0);
  top->addWidget(E4, 1, 1, 1, 2);
  // A buddy lets a label's shortcut key move the focus to its field.
  for (auto [label, edit] : {std::pair{Label1, E1}, {Label2, E2}, {Label3, E3}, {Label4, E4}}) label->setBuddy(edit);
  auto* tab2 = new QVBoxLayout(Tab2);
  tab2->addWidget(GroupBox2);
  tab2->addWidget(GroupBox5);
  tab2->addStretch();

  GroupBox4 = new QGroupBox(Text(kGroupStyle), Tab3);
  styles_ = new QButtonGroup(this);
  auto* style = new QVBoxLayout(GroupBox4);
  for (int i = 0; i < kMarksStyleCount; ++i) {
    RB[static_cast<size_t>(i)] = new QRadioButton(Text(kFirstStyle + i), GroupBox4);
    RB[static_cast<size_t>(i)]->setObjectName(QString("RB%1").arg(i + 1));
    // As with the chart types, the id is the stored value, here the mark style.
    styles_->addButton(RB[static_cast<size_t>(i)], i);
    style->addWidget(RB[static_cast<size_t>(i)]);
  }
  auto* tab3 = new QVBoxLayout(Tab3);
  tab3->addWidget(GroupBox4);
  tab3->addStretch();

  Button1 = new QPushButton(Text(kTextOk), this);
  Button2 = new QPushButton(Text(kTextCancel), this);
  Button1->setDefault(true);
  // Only the controls that the loops above have not already named are listed.
  const std::pair<QObject*, const char*> named[] = {
      {Image1, "Image1"}, {Page1, "Page1"}, {Tab1, "Tab1"}, {Tab2, "Tab2"}, {Tab3, "Tab3"},
      {E1, "E1"},         {E2, "E2"},       {E3, "E3"},     {E4, "E4"},     {Button1, "Button1"},
      {Button2, "Button2"}};
  for (const auto& [object, name] : named) object->setObjectName(name);
  QHBoxLayout* buttons = MakeButtonRow({Button1, Button2});
  auto* main = new QVBoxLayout(this);
  main->addWidget(Image1);
  main->addWidget(Page1);
  main->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &TvrChartForm::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Shows the object's settings and opens on the first page. The form's own state is replaced, but
// the object is only read.
void TvrChartForm::FillFrom(const TvrChartView& v) {
  Page1->setCurrentWidget(Tab1);
  const TvrChartOptions& o = v.Options;
  // A type or style outside the known range checks no button, which guards the array access;
  // TakeInto later reads that state as 0.
  if (o.ChartType < kChartSeriesTypeCount) SB[o.ChartType]->setChecked(true);
  if (o.MarksStyle < kMarksStyleCount) RB[o.MarksStyle]->setChecked(true);
  // The position in this array is the check box number: CB[0] is Show3D and CB[5] is
  // ColorEachPoint. TakeInto repeats the same order, and the two must be changed together.
  const bool flags[6] = {o.Show3D, o.SingleSeries, o.ShowLegend, o.ShowAxes, o.ShowMarks, o.ColorEachPoint};
  for (size_t i = 0; i < CB.size(); ++i) CB[i]->setChecked(flags[i]);
  E1->setText(ToQString(v.LegendObjectName));
  E2->setText(ToQString(v.ValueObjectName));
  E3->setText(QString::number(o.TopCount));
  E4->setText(ToQString(v.OthersCaption));
}

// The count is the only field that can be refused; the other texts are taken as typed. Surrounding
// blanks are allowed, so " 5 " counts as 5.
bool TvrChartForm::Validate(AnsiString& message) const {
  int n = 0;
  if (TryStrToInt(FromQString(E3->text().trimmed()), n)) return true;
  message = LoadLocaleStr(kTopNotANumber);
  // Puts the text as typed, blanks included, in place of the first %s. A translation without the
  // placeholder is shown unchanged.
  const size_t at = message.find("%s");
  if (at != AnsiString::npos) message.replace(at, 2, FromQString(E3->text()));
  return false;
}

void TvrChartForm::TakeInto(TvrChartView& v) const {
  TvrChartOptions& o = v.Options;
  // checkedId answers -1 when no button is checked; max turns that into 0 before the cast to an
  // unsigned byte, where -1 would become 255.
  o.ChartType = static_cast<uint8_t>(std::max(0, types_->checkedId()));
  o.MarksStyle = static_cast<uint8_t>(std::max(0, styles_->checkedId()));
  // Pointers to the object's flags, in the check box order of FillFrom, so one loop can store them
  // all.
  bool* flags[6] = {&o.Show3D, &o.SingleSeries, &o.ShowLegend, &o.ShowAxes, &o.ShowMarks, &o.ColorEachPoint};
  for (size_t i = 0; i < CB.size(); ++i) *flags[i] = CB[i]->isChecked();
  v.LegendObjectName = FromQString(E1->text());
  v.ValueObjectName = FromQString(E2->text());
  int n = 0;
  // Trims exactly as Validate does, so a text that passed there converts here to the same number.
  TryStrToInt(FromQString(E3->text().trimmed()), n);
  o.TopCount = n;
  v.OthersCaption = FromQString(E4->text());
}

// Both the OK button and its role as default button lead here. A refused count shows the message
// and leaves the dialog open.
void TvrChartForm::accept() {
  AnsiString message;
  if (!Validate(message)) {
    UiService().MessageBox(message, LoadLocaleStr(kCaption), MB_OK | MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

bool ShowChartViewEditor(TvrChartView& view) {
  // Asked before the form is built, so a protected object does not open the editor at all.
  if (view.Restrictions & vrNoModify) return false;
  TvrChartForm form;
  form.FillFrom(view);
  if (form.exec() != QDialog::Accepted) return false;
  // The object is written only inside this callback, which lets the designer's steps run around
  // the change as a whole.
  ChangeUnderDesigner([&] { form.TakeInto(view); });
  return true;
}

}  // namespace vr
