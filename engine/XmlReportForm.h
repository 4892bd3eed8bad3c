// The XML report form: a text document (CP936, ".lr3") describing a report's
// pages and objects as elements with attributes, with every object script
// gathered into one program. It is only written, never read.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TStream;
class TStringList;
class TvrView;

// The lines of a list, each ended by CR LF.
AnsiString JoinLr3Lines(const TStringList& list);
// Line feeds, carriage returns, double quotes, "<", ">" and "&" become
// decimal character references; other bytes stay as they are.
AnsiString EscapeXmlText(const AnsiString& text);
// The whole stream from position 0 as upper-case hexadecimal text; the
// stream is left at its end.
AnsiString StreamToHexText(TStream& stream);
// Writes ` name="value"`; the value is written as given.
void WriteLr3Attribute(TStream& stream, const char* name, const AnsiString& value);
// The DataSet and DataField attributes of an object bound to a data field:
// written only when `line` resolves to a data set and a field.
void WriteLr3DataFieldAttributes(const AnsiString& line, TStream& stream);
// Opens an object's element and writes the attributes every object has.
void WriteLr3ViewElement(TvrView& view, TStream& stream);
// The text object's own attributes, written after the common ones.
class TvrMemoView;
void WriteLr3MemoAttributes(TvrMemoView& memo, TStream& stream);
// The whole document of a report: XmlReportDocument.h.

}  // namespace vr
