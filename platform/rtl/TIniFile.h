// TIniFile: "[section]" and "name=value" lines in a CP936 text file.
//
// Sections and names compare without regard to ASCII case. Every write is
// saved at once (atomically, beside the file), as the system's INI routines
// do, so two objects over one file see each other's changes.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TStringList;

class TIniFile : public TObject {
 public:
  VR_CLASS_NAME(TIniFile)
  explicit TIniFile(const AnsiString& fileName);
  const AnsiString& FileName() const { return fileName_; }

  AnsiString ReadString(const AnsiString& section, const AnsiString& ident, const AnsiString& def);
  int ReadInteger(const AnsiString& section, const AnsiString& ident, int def);
  bool ReadBool(const AnsiString& section, const AnsiString& ident, bool def);
  void WriteString(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  void WriteInteger(const AnsiString& section, const AnsiString& ident, int value);
  void WriteBool(const AnsiString& section, const AnsiString& ident, bool value);
  void ReadSections(TStringList& out);
  void ReadSection(const AnsiString& section, TStringList& out);        // names
  void ReadSectionValues(const AnsiString& section, TStringList& out);  // name=value lines
  bool SectionExists(const AnsiString& section);
  bool ValueExists(const AnsiString& section, const AnsiString& ident);
  void EraseSection(const AnsiString& section);
  void DeleteKey(const AnsiString& section, const AnsiString& ident);

 private:
  struct Section {
    AnsiString name;
    std::vector<std::pair<AnsiString, AnsiString>> values;
  };
  void Load();
  void Save();
  Section* FindSection(const AnsiString& name);
  AnsiString fileName_;
  std::vector<Section> sections_;
};

}  // namespace vr
