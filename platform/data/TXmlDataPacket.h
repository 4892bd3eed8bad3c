// The XML data packet: the field list and rows of a data set as
// "DATAPACKET" 2.0 text, in the exact form that report packages carry.
//
//   <?xml version="1.0" encoding="GB2312" standalone="yes"?><DATAPACKET Version="2.0">
//   <METADATA><FIELDS><FIELD attrname="id" fieldtype="i4" displayname=""/>...
//   </FIELDS><PARAMS/></METADATA><ROWDATA><ROW id="1" ...></ROW>\r\n...</ROWDATA></DATAPACKET>
//
// Field types written: i4 (whole numbers), r8 (fractional numbers), string
// with its width (everything else), datetime and date. Read besides: i1, i2,
// i8, ui1..ui8, boolean, fixed, currency, time, bin.hex and the dateTime
// spelling. Attribute names are the lower-cased field names, so a field is
// written only when that name is an XML name (no blanks, no punctuation but
// "_", "-" and ".", not starting with a digit) and no other field has it;
// writers refuse any other with EDatabaseError. Dates are
// "yyyy-mm-ddThh:mm:ss". A value that a ROW does not carry is Null, and so is
// an empty value of a field that is not text. Text is CP936; a packet that
// declares UTF-8 is converted on reading.
//
// Reading is held to a budget of bytes (DataPacketBudget): the packet's text
// and the rows it reads into memory together. A packet beyond it (a small
// package whose packet inflates to gigabytes) is refused with EDatabaseError
// before it takes the memory, as is a value that its field's type cannot
// hold, naming the field and the row.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/data/TField.h"

namespace vr {

class TDataSet;

inline constexpr const char* kDataPacketVersion = "2.0";

struct TDataPacket {
  std::vector<TFieldDef> Fields;
  std::vector<std::vector<Variant>> Rows;
};

// The budget of one packet read unless a program sets another: 256 MB.
inline constexpr int64_t kDefaultDataPacketBudget = int64_t{256} << 20;
// The environment variable that sets the budget of a process in megabytes
// (read once, on the first packet; SetDataPacketBudget overrides it).
inline constexpr const char* kDataPacketBudgetVariable = "VESSA_DATA_PACKET_MB";
// The budget in bytes that every packet read of the process is held to.
int64_t DataPacketBudget();
// Sets it (bytes, at least 1); for every thread of the process.
void SetDataPacketBudget(int64_t bytes);

// EDatabaseError when a packet of that many bytes is beyond the budget: for
// readers that can tell before they hold the bytes twice.
void CheckDataPacketSize(uint64_t bytes);

// Parses a packet; EDatabaseError naming what is wrong and where (a value
// that does not fit its field names the field and the row, from 1).
TDataPacket ReadDataPacket(std::string_view bytes);
// The packet of the data set's view from its first record (the position is
// kept). The data set must be open.
AnsiString WriteDataPacket(TDataSet& ds);
// The five XML escapes, "&" first; tabs and line breaks become character
// references, so a conforming XML reader keeps them (it would read them raw
// as blanks).
AnsiString EscapeDataPacketValue(std::string_view text);
// The text a value is written as: empty for Null, "yyyy-mm-ddThh:mm:ss" for
// the date and time kinds, the value's text otherwise (not escaped).
AnsiString DataPacketValueText(const Variant& v, TFieldType type);

// True when a (lower-cased) field name can stand as an attribute name in a
// packet: an XML name without ":".
bool IsDataPacketFieldName(std::string_view name);
// EDatabaseError naming the field when IsDataPacketFieldName is false, or
// when two of the names are the same after lower-casing.
void CheckDataPacketFieldNames(const std::vector<AnsiString>& names);

// The pieces of a packet, for writers that hold their rows as text: the
// head up to <FIELDS>, one FIELD each, the end of the metadata up to
// <ROWDATA>, rows, and the tail. Names must have passed the check above;
// values are escaped here (names, display names) or by the caller (rows).
enum class TPacketFieldKind : uint8_t { Integer, Float, String, DateTime, Date };
void AppendDataPacketHead(AnsiString& out);
// width: written for String only.
void AppendDataPacketField(AnsiString& out, std::string_view name, TPacketFieldKind kind, long long width,
                           std::string_view displayName = {});
void AppendDataPacketFieldsEnd(AnsiString& out);
// One ROW: " name=\"value\"" per pair in order; escapedValues[i] belongs to
// names[i], and an empty name is left out.
void AppendDataPacketRow(AnsiString& out, const std::vector<AnsiString>& names,
                         const std::vector<AnsiString>& escapedValues);
void AppendDataPacketTail(AnsiString& out);

}  // namespace vr
