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
#include <vector>

#include "engine/StreamRecords.h"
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

// A list record: its count, then each entry's texts in the order of the
// fields named. The reader checks the count (ReadListCount) and reads the
// entries past the room but drops them.
template <class Entry, class... Text>
std::vector<Entry> ReadUserList(TStream& stream, const TvrView& owner, const char* listName,
                                Text Entry::*... fields) {
  const int32_t n = ReadListCount(stream, owner, listName);
  std::vector<Entry> list;
  for (int32_t i = 0; i < n; ++i) {
    Entry e;
    ((e.*fields = ReadString(stream)), ...);
    if (i < kUserListRoom) list.push_back(std::move(e));
  }
  return list;
}

template <class Entry, class... Text>
void WriteUserList(TStream& stream, const std::vector<Entry>& list, Text Entry::*... fields) {
  WriteInteger(stream, static_cast<int32_t>(list.size()));
  for (const Entry& e : list) (WriteString(stream, e.*fields), ...);
}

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
