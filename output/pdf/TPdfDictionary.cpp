// TPdfDictionary: "<<" "/Key value" entries separated by one space ">>".
#include "output/pdf/TPdfDictionary.h"

namespace vr {

// The object must not be null, since its Parent is set before the search. WriteString climbs that
// link to find the numbered object whose number enters the encryption of a string.
void TPdfDictionary::SetEntry(const AnsiString& key, TPdfObject* object) {
  object->Parent = this;
  for (auto& entry : Entries)
    if (entry.first == key) {
      entry.second = object;
      return;
    }
  Entries.emplace_back(key, object);
}

void TPdfDictionary::SetEntries(TPdfValues pairs) {
  const TPdfValue* it = pairs.begin();
  while (it != pairs.end()) {
    const TPdfValue& key = *it++;
    // The key has already been stepped over, so reaching the end here means an odd count: a last
    // key without a value.
    if ((key.Kind != TPdfValue::kText && key.Kind != TPdfValue::kChar) || it == pairs.end())
      PdfInternalError("Wrong sequence of dictionary params");
    const TPdfValue& v = *it++;
    TPdfObject* object = nullptr;
    switch (v.Kind) {
      case TPdfValue::kInteger: object = PdfNew<TPdfObject>(v.Int); break;
      case TPdfValue::kObject: object = v.Object; break;
      case TPdfValue::kText: object = PdfNew<TPdfObject>(v.Text); break;
      default: PdfInternalError("Unknown type " + IntToStr(v.Kind) + " in dictionary open array");
    }
    SetEntry(key.Text, object);
  }
}

TPdfObject* TPdfDictionary::GetEntry(const AnsiString& key) const {
  for (const auto& entry : Entries)
    if (entry.first == key) return entry.second;
  return nullptr;
}

void TPdfDictionary::Write() {
  // The entries decide, not Number: WriteReference numbers such a dictionary on first use through
  // GetNumber. Others go to the base Write, which still emits a reference if they already carry a
  // number.
  if (GetEntry("Type") || GetEntry("Parent"))
    WriteReference();
  else
    TPdfObject::Write();
}

void TPdfDictionary::WriteBody() {
  Context->Emit("<<");
  for (size_t i = 0; i < Entries.size(); ++i) {
    if (i > 0) Context->Emit(" ");
    Context->Emit("/" + Entries[i].first + " ");
    Entries[i].second->Write();
  }
  Context->Emit(">>");
}

}  // namespace vr
