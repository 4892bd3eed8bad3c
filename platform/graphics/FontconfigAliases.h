// FontconfigAliases: the fontconfig file made from the face substitution
// table (FontSubstitution.cpp, which holds the table and makes the file).
//
// It gives every Windows face name of the table its installed stand-in, for
// the other programs on the machine (an office suite reading our RTF and
// workbooks, a browser showing our HTML), so that they lay text out in the
// faces we measure it with. The project installs it under
// kFontconfigFileName; a test holds the installed copy to this text.
#pragma once

#include <string>

namespace vr {

inline constexpr const char* kFontconfigFileName = "30-vessa-reports-faces.conf";

// The file's text (UTF-8 XML).
std::string FontconfigAliasFile();

}  // namespace vr
