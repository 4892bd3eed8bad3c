// Small routines that the engine, the object kinds and the designer share:
// the calculation error handler, component lookup by dotted path, component
// names and the platform's version text.
#pragma once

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
}  // namespace vr
