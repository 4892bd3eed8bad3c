// Variant storage and conversions.
#include "platform/rtl/Variant.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace vr {

// Converts a tagged value to the type a caller asks for, and keeps arrays in a vector that copies
// share until one is changed. Each conversion switches on the tag and raises EVariantError where
// no rule applies, naming the kinds with the texts below. The integer conversions build on each
// other: AsInteger narrows AsInt64, which rounds what AsFloat gives for floats, dates and texts.
// Writers reach array items through the non-const Items(), which first detaches a shared vector.
const char* VarTypeName(VarType t) {
  switch (t) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Integer: return "Int64";
    case VarType::Float: return "Double";
    case VarType::DateTime: return "Date";
    case VarType::Boolean: return "Boolean";
    case VarType::String: return "String";
    case VarType::Array: return "Array";
  }
  return "Unknown";
}

static EVariantError CannotConvert(VarType from, const char* to) {
  return EVariantError(std::string("Could not convert variant of type (") + VarTypeName(from) + ") into type (" +
                       to + ")");
}

// Sets the tag and the vector together, because the array methods test only the tag before they
// dereference a_.
Variant Variant::Array(std::vector<Variant> items) {
  Variant v;
  v.type_ = VarType::Array;
  v.a_ = std::make_shared<std::vector<Variant>>(std::move(items));
  return v;
}

AnsiString Variant::AsString() const {
  switch (type_) {
    case VarType::Empty: return {};
    case VarType::Null: throw CannotConvert(type_, "String");
    case VarType::Integer: return IntToStr(i_);
    case VarType::Float: return FloatToStr(d_);
    case VarType::DateTime: return DateTimeToStr(d_);
    case VarType::Boolean: return b_ ? "True" : "False";
    case VarType::String: return s_;
    case VarType::Array: throw CannotConvert(type_, "String");
  }
  return {};
}

double Variant::AsFloat() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Integer: return static_cast<double>(i_);
    case VarType::Float:
    case VarType::DateTime: return d_;
    // True is -1, all bits set, here and in AsInt64; VariantOps uses the same value.
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::String: {
      double v;
      // A number is tried before a date, the reverse of AsDateTime, so a text readable as both
      // follows the type asked for.
      if (TryStrToFloat(s_, v)) return v;
      TDateTime dt;
      if (TryStrToDateTime(s_, dt)) return dt;
      throw CannotConvert(type_, "Double");
    }
    default: throw CannotConvert(type_, "Double");
  }
}

long long Variant::AsInt64() const {
  switch (type_) {
    case VarType::Empty: return 0;
    // Returned directly, since a detour through double would lose digits beyond 2^53.
    case VarType::Integer: return i_;
    case VarType::Boolean: return b_ ? -1 : 0;
    case VarType::Float:
    case VarType::DateTime:
    case VarType::String: {
      double d = AsFloat();
      // Rounds to nearest, ties to even, as the class library's conversion.
      double r = std::nearbyint(d);
      // 2^63 itself is a double but not a long long, hence the strict upper bound. The negated
      // test also catches NaN, which fails both comparisons.
      if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw CannotConvert(type_, "Int64");
      return static_cast<long long>(r);
    }
    default: throw CannotConvert(type_, "Int64");
  }
}

int Variant::AsInteger() const {
  long long v = AsInt64();
  if (v < INT32_MIN || v > INT32_MAX) throw EVariantError("Invalid variant operation: value out of range");
  return static_cast<int>(v);
}

// Any nonzero number is true. A text may be True or False in any case, or a number, so "0" is
// false and "2" is true.
bool Variant::AsBoolean() const {
  switch (type_) {
    case VarType::Empty: return false;
    case VarType::Boolean: return b_;
    case VarType::Integer: return i_ != 0;
    case VarType::Float:
    case VarType::DateTime: return d_ != 0;
    case VarType::String: {
      if (SameText(s_, "True")) return true;
      if (SameText(s_, "False")) return false;
      double v;
      if (TryStrToFloat(s_, v)) return v != 0;
      throw CannotConvert(type_, "Boolean");
    }
    default: throw CannotConvert(type_, "Boolean");
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case VarType::Empty: return 0;
    case VarType::Integer: return static_cast<double>(i_);
    case VarType::Float:
    case VarType::DateTime: return d_;
    case VarType::String: {
      TDateTime dt;
      if (TryStrToDateTime(s_, dt)) return dt;
      double v;
      if (TryStrToFloat(s_, v)) return v;
      throw CannotConvert(type_, "Date");
    }
    // Booleans end here too: unlike AsFloat, this conversion has no day count for them.
    default: throw CannotConvert(type_, "Date");
  }
}

int Variant::ArrayCount() const { return type_ == VarType::Array ? static_cast<int>(a_->size()) : 0; }

// Reads without detaching a shared vector. A value that is not an array gets the same bounds error
// as a bad index.
const Variant& Variant::Item(int i) const {
  if (type_ != VarType::Array || i < 0 || i >= static_cast<int>(a_->size()))
    throw EVariantError("Variant or safe array index out of bounds");
  return (*a_)[static_cast<size_t>(i)];
}

Variant& Variant::Item(int i) {
  auto& items = Items();
  if (i < 0 || i >= static_cast<int>(items.size())) throw EVariantError("Variant or safe array index out of bounds");
  return items[static_cast<size_t>(i)];
}

std::vector<Variant>& Variant::Items() {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  // Copies the vector only while another variant shares it, so the write stays private to this
  // one. Nested arrays remain shared until their own Items() is called. Fetch the reference again
  // after copying the variant, or a write through the old one shows in both.
  if (a_.use_count() > 1) a_ = std::make_shared<std::vector<Variant>>(*a_);
  return *a_;
}

const std::vector<Variant>& Variant::Items() const {
  if (type_ != VarType::Array) throw EVariantError("Variant is not an array");
  return *a_;
}

bool Variant::Identical(const Variant& o) const {
  if (type_ != o.type_) return false;
  switch (type_) {
    case VarType::Empty:
    case VarType::Null: return true;
    case VarType::Integer: return i_ == o.i_;
    case VarType::Float:
    // Two NaNs count as identical here, although == denies it. Integer 1 and Float 1.0 have
    // already differed by kind.
    case VarType::DateTime: return d_ == o.d_ || (std::isnan(d_) && std::isnan(o.d_));
    case VarType::Boolean: return b_ == o.b_;
    case VarType::String: return s_ == o.s_;
    case VarType::Array: {
      if (a_->size() != o.a_->size()) return false;
      for (size_t i = 0; i < a_->size(); ++i)
        if (!(*a_)[i].Identical((*o.a_)[i])) return false;
      return true;
    }
  }
  return false;
}

AnsiString Variant::DebugText() const {
  switch (type_) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    // Empty and Null are handled apart because AsString would give no text or raise. Items
    // recurse, giving for example Array(Int64(1), Null).
    case VarType::Array: {
      AnsiString r = "Array(";
      for (size_t i = 0; i < a_->size(); ++i) r += (i ? ", " : "") + (*a_)[i].DebugText();
      return r + ")";
    }
    default: return AnsiString(VarTypeName(type_)) + "(" + AsString() + ")";
  }
}

}  // namespace vr
