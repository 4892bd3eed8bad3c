// The server's connection file.
#include "server/TDataBaseConfig.h"

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

TDataBaseConfig::TDataBaseConfig() = default;
TDataBaseConfig::~TDataBaseConfig() = default;

bool TDataBaseConfig::LoadDataBaseConfig(const AnsiString& fileName) {
  doc_.reset();
  lastError_.clear();
  auto doc = std::make_unique<TOstraXMLParser2>();
  try {
    doc->LoadFromPlainFile(fileName);
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
  doc_ = std::move(doc);
  return true;
}

bool TDataBaseConfig::LoadFromText(const AnsiString& text) {
  doc_.reset();
  lastError_.clear();
  auto doc = std::make_unique<TOstraXMLParser2>();
  try {
    doc->SetXMLText(text);
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
  doc_ = std::move(doc);
  return true;
}

AnsiString TDataBaseConfig::GetConnectionString(const AnsiString& name) const {
  if (!doc_) return {};
  for (const auto& entry : doc_->Children) {
    if (!SameText(entry->GetAttribute(kXmlDataBaseName), name)) continue;
    if (const TOstraXMLNode2* cs = entry->FindNode(kXmlConnectionString, false)) return cs->Text;
  }
  return {};
}

}  // namespace vr
