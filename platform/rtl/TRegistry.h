// TRegistry: the current user's registry, kept as an INI file,
// $XDG_CONFIG_HOME/VessaReports/registry.ini (~/.config when unset). A key
// path such as "Software\VessaReports\MRUFont" is one section; its values
// are the section's names. Leading and trailing backslashes of a path are
// not part of it, and "/" reads as "\".
#pragma once

#include <memory>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TIniFile;

class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  // The file every registry object reads and writes.
  static AnsiString FileName();

  // Opens a key; a missing key is created when `canCreate`, else false.
  bool OpenKey(const AnsiString& key, bool canCreate);
  void CloseKey();
  const AnsiString& CurrentPath() const { return path_; }

  bool ValueExists(const AnsiString& name);
  AnsiString ReadString(const AnsiString& name);
  // A missing value or one that is not a number reads as `def`.
  int ReadInteger(const AnsiString& name, int def = 0);
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, int value);

 private:
  std::unique_ptr<TIniFile> ini_;
  AnsiString path_;  // the open key, empty when none
};

}  // namespace vr
