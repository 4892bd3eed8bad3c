// TvrVBandEditorForm: the data-source editor of a cross band. It gives each
// horizontal band that the cross band meets (every band of the current
// page of type 4 or above, but the overlay and the cross bands) a source of
// its own. The DataSet text (kept in FormatText) is a list of items
// "Name=value;", one per band in the list's order, a value being a data
// source's real name, a record count or "[无]". A text without ";" is one
// value for every band.
#pragma once

#include <utility>
#include <vector>

#include "designer/tools/TvrTextEditorForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The value of band `name` in a cross band's DataSet text: the text after
// "name=" up to the next ";", the name matched without regard to ASCII case
// and only where an item starts (the text's start or after a ";"), so that
// "Data1" is not found inside "MasterData1=..."; else the whole text when
// it holds no ";"; else "0".
AnsiString CrossBandValue(const AnsiString& text, const AnsiString& name);

class TvrVBandEditorForm : public TvrObjEditorForm {
 public:
  explicit TvrVBandEditorForm(QWidget* parent = nullptr);
  // Cancel, changing nothing, when no band qualifies.
  int ShowEditor(TvrView* view) override;

  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QListWidget* LB1 = nullptr;  // the bands
  QLabel* Label1 = nullptr;
  QComboBox* CB1 = nullptr;    // the sources
  QLineEdit* Edit1 = nullptr;  // the record count
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  TStringList Entries;
  // Band name and its value, in list order.
  std::vector<std::pair<AnsiString, AnsiString>> Values;

  // Stores the shown choice as the selected band's value.
  void StoreChoice();
  // Shows the selected band's value.
  void ShowChoice();

 private:
  void CB1Click();
  int current_ = -1;  // the band whose value the controls show
};

}  // namespace vr
