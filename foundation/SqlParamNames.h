// Finding the parameter references of an SQL text.
//
// A parameter is ":" or "@" followed by a name of ASCII letters, digits and
// "_", or by a name in double quotes (:"order date"). The designer asks the
// user for these values, and queries put project parameter values in their
// place, so the scanner must never change what the SQL does: everything that
// is not a parameter reference is passed on byte for byte. Skipped whole are
// string literals ('12:30', with '' inside), double-quoted identifiers,
// "--" line comments and "/* */" block comments; "::" casts and "@@" names
// are left alone, and a ":" or "@" that starts no name is plain text.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

class TStringList;

// Takes the next parameter off the front of sql. On finding one: before gets
// the text in front of the reference, paramName the name (without ":", "@" or
// quotes) and sql the text after the reference. When there is none: before
// gets all of sql, paramName is empty and sql is left as it was.
void NextSqlParamName(AnsiString& sql, AnsiString& before, AnsiString& paramName);

// Every parameter name of sql in order, duplicates kept; list is cleared
// first. No list, nothing done.
void GetSqlParamNames(const AnsiString& sql, TStringList* list);

// The SQL text with the bytes of every string literal and comment (and of
// every double-quoted identifier, unless keepQuotedNames) turned into
// blanks, line ends kept: the same length as sql, so a keyword found in it
// stands at the same place in sql, and never inside a literal or comment.
AnsiString BlankSqlLiterals(std::string_view sql, bool keepQuotedNames = false);

}  // namespace vr
