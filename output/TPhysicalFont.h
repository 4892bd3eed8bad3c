// TPhysicalFont: one installed face in the PDF writer's font catalogue, with
// its PostScript name, character map and descent.
//
// A face is measured and read at an em of 10000 units, so widths come out in
// ten-thousandths of the em and scale linearly to any size.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "output/THashInt.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace vr {

class TFontFile;

// Font types as the face enumeration reports them.
inline constexpr int RASTER_FONTTYPE = 1;
inline constexpr int DEVICE_FONTTYPE = 2;
inline constexpr int TRUETYPE_FONTTYPE = 4;
// The em size every face is created at.
inline constexpr int kFontUnitsPerEm = 10000;

class TPhysicalFont : public TObject {
 public:
  VR_CLASS_NAME(TPhysicalFont)
  // A face given no map (null) reads its own from its tables when it is
  // first asked for (CharacterMap): the catalogue holds every installed
  // face, and a run draws with a few.
  TPhysicalFont(std::unique_ptr<TFontFile> Handle, AnsiString FaceName, AnsiString PostScriptName,
                std::unique_ptr<THashInt> CharacterMap, int Style, int Descent, int FontType);
  ~TPhysicalFont() override;

  // The face's tables (none for a raster face read through FreeType only).
  TFontFile* Handle() const { return Handle_.get(); }
  AnsiString FaceName;
  AnsiString PostScriptName;
  // Unicode code -> glyph; empty for raster faces.
  THashInt& CharacterMap();
  int Style = 0;    // 0 regular, 1 bold, 2 italic, 3 bold italic
  int Descent = 0;  // in units of the 10000-unit em
  int FontType = TRUETYPE_FONTTYPE;
  // File behind a face without tables (raster faces), for measuring.
  std::string Path;
  int FaceIndex = 0;

  bool IsRaster() const { return FontType == RASTER_FONTTYPE; }
  // The advance of glyph Glyph in units of the 10000-unit em, rounded; false
  // when the face cannot be measured.
  bool GlyphAdvance(FT_LibraryRec_* Library, unsigned Glyph, int& Width);
  // The glyph a code is drawn with: the character map's for TrueType faces,
  // the face's own for raster faces.
  unsigned GlyphOf(FT_LibraryRec_* Library, int Code);

 private:
  bool OpenMeasuringFace(FT_LibraryRec_* Library);

  std::unique_ptr<TFontFile> Handle_;
  std::unique_ptr<THashInt> map_;
  std::once_flag mapRead_;  // a map not given is read once
  FT_FaceRec_* measuring_ = nullptr;  // opened on first measurement; owned
  bool measuringTried_ = false;
};

}  // namespace vr
