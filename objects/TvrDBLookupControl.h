// TvrDBLookupControl: a drop-down list on a dialog page bound to a data
// set: it shows one field (ListField) of the list source's rows, and its
// value (read as Text) is the key field (KeyField) of the chosen row.
//
// The list source is kept by name as well, and applied again once the
// whole report is loaded, so that a data set placed later in the template
// is still found.
#pragma once

#include "objects/TvrStdControl.h"

namespace vr {

class TvrDBLookupControl : public TvrStdControl {
 public:
  VR_CLASS_NAME(TvrDBLookupControl)
  TvrDBLookupControl();

  // Finds the data set of that name on the dialog host form and takes the
  // first data source showing it; none when there is no such data set.
  void SetListSource(const AnsiString& dataSetName);
  AnsiString ListSourceName() const;

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void AfterLoad() override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  AnsiString storedListSource_;  // the name read from the template
};

}  // namespace vr
