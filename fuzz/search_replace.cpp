// Fuzz target of the designer's search-and-replace comparison over the texts
// and scripts of report objects, which come from templates.
//
// The input is three texts separated by NUL bytes: an object's text, the text
// searched for and its replacement. Comparing and replacing never raise; a
// text that does not hold the searched text comes back unchanged, whatever
// the case rule (so a trail byte is never taken for a letter); removing the
// searched text never lengthens a text; replacing a text with itself,
// exactly, changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "designer/tools/TvrSnrForm.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t a = input.find('\0');
  const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
  const std::string text = input.substr(0, a);
  const std::string what = a == std::string::npos ? std::string() : input.substr(a + 1, b - a - 1);
  const std::string with = b == std::string::npos ? std::string() : input.substr(b + 1);
  for (bool ignoreCase : {false, true}) {
    const bool holds = TvrSnrForm::ContainsText(text, what, ignoreCase);
    const std::string replaced = TvrSnrForm::ReplaceText(text, what, with, ignoreCase);
    if (!holds && replaced != text) std::abort();
    const std::string removed = TvrSnrForm::ReplaceText(text, what, "", ignoreCase);
    if (removed.size() > text.size()) std::abort();
    if (!holds && removed != text) std::abort();
  }
  if (TvrSnrForm::ReplaceText(text, what, what, false) != text) std::abort();
  return 0;
}
