// Small routines that the engine, the object kinds and the designer share:
// the calculation error handler, component lookup by dotted path, component
// names and the platform's version text.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TComponent;
class TStringList;

// The handler for errors raised while evaluating expressions and scripts
// during a build: records the error text (report, object and its text lines,
// message) in the engine state and stops the build through the master
// report's terminate flag.
void ReportCalcError(const std::exception& e);

// A sum of sizes and places in pixels held within int: a template may give
// any value (a height of INT_MAX), and the sums of a build must not wrap
// around. The terms are added as 64-bit numbers and the result saturates.
inline int SumOfSizes(int64_t a, int64_t b, int64_t c = 0) {
  const int64_t s = a + b + c;  // each term fits int, or a product of two that does
  return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int>(s);
}

// Resolves a name of one to three dot-separated parts from `owner` (see the
// .cpp). A failing lookup raises EClassNotFound "Missing <name>"; a name that
// does not exist gives nothing.
TComponent* FindComponentByPath(TComponent* owner, const AnsiString& name);
// FindComponentByPath from the owner of the current report.
TComponent* FindReportComponent(const AnsiString& name);

// Components whose names begin with this are the program's own helpers,
// kept out of every list the user picks from.
inline constexpr const char* kHiddenComponentPrefix = "OstraHidden_";

// Fills `list` with the names of the components that the global containers
// (forms and data modules) own and that `isOfClass` accepts, skipping names
// that begin with "OstraHidden_" and `excluded`: the bare name for components
// of `owner`, "Container.Name" for the others.
void GetComponentNames(TComponent* owner, const std::function<bool(TComponent*)>& isOfClass, TStringList& list,
                       TComponent* excluded);

// "32s", "95", "98", "NT" on the platforms that have them; empty here.
AnsiString GetWindowsVersionText();
}  // namespace vr
