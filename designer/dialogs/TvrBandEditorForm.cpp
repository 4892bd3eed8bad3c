// The data band's source editor and the source list shared with the
// cross-band editor.
#include "designer/dialogs/TvrBandEditorForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/tools/TGlyphListDelegate.h"
#include "engine/TvrBandView.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {
constexpr int kTextBandSourceCaption = 53480, kTextRecordCount = 53482;
}  // namespace

TStringList BandSourceEntries() {
  TStringList entries, sources;
  // The order of these two Adds must match kSourceNone (0) and kSourceVirtual (1), because the
  // other functions compare row numbers with those constants. The dictionary's data sources
  // therefore start at entry 2.
  entries.Add(LoadLocaleStr(kTextNone));
  entries.Add(LoadLocaleStr(kTextVirtualDataSet));
  if (TvrReport* report = Engine().CurReport) report->Dictionary.GetDataSourceList(sources);
  for (int i = 0; i < sources.Count(); ++i) entries.Add(sources[i]);
  return entries;
}

// Only the first character decides: "12" counts as a record count, while "0", "" and "Orders" do
// not.
bool IsRecordCount(const AnsiString& value) { return !value.empty() && value[0] >= '1' && value[0] <= '9'; }

int SourceEntryOf(const AnsiString& value, const TStringList& entries) {
  if (IsRecordCount(value)) return kSourceVirtual;
  TvrReport* report = Engine().CurReport;
  // The list shows aliases, so the stored name is translated before the comparison; without a
  // report the value is compared as it stands.
  const AnsiString alias = report ? report->Dictionary.AliasName(value) : value;
  for (int i = 0; i < entries.Count(); ++i)
    if (SameText(entries[i], alias)) return i;
  // A value that matches no entry selects the first row instead of leaving the list without a
  // choice.
  return kSourceNone;
}

AnsiString SourceValueOf(int entry, const TStringList& entries, const AnsiString& count) {
  if (entry == kSourceVirtual) return count;
  // A list without a current row reports -1, and an index past the end is possible if the list is
  // shorter than expected; with 4 entries, both -1 and 4 become entry 0.
  if (entry < 0 || entry >= entries.Count()) entry = kSourceNone;
  TvrReport* report = Engine().CurReport;
  return report ? report->Dictionary.RealDataSourceName(entries[entry]) : entries[entry];
}

void BandBeforeChange() {
  if (TvrReportDesigner* d = Engine().CurDesigner) d->BeforeChange();
}

void TSourceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  // The row is painted entirely here, without the base class, so the background and the selection
  // colour have to be filled in first.
  painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
  if (index.row() > 0) {
    const QImage& glyph = EditorGlyph(TEditorGlyph::DataSet);
    // The glyph is centred vertically: one 16 pixels high in an 18-pixel row starts 1 pixel below
    // the row's top.
    painter->drawImage(r.left(), r.top() + (r.height() - glyph.height()) / 2, glyph);
  }
  painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(QRect(r.left() + 20, r.top() + 1, r.width() - 20, r.height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
}

QSize TSourceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QSize s = QStyledItemDelegate::sizeHint(option, index);
  // The extra 20 pixels match the text offset in paint; without them the widest entry would be
  // measured too narrow.
  return QSize(s.width() + 20, std::max(s.height(), 18));
}

// ---- the data band's editor ----

TvrBandEditorForm::TvrBandEditorForm(QWidget* parent) : TvrObjEditorForm(parent) {
  setObjectName("TvrBandEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextBandSourceCaption)));
  GB1 = new QGroupBox(this);
  GB1->setObjectName("GB1");
  LB1 = new QListWidget(GB1);
  LB1->setObjectName("LB1");
  // A view does not take ownership of its delegate, so the list is given as its parent to have it
  // deleted with the list.
  LB1->setItemDelegate(new TSourceRowDelegate(LB1));
  Label2 = new QLabel(ToQString(LoadLocaleStr(kTextRecordCount)), GB1);
  Label2->setObjectName("Label2");
  Edit1 = new QLineEdit("1", GB1);
  Edit1->setObjectName("Edit1");
  Label2->setBuddy(Edit1);
  auto* count = new QHBoxLayout;
  count->addWidget(Label2);
  count->addWidget(Edit1, 1);
  auto* inner = new QVBoxLayout(GB1);
  inner->addWidget(LB1, 1);
  inner->addLayout(count);
  LayOutAboveOkCancelRow(*this, {{GB1, 1}}, Button1, Button2, {"Button1", "Button2"});
  resize(260, 300);
  // The signal follows the current row, not the mouse, so choosing a row with the keyboard
  // switches the count field as well.
  connect(LB1, &QListWidget::currentRowChanged, this, [this] { LB1Click(); });
  connect(LB1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void TvrBandEditorForm::LB1Click() {
  const bool virtualSource = LB1->currentRow() == kSourceVirtual;
  Label2->setEnabled(virtualSource);
  Edit1->setEnabled(virtualSource);
}

int TvrBandEditorForm::ShowEditor(TvrView* view) {
  if (!view) return mrCancel;
  Entries = BandSourceEntries();
  // Old rows go first, since the same form can be shown again, and the rows must stay parallel to
  // Entries for the row number to serve as an index into it.
  LB1->clear();
  for (int i = 0; i < Entries.Count(); ++i) AddListItem(LB1, Entries[i]);
  const AnsiString value = view->FormatText;
  // For any other value Edit1 keeps what it had, initially "1", so switching to the virtual source
  // starts with a count in place.
  if (IsRecordCount(value)) Edit1->setText(ToQString(value));
  LB1->setCurrentRow(SourceEntryOf(value, Entries));
  // Called directly so that the count field is right even when setCurrentRow changes nothing and
  // so sends no signal.
  LB1Click();
  if (exec() != QDialog::Accepted) return mrCancel;
  // This must come before FormatText is assigned, while the band still has its old source.
  BandBeforeChange();
  view->FormatText = SourceValueOf(LB1->currentRow(), Entries, FromQString(Edit1->text()));
  return mrOk;
}

}  // namespace vr
