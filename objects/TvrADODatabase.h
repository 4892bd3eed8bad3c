// TvrADODatabase: a database connection that a report carries on a dialog
// page. Its connection lives on the dialog host form under the object's
// name, where the report's tables and queries find it.
//
// A template may store the connection as connected. It is opened once the
// whole report is loaded, never while the record is read, and a database
// that cannot be reached is reported through the report error callback: the
// template stays loaded, so that it can be opened and mended.
//
// The connection string is stored as written; everything that shows it (the
// inspector, scripts reading it, messages) sees the masked form, and a
// string set back with the mask in place of a secret keeps the stored one.
#pragma once

#include <memory>

#include "engine/TvrView.h"
#include "objects/DialogHostParts.h"

namespace vr {

class TADOConnection;

// Flags bit of database objects: kept out of the designer's undo records.
inline constexpr uint16_t kFlagNoUndo = 0x4000;

class TvrADODatabase : public TvrNonVisualControl {
 public:
  VR_CLASS_NAME(TvrADODatabase)
  TvrADODatabase();
  ~TvrADODatabase() override;

  TADOConnection& Connection() { return *connection_; }
  TComponent* WrappedComponent() override;

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void AfterLoad() override;

 private:
  AnsiString UnmaskedConnectionString(const AnsiString& text) const;
  void ChooseDataLinkFile();
  // The rows of Properties (defined here, so that they reach the parts).
  static const TvrPropertyDef PropertyRows[];
  TvrHostParts parts_;
  TADOConnection* connection_;  // one of parts_
  bool connectAfterLoad_ = false;  // the record stored the connection as open
};

}  // namespace vr
