// The program's own non-visual report objects that declare what the
// person viewing a report may change about one data set:
//
// - TOstraNonVisualControl: their base, with a placement rule (such an
//   object never lies on a band) applied in the designer and before saving;
// - TOstraUserControl: the user control (may the viewer sort, filter, which
//   data set, which fields with which captions);
// - TOstraUserDataControlBase: the base of objects that refer to a user
//   control by name (the query-condition object).
//
// Their data live in companion components (engine/TOstraUserControlClass.h)
// that report hosts read.
#pragma once

#include <memory>

#include "engine/TOstraUserControlClass.h"
#include "engine/TvrView.h"

namespace vr {

class TOstraNonVisualControl : public TvrNonVisualControl {
 public:
  VR_CLASS_NAME(TOstraNonVisualControl)
  TOstraNonVisualControl();
  void SaveToStream(TStream& stream) override;
  // In the designer: an object lying wholly inside a band of the current
  // page is reported and moved to (-Width, -Height).
  bool CheckPlacement() override;
};

// Reads a list count: a negative one refuses the record; a count beyond
// the room keeps `room` entries (the caller reads and drops the rest) and
// warns, naming the object.
int32_t ReadListCount(TStream& stream, const TvrView& owner, const char* listName);

class TOstraUserControl : public TOstraNonVisualControl {
 public:
  VR_CLASS_NAME(TOstraUserControl)
  TOstraUserControl();
  ~TOstraUserControl() override;
  TOstraUserControlClass& Data() { return *data_; }
  TComponent* WrappedComponent() override { return data_.get(); }

  // Takes the rows of the field chooser: rows with an empty field name are
  // dropped, at most the room is kept.
  void SetUserFields(const std::vector<TOstraUserField>& rows);

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  void EditUserFields();
  std::unique_ptr<TOstraUserControlClass> data_;
};

class TOstraUserDataControlBase : public TOstraNonVisualControl {
 public:
  VR_CLASS_NAME(TOstraUserDataControlBase)
  TOstraUserDataControlBase();
  // The companion the descendant made.
  TOstraSimpleWhereClass& BaseData() { return *baseData_; }
  TComponent* WrappedComponent() override { return baseData_; }

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 protected:
  TOstraSimpleWhereClass* baseData_ = nullptr;  // owned by the descendant

 private:
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
};

}  // namespace vr
