// TOstraLocalize and the program's own string table.
#include "engine/TOstraLocalize.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <unordered_map>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"

namespace vr {

namespace {

struct LocaleEntry {
  int id;
  const char* utf8;
};

// Every table file of engine/strings, gathered by the build.
const LocaleEntry kLocaleTable[] = {
#include "LocaleTables.inc"
};

// The CP936 form of the table, made once.
const std::unordered_map<int, AnsiString>& OwnTable() {
  static const std::unordered_map<int, AnsiString> table = [] {
    std::unordered_map<int, AnsiString> t;
    for (const auto& e : kLocaleTable) t.emplace(e.id, Utf8ToCp936(e.utf8));
    return t;
  }();
  return table;
}

AnsiString CutToTableLength(AnsiString s) {
  s.resize(CharBoundaryLength(s, kMaxLocaleText));
  return s;
}

}  // namespace

TOstraLocalize::TOstraLocalize() = default;

TOstraLocalize::~TOstraLocalize() { FreeLanguageLibrary(); }

void TOstraLocalize::LoadStr(int id, AnsiString& text) {
  if (OnTranslate) {
    text.clear();
    OnTranslate(id, text);
    if (!text.empty()) return;
  }
  text.clear();
  if (loaded_) {
    char buf[kMaxLocaleText + 1];
    int n = loadString_(id, buf, sizeof buf);
    if (n > 0) {
      buf[std::min<size_t>(static_cast<size_t>(n), kMaxLocaleText)] = 0;
      text = CutToTableLength(Utf8ToCp936Lossy(buf));
    }
    return;
  }
  auto& t = OwnTable();
  auto it = t.find(id);
  if (it != t.end()) text = CutToTableLength(it->second);
}

bool TOstraLocalize::LoadLanguageLibrary(const AnsiString& fileName) {
  FreeLanguageLibrary();
  AnsiString path = NormalizeSlashes(fileName);
  if (path.empty()) return false;
  if (path[0] != '/') path = ProgramFolder() + path;
  std::string disk = DiskPath(path);
  if (::access(disk.c_str(), R_OK) != 0) return false;
  void* h = ::dlopen(disk.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  auto fn = reinterpret_cast<int (*)(int, char*, int)>(::dlsym(h, "Vessa_LoadString"));
  if (!fn) {
    ::dlclose(h);
    return false;
  }
  handle_ = h;
  loadString_ = fn;
  loaded_ = true;
  return true;
}

void TOstraLocalize::FreeLanguageLibrary() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
  loadString_ = nullptr;
  loaded_ = false;
}

// Process-wide and read-only once loaded: the language library is chosen
// at start-up (its first use, which C++ makes once across threads).
TOstraLocalize& OstraLocalize() {
  static TOstraLocalize* instance = [] {
    auto* l = new TOstraLocalize();
    const char* configured = std::getenv(kLanguageLibraryVariable);
    if (configured && configured[0] == '/') l->LoadLanguageLibrary(FromDiskPath(configured));
    else l->LoadLanguageLibrary(kLanguageLibraryName);
    return l;
  }();
  return *instance;
}

AnsiString LoadLocaleStr(int id) {
  AnsiString s;
  OstraLocalize().LoadStr(id, s);
  return s;
}

AnsiString BuiltInLocaleStr(int id) {
  auto& t = OwnTable();
  auto it = t.find(id);
  return it == t.end() ? AnsiString() : it->second;
}

std::vector<int> DuplicateLocaleIds() {
  std::unordered_map<int, int> seen;
  std::vector<int> dups;
  for (const auto& e : kLocaleTable)
    if (++seen[e.id] == 2) dups.push_back(e.id);
  return dups;
}

}  // namespace vr
