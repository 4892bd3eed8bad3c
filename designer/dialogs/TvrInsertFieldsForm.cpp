// The insert-fields dialog.
#include "designer/dialogs/TvrInsertFieldsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/tools/CodeEditorTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/EngineState.h"
#include "engine/EngineUtils.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Fills the dialog from the dictionary of the engine's current report whenever it is shown.
// showEvent rebuilds the sorted data-set combo and then runs DatasetChosen, which rebuilds the
// field list and looks up DataSet for the current row; a later choice by the user runs
// DatasetChosen alone. The dictionary is fetched anew on both paths, so no pointer into a report
// is kept between showings. DataSet and SelectedFields therefore reflect the last chosen row.
constexpr int kTextCaption = 53630;     // "插入字段"
constexpr int kTextAvailable = 53631;   // "可用表(&A)"
constexpr int kTextPlacement = 53632;   // "放置"
constexpr int kTextHorizontal = 53633;  // "水平(&H)"
constexpr int kTextVertical = 53634;    // "垂向(&V)"
constexpr int kTextHeaders = 53635;     // "包含头(&I)"
constexpr int kTextBands = 53636;       // "包含(&bands)"

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// The pointer leads into the current report and is null when there is none, so callers must test
// it.
const TvrDataDictionary* Dictionary() {
  TvrReport* report = Engine().CurReport;
  return report ? &report->Dictionary : nullptr;
}

// The combo's rows: the data-set glyph before the name.
void AddComboItem(QComboBox* combo, const AnsiString& text) {
  // The name's own bytes travel as item data beside the converted display text, so a later
  // dictionary lookup does not depend on converting the text back.
  combo->addItem(QIcon(QPixmap::fromImage(EditorGlyph(TEditorGlyph::DataSet))), ToQString(text),
                 QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

// With no current row the item data is empty, and so is the result.
AnsiString ComboItemText(const QComboBox* combo) {
  const QByteArray b = combo->currentData().toByteArray();
  return AnsiString(b.constData(), static_cast<size_t>(b.size()));
}

}  // namespace

TvrInsertFieldsForm::TvrInsertFieldsForm(QWidget* parent) : QDialog(parent) {
  setObjectName("vrInsertFieldsForm");
  setWindowTitle(Text(kTextCaption));
  Label1 = new QLabel(Text(kTextAvailable), this);
  DatasetCB = new QComboBox(this);
  DatasetCB->setObjectName("DatasetCB");
  Label1->setBuddy(DatasetCB);
  FieldsL = new QListWidget(this);
  FieldsL->setObjectName("FieldsL");
  FieldsL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FieldsL->setItemDelegate(new TGlyphListDelegate(EditorGlyph(TEditorGlyph::Field), FieldsL));
  GroupBox1 = new QGroupBox(Text(kTextPlacement), this);
  HorzRB = new QRadioButton(Text(kTextHorizontal), GroupBox1);
  HorzRB->setObjectName("HorzRB");
  // The two radio buttons share GroupBox1 as parent, so Qt keeps exactly one of them checked from
  // here on.
  HorzRB->setChecked(true);
  VertRB = new QRadioButton(Text(kTextVertical), GroupBox1);
  VertRB->setObjectName("VertRB");
  auto* groupLayout = new QVBoxLayout(GroupBox1);
  groupLayout->addWidget(HorzRB);
  groupLayout->addWidget(VertRB);
  HeaderCB = new QCheckBox(Text(kTextHeaders), this);
  HeaderCB->setObjectName("HeaderCB");
  HeaderCB->setChecked(true);
  BandCB = new QCheckBox(Text(kTextBands), this);
  BandCB->setObjectName("BandCB");
  BandCB->setChecked(true);
  Button1 = new QPushButton(Text(kTextOk), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(Text(kTextCancel), this);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // currentIndexChanged also fires when code changes the row, which is why showEvent blocks the
  // combo's signals while it refills the list.
  connect(DatasetCB, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { DatasetChosen(); });

  auto* right = new QVBoxLayout;
  right->addWidget(GroupBox1);
  right->addWidget(HeaderCB);
  right->addWidget(BandCB);
  right->addStretch();
  right->addWidget(Button1);
  right->addWidget(Button2);
  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(DatasetCB);
  left->addWidget(FieldsL);
  auto* all = new QHBoxLayout(this);
  all->addLayout(left, 1);
  all->addLayout(right);
  resize(330, 260);
}

void TvrInsertFieldsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  DataSet = nullptr;
  {
    // Clearing the combo and adding its first item both change the current index. Without the
    // block DatasetChosen would run on a half-filled list.
    QSignalBlocker block(DatasetCB);
    DatasetCB->clear();
    TStringList sets;
    sets.SetSorted(true);
    // Without a report the list stays empty and the index below becomes -1.
    if (const TvrDataDictionary* dict = Dictionary()) dict->GetDataSetList(sets);
    for (int i = 0; i < sets.Count(); ++i) AddComboItem(DatasetCB, sets[i]);
    DatasetCB->setCurrentIndex(DatasetCB->count() > 0 ? 0 : -1);
  }
  // Run by hand because the signals were blocked. It is needed for an empty combo too, to drop the
  // fields of an earlier showing.
  DatasetChosen();
}

// Clears the old state before any test, so the early return leaves an empty list and a null
// DataSet rather than those of the previous choice.
void TvrInsertFieldsForm::DatasetChosen() {
  FieldsL->clear();
  DataSet = nullptr;
  const TvrDataDictionary* dict = Dictionary();
  if (DatasetCB->currentIndex() < 0 || !dict) return;
  const AnsiString chosen = ComboItemText(DatasetCB);
  // The combo may show an alias, so the name is resolved before the component is looked up;
  // GetFieldList below takes the name as chosen.
  DataSet = FindReportComponent(dict->RealDataSetName(chosen));
  TStringList fields;
  dict->GetFieldList(chosen, fields, false);
  for (int i = 0; i < fields.Count(); ++i) AddListItem(FieldsL, fields[i]);
}

// Walks the rows from the top, so the order of clicking does not matter: row 4 clicked before row
// 1 still gives row 1 first.
std::vector<AnsiString> TvrInsertFieldsForm::SelectedFields() const {
  std::vector<AnsiString> out;
  for (int i = 0; i < FieldsL->count(); ++i)
    if (FieldsL->item(i)->isSelected()) out.push_back(ListItemText(FieldsL->item(i)));
  return out;
}

}  // namespace vr
