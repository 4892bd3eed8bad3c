// TDataBaseConfig: the server's connection file, VessaDataBaseConnectioin.xml.
//
// Plain XML (neither encoded nor scrambled): one root of any name whose every
// child element is one connection, of any element name, with the attribute
// `DataBaseName` and a child `ConnectionString` holding an ADO connection
// string:
//
//   <Connections>
//     <Item DataBaseName="default"><ConnectionString>Driver=SQLite3;Database=x.db</ConnectionString></Item>
//   </Connections>
//
// Data sources name the connection they use; the name selects the entry
// whose DataBaseName is the same name without regard to case (never a mere
// part of it: "sales" must not reach "sales_test").
//
// The same lookup answers from a project's connection list, the designer's
// PROJECT.localdb (see foundation/TDataBaseXmlInfo.h): its BaseDataConnection
// elements give the names and their connection strings, so a project runs
// outside the server over the connections it was designed with.
//
// A loaded configuration is not changed again; the project holder replaces
// it as a whole when the file changes, so pages may read one from several
// threads at once.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TOstraXMLParser2;

// The connection file's name inside the folder the application configures.
inline constexpr const char* kDataBaseConfigFileName = "VessaDataBaseConnectioin.xml";
inline constexpr const char* kXmlDataBaseName = "DataBaseName";
inline constexpr const char* kXmlConnectionString = "ConnectionString";

class TDataBaseConfig {
 public:
  TDataBaseConfig();
  ~TDataBaseConfig();

  // Parses the file as plain XML; the result replaces what was loaded. When
  // the file cannot be read or parsed nothing stays loaded and the answer is
  // false (the reason in LastError()).
  bool LoadDataBaseConfig(const AnsiString& fileName);
  // The same from text already read.
  bool LoadFromText(const AnsiString& text);
  // Reads a project's connection list (scrambled and encoded as the
  // designer writes it); false, with the reason, as above.
  bool LoadConnectionList(const AnsiString& fileName);
  bool Loaded() const { return loaded_; }
  const AnsiString& LastError() const { return lastError_; }

  // The ConnectionString text of the first entry, in file order, whose
  // DataBaseName equals name without regard to case and that has one; empty
  // when none matches or nothing is loaded.
  AnsiString GetConnectionString(const AnsiString& name) const;
  // The names of the entries that have a connection string, in file order.
  std::vector<AnsiString> Names() const;

 private:
  struct TEntry {
    AnsiString Name;
    AnsiString ConnectionString;
    bool HasConnectionString = false;
  };
  // The entries of the server's file: every child of the root, of any name.
  void TakeServerEntries(const TOstraXMLParser2& doc);
  // Empties the list, reads a document by read(doc, from) and takes its
  // server entries; false with the reason kept when reading fails.
  bool LoadServerEntries(void (*read)(TOstraXMLParser2& doc, const AnsiString& from), const AnsiString& from);
  std::vector<TEntry> entries_;
  bool loaded_ = false;
  AnsiString lastError_;
};

}  // namespace vr
