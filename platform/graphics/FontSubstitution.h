// FontSubstitution: the one table that maps the Windows face names stored in
// templates to fonts installed on this machine, and the fontconfig lookup of
// the font file behind a (face, bold, italic) request.
//
// Every part of the system that needs a font file (text metrics, the Qt
// backend, the PDF writer's embedding) asks here, so they all agree on the
// face that a report is measured and drawn with.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

// Loads fontconfig's configuration and font list now, which the first
// lookup here does otherwise: a program may have it done on a thread of its
// own while it reads its template and data. Thread-safe.
void LoadFontConfiguration();

// The installed family (UTF-8) that stands for a stored face name (CP936).
// Known Windows faces go through the fixed table; any other name is given to
// fontconfig, which answers the best installed family. Never empty.
std::string SubstituteFontFamily(const AnsiString& face);

// A face a user can choose: its name (CP936) and whether it is TrueType.
struct TFontFace {
  AnsiString Name;
  bool TrueType = false;
  bool operator==(const TFontFace&) const = default;
};
// Every face a user can choose, each name once, sorted by name: the Windows
// face names of the table whose stand-in is installed (so a face stored in
// a template shows as itself), then every family fontconfig knows.
std::vector<TFontFace> ListFontFaces();

// A face of an installed font file as fontconfig lists it: the file (UTF-8),
// the face's index in it, its format ("TrueType", "CFF" ...), family and
// full name (UTF-8, the first of each; empty when it has none).
struct TInstalledFace {
  std::string Path;
  int Index = 0;
  std::string Format, Family, FullName;
};
// Every installed face, in fontconfig's order, from the configuration the
// lookups here read (loaded once). Thread-safe.
std::vector<TInstalledFace> ListInstalledFaces();

// A font file on disk and the face within it (TrueType collections hold
// several faces).
struct TFontFileRef {
  std::string Path;      // UTF-8 path of the font file
  int FaceIndex = 0;     // face index within a .ttc collection
  bool SyntheticBold = false;    // no bold face: embolden the outlines
  bool SyntheticItalic = false;  // no italic face: slant the outlines
  std::string Family;    // installed family actually found (UTF-8)
  // Vertical metrics of the Windows face this file stands in for, in ems
  // (0: use the file's own). The CJK stand-ins have taller ascents and
  // descents than the faces templates were laid out with; these keep line
  // heights, and so stretching and page breaks, as designed.
  double AscentEm = 0, DescentEm = 0;
  // The Windows face sets every printable ASCII character half an em wide.
  bool HalfWidthAscii = false;
  bool operator==(const TFontFileRef&) const = default;
};

// The font file for a stored face name with the given style. Results are
// cached; safe to call from any thread. Raises vr::Exception only when no
// font at all is installed.
TFontFileRef FindFontFile(const AnsiString& face, bool bold, bool italic);

// An installed scalable face that holds the Unicode character, as fontconfig
// ranks them, the first with TrueType outlines before any other (those are
// the faces the PDF writer can embed); an empty Path when no installed face
// has it. Cached; thread-safe.
TFontFileRef FindFontFileForCharacter(char32_t code);

}  // namespace vr
