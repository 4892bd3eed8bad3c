// The report hosts a run-time program has loaded, in tab order, each under
// the key of its report name in lower case followed by its instance id; and
// the instance ids that tell the data sources of one package from another's.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TOstraReportImplBase;
class TReportsBase;

class TOstraReportList : public TObject {
 public:
  VR_CLASS_NAME(TOstraReportList)
  TOstraReportList();
  ~TOstraReportList() override;

  AnsiString InsertKey;          // when set: the report whose entry a new host replaces
  TReportsBase* Engine = nullptr;  // frees the data components of a deleted host; not owned

  // Takes the host. A host the list refuses (its key is present, or the
  // report to replace is missing) is freed here, so it never outlives the
  // call owned by nobody; false then.
  bool Add(std::unique_ptr<TOstraReportImplBase> host);
  void Delete(int index);
  void Delete(const AnsiString& name);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // The host at index (none out of range), or of a key.
  TOstraReportImplBase* Find(int index) const;
  TOstraReportImplBase* Find(const AnsiString& key) const;
  // The first host whose report name equals name in either case; -1 when none.
  int IndexOfName(const AnsiString& name) const;
  AnsiString InstanceIDAt(int index) const;
  AnsiString KeyAt(int index) const;

 private:
  struct Item {
    AnsiString Key;
    std::unique_ptr<TOstraReportImplBase> Host;
  };
  std::vector<Item> items_;
};

// A fresh instance id: seven decimal digits, from a generator seeded once per
// process. Only digits, so an id appended to a component name never brings a
// "." or a "-" into a dotted component lookup.
AnsiString NewInstanceID();

}  // namespace vr
