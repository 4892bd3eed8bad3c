// TIniFile: "[section]" and "name=value" lines in a CP936 text file.
//
// Sections and names compare without regard to ASCII case. A section named
// twice in the file reads as one (its values in file order); of a name given
// twice in one section the first counts.
//
// The file is read once and held, with its sections indexed by name, so a
// value read costs a look-up, not a reading of the file. Before each call
// the object looks at the file's identity on disk (device, inode, size and
// modification time): when another object or program replaced or changed
// it since this object last read or wrote it, it is read again, so two
// objects over one file see each other's changes (a file changed within a
// moment of being read is read again until its time tells changes apart). Every write is saved at
// once (atomically, beside the file), as the system's INI routines do,
// unless an update is running (BeginUpdate): then the file is looked at
// once, at the update's first call, the changes are held and written back
// once, when the outermost update ends, and the file is not read again
// meanwhile (that would lose them).
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TextKeys.h"
#include "platform/rtl/TObject.h"

namespace vr {

class TStringList;

class TIniFile : public TObject {
 public:
  VR_CLASS_NAME(TIniFile)
  explicit TIniFile(const AnsiString& fileName);
  // Writes back what an unfinished update held (errors are dropped: a
  // destructor cannot report them; EndUpdate does).
  ~TIniFile() override;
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

  // Updates nest; the changes made inside the outermost one are written
  // back once when it ends (EndUpdate raises what the write raised; the
  // changes then stay held for the next write).
  void BeginUpdate();
  void EndUpdate();
  // Writes held changes now (nothing when there are none).
  void UpdateFile();

 private:
  struct Section {
    AnsiString name;
    std::vector<std::pair<AnsiString, AnsiString>> values;
  };
  // What identifies the file's contents on disk; `exists` false when there
  // is no file.
  struct TStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp StampOf(const std::string& diskPath);
  // The file on disk is still the one held: same stamp, and the stamp was
  // taken long enough after the file's time for a change to show in it.
  bool StampHolds(const TStamp& now) const;
  // Reads the file when it changed since it was last read or written (never
  // while changes are held). A file that is there but does not read reads
  // as empty, or raises for a write.
  void Refresh(bool forWrite);
  void Parse(const std::string& bytes);
  // The value of a name, held by this object; null when there is none.
  const AnsiString* Find(const AnsiString& section, const AnsiString& ident);
  // A change was made: saved now, or held for the update's end.
  void Changed();
  void Save();
  Section* FindSection(const AnsiString& name);
  Section& AddSection(const AnsiString& name);
  void Reindex();
  void ForgetIndex();  // empties the index and the last look-up

  AnsiString fileName_;
  std::string diskPath_;  // where fileName_ was last found on disk
  std::vector<Section> sections_;
  // name (its case not counting) -> sections_ position
  std::unordered_map<AnsiString, size_t, SameTextHash, SameTextEqual> index_;
  static constexpr size_t kNoSection = static_cast<size_t>(-1);
  AnsiString lastName_;          // the name last found, as it was given
  size_t lastAt_ = kNoSection;   // and where it was found
  bool read_ = false;                             // sections_ stands for the file of stamp_
  TStamp stamp_;
  long long stampTakenNs_ = 0;  // file-clock time stamp_ was taken at
  size_t contentHash_ = 0;      // of the bytes last read or written
  int updates_ = 0;
  bool checkedInUpdate_ = false;  // the file was looked at in the running update
  bool dirty_ = false;
};

}  // namespace vr
