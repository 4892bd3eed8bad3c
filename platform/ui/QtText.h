// The system's CP936 text at the edge to Qt's Unicode strings.
#pragma once

#include <QtCore/QString>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp936.h"

namespace vr {

inline QString ToQString(const AnsiString& s) { return QString::fromStdString(Cp936ToUtf8Lossy(s)); }
inline AnsiString FromQString(const QString& s) { return Utf8ToCp936Lossy(s.toStdString()); }

// Text a user typed, pasted or composed, as the system's text, for editors
// that must never store a character other than the one given: a character
// that has no form in the system's text (a UTF-16 surrogate without its
// partner) is refused, left out rather than turned into "?". Answers false
// when one was refused; `out` then holds the others, in order.
bool FromQStringRefusing(const QString& s, AnsiString& out);

}  // namespace vr
