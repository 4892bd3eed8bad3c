// TPdfDictionary: a PDF dictionary, its entries in insertion order. A
// dictionary with a Type or Parent entry is an indirect object (written as a
// reference wherever it is used); others are written in place.
#pragma once

#include <utility>
#include <vector>

#include "output/pdf/TPdfObject.h"

namespace vr {

class TPdfDictionary : public TPdfObject {
 public:
  VR_CLASS_NAME(TPdfDictionary)
  TPdfDictionary() = default;
  // Pairs key, value, key, value, ... as SetEntries takes them.
  explicit TPdfDictionary(TPdfValues pairs) { SetEntries(pairs); }

  void Write() override;
  void WriteBody() override;
  // Replaces the object of an existing key in place, else appends. The
  // replaced object is not freed (the context owns it).
  void SetEntry(const AnsiString& key, TPdfObject* object);
  // Keys are texts or single characters; values integers, objects or texts.
  void SetEntries(TPdfValues pairs);
  // Exact, case-sensitive lookup; nullptr when absent.
  TPdfObject* GetEntry(const AnsiString& key) const;

  std::vector<std::pair<AnsiString, TPdfObject*>> Entries;
};

}  // namespace vr
