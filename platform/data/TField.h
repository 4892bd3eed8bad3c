// Fields of a data set: the definition of a column (TFieldDef), the index
// definitions of an in-memory data set (TIndexDef), and the field object
// (TField) through which the current record's value of one column is read
// and written.
//
// A field holds no value itself: it reads the current record of its data
// set. Values are stored by kind (see FieldTypes.h): text and bytes as
// AnsiString, whole numbers as 64-bit integers, fractional numbers as double,
// dates as TDateTime, Booleans as bool, and SQL NULL as the Null variant.
#pragma once

#include <functional>
#include <vector>

#include "platform/data/FieldTypes.h"
#include "platform/rtl/TObject.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TDataSet;
class TStream;

struct TFieldDef {
  AnsiString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;          // characters of a text kind, bytes of a bytes kind, scale of BCD
  int Precision = 0;     // digits of a decimal kind
  bool Required = false;
};

// Index options stored in index definitions.
inline constexpr unsigned ixDescending = 1;      // every field descending
inline constexpr unsigned ixCaseInsensitive = 2;  // texts compare without regard to ASCII case

struct TIndexDef {
  AnsiString Name;
  AnsiString Fields;      // field names separated by ';'
  AnsiString DescFields;  // the fields among them that sort descending
  unsigned Options = 0;
};

class TField : public TObject {
 public:
  VR_CLASS_NAME(TField)
  TField(TDataSet* dataSet, int index, const TFieldDef& def);

  TDataSet* DataSet() const { return dataSet_; }
  int Index() const { return index_; }
  const AnsiString& FieldName() const { return def_.Name; }
  TFieldType DataType() const { return def_.DataType; }
  int Size() const { return def_.Size; }
  const TFieldDef& Def() const { return def_; }

  // The caption shown for the column; the field name until one is set.
  const AnsiString& DisplayLabel() const { return displayLabel_.empty() ? def_.Name : displayLabel_; }
  void SetDisplayLabel(const AnsiString& s) { displayLabel_ = s; }
  // Width in characters; derived from the kind and size until one is set.
  int DisplayWidth() const;
  void SetDisplayWidth(int w) { displayWidth_ = w; }

  bool IsBlob() const { return IsBlobFieldType(def_.DataType); }
  bool IsNull() const;
  // The stored value (Null for SQL NULL).
  Variant Value() const;
  // Stores a value, converted to the field's kind (EConvertError or
  // EVariantError when it does not convert). The data set must be in edit
  // or insert state.
  void SetValue(const Variant& v);
  void Clear() { SetValue(Variant::Null()); }

  // Typed reads. NULL reads as "", 0, false or 0.0.
  AnsiString AsString() const;
  double AsFloat() const;
  int AsInteger() const;
  long long AsLargeInt() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;
  void SetAsString(const AnsiString& s) { SetValue(Variant(s)); }

  // The text a control shows: OnGetText's answer when a handler is set,
  // else AsString.
  AnsiString DisplayText() const;
  // The handler that gives the field's text (Text, DisplayText).
  std::function<void(const TField& sender, AnsiString& text, bool displayText)> OnGetText;

  // The field's bytes (text and blobs) written to a stream at its position.
  void SaveToStream(TStream& stream) const;

 private:
  TDataSet* dataSet_;
  int index_;
  TFieldDef def_;
  AnsiString displayLabel_;
  int displayWidth_ = -1;
};

// Converts a value to the form the kind stores (Null stays Null).
Variant CoerceToFieldType(const Variant& v, TFieldType t);

// Orders two stored values of one kind: Null first, then by value; texts
// byte by byte, or without regard to ASCII case when caseInsensitive.
int CompareFieldValues(const Variant& a, const Variant& b, bool caseInsensitive = false);

}  // namespace vr
