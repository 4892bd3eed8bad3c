// TOstraLocalize and the program's own string table.
#include "engine/TOstraLocalize.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <memory>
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
// most of the engine's start. A text once converted is kept for the
// process: every engine context (the build's, each page reader's, the
// export's) starts by registering the same function descriptions.
struct TOwnTable {
  std::unordered_map<int, size_t> Index;  // id -> its entry in kLocaleTable
  // Parallel to kLocaleTable: the entry's CP936 text, null until first
  // asked for; set once (the first thread to convert it wins), never changed.
  std::unique_ptr<std::atomic<const AnsiString*>[]> Texts;
  TOwnTable() : Texts(new std::atomic<const AnsiString*>[std::size(kLocaleTable)]) {
    Index.reserve(std::size(kLocaleTable));
    for (size_t i = 0; i < std::size(kLocaleTable); ++i) {
      Index.emplace(kLocaleTable[i].id, i);
      Texts[i].store(nullptr, std::memory_order_relaxed);
    }
  }
  ~TOwnTable() {
    for (size_t i = 0; i < std::size(kLocaleTable); ++i) delete Texts[i].load(std::memory_order_relaxed);
  }
};
TOwnTable& OwnTable() {
  static TOwnTable table;
  return table;
}

// The CP936 text of an id in the program's own table; false when missing.
bool OwnText(int id, AnsiString& text) {
  TOwnTable& t = OwnTable();
  const auto it = t.Index.find(id);
  if (it == t.Index.end()) return false;
  std::atomic<const AnsiString*>& slot = t.Texts[it->second];
  const AnsiString* kept = slot.load(std::memory_order_acquire);
  if (!kept) {
    auto made = std::make_unique<const AnsiString>(Utf8ToCp936(kLocaleTable[it->second].utf8));
    if (slot.compare_exchange_strong(kept, made.get(), std::memory_order_acq_rel)) kept = made.release();
  }
  text = *kept;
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
