// The companion components that hold the data of the program's own object
// kinds: the user control (TOstraUserControlClass), the base of the objects
// that refer to a user control (TOstraUserDataControlBaseClass) and the
// query-condition object (TOstraSimpleWhereClass). The object kinds add their
// field, condition and sort tables; here are the defaults and the reference
// to the user control.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/TComponent.h"

namespace vr {

// Room of the field, condition and sort lists: at most this many entries.
inline constexpr int kUserListRoom = 21;

// A field the viewer may use, with the caption shown for it.
struct TOstraUserField {
  AnsiString FieldName;
  AnsiString Caption;
};
// A ready-made sort order: its clause ("Order By ..."), a reserved text
// (always empty) and its caption.
struct TOstraOrderBy {
  AnsiString Clause;
  AnsiString Reserved;
  AnsiString Caption;
};
// A ready-made condition: its clause (" where ...") and its caption.
struct TOstraWhere {
  AnsiString Clause;
  AnsiString Caption;
};

class TOstraUserControlClass : public TComponent {
 public:
  VR_CLASS_NAME(TOstraUserControlClass)
  using TComponent::TComponent;
  bool UserCanOrderBy = false;
  bool UserCanWhere = false;
  AnsiString UseDataSet;
  int32_t FieldCount = 0;
  std::vector<TOstraUserField> UserFields;  // FieldCount entries, at most kUserListRoom
};

class TOstraUserDataControlBaseClass : public TComponent {
 public:
  VR_CLASS_NAME(TOstraUserDataControlBaseClass)
  using TComponent::TComponent;

 protected:
  AnsiString userControl_;  // the stored name of the user control object
};

class TOstraSimpleWhereClass : public TOstraUserDataControlBaseClass {
 public:
  VR_CLASS_NAME(TOstraSimpleWhereClass)
  explicit TOstraSimpleWhereClass(TComponent* owner = nullptr);

  // The stored name while the current report has an object of that name;
  // otherwise the name is forgotten and the empty text answered.
  AnsiString UserControl();
  void SetUserControl(const AnsiString& name) { userControl_ = name; }
  // The stored name as it is, whatever report is current.
  const AnsiString& StoredUserControl() const { return userControl_; }
  // The companion of the current report's object named by UserControl, or
  // nothing.
  TComponent* GetUserControlView();

  bool SimpleWhere = true;
  AnsiString WhereCaption;  // "请在此填写条件标题" from the string table
  int32_t SortCount = 0;
  int32_t SelectedSort = 0;  // 0: none; n: the n-th sort
  int32_t ConditionCount = 0;
  int32_t SelectedCondition = 0;  // 0: none; n: the n-th condition
  std::vector<TOstraOrderBy> OrderBys;  // SortCount entries, at most kUserListRoom
  std::vector<TOstraWhere> Wheres;      // ConditionCount entries, at most kUserListRoom
};

}  // namespace vr
