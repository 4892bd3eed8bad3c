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
// spelling. Attribute names are the lower-cased field names. Dates are
// "yyyy-mm-ddThh:mm:ss". A value that a ROW does not carry is Null, and so is
// an empty value of a field that is not text. Text is CP936; a packet that
// declares UTF-8 is converted on reading.
#pragma once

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

// Parses a packet; EDatabaseError naming what is wrong and where.
TDataPacket ReadDataPacket(std::string_view bytes);
// The packet of the data set's view from its first record (the position is
// kept). The data set must be open.
AnsiString WriteDataPacket(TDataSet& ds);
// The five XML escapes, "&" first.
AnsiString EscapeDataPacketValue(std::string_view text);

}  // namespace vr
