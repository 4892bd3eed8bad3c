// TOstraLocalize and the program's own string table.
#include "engine/TOstraLocalize.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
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

// Each id's entry (the first, should an id stand twice), indexed once. The
// texts are converted to CP936 as they are asked for: a run asks for a few
// dozen of the table's texts, and converting all of them up front took
// most of the engine's start.
const std::unordered_map<int, const char*>& OwnTable() {
  static const std::unordered_map<int, const char*> table = [] {
    std::unordered_map<int, const char*> t;
    t.reserve(std::size(kLocaleTable));
    for (const auto& e : kLocaleTable) t.emplace(e.id, e.utf8);
    return t;
  }();
  return table;
}

// The CP936 text of an id in the program's own table; false when missing.
bool OwnText(int id, AnsiString& text) {
  const auto& t = OwnTable();
  const auto it = t.find(id);
  if (it == t.end()) return false;
  text = Utf8ToCp936(it->second);
  return true;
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
  if (OwnText(id, text)) text = CutToTableLength(std::move(text));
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
  AnsiString text;
  OwnText(id, text);
  return text;
}

std::vector<int> DuplicateLocaleIds() {
  std::unordered_map<int, int> seen;
  std::vector<int> dups;
  for (const auto& e : kLocaleTable)
    if (++seen[e.id] == 2) dups.push_back(e.id);
  return dups;
}

std::vector<int> UnconvertibleLocaleIds() {
  std::vector<int> bad;
  for (const auto& e : kLocaleTable) {
    try {
      Utf8ToCp936(e.utf8);
    } catch (const std::exception&) {
      bad.push_back(e.id);
    }
  }
  return bad;
}

}  // namespace vr
