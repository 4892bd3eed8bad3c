// Variant: the value of expressions, variables, script values, properties,
// function arguments and data-set fields.
//
// Kinds: Unassigned (empty), Null, integer (64-bit), floating point, date-time
// (a TDateTime), Boolean, text (CP936) and arrays of variants. Conversions
// follow the class library's rules with '.' as the decimal separator and ISO
// dates. Arithmetic and comparison live beside the expression evaluator's
// rules in VariantOps.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

namespace vr {

enum class VarType : uint8_t { Empty, Null, Integer, Float, DateTime, Boolean, String, Array };

class Variant {
 public:
  Variant() = default;  // Unassigned
  Variant(int v) : type_(VarType::Integer), i_(v) {}
  Variant(long v) : type_(VarType::Integer), i_(v) {}
  Variant(long long v) : type_(VarType::Integer), i_(v) {}
  Variant(unsigned v) : type_(VarType::Integer), i_(v) {}
  Variant(double v) : type_(VarType::Float), d_(v) {}
  Variant(bool v) : type_(VarType::Boolean), b_(v) {}
  Variant(const char* s) : type_(VarType::String), s_(s) {}
  Variant(AnsiString s) : type_(VarType::String), s_(std::move(s)) {}
  Variant(std::string_view s) : type_(VarType::String), s_(s) {}
  static Variant Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
  }
  static Variant FromDateTime(TDateTime dt) {
    Variant v;
    v.type_ = VarType::DateTime;
    v.d_ = dt;
    return v;
  }
  static Variant Array(std::vector<Variant> items);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  // Empty or Null.
  bool IsNullOrEmpty() const { return type_ == VarType::Empty || type_ == VarType::Null; }
  bool IsNumeric() const { return type_ == VarType::Integer || type_ == VarType::Float; }
  bool IsString() const { return type_ == VarType::String; }
  bool IsArray() const { return type_ == VarType::Array; }

  // Conversions. Empty converts to 0, "" and false; Null raises EVariantError
  // ("Could not convert variant of type (Null) into type ..."), as do texts
  // that are not numbers, dates or Booleans.
  AnsiString AsString() const;
  double AsFloat() const;
  long long AsInt64() const;
  int AsInteger() const;  // EVariantError when out of 32-bit range
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

  // Raw access of the stored value of the matching kind.
  long long RawInt() const { return i_; }
  double RawFloat() const { return d_; }
  bool RawBool() const { return b_; }
  const AnsiString& RawString() const { return s_; }

  // Arrays.
  int ArrayCount() const;
  const Variant& Item(int i) const;
  Variant& Item(int i);
  std::vector<Variant>& Items();
  const std::vector<Variant>& Items() const;

  // Same kind and same stored value (not the evaluator's comparison).
  bool Identical(const Variant& o) const;
  // Debug text such as "Integer(3)".
  AnsiString DebugText() const;

 private:
  VarType type_ = VarType::Empty;
  bool b_ = false;
  long long i_ = 0;
  double d_ = 0;
  AnsiString s_;
  std::shared_ptr<std::vector<Variant>> a_;  // copy on write
};

const char* VarTypeName(VarType t);

}  // namespace vr
