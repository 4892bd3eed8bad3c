// TPdfArray: "[" members separated by one space "]".
#include "output/pdf/TPdfArray.h"

namespace vr {

TPdfArray::TPdfArray(TPdfValues values) {
  for (const TPdfValue& v : values) {
    switch (v.Kind) {
      case TPdfValue::kInteger: Add(PdfNew<TPdfObject>(v.Int)); break;
      case TPdfValue::kReal: Add(PdfNew<TPdfObject>(v.Real)); break;
      // Added itself, not wrapped, so later changes to the object show in the array.
      case TPdfValue::kObject: Add(v.Object); break;
      case TPdfValue::kText: Add(PdfNew<TPdfObject>(v.Text)); break;
      default: PdfInternalError("Unknown type " + IntToStr(v.Kind) + " in open array");
    }
  }
}

void TPdfArray::Add(TPdfObject* item) {
  // An item added to two arrays stays in both, but Parent names only the last; item must not be
  // null.
  item->Parent = this;
  Items.push_back(item);
}

void TPdfArray::WriteBody() {
  Context->Emit("[");
  for (size_t i = 0; i < Items.size(); ++i) {
    // Members 0 and 5 give "[0 5]", no members "[]".
    if (i > 0) Context->Emit(" ");
    Items[i]->Write();
  }
  Context->Emit("]");
}

}  // namespace vr
