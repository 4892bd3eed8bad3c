// TvrCrossForm: the cross-tab's editor, its members named after the dialog's
// components. The user picks a data set and distributes its fields over the
// row list (ListBox2), the column list (ListBox3) and the cell list
// (ListBox4) by drag and drop, marks subtotals and picks each cell field's
// function; a panel draws a schematic of the table. Only the object's four
// settings lines are written, and only on OK. TDictionaryForm edits the
// object's captions (its Dictionary).
#pragma once

#include <QDialog>
#include <QListWidget>
#include <functional>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrCrossView;
class TvrCrossForm;

// An entry's two drawn parts: the field name at the left and, for an entry
// with "+", the text after it at the right ("total" in a row or column list
// and "sum" in the cell list when that text is empty).
std::pair<AnsiString, AnsiString> CrossEntryParts(const AnsiString& entry, bool cellList);

// One of the dialog's lists: a drag source and a drop target whose drops
// the form decides.
class TCrossEntryList : public QListWidget {
 public:
  TCrossEntryList(TvrCrossForm& form, const char* name, QWidget* parent);
  // What a drag of a row of this list carries (the list and the row).
  QMimeData* MimeFor(int row) const;

 protected:
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  QStringList mimeTypes() const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }

 private:
  TvrCrossForm& form_;
};

// The schematic of the table under the lists.
class TDrawPanel : public QWidget {
 public:
  TDrawPanel(TvrCrossForm& form, QWidget* parent);
  static constexpr int CellWidth = 72, CellHeight = 18;
  int RightEdge = 0, BottomEdge = 0;  // of the table last drawn

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TvrCrossForm& form_;
};

class TvrCrossForm : public QDialog {
 public:
  explicit TvrCrossForm(QWidget* parent = nullptr);

  QComboBox* DatasetsLB;
  TCrossEntryList* FieldsLB;
  TCrossEntryList* ListBox2;  // row fields
  TCrossEntryList* ListBox3;  // column fields
  TCrossEntryList* ListBox4;  // cell fields
  QToolButton* SpeedButton1;  // swaps rows and columns
  QCheckBox* CheckBox1;       // subtotal
  QLabel* Label1;
  QComboBox* ComboBox2;       // function
  QPushButton* Button1;       // OK
  QPushButton* Button2;       // Cancel
  TDrawPanel* DrawPanel;

  // The report's data sets and the fields of one of them (ShowCrossEditor
  // puts the data dictionary's in place for each showing).
  std::function<void(TStringList& names)> GetDataSets;
  std::function<void(const AnsiString& dataSet, TStringList& fields)> GetFields;

  // Fills the dialog from the object's settings.
  void FillFrom(TvrCrossView& view);
  // The four settings lines the dialog holds.
  TStringList Settings() const;
  void DatasetsLBClick();
  // The drop of row `sourceRow` of `source` on `target` at a point of its
  // viewport (a row inside the same list changes place with the one there).
  void DropEntry(TCrossEntryList& source, int sourceRow, TCrossEntryList& target, const QPoint& at);
  void SwapRowsAndColumns();

 private:
  void ListClicked(TCrossEntryList* list);
  void CheckBoxClicked();
  void FunctionChosen(int index);
  bool IsCellField(const AnsiString& field) const;
  TCrossEntryList* current_ = nullptr;  // the last of the row and column lists focused
  bool busy_ = false;
  AnsiString storedDataSet_;  // the object's data set when the list lacks it
};

// The one editor form of the process (made on first use, freed with the
// application).
TvrCrossForm& CrossEditorForm();
// Edits the object modally in that form, its lists being the data
// dictionary's (GetDataSetList, GetFieldList without opening the data set);
// on OK the designer records the change and the object's settings are
// replaced. Cancel leaves the object as it was.
bool ShowCrossEditor(TvrCrossView& view);

// The caption dictionary's small dialog.
class TDictionaryForm : public QDialog {
 public:
  explicit TDictionaryForm(QWidget* parent = nullptr);
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
  QPushButton* Button2;
};

// Fills an empty Dictionary from the settings first, then edits it; OK
// copies the lines back and marks the designer's document modified.
bool ShowCrossDictionaryEditor(TvrCrossView& view);

}  // namespace vr
