// TfUserWhereForm: the viewer's data filter. The user picks one of the
// report's query-condition objects and, for it, one of its sort orders and
// one of its conditions ("None Choice" for neither); the caller applies the
// shown object's choices to its data when the dialog closes with OK.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrComboEdit;
class TOstraSimpleWhereClass;

inline constexpr int kUserWhereCaption = 2000;
inline constexpr int kUserWhereSourceLabel = 2001;
inline constexpr int kUserWhereSortGroup = 2002;
inline constexpr int kUserWhereSortLabel = 2003;
inline constexpr int kUserWhereConditionGroup = 2004;
inline constexpr int kUserWhereConditionLabel = 2005;
inline constexpr int kUserWhereOk = 2006;
inline constexpr int kUserWhereCancel = 2007;
inline constexpr int kUserWhereClear = 2008;
// Item 0 of both choice lists: no sort, no condition.
inline constexpr const char* kNoneChoice = "None Choice";

class TfUserWhereForm : public QDialog {
 public:
  explicit TfUserWhereForm(QWidget* parent = nullptr);

  // Lists the controls (each item's caption is the control's), selects the
  // first and shows its choices.
  void SetControls(const std::vector<TOstraSimpleWhereClass*>& controls);

  QLabel* Label3;
  QComboBox* ComboBox1;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  TvrComboEdit* vrComboEdit1;  // sort choices
  QGroupBox* GroupBox2;
  QLabel* Label2;
  TvrComboEdit* vrComboEdit2;  // condition choices
  QFrame* Panel1;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel
  QPushButton* BitBtn1;  // clear the selection

  TOstraSimpleWhereClass* Current() const { return current_; }
  // The items each combo edit offers, item 0 being "None Choice".
  const std::vector<QString>& SortItems() const { return sortItems_; }
  const std::vector<QString>& ConditionItems() const { return conditionItems_; }

  void ComboBox1Change();
  // Choosing item `index` in the sort or condition list.
  void vrComboEdit1Choose(int index);
  void vrComboEdit2Choose(int index);
  void BitBtn1Click();

 private:
  void PickFrom(TvrComboEdit* edit, const std::vector<QString>& items, bool sort);
  std::vector<TOstraSimpleWhereClass*> controls_;
  TOstraSimpleWhereClass* current_ = nullptr;
  std::vector<QString> sortItems_, conditionItems_;
};

}  // namespace vr
