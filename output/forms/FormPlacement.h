// Placement of whole forms and the registry keys of placement: a form keeps
// its bounds and whether it was maximized under
// Software\VessaReports\Form\<form name> (XPosition, YPosition, Width,
// Height, Maximized), every value a string: integers as decimal text,
// booleans as "0" or "1".
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TRegistry.h"

class QWidget;

namespace vr {

// Registry key below which tool bars and forms keep their placement.
constexpr const char* kPlacementRegistryRoot = "Software\\VessaReports";

// One key below Software\VessaReports, for reading and writing the string
// values of placement. Reading a missing key or value gives the default;
// writing creates the key.
class TPlacementKey {
 public:
  explicit TPlacementKey(const AnsiString& subKey, bool forWriting);
  int ReadInt(const char* name, int def);
  bool ReadBool(const char* name, bool def);
  AnsiString ReadText(const char* name, const AnsiString& def);
  void WriteInt(const char* name, int value);
  void WriteBool(const char* name, bool value);
  void WriteText(const char* name, const AnsiString& value);

 private:
  TRegistry reg_;
  bool open_;
};

// The component name of a widget (its object name) as the system's text.
AnsiString ComponentName(const QWidget& w);

void SaveFormPosition(QWidget& form);
// A stored Maximized of "0" makes the form normal ("1" leaves its state as
// it is); then the stored bounds are applied in one change.
void RestoreFormPosition(QWidget& form);

}  // namespace vr
