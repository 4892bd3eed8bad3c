// Small routines that the engine, the object kinds and the designer share:
// hexadecimal text, the calculation error handler, component lookup by dotted
// path, component names, and text helpers.
#pragma once

#include <exception>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;
class TStringList;

// Two upper-case hexadecimal digits per byte, high nibble first.
AnsiString StrToHex(std::string_view text);
// The inverse; an odd last character is ignored. Digits are read as the
// engine always has: upper-cased, then minus '0' below ':' and minus 55 above.
AnsiString HexToStr(std::string_view text);

// The handler for errors raised while evaluating expressions and scripts
// during a build: records the error text (report, object and its text lines,
// message) in the engine state and stops the build through the master
// report's terminate flag.
void ReportCalcError(const std::exception& e);

// Resolves a name of one to three dot-separated parts from `owner` (see the
// .cpp). A failing lookup raises EClassNotFound "Missing <name>"; a name that
// does not exist gives nothing.
TComponent* FindComponentByPath(TComponent* owner, const AnsiString& name);
// FindComponentByPath from the owner of the current report.
TComponent* FindReportComponent(const AnsiString& name);

// Fills `list` with the names of the components that the global containers
// (forms and data modules) own and that `isOfClass` accepts, skipping names
// that begin with "OstraHidden_" and `excluded`: the bare name for components
// of `owner`, "Container.Name" for the others.
void GetComponentNames(TComponent* owner, const std::function<bool(TComponent*)>& isOfClass, TStringList& list,
                       TComponent* excluded);

// "32s", "95", "98", "NT" on the platforms that have them; empty here.
AnsiString GetWindowsVersionText();
// A number with either ',' or '.' as its decimal separator (EConvertError
// when it is not one).
double StrToFloatAnySeparator(std::string_view text);
// The text between a first and last double quote, when it has at least
// three characters and both ends are quotes; otherwise the text.
AnsiString StripQuotes(std::string_view text);
// The item from the 1-based position to the next ';' (or the end); the
// position moves past that ';'.
AnsiString NextSemicolonItem(std::string_view text, size_t& pos);
// Items of a ';'-separated text; empty inner items are kept, a trailing ';'
// adds nothing.
void SplitSemicolonText(std::string_view text, TStringList& list);

}  // namespace vr
