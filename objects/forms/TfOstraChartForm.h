// TfOstraChartForm: the editor of the data-bound chart. It works on a copy
// of the object's chart and series source names and shows the copy live in
// its chart panel; the object changes only when the form is left with OK.
//
// Above the chart sits the commander bar: Normal, Rotate, Move, Zoom and
// Depth choose what dragging the mouse over the chart does, 3D switches the
// depth on and off and Edit shows or hides the editor's pages (copy, print
// and save are not offered); the pages of the editor are filtered through the
// chart-editor filter hook, which the form installs while it exists (it
// rejects the "3D" page). Creating the form switches the chart's texts to
// those of the string table.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "objects/TChart.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraChartView;

// What dragging over the chart panel does: nothing (Normal), turn the view
// (Rotate: across for the rotation, up and down for the elevation), move or
// zoom the view in the panel (the editor's own view: the chart keeps none,
// so a chart whose zooming and panning are off is looked at closer too), or
// change the 3D depth (up and down).
enum class TChartMouseMode { Normal, Rotate, Move, Zoom, Depth };

// The chart panel: draws a chart through the Qt canvas.
class TChartPanel : public QWidget {
 public:
  explicit TChartPanel(QWidget* parent = nullptr) : QWidget(parent) {}
  TChart* Chart = nullptr;  // not owned
  TChartMouseMode Mode = TChartMouseMode::Normal;
  std::function<void()> OnChartChanged;  // after a drag changed the chart's settings

  // The view of the panel: a zoom factor and an offset in pixels.
  double ViewZoom() const { return zoom_; }
  QPoint ViewOffset() const { return offset_; }
  void ResetView();
  // One drag step by (dx, dy) pixels in the current mode.
  void DragBy(int dx, int dy);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double zoom_ = 1.0;
  QPoint offset_;
  QPoint last_;
  bool dragging_ = false;
};

class TfOstraChartForm : public QDialog {
 public:
  explicit TfOstraChartForm(QWidget* parent = nullptr);
  ~TfOstraChartForm() override;

  // The copy being edited.
  TChart Chart;
  TStringList SeriesSourceNames;

  QToolBar* CommanderBar;
  QAction* NormalButton;
  QAction* RotateButton;
  QAction* MoveButton;
  QAction* ZoomButton;
  QAction* DepthButton;
  QAction* View3DButton;
  QAction* EditButton;  // shows or hides the editor's pages
  TChartPanel* ChartPanel;
  QTabWidget* Pages;  // the editor's pages, as the filter left them
  // Chart page.
  QLineEdit* TitleEdit;
  QCheckBox* LegendCheck;
  QCheckBox* AxesCheck;
  QCheckBox* WallsCheck;
  // Series page.
  QListWidget* SeriesList;
  QComboBox* NewSeriesType;
  QPushButton* AddButton;
  QPushButton* DeleteButton;
  QComboBox* SeriesType;
  QLineEdit* SeriesTitle;
  QLineEdit* DataSourceEdit;  // the data set's name in the data module
  QLineEdit* LabelsEdit;      // field of the captions
  QLineEdit* ValuesEdit;      // field of the values
  QCheckBox* ColorEachCheck;
  QCheckBox* MarksCheck;
  QComboBox* MarksStyle;
  QPushButton* OkButton;
  QPushButton* CancelButton;

  // Takes a copy of the object's chart and source names.
  void FillFrom(const TOstraChartView& view);
  // Puts the copy into the object.
  void TakeInto(TOstraChartView& view) const;
  // The page names offered, before filtering.
  static QStringList PageNames();

 private:
  void ShowSeries(int index);
  void SeriesEdited();
  void ChartEdited();
  void Refill();
  bool filling_ = false;
};

// Edits the object modally; on OK it records the designer's undo step, then
// puts the edited copy into the object and tells the designer. Cancel keeps
// nothing. Answers true when the object was changed.
bool ShowOstraChartEditor(TOstraChartView& view);

}  // namespace vr
