// The registry stand-in over an INI file.
#include "platform/rtl/TRegistry.h"

#include <map>
#include <memory>
#include <mutex>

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

// The held copies, one per registry file name (the name follows
// XDG_CONFIG_HOME, which a test may change). Every access holds the lock:
// tool windows and engine windows of several contexts share the file.
// Never freed: a registry object may end after static destruction began.
struct TRegistryFiles {
  std::recursive_mutex Lock;
  std::map<AnsiString, std::unique_ptr<TIniFile>> Files;
};

TRegistryFiles& Held() {
  static TRegistryFiles* held = new TRegistryFiles;
  return *held;
}

TIniFile& HeldFile(const AnsiString& name) {
  auto& slot = Held().Files[name];
  if (!slot) slot = std::make_unique<TIniFile>(name);
  return *slot;
}

}  // namespace

AnsiString TRegistry::FileName() { return UserConfigFolder() + "/VessaReports/registry.ini"; }

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() {
  try {
    CloseKey();
  } catch (...) {
    // Held, and written with the next key that closes.
  }
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
  CloseKey();
  const AnsiString path = NormalKey(key);
  if (path.empty()) return false;
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  TIniFile& ini = HeldFile(FileName());
  ini.BeginUpdate();
  try {
    if (!ini.SectionExists(path)) {
      if (!canCreate) {
        ini.EndUpdate();
        return false;
      }
      ini.WriteString(path, kKeyMarker, "");
    }
  } catch (...) {
    try {
      ini.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  ini_ = &ini;
  path_ = path;
  return true;
}

void TRegistry::CloseKey() {
  if (!ini_) return;
  TIniFile* ini = ini_;
  ini_ = nullptr;
  path_.clear();
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  ini->EndUpdate();
}

bool TRegistry::ValueExists(const AnsiString& name) {
  if (!ini_) return false;
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  return ini_->ValueExists(path_, name);
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
  if (!ini_) return "";
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  return ini_->ReadString(path_, name, "");
}

int TRegistry::ReadInteger(const AnsiString& name, int def) {
  if (!ini_) return def;
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  return ini_->ReadInteger(path_, name, def);
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  if (!ini_) return;
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  ini_->WriteString(path_, name, value);
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  if (!ini_) return;
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  ini_->WriteInteger(path_, name, value);
}

TRegistry::TBatch::TBatch() {
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  file_ = &HeldFile(FileName());
  file_->BeginUpdate();
}

TRegistry::TBatch::~TBatch() {
  std::lock_guard<std::recursive_mutex> lock(Held().Lock);
  try {
    file_->EndUpdate();
  } catch (...) {
  }
}

}  // namespace vr
