// TfOstraChartForm: the data-bound chart's editor.
#include "objects/forms/TfOstraChartForm.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "engine/ChartTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "objects/TOstraChartView.h"
#include "objects/forms/ButtonRow.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 4190, kOk = 1373, kCancel = 1374;
// The page the form's filter takes out of the editor.
constexpr const char* kRejectedPage = "3D";
// The position is the type: the combo boxes are filled in this order, and the chosen index is cast
// straight to TChartSeriesType. Reordering the captions without the enum would give a series the
// wrong type.
constexpr const char* kTypeCaptions[kChartSeriesTypeCount] = {"Line", "Area", "Point", "Bar", "Horiz. Bar", "Pie"};
// Indexed in the same way by TSeriesMarksStyle; ShowSeries and SeriesEdited convert between combo
// index and style by a plain cast.
constexpr const char* kStyleCaptions[kMarksStyleCount] = {"Value", "Percent", "Label", "Label and Percent",
                                                          "Label and Value"};

// A caption of the chart component in the string table's language.
QString Caption(const char* english) { return ToQString(ChartTranslate(english)); }

// Cuts at the first dot only: "Module.Query1" gives "Query1" and "A.B.C" gives "B.C". A name with
// no dot gives an empty string, so the edit stays blank. SeriesEdited puts the module prefix back
// on.
AnsiString DataSetPart(const AnsiString& sourceName) {
  const size_t dot = sourceName.find('.');
  return dot == AnsiString::npos ? AnsiString() : sourceName.substr(dot + 1);
}

}  // namespace

void TChartPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!Chart) return;
  // Zoomed about the panel's centre, then moved.
  painter.translate(width() / 2.0 + offset_.x(), height() / 2.0 + offset_.y());
  // The painter applies these steps to a point in reverse: centre to origin, scale, then back with
  // the offset. In a panel 400 wide at zoom 2 and offset 10, x = 200 lands at 210 and x = 100 at
  // 10.
  painter.scale(zoom_, zoom_);
  painter.translate(-width() / 2.0, -height() / 2.0);
  TQtCanvas canvas(&painter);
  // The chart is always given the plain panel rectangle; zoom and offset live in the painter
  // alone, so looking closer changes nothing that TakeInto would copy.
  Chart->Draw(canvas, {0, 0, width(), height()});
}

// Resets the panel's view only. Rotation, elevation and depth set by dragging belong to the chart
// and stay as they are.
void TChartPanel::ResetView() {
  zoom_ = 1.0;
  offset_ = {};
  update();
}

// Rotate and Depth write into the chart and may report through OnChartChanged; Move and Zoom touch
// only the panel's own view, so they repaint without reporting. The steps are relative, so the
// caller passes the distance since the previous step, not since the press.
void TChartPanel::DragBy(int dx, int dy) {
  if (!Chart) return;
  bool changed = false;
  switch (Mode) {
    case TChartMouseMode::Normal:
      return;
    case TChartMouseMode::Rotate:
      // The remainder of a negative number is negative in C++, so 360 is added and the remainder
      // taken again to stay in 0..359. Rotation 10 with dx = -30 gives -20, then 340.
      Chart->Rotation = ((Chart->Rotation + dx) % 360 + 360) % 360;
      // Screen y grows downwards, so dy is subtracted: dragging up raises the elevation.
      Chart->Elevation = ((Chart->Elevation - dy) % 360 + 360) % 360;
      changed = dx != 0 || dy != 0;
      break;
    case TChartMouseMode::Move:
      offset_ += QPoint(dx, dy);
      break;
    case TChartMouseMode::Zoom:
      // Up enlarges, down shrinks: a tenth per ten pixels, from a tenth to ten times.
      zoom_ = std::clamp(zoom_ * std::pow(1.01, -dy), 0.1, 10.0);
      break;
    case TChartMouseMode::Depth: {
      // Dragging up deepens, one percent a pixel. At 95 a step of dy = -10 stops at 100; a further
      // upward step leaves 100 and counts as no change, so OnChartChanged stays silent.
      const int depth = std::clamp(Chart->Chart3DPercent - dy, 0, 100);
      changed = depth != Chart->Chart3DPercent;
      Chart->Chart3DPercent = depth;
      break;
    }
  }
  update();
  // Runs after the chart holds its new values, so the callback can read them. The callback is
  // optional and is tested before the call.
  if (changed && OnChartChanged) OnChartChanged();
}

void TChartPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  // The press position is the base for the first move, which would otherwise be measured from the
  // end of the previous drag.
  last_ = event->position().toPoint();
}

void TChartPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint at = event->position().toPoint();
  const QPoint delta = at - last_;
  // Moved on with every event so that each pixel counts once: a press at x = 100 followed by moves
  // to 104 and 110 gives steps of 4 and 6.
  last_ = at;
  DragBy(delta.x(), delta.y());
}

void TChartPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go of another button during a left drag does not end it.
  if (event->button() == Qt::LeftButton) dragging_ = false;
}

// The order must match pageWidgets in the constructor, which pairs names and widgets by index. The
// names are the English keys: the filter sees them untranslated, and Caption translates them for
// the tabs.
QStringList TfOstraChartForm::PageNames() { return {"Chart", "Series", kRejectedPage}; }

TfOstraChartForm::TfOstraChartForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TfOstraChartForm");
  // Comes before the first Caption call, because captions are translated once, while the widgets
  // are being built.
  ChartUseChineseSimplified();
  // True keeps a page. The hook must be set before the tabs are added below, since the filter is
  // consulted only there. The lambda captures nothing and so holds no pointer to the form.
  OstraHackGlobals().ChartEditorFilterHook = [](const AnsiString& entry) { return !SameText(entry, kRejectedPage); };
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));

  CommanderBar = new QToolBar(this);
  CommanderBar->setObjectName("CommanderBar");
  // An action group is exclusive by default, so exactly one of the five modes is checked at a
  // time. The 3D button is left out of it and toggles by itself.
  auto* modes = new QActionGroup(this);
  auto mode = [&](const char* caption, const char* name) {
    QAction* a = CommanderBar->addAction(Caption(caption));
    a->setObjectName(name);
    a->setCheckable(true);
    modes->addAction(a);
    return a;
  };
  NormalButton = mode("Normal", "NormalButton");
  RotateButton = mode("Rotate", "RotateButton");
  MoveButton = mode("Move", "MoveButton");
  ZoomButton = mode("Zoom", "ZoomButton");
  DepthButton = mode("Depth", "DepthButton");
  NormalButton->setChecked(true);
  View3DButton = CommanderBar->addAction(Caption("3D"));
  View3DButton->setObjectName("View3DButton");
  View3DButton->setCheckable(true);
  EditButton = CommanderBar->addAction(Caption("Edit..."));
  EditButton->setObjectName("EditButton");
  ChartPanel = new TChartPanel(this);
  ChartPanel->setObjectName("ChartPanel");
  ChartPanel->setMinimumSize(360, 260);
  // Points at the form's own copy. FillFrom assigns into that same object, so the pointer stays
  // good for the life of the form.
  ChartPanel->Chart = &Chart;

  Pages = new QTabWidget(this);
  QWidget* chartPage = new QWidget;
  TitleEdit = new QLineEdit(chartPage);
  LegendCheck = new QCheckBox(Caption("Legend"), chartPage);
  AxesCheck = new QCheckBox(Caption("Axes"), chartPage);
  WallsCheck = new QCheckBox(Caption("Walls"), chartPage);
  auto* chartForm = new QFormLayout(chartPage);
  chartForm->addRow(Caption("Title:"), TitleEdit);
  chartForm->addRow(LegendCheck);
  chartForm->addRow(AxesCheck);
  chartForm->addRow(WallsCheck);

  QWidget* seriesPage = new QWidget;
  SeriesList = new QListWidget(seriesPage);
  NewSeriesType = new QComboBox(seriesPage);
  SeriesType = new QComboBox(seriesPage);
  // Both combo boxes get the captions in enum order, which makes an item's index the series type.
  for (const char* t : kTypeCaptions) {
    NewSeriesType->addItem(Caption(t));
    SeriesType->addItem(Caption(t));
  }
  AddButton = new QPushButton(Caption("&Add"), seriesPage);
  DeleteButton = new QPushButton(Caption("&Delete"), seriesPage);
  SeriesTitle = new QLineEdit(seriesPage);
  DataSourceEdit = new QLineEdit(seriesPage);
  LabelsEdit = new QLineEdit(seriesPage);
  ValuesEdit = new QLineEdit(seriesPage);
  ColorEachCheck = new QCheckBox(Caption("Color Each"), seriesPage);
  MarksCheck = new QCheckBox(Caption("Marks"), seriesPage);
  MarksStyle = new QComboBox(seriesPage);
  for (const char* s : kStyleCaptions) MarksStyle->addItem(Caption(s));
  auto* seriesButtons = new QHBoxLayout;
  seriesButtons->addWidget(NewSeriesType);
  seriesButtons->addWidget(AddButton);
  seriesButtons->addWidget(DeleteButton);
  auto* seriesForm = new QFormLayout;
  seriesForm->addRow(Caption("Gallery"), SeriesType);
  seriesForm->addRow(Caption("Title:"), SeriesTitle);
  seriesForm->addRow(Caption("Data Source:"), DataSourceEdit);
  seriesForm->addRow(Caption("Labels:"), LabelsEdit);
  seriesForm->addRow(Caption("Values:"), ValuesEdit);
  seriesForm->addRow(ColorEachCheck);
  seriesForm->addRow(MarksCheck, MarksStyle);
  auto* seriesLayout = new QVBoxLayout(seriesPage);
  seriesLayout->addWidget(SeriesList);
  seriesLayout->addLayout(seriesButtons);
  seriesLayout->addLayout(seriesForm);

  // The pages the filter accepts.
  auto& filter = OstraHackGlobals().ChartEditorFilterHook;
  // Parallel to PageNames. A null entry has no content of its own and would get an empty widget if
  // the filter let its page through.
  QWidget* const pageWidgets[] = {chartPage, seriesPage, nullptr};
  const QStringList names = PageNames();
  for (int i = 0; i < names.size(); ++i) {
    if (filter && !filter(FromQString(names[i]))) continue;
    Pages->addTab(pageWidgets[i] ? pageWidgets[i] : new QWidget, Caption(names[i].toLatin1().constData()));
  }
  // The page widgets are created without a parent and get one only through addTab. One the filter
  // turned away would have no owner, so it is deleted here.
  for (QWidget* w : pageWidgets)
    if (w && Pages->indexOf(w) < 0) w->deleteLater();

  OkButton = new QPushButton(ToQString(LoadLocaleStr(kOk)), this);
  CancelButton = new QPushButton(ToQString(LoadLocaleStr(kCancel)), this);
  OkButton->setDefault(true);
  QHBoxLayout* buttons = MakeButtonRow({OkButton, CancelButton});
  auto* right = new QVBoxLayout;
  right->addWidget(Pages);
  auto* body = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(CommanderBar);
  left->addWidget(ChartPanel, 1);
  body->addLayout(left, 1);
  body->addLayout(right);
  auto* main = new QVBoxLayout(this);
  main->addLayout(body);
  main->addLayout(buttons);

  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // The toggled signal also fires when Refill sets the button from code; ChartEdited ignores that
  // while filling_ is set.
  connect(View3DButton, &QAction::toggled, this, [this] { ChartEdited(); });
  const std::pair<QAction*, TChartMouseMode> modeButtons[] = {{NormalButton, TChartMouseMode::Normal},
                                                             {RotateButton, TChartMouseMode::Rotate},
                                                             {MoveButton, TChartMouseMode::Move},
                                                             {ZoomButton, TChartMouseMode::Zoom},
                                                             {DepthButton, TChartMouseMode::Depth}};
  for (const auto& [button, m] : modeButtons)
    connect(button, &QAction::triggered, this, [this, m = m] {
      // This runs on triggered, which a click sends but setChecked does not. Checking a mode
      // button from code would therefore leave the panel's mode unchanged.
      ChartPanel->Mode = m;
      if (m == TChartMouseMode::Normal) ChartPanel->ResetView();  // back to the whole chart
    });
  // isHidden tells whether the pages were explicitly hidden, whatever the state of the window
  // around them, so each click flips that choice.
  connect(EditButton, &QAction::triggered, this, [this] { Pages->setHidden(!Pages->isHidden()); });
  for (QCheckBox* c : {LegendCheck, AxesCheck, WallsCheck})
    connect(c, &QCheckBox::toggled, this, [this] { ChartEdited(); });
  // textEdited is sent for typing but not for setText, so loading the title does not come back as
  // an edit.
  connect(TitleEdit, &QLineEdit::textEdited, this, [this] { ChartEdited(); });
  // With no current row the list passes -1, and ShowSeries then disables the series controls.
  connect(SeriesList, &QListWidget::currentRowChanged, this, [this](int row) { ShowSeries(row); });
  for (QLineEdit* e : {SeriesTitle, DataSourceEdit, LabelsEdit, ValuesEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { SeriesEdited(); });
  for (QCheckBox* c : {ColorEachCheck, MarksCheck}) connect(c, &QCheckBox::toggled, this, [this] { SeriesEdited(); });
  // The index signal fires for changes from code as well; without filling_, loading a series would
  // write half-loaded controls back into it.
  for (QComboBox* c : {SeriesType, MarksStyle})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { SeriesEdited(); });
  connect(AddButton, &QPushButton::clicked, this, [this] {
    // A combo box without a selection answers -1, which is raised to 0, the first type. The source
    // names are then padded with empty ones so that the new series has its entry.
    Chart.AddSeries(static_cast<TChartSeriesType>(std::max(0, NewSeriesType->currentIndex())));
    while (SeriesSourceNames.Count() < Chart.SeriesCount()) SeriesSourceNames.Add(AnsiString());
    Refill();
    // Refill selects the first series, so the new one has to be selected after it: with two series
    // before, the third gets row 2.
    SeriesList->setCurrentRow(Chart.SeriesCount() - 1);
  });
  connect(DeleteButton, &QPushButton::clicked, this, [this] {
    const int row = SeriesList->currentRow();
    if (row < 0 || row >= Chart.SeriesCount()) return;
    Chart.Series.erase(Chart.Series.begin() + row);
    // The name goes with its series, because the two lists are matched by index; otherwise the
    // later series would take over their neighbours' data sets.
    if (row < SeriesSourceNames.Count()) SeriesSourceNames.Delete(row);
    Refill();
  });
}

// The hook is global and would go on filtering pages after the form is gone.
TfOstraChartForm::~TfOstraChartForm() { OstraHackGlobals().ChartEditorFilterHook = nullptr; }

void TfOstraChartForm::FillFrom(const TOstraChartView& view) {
  Chart.Assign(*view.Chart);
  SeriesSourceNames.Clear();
  // Asks the view for a name per series, so the copy starts with exactly one entry for each index.
  for (int i = 0; i < Chart.SeriesCount(); ++i) SeriesSourceNames.Add(view.SeriesSourceName(i));
  Refill();
}

void TfOstraChartForm::TakeInto(TOstraChartView& view) const {
  view.Chart->Assign(Chart);
  view.SeriesSourceNames = SeriesSourceNames;
}

// Loads all controls from the chart copy and selects the first series, whichever was selected
// before. filling_ keeps the signals sent meanwhile from being taken for edits by the user.
void TfOstraChartForm::Refill() {
  filling_ = true;
  View3DButton->setChecked(Chart.View3D);
  // The edit holds one line, so the text is cut at the first line break: "Sales\r\nNorth" shows
  // "Sales". Without a break the search gives npos and the whole text is shown.
  TitleEdit->setText(ToQString(Chart.Title.Text().substr(0, Chart.Title.Text().find_first_of("\r\n"))));
  LegendCheck->setChecked(Chart.LegendVisible);
  AxesCheck->setChecked(Chart.AxisVisible);
  WallsCheck->setChecked(Chart.View3DWalls);
  SeriesList->clear();
  for (int i = 0; i < Chart.SeriesCount(); ++i) {
    const TChartSeries& s = *Chart.Series[static_cast<size_t>(i)];
    // A series without a title is listed under a numbered caption counting from 1; SeriesEdited
    // builds the same text when a title is emptied.
    SeriesList->addItem(s.Title.empty() ? Caption("Series") + QString::number(i + 1) : ToQString(s.Title));
  }
  filling_ = false;
  // Called directly because an empty chart selects no row and might send no signal; -1 then
  // disables the series controls.
  ShowSeries(Chart.SeriesCount() > 0 ? 0 : -1);
  if (Chart.SeriesCount() > 0) SeriesList->setCurrentRow(0);
  ChartPanel->update();
}

void TfOstraChartForm::ShowSeries(int index) {
  const bool valid = index >= 0 && index < Chart.SeriesCount();
  // The Add button and its type box are not in this list: they must stay usable so that a chart
  // without series can get its first one.
  for (QWidget* w : std::initializer_list<QWidget*>{SeriesType, SeriesTitle, DataSourceEdit, LabelsEdit, ValuesEdit,
                                                    ColorEachCheck, MarksCheck, MarksStyle, DeleteButton})
    w->setEnabled(valid);
  if (!valid) return;
  filling_ = true;
  const TChartSeries& s = *Chart.Series[static_cast<size_t>(index)];
  SeriesType->setCurrentIndex(s.SeriesType);
  SeriesTitle->setText(ToQString(s.Title));
  // An index beyond the name list shows as blank instead of reading past its end.
  DataSourceEdit->setText(ToQString(DataSetPart(index < SeriesSourceNames.Count() ? SeriesSourceNames[index] : "")));
  LabelsEdit->setText(ToQString(s.XLabelsSource));
  ValuesEdit->setText(ToQString(s.YValuesSource));
  ColorEachCheck->setChecked(s.ColorEachPoint);
  MarksCheck->setChecked(s.MarksVisible);
  MarksStyle->setCurrentIndex(s.MarksStyle);
  filling_ = false;
}

// Any change in the series controls writes all of them into the selected series, so they must all
// be loaded from that series first, which ShowSeries does.
void TfOstraChartForm::SeriesEdited() {
  const int index = SeriesList->currentRow();
  if (filling_ || index < 0 || index >= Chart.SeriesCount()) return;
  TChartSeries& s = *Chart.Series[static_cast<size_t>(index)];
  s.SeriesType = static_cast<TChartSeriesType>(std::max(0, SeriesType->currentIndex()));
  s.Title = FromQString(SeriesTitle->text());
  s.XLabelsSource = FromQString(LabelsEdit->text());
  s.YValuesSource = FromQString(ValuesEdit->text());
  s.ColorEachPoint = ColorEachCheck->isChecked();
  s.MarksVisible = MarksCheck->isChecked();
  s.MarksStyle = static_cast<TSeriesMarksStyle>(std::max(0, MarksStyle->currentIndex()));
  const AnsiString dataSet = FromQString(DataSourceEdit->text().trimmed());
  // An emptied field gives an empty name, not the module name with a dangling dot. " Query1 " is
  // trimmed first and becomes the module name, a dot and "Query1".
  const AnsiString name = dataSet.empty() ? AnsiString() : AnsiString(kChartDataModuleName) + "." + dataSet;
  while (SeriesSourceNames.Count() <= index) SeriesSourceNames.Add(AnsiString());
  // Typing a title or switching the marks passes here too, so the binding is dropped only when the
  // full name differs from the stored one.
  if (name != SeriesSourceNames[index]) {
    // A name typed here wins over the binding the series had.
    SeriesSourceNames.SetString(index, name);
    s.DataSource = nullptr;
  }
  if (QListWidgetItem* item = SeriesList->item(index))
    item->setText(s.Title.empty() ? Caption("Series") + QString::number(index + 1) : ToQString(s.Title));
  ChartPanel->update();
}

void TfOstraChartForm::ChartEdited() {
  // Refill sets the controls one after another; a write-back in between would overwrite chart
  // settings not yet loaded with old control states.
  if (filling_) return;
  Chart.View3D = View3DButton->isChecked();
  Chart.LegendVisible = LegendCheck->isChecked();
  Chart.AxisVisible = AxesCheck->isChecked();
  Chart.View3DWalls = WallsCheck->isChecked();
  // The title is a list of lines, so it is emptied first; adding alone would append a line with
  // each key typed.
  Chart.Title.Clear();
  Chart.Title.Add(FromQString(TitleEdit->text()));
  ChartPanel->update();
}

bool ShowOstraChartEditor(TOstraChartView& view) {
  // Tested before the form exists, so a locked object causes no change to the global hook or the
  // chart texts.
  if (view.Restrictions & vrNoModify) return false;
  TfOstraChartForm form;
  form.FillFrom(view);
  // Leaving by any way other than OK drops the copy with the form, and the view has not been
  // touched by then.
  if (form.exec() != QDialog::Accepted) return false;
  ChangeUnderDesigner([&] { form.TakeInto(view); });
  return true;
}

}  // namespace vr
