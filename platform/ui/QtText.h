// The system's CP936 text at the edge to Qt's Unicode strings.
#pragma once

#include <QtCore/QString>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp936.h"

namespace vr {

inline QString ToQString(const AnsiString& s) { return QString::fromStdString(Cp936ToUtf8Lossy(s)); }
inline AnsiString FromQString(const QString& s) { return Utf8ToCp936Lossy(s.toStdString()); }

}  // namespace vr
