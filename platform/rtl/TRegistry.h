// TRegistry: the current user's registry, kept as an INI file,
// $XDG_CONFIG_HOME/VessaReports/registry.ini (~/.config when unset). A key
// path such as "Software\VessaReports\MRUFont" is one section; its values
// are the section's names. Leading and trailing backslashes of a path are
// not part of it, and "/" reads as "\".
//
// Every registry object of a process works on one held copy of the file
// (a TIniFile: read once, sections indexed, read again only when the file
// changed on disk). What is written while a key is open is written back
// once, when the key closes (CloseKey, another OpenKey, the object's end);
// a TBatch holds every key's writes until it ends, so a settings pass over
// many keys writes the file once.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TIniFile;

class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;
  // The file every registry object reads and writes.
  static AnsiString FileName();

  // Opens a key; a missing key is created when `canCreate`, else false.
  bool OpenKey(const AnsiString& key, bool canCreate);
  // Closes the key and writes back what was written under it (EWriteError
  // when the file cannot be written; the values stay held for the next
  // write back).
  void CloseKey();
  const AnsiString& CurrentPath() const { return path_; }

  bool ValueExists(const AnsiString& name);
  AnsiString ReadString(const AnsiString& name);
  // A missing value or one that is not a number reads as `def`.
  int ReadInteger(const AnsiString& name, int def = 0);
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, int value);

  // While one lives, nothing written to the registry file is written back;
  // when the last one ends, everything is, once.
  class TBatch {
   public:
    TBatch();
    ~TBatch();  // a write that fails here is dropped (the values stay held)
    TBatch(const TBatch&) = delete;
    TBatch& operator=(const TBatch&) = delete;

   private:
    TIniFile* file_;
  };

 private:
  TIniFile* ini_ = nullptr;  // the process's copy of the file, not owned
  AnsiString path_;          // the open key, empty when none
};

}  // namespace vr
