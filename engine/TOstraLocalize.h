// TOstraLocalize: turns a text id into the user-visible text (CP936).
//
// Three sources, in order: an installed translate callback; the language
// library, which replaces the whole string table while it is loaded; the
// program's own string table (engine/strings/*.inc, UTF-8 in the source).
//
// The language library is libVessa_Lang.so, loaded only from the program's
// own folder, or from the absolute path in the environment variable
// VESSA_LANG_LIBRARY; never by bare name through the library search path.
// It exports
//     extern "C" int Vessa_LoadString(int id, char* buffer, int size);
// which copies the UTF-8 text of the id (NUL-terminated, cut to size - 1
// bytes) and returns its length, or 0 when the id is missing.
#pragma once

#include <functional>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// File name of the language library, and the setting that may name it.
inline constexpr const char* kLanguageLibraryName = "libVessa_Lang.so";
inline constexpr const char* kLanguageLibraryVariable = "VESSA_LANG_LIBRARY";
// Longest text a table entry gives (a 1024-character buffer less its end).
inline constexpr size_t kMaxLocaleText = 1023;

class TOstraLocalize {
 public:
  using TTranslateEvent = std::function<void(int id, AnsiString& text)>;

  TOstraLocalize();
  ~TOstraLocalize();
  TOstraLocalize(const TOstraLocalize&) = delete;
  TOstraLocalize& operator=(const TOstraLocalize&) = delete;

  void LoadStr(int id, AnsiString& text);
  // Loads the library (a relative name is taken from the program's folder);
  // returns whether it loaded. A library already loaded is freed first.
  bool LoadLanguageLibrary(const AnsiString& fileName);
  void FreeLanguageLibrary();
  bool LanguageLibraryLoaded() const { return loaded_; }

  bool LocalizedPropNames = false;
  TTranslateEvent OnTranslate;

 private:
  void* handle_ = nullptr;
  bool loaded_ = false;
  int (*loadString_)(int, char*, int) = nullptr;
};

// The singleton; created, and the language library looked for, on first use.
TOstraLocalize& OstraLocalize();
// The text of an id; empty when no source has it.
AnsiString LoadLocaleStr(int id);
// The program's own table entry, whatever the other sources say (for tests
// and tools); empty when missing.
AnsiString BuiltInLocaleStr(int id);
// Ids that stand more than once in the program's own table (each table file
// must use ids of its own); empty when the table is sound.
std::vector<int> DuplicateLocaleIds();
// Ids whose text is not sound UTF-8, so has no CP936 form (the table is
// converted text by text as the texts are asked for, so a fault of a table
// file shows here rather than at start); empty when the table is sound.
std::vector<int> UnconvertibleLocaleIds();

}  // namespace vr
