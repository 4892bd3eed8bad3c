// The clipboard's text as the system's text. Windows and editors that keep
// CP936 text put it on the clipboard and take it back through here, so the
// conversion to and from Unicode happens at this one edge.
#pragma once

#include "platform/rtl/AnsiString.h"

namespace vr {

// Puts the text on the clipboard (line breaks as they are).
void SetClipboardText(const AnsiString& text);
// The clipboard's text; empty when it holds none. A character the system's
// text cannot hold is left out (see FromQStringRefusing), never turned into
// "?".
AnsiString ClipboardText();

}  // namespace vr
