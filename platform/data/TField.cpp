// Field objects: typed reads and writes of the current record's values.
#include "platform/data/TField.h"

#include <cmath>

#include "platform/data/TDataSet.h"
#include "platform/rtl/Streams.h"

namespace vr {

TField::TField(TDataSet* dataSet, int index, const TFieldDef& def) : dataSet_(dataSet), index_(index), def_(def) {}

// A width of 0 or more set on the field wins; a negative one means derive it from the type. A
// non-blob text field of Size 30 gives 30, and one of Size 0 gives 20.
int TField::DisplayWidth() const {
  if (displayWidth_ >= 0) return displayWidth_;
  TFieldType t = def_.DataType;
  if (IsTextFieldType(t) && !IsBlobFieldType(t)) return def_.Size > 0 ? def_.Size : 20;
  if (t == ftBoolean) return 5;
  if (IsIntegerFieldType(t)) return t == ftLargeint ? 15 : (t == ftSmallint || t == ftWord ? 6 : 10);
  if (IsFloatFieldType(t)) return 10;
  if (IsDateTimeFieldType(t)) return t == ftDate ? 10 : (t == ftTime ? 8 : 18);
  return 10;
}

// Having no current record counts as null, so the As... readers answer empty, zero or false on a
// closed or empty data set.
bool TField::IsNull() const { return !dataSet_->HasCurrentRecord() || dataSet_->StoredValue(index_).IsNullOrEmpty(); }

Variant TField::Value() const {
  if (!dataSet_->HasCurrentRecord()) return Variant::Null();
  // The stored value is made anew for each call: it is handed on, not copied.
  Variant v = dataSet_->StoredValue(index_);
  if (v.IsEmpty()) return Variant::Null();
  return v;
}

// Coercion comes first: if the conversion raises, StoreValue is never reached and the record keeps
// its old value.
void TField::SetValue(const Variant& v) { dataSet_->StoreValue(index_, CoerceToFieldType(v, def_.DataType)); }

AnsiString TField::AsString() const {
  if (IsNull()) return AnsiString();
  // StoredValue returns by value; binding the result to a const reference keeps that temporary
  // alive until the method returns.
  const Variant& v = dataSet_->StoredValue(index_);
  if (v.Type() == VarType::DateTime) {
    // The variant type is the same for all three kinds, so the field's declared type picks the
    // text form.
    switch (def_.DataType) {
      case ftDate: return DateToStr(v.RawFloat());
      case ftTime: return TimeToStr(v.RawFloat());
      default: return DateTimeToStr(v.RawFloat());
    }
  }
  if (v.Type() == VarType::Boolean) return v.RawBool() ? "True" : "False";
  return v.AsString();
}

double TField::AsFloat() const { return IsNull() ? 0.0 : Value().AsFloat(); }
int TField::AsInteger() const { return IsNull() ? 0 : Value().AsInteger(); }
long long TField::AsLargeInt() const { return IsNull() ? 0 : Value().AsInt64(); }
bool TField::AsBoolean() const { return IsNull() ? false : Value().AsBoolean(); }
TDateTime TField::AsDateTime() const { return IsNull() ? 0.0 : Value().AsDateTime(); }

AnsiString TField::DisplayText() const {
  AnsiString text = AsString();
  // The handler is called for a null field as well, with empty text.
  if (OnGetText) OnGetText(*this, text, true);
  return text;
}

void TField::SaveToStream(TStream& stream) const {
  if (IsNull()) return;
  // String values are written as their raw bytes, other types as the text AsString gives. A null
  // field writes nothing.
  AnsiString bytes = dataSet_->StoredValue(index_).Type() == VarType::String ? dataSet_->StoredValue(index_).RawString()
                                                                             : AsString();
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), bytes.size());
}

// Null passes through for every field type, so clearing a field never attempts a conversion.
Variant CoerceToFieldType(const Variant& v, TFieldType t) {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (IsTextFieldType(t) || IsBinaryFieldType(t) || t == ftUnknown || t == ftVariant) {
    if (t == ftUnknown || t == ftVariant) return v;
    return Variant(v.AsString());
  }
  if (IsIntegerFieldType(t)) {
    // Floats round to the nearest integer with halves away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    if (v.Type() == VarType::Float) return Variant(static_cast<long long>(std::llround(v.RawFloat())));
    return Variant(v.AsInt64());
  }
  if (IsFloatFieldType(t)) return Variant(v.AsFloat());
  if (IsDateTimeFieldType(t)) return Variant::FromDateTime(v.AsDateTime());
  if (t == ftBoolean) return Variant(v.AsBoolean());
  return v;
}

// Answers -1, 0 or 1. Nulls equal each other and come before any value.
int CompareFieldValues(const Variant& a, const Variant& b, bool caseInsensitive) {
  bool an = a.IsNullOrEmpty(), bn = b.IsNullOrEmpty();
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (a.IsString() && b.IsString()) {
    int c = caseInsensitive ? CompareText(a.RawString(), b.RawString()) : CompareStr(a.RawString(), b.RawString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Integers are compared without going through double, which cannot tell 9007199254740993 from
  // 9007199254740992.
  if (a.Type() == VarType::Integer && b.Type() == VarType::Integer)
    return a.RawInt() < b.RawInt() ? -1 : (a.RawInt() > b.RawInt() ? 1 : 0);
  double x, y;
  // Other pairs compare as numbers, so integer 2 against float 2.5 gives -1. If either conversion
  // raises, both sides are compared as text instead.
  try {
    x = a.AsFloat();
    y = b.AsFloat();
  } catch (const Exception&) {
    int c = CompareStr(a.AsString(), b.AsString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace vr
