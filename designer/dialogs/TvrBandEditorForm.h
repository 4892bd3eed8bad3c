// TvrBandEditorForm: the data-source editor of a data band. Its list offers
// "[无]" (no data source), "虚拟数据集" (a virtual source of N records) and
// the report's data sources as the dictionary lists them (their aliases
// when it has data-source aliases); it opens on the band's own source, and
// the band's DataSet text (kept in FormatText) becomes the source's real
// name, the record count, or "[无]".
//
// The helpers below are shared with the cross-band editor: the list of
// sources, its owner-drawn rows and the reading of a DataSet value.
#pragma once

#include <QStyledItemDelegate>

#include "designer/host/DesignerTexts.h"
#include "designer/tools/TvrTextEditorForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrView;

// Text ids of the band dialogs.
inline constexpr int kTextVirtualDataSet = 55333;
// Entries of the source list: none, virtual, then the data sources.
inline constexpr int kSourceNone = 0, kSourceVirtual = 1;

// The source list as the band editors offer it: "[无]", "虚拟数据集", then
// the report data sources of the current report's dictionary
// (GetDataSourceList: those of the report's owner and of the program's data
// modules, such as the design host's CustomerData.vessa_<source>).
TStringList BandSourceEntries();
// Whether a DataSet value is a record count (its first character a digit
// 1 to 9).
bool IsRecordCount(const AnsiString& value);
// The entry a DataSet value selects in `entries`: 1 for a record count,
// else the entry equal to the value's alias, else 0.
int SourceEntryOf(const AnsiString& value, const TStringList& entries);
// The DataSet value of a choice: the record count for entry 1, else the
// real data-source name of the entry's text ("[无]" stays as it is).
AnsiString SourceValueOf(int entry, const TStringList& entries, const AnsiString& count);
// Lets the current designer record the band before it changes.
void BandBeforeChange();

// Rows after the first drawn with the data-source glyph, text 20 pixels in.
class TSourceRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TvrBandEditorForm : public TvrObjEditorForm {
 public:
  explicit TvrBandEditorForm(QWidget* parent = nullptr);
  int ShowEditor(TvrView* view) override;

  QGroupBox* GB1 = nullptr;
  QListWidget* LB1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;  // the record count
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  TStringList Entries;

 private:
  void LB1Click();
};

}  // namespace vr
