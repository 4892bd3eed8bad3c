// TfWriteParamValue: the dialog in which the developer types the values of
// the project parameters that an SQL text or a data set's parameter
// collection asks for, while reports and data sets are designed.
//
// The grid has one row per listed name that the project declares, in list
// order (a name listed twice has two rows); names the project does not
// declare have none and are neither shown nor changed. A row's key is
// DisplayName[Name][type text], its value the parameter's current value,
// or the default of its type when that is empty: 0 for integers, 0.0 for
// decimals, today's date for dates, nothing for texts and the "any" type.
//
// Skip rule: when every row's value (defaults included) is filled and the
// tick box is ticked, nothing is shown and nothing is written. Otherwise the
// dialog runs, and whatever closes it, each row's text becomes the value of
// its project parameter; for a collection, the parameter's value too, by its
// data type (a text that is not a number gives 0, one that is not a date
// gives today's date). The tick box is the registry value ShowForm of the
// section WriteParamValue, read when the form is made and written at once
// whenever the box is clicked.
#pragma once

#include <vector>

#include <QtWidgets/QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TParameters;
class TReportsBase;
class TStringList;

inline constexpr int kWriteParamCaptionText = 4296;
inline constexpr int kWriteParamKeyTitleText = 4297;
inline constexpr int kWriteParamValueTitleText = 1681;
inline constexpr int kWriteParamSkipText = 4298;
inline constexpr int kWriteParamOkText = 1373;
// The registry value behind the tick box.
inline constexpr const char* kWriteParamSection = "WriteParamValue";
inline constexpr const char* kWriteParamSkipValue = "ShowForm";

class TfWriteParamValue : public QDialog {
 public:
  explicit TfWriteParamValue(TReportsBase& project, QWidget* parent = nullptr);

  QTableWidget* ValueListEditor1 = nullptr;  // key and value columns
  QCheckBox* CheckBox1 = nullptr;            // skip when every value is filled
  QPushButton* Button1 = nullptr;            // "确定"

  // The parameters named in an SQL text; nothing for none.
  void ShowForNames(const TStringList* names);
  // The parameters of a data set's collection; nothing for none.
  void ShowForParams(TParameters* params);

  // Whether every listed row had a value when the grid was last filled.
  bool AllHaveValues() const { return AllHaveValues_; }
  // Whether the last ShowFor... ran the dialog.
  bool WasShown() const { return WasShown_; }

 private:
  // Fills the grid from the names; the declared ones are kept in order.
  void Fill(const std::vector<AnsiString>& names);
  // Runs the dialog unless the skip rule holds; false when skipped.
  bool RunUnlessSkipped();
  AnsiString RowValue(int row) const;

  TReportsBase& Project_;
  std::vector<AnsiString> Declared_;  // the declared names, one per row
  bool AllHaveValues_ = true;
  bool WasShown_ = false;
};

}  // namespace vr
