// The registry stand-in over an INI file.
#include "platform/rtl/TRegistry.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/TIniFile.h"

namespace vr {

namespace {

// The marker a key keeps in its section so that an empty key exists.
constexpr const char* kKeyMarker = "@";

AnsiString NormalKey(AnsiString key) {
  for (char& c : key)
    if (c == '/') c = '\\';
  size_t b = key.find_first_not_of('\\');
  if (b == AnsiString::npos) return {};
  size_t e = key.find_last_not_of('\\');
  return key.substr(b, e - b + 1);
}

}  // namespace

AnsiString TRegistry::FileName() { return UserConfigFolder() + "/VessaReports/registry.ini"; }

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  CloseKey();
  const AnsiString path = NormalKey(key);
  if (path.empty()) return false;
  AnsiString file = FileName();
  ForceDirectories(ExtractFileDir(file));
  auto ini = std::make_unique<TIniFile>(file);
  if (!ini->SectionExists(path)) {
    if (!canCreate) return false;
    ini->WriteString(path, kKeyMarker, "");
  }
  ini_ = std::move(ini);
  path_ = path;
  return true;
}

void TRegistry::CloseKey() {
  ini_.reset();
  path_.clear();
}

bool TRegistry::ValueExists(const AnsiString& name) { return ini_ && ini_->ValueExists(path_, name); }

AnsiString TRegistry::ReadString(const AnsiString& name) { return ini_ ? ini_->ReadString(path_, name, "") : ""; }

int TRegistry::ReadInteger(const AnsiString& name, int def) {
  return ini_ ? ini_->ReadInteger(path_, name, def) : def;
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  if (ini_) ini_->WriteString(path_, name, value);
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  if (ini_) ini_->WriteInteger(path_, name, value);
}

}  // namespace vr
