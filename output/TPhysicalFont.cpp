// TPhysicalFont: catalogue entry and its FreeType measuring face.
#include "output/TPhysicalFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeReader.h"

namespace vr {

// Takes over the font file and the map. A null map is accepted here and filled in by the first
// CharacterMap call.
TPhysicalFont::TPhysicalFont(std::unique_ptr<TFontFile> Handle, AnsiString FaceName, AnsiString PostScriptName,
                             std::unique_ptr<THashInt> CharacterMap, int Style, int Descent, int FontType)
    : FaceName(std::move(FaceName)),
      PostScriptName(std::move(PostScriptName)),
      Style(Style),
      Descent(Descent),
      FontType(FontType),
      Handle_(std::move(Handle)),
      map_(std::move(CharacterMap)) {}

THashInt& TPhysicalFont::CharacterMap() {
  // Concurrent first callers wait for one read. If that read throws, the flag stays unset and the
  // next call tries again.
  std::call_once(mapRead_, [this] {
    if (map_) return;
    if (Handle_ && !IsRaster()) {
      // A reader of its own: the font manager's may be in the middle of
      // another face's table.
      TTrueTypeReader reader;
      reader.SelectFace(Handle_.get());
      map_ = reader.ReadCharacterMap();
    }
    // Raster faces and faces without tables get an empty map, so every lookup in it gives glyph 0.
    if (!map_) map_ = std::make_unique<THashInt>();
  });
  return *map_;
}

TPhysicalFont::~TPhysicalFont() {
  // Runs before the members are destroyed: a face opened from memory still uses the bytes held by
  // Handle_. The FreeType library must outlive this object too.
  if (measuring_) FT_Done_Face(measuring_);
}

bool TPhysicalFont::OpenMeasuringFace(FT_LibraryRec_* Library) {
  if (measuringTried_) return measuring_ != nullptr;
  // Set before anything can fail, so a face gets one attempt. A null Library on the first call
  // uses it up as well.
  measuringTried_ = true;
  if (!Library) return false;
  FT_Face face = nullptr;
  FT_Error err;
  if (Handle_) {
    err = FT_New_Memory_Face(Library, Handle_->FileData(), FT_Long(Handle_->FileSize()), Handle_->FaceIndex(), &face);
  } else if (!Path.empty()) {
    err = FT_New_Face(Library, Path.c_str(), FaceIndex, &face);
  } else {
    return false;
  }
  if (err) return false;
  measuring_ = face;
  return true;
}

bool TPhysicalFont::GlyphAdvance(FT_LibraryRec_* Library, unsigned Glyph, int& Width) {
  if (!OpenMeasuringFace(Library)) return false;
  FT_Fixed advance = 0;
  if (FT_IS_SCALABLE(measuring_)) {
    if (FT_Get_Advance(measuring_, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance)) return false;
    const long upem = measuring_->units_per_EM ? measuring_->units_per_EM : 1000;
    // Adding half the divisor rounds to nearest: an advance of 1229 at 2048 units per em gives
    // 6001, where plain division would give 6000. The 64-bit product avoids overflow.
    Width = int((int64_t(advance) * kFontUnitsPerEm + upem / 2) / upem);
    return true;
  }
  // A bitmap face: its nominal advance at its first strike, scaled to the em.
  if (measuring_->num_fixed_sizes <= 0) return false;
  if (FT_Select_Size(measuring_, 0) || FT_Load_Glyph(measuring_, Glyph, FT_LOAD_DEFAULT)) return false;
  // Strike sizes and glyph advances are in 1/64 pixel, hence the shifts. An advance of 8 pixels at
  // 16 per em gives 5000.
  const long ppem = measuring_->available_sizes[0].y_ppem >> 6;
  if (ppem <= 0) return false;
  Width = int((int64_t(measuring_->glyph->advance.x >> 6) * kFontUnitsPerEm + ppem / 2) / ppem);
  return true;
}

unsigned TPhysicalFont::GlyphOf(FT_LibraryRec_* Library, int Code) {
  if (!IsRaster()) return unsigned(CharacterMap().GetValue(Code));
  // 0 is the missing glyph, the same answer as for a code the face does not have.
  if (!OpenMeasuringFace(Library)) return 0;
  return FT_Get_Char_Index(measuring_, FT_ULong(Code));
}

}  // namespace vr
