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
// A loaded configuration is not changed again; the project holder replaces
// it as a whole when the file changes, so pages may read one from several
// threads at once.
#pragma once

#include <memory>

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
  bool Loaded() const { return doc_ != nullptr; }
  const AnsiString& LastError() const { return lastError_; }

  // The ConnectionString text of the first entry, in file order, whose
  // DataBaseName equals name without regard to case and that has one; empty
  // when none matches or nothing is loaded.
  AnsiString GetConnectionString(const AnsiString& name) const;

 private:
  std::unique_ptr<TOstraXMLParser2> doc_;
  AnsiString lastError_;
};

}  // namespace vr
