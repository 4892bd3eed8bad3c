// The server's connection file, and a project's connection list read for
// the same lookup.
#include "server/TDataBaseConfig.h"

#include <memory>

#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

// Reads named connection strings from a server file, from text or from a project's list into one
// entry list, which GetConnectionString and Names then search. Each load first drops the earlier
// result, so a failed one leaves no entries, only the reason.
TDataBaseConfig::TDataBaseConfig() = default;
TDataBaseConfig::~TDataBaseConfig() = default;

void TDataBaseConfig::TakeServerEntries(const TOstraXMLParser2& doc) {
  for (const auto& child : doc.Children) {
    TEntry e;
    e.Name = child->GetAttribute(kXmlDataBaseName);
    // An entry without this child is kept but never answers. An empty element still counts as
    // having a string, so its name is listed and its lookup gives empty text.
    if (const TOstraXMLNode2* cs = child->FindNode(kXmlConnectionString, false)) {
      e.ConnectionString = cs->Text;
      e.HasConnectionString = true;
    }
    entries_.push_back(std::move(e));
  }
}

bool TDataBaseConfig::LoadServerEntries(void (*read)(TOstraXMLParser2& doc, const AnsiString& from),
                                        const AnsiString& from) {
  entries_.clear();
  loaded_ = false;
  lastError_.clear();
  auto doc = std::make_unique<TOstraXMLParser2>();
  try {
    read(*doc, from);
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
  // Reached only after a complete read, so a document that fails halfway adds no entries. A root
  // without children still counts as loaded.
  TakeServerEntries(*doc);
  loaded_ = true;
  return true;
}

bool TDataBaseConfig::LoadDataBaseConfig(const AnsiString& fileName) {
  return LoadServerEntries([](TOstraXMLParser2& doc, const AnsiString& file) { doc.LoadFromPlainFile(file); },
                           fileName);
}

bool TDataBaseConfig::LoadFromText(const AnsiString& text) {
  return LoadServerEntries([](TOstraXMLParser2& doc, const AnsiString& xml) { doc.SetXMLText(xml); }, text);
}

bool TDataBaseConfig::LoadConnectionList(const AnsiString& fileName) {
  entries_.clear();
  loaded_ = false;
  lastError_.clear();
  TOstraXMLParser2 doc;
  try {
    doc.LoadFromFile(fileName, true);
    for (const auto& child : doc.Children) {
      // Unlike the server's file, where every child is an entry, other elements are passed over
      // here.
      if (!SameText(child->Name, kXmlDataBaseConnection)) continue;
      TDataBaseXmlInfo info;
      ReadDataBaseXmlInfo(child.get(), info);
      entries_.push_back({info.DataBaseName, info.ConnectionStr, true});
    }
  } catch (const std::exception& e) {
    // Entries are added inside the try, so those taken before the failure must go again.
    entries_.clear();
    lastError_ = e.what();
    return false;
  }
  loaded_ = true;
  return true;
}

AnsiString TDataBaseConfig::GetConnectionString(const AnsiString& name) const {
  // An entry without a string does not hide a later one: if the first "sales" has none, a
  // following "SALES" answers.
  for (const TEntry& e : entries_)
    if (e.HasConnectionString && SameText(e.Name, name)) return e.ConnectionString;
  return {};
}

std::vector<AnsiString> TDataBaseConfig::Names() const {
  std::vector<AnsiString> names;
  // Repeated names are all listed, although a lookup reaches only the first of them.
  for (const TEntry& e : entries_)
    if (e.HasConnectionString) names.push_back(e.Name);
  return names;
}

}  // namespace vr
