// The data window. See TfViewData.h.
#include "designer/host/TfViewData.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QVector>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "designer/host/DesignHostTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// The rows of a data set as texts, read once.
class TDataSetTextModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Runs inside beginResetModel and endResetModel because attached views hold indexes into the old
  // rows; changing the lists outside that pair would leave those indexes stale. Both lists are
  // emptied first, so a null or closed data set ends as a model with no rows and no columns.
  void Read(TDataSet* data) {
    beginResetModel();
    titles_.clear();
    rows_.clear();
    if (data && data->Active()) {
      for (int f = 0; f < data->FieldCount(); ++f) titles_.push_back(ToQString(data->Fields(f)->FieldName()));
      // The walk below moves the data set's own cursor, so the current record number is taken
      // first. Controls are disabled for the duration so that others bound to the same data set do
      // not follow every step.
      const int keep = data->RecNo();
      data->DisableControls();
      for (data->First(); !data->Eof(); data->Next()) {
        QStringList row;
        for (int f = 0; f < data->FieldCount(); ++f) row.push_back(ToQString(data->Fields(f)->DisplayText()));
        rows_.push_back(row);
      }
      // The position goes back before controls are enabled again, so bound controls wake up on the
      // record they showed before. A number of 0 or less names no record to return to and is
      // skipped.
      if (keep > 0) data->SetRecNo(keep);
      data->EnableControls();
    }
    endResetModel();
  }

  // A valid parent means a cell is being asked for children, and a flat table has none, hence 0
  // here and in columnCount.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_.size(); }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : titles_.size(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The row index must come from this model, as operator[] does not tolerate one out of range;
    // value() gives an empty string for a column past the end of the row.
    return rows_[index.row()].value(index.column());
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return titles_.value(section);
    // Rows are numbered from 1 in the vertical header: section 0 shows 1.
    return section + 1;
  }

 private:
  QStringList titles_;
  QVector<QStringList> rows_;
};

}  // namespace

// The model gets the window as its Qt parent, which deletes it, while the data source is owned
// through the unique_ptr.
TfViewData::TfViewData(QWidget* parent)
    : TVessaBaseForm(parent), DataSource(std::make_unique<TDataSource>()), model_(new TDataSetTextModel(this)) {
  setObjectName("TfViewData");
  setWindowTitle(ToQString(LoadLocaleStr(kViewDataCaptionText)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName("DBGrid1");
  DBGrid1->setModel(model_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->setDefaultSectionSize(20);
  layout->addWidget(DBGrid1, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* bottom = new QHBoxLayout(Panel1);
  bottom->setContentsMargins(8, 6, 8, 6);
  bottom->addStretch(1);
  BitBtn1 = new QPushButton(ToQString(LoadLocaleStr(kViewDataButtonText)), Panel1);
  BitBtn1->setObjectName("BitBtn1");
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(BitBtn1);
  layout->addWidget(Panel1);
  resize(kViewDataWidth, kViewDataHeight);
}

// Detaches the caller's data set before the source is destroyed; the data set itself is not
// deleted here.
TfViewData::~TfViewData() { DataSource->SetDataSet(nullptr); }

// The cast holds because the constructor sets model_ to a TDataSetTextModel and nothing else
// assigns it.
void TfViewData::Refresh() { static_cast<TDataSetTextModel*>(model_)->Read(DataSource->DataSet()); }

void TfViewData::showEvent(QShowEvent* event) {
  Refresh();
  // Moves the top left corner so that the window's middle meets the middle of the free screen
  // area. At 692 by 303, rect().center() is (345, 151); with a screen centre of (959, 519) the
  // window goes to (614, 368).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  TVessaBaseForm::showEvent(event);
  DBGrid1->setFocus();
}

}  // namespace vr
