// TTextMetrics: the one text-measuring service of the system.
//
// Every question of layout (wrapping, automatic widths, stretching, page
// breaks) is answered here, in every program, without Qt: FreeType over the
// font file that the substitution table picks (FontSubstitution.h), hinting
// off, at 96 pixels per inch. The Qt backend draws the glyph outlines given
// here at the positions given here, so screen, print, PDF and the batch tool
// all break lines alike.
//
// Text is the system's (CP936 widened to GB18030); one "character" is one
// single-byte, double-byte or four-byte character (CharLength). Characters
// that the chosen face lacks are taken from the CJK and the general fallback
// faces, else from any installed face that fontconfig finds holding them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

// Vertical metrics of a font, in pixels at 96 dpi (platform text metrics).
struct TFontMetrics {
  double EmPixels = 0;         // em size
  double Ascent = 0;           // above the baseline (the face's Windows ascent)
  double Descent = 0;          // below the baseline
  int Height = 0;              // cell height: rounded ascent + rounded descent
  int InternalLeading = 0;     // Height - em, rounded
  double UnderlinePosition = 0;   // below the baseline
  double UnderlineThickness = 1;
  double StrikeOutPosition = 0;   // above the baseline
};

// One placed character of a measured text.
struct TGlyphPlacement {
  int FaceId = 0;        // a face of this service (Outline, FaceFile)
  unsigned Glyph = 0;    // glyph index within that face
  char32_t Code = 0;     // the Unicode character
  double X = 0;          // pen position of the character from the text origin
  double Advance = 0;    // its advance
  int ByteOffset = 0;    // its first byte in the CP936 text
  // The character whose glyph is drawn: Code, or its joined or mirrored
  // form in a right-to-left line (TBidi.h).
  char32_t Drawn = 0;
};

// The glyphs are in the text's (logical) order; their X places them in
// visual order, which differs for a line of right-to-left text.
struct TTextLayout {
  std::vector<TGlyphPlacement> Glyphs;
  // The glyph indices from left to right; empty when that is their order.
  std::vector<int> Visual;
  double Width = 0;      // sum of the advances
  // Places the glyphs again from their advances (after a caller changed
  // them, as per-character spacing does), left to right in visual order.
  void PlaceGlyphs();
  bool SyntheticBold = false;    // draw the outlines emboldened
  bool SyntheticItalic = false;  // draw the outlines slanted
};

// A glyph outline in em units (1.0 = one em), y pointing up from the baseline.
struct TGlyphOutline {
  enum TOp : uint8_t { opMove, opLine, opQuad, opCubic, opClose };
  std::vector<TOp> Ops;
  std::vector<double> Coords;  // x,y pairs: 1 for move/line, 2 for quad, 3 for cubic
};

class TTextMetrics {
 public:
  static TTextMetrics& Instance();

  TFontMetrics Metrics(const TFont& font);
  // A line in right-to-left script is laid out in visual order; the
  // paragraph direction is right-to-left with `rightToLeftReading`, else
  // left-to-right (TBidi.h). The width does not depend on the direction.
  TTextLayout Layout(const TFont& font, const AnsiString& text, bool rightToLeftReading = false);
  // The same layout, shared: a run of a face and size is laid out once and
  // kept (a cache bounded in size), so a text that the build, the preview
  // and every export place again costs no new measuring. The layout stays
  // good for as long as the caller holds it.
  std::shared_ptr<const TTextLayout> SharedLayout(const TFont& font, const AnsiString& text,
                                                  bool rightToLeftReading = false);
  // Width of the text: the rounded sum of its advances.
  //
  // Each thread keeps the fonts it asked about and the characters it placed
  // in them, so that texts it has not seen are measured and laid out without
  // waiting for the other threads; only a character or a font new to the
  // thread, and a line of right-to-left text, go through the shared faces.
  int TextWidth(const TFont& font, const AnsiString& text);
  int TextHeight(const TFont& font) { return Metrics(font).Height; }
  // Outline of a glyph of a face returned by Layout.
  TGlyphOutline Outline(int faceId, unsigned glyph);
  // The face that draws a character when the chosen face has no glyph for
  // it (ASCII is always the chosen face's): the file and face index, with an
  // empty Path when no installed face has the character. The PDF writer
  // embeds and draws with this very face, so text stands alike everywhere.
  TFontFileRef FallbackFaceFile(char32_t code);
  // The font file behind a face id (for the PDF writer and tests).
  std::string FaceFile(int faceId, int* faceIndex = nullptr);

  ~TTextMetrics();

 private:
  // SharedLayout under the shared lock, through the shared cache.
  std::shared_ptr<const TTextLayout> BuildSharedLayout(const TFont& font, const AnsiString& text,
                                                       bool rightToLeftReading);
  TTextMetrics();
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// The CP936 text split into characters: Unicode code point and byte offset.
// An undecodable character becomes U+FFFD.
struct TCharacter {
  char32_t Code;
  int ByteOffset;
  int ByteLength;
};
std::vector<TCharacter> SplitCharacters(const AnsiString& text);

}  // namespace vr
