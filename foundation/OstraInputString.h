// OstraInputString: the one-line input dialog, with an optional check that
// the text can serve as a component name.
#pragma once

#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

// Empty, or an ASCII letter or "_" followed by ASCII letters, digits or "_".
bool IsValidComponentName(std::string_view name);

// Asks for a text; on OK value gets it and the result is true, otherwise
// value is unchanged. With checkName the dialog does not close on a name
// that IsValidComponentName refuses. A program with windows installs the
// dialog (foundation/forms); without one the user-interface service's input
// box answers, and a refused name counts as a cancel.
bool OstraInputString(const AnsiString& caption, const AnsiString& prompt, AnsiString& value, bool checkName);

using TOstraInputStringProc =
    std::function<bool(const AnsiString& caption, const AnsiString& prompt, AnsiString& value, bool checkName)>;
void SetOstraInputStringProc(TOstraInputStringProc proc);

}  // namespace vr
