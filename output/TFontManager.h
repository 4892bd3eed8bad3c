// TFontManager: the PDF writer's font side. It keeps the catalogue of the
// installed faces (physical fonts grouped into families), the logical fonts
// a document selects with the widths of every character they show, and
// builds the document's font resources with their subset programs.
//
// One manager serves each engine context (PdfFontManager()); its catalogue
// is built from fontconfig when the context writes its first PDF. It is a
// TTrueTypeReader: the selected face and the table buffer are the
// manager's. One export at a time in a context; contexts on other threads
// have managers of their own.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/THashInt.h"
#include "output/TLogicalFont.h"
#include "output/TPhysicalFamily.h"
#include "output/TPhysicalFont.h"
#include "output/pdf/TTrueTypeReader.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// One face as the enumeration reports it.
struct TFontDescription {
  AnsiString FaceName;   // family name as the face's 'name' table gives it (CP936)
  AnsiString FullName;   // full name (raster faces take their PostScript name from it)
  int Weight = 400;      // 100..900; 600 and more is bold
  bool Italic = false;
  std::string Path;      // UTF-8 font file
  int FaceIndex = 0;     // face within a collection
  std::string Bytes;     // the face file itself, when it does not come from Path
};

class TFontManager : public TTrueTypeReader {
 public:
  VR_CLASS_NAME(TFontManager)
  // Case-insensitive ordering of the catalogue's sorted lists.
  struct TextLess {
    bool operator()(const AnsiString& a, const AnsiString& b) const { return CompareText(a, b) < 0; }
  };
  using PhysicalFontList = std::map<AnsiString, std::unique_ptr<TPhysicalFont>, TextLess>;
  using FamilyList = std::map<AnsiString, std::unique_ptr<TPhysicalFamily>, TextLess>;
  using LogicalFontList = std::map<AnsiString, std::unique_ptr<TLogicalFont>, TextLess>;

  // An empty catalogue; EnumerateFonts fills it.
  TFontManager();
  ~TFontManager() override;

  static int StyleIndex(bool Bold, bool Italic) { return (Bold ? 1 : 0) + (Italic ? 2 : 0); }
  static AnsiString RemoveSpaces(std::string_view Text);

  // Registers every installed TrueType/OpenType face that fontconfig lists,
  // faces with TrueType outlines first so that they win over CFF twins.
  void EnumerateFonts();
  // Adds one face unless its family already has that style, it has no
  // PostScript name, its name is taken, or it has no usable character map.
  void RegisterPhysicalFont(const TFontDescription& Description, int FontType);

  const PhysicalFontList& PhysicalFonts() const { return physicalFonts_; }
  const FamilyList& Families() const { return families_; }
  const LogicalFontList& LogicalFonts() const { return logicalFonts_; }
  TPhysicalFamily* FindFamily(const AnsiString& Name) const;

  // Logical fonts, widths and font resources.
  void Reset();
  void SelectLogicalFont(const AnsiString& Name, bool Bold, bool Italic);
  void SetCurrentLogicalFont(TLogicalFont* Font);
  TLogicalFont* Current() const { return current_; }
  // Width of a character (a code point, also past U+FFFF) in thousandths of
  // the em, recorded in the font that draws it: the current font, or, for a
  // character its face lacks, the font of the face the layout service takes
  // for it (FontFor). A character no installed face has is recorded in the
  // current font with the width of its face's missing glyph (.notdef).
  int CharWidth(int Code);
  // The logical font that draws Code for text in Font: Font itself when its
  // face has the character (always for ASCII and raster faces), else the
  // font of the same style on the face the layout service draws it with;
  // none when no installed face has it (Font then draws its .notdef).
  TLogicalFont* FontFor(TLogicalFont* Font, int Code);
  // The sum over the characters of the text (a surrogate pair is one).
  int TextWidth(std::u16string_view Text);
  // The same for a text of ASCII characters only, given as its bytes.
  int AsciiTextWidth(std::string_view Text);
  int PrepareEmbedded();
  int PrepareNotEmbedded();
  // Numbers the fonts as the resources will be numbered if no font comes
  // or gains its first character (Prepare numbers them after merging the
  // styles into their bases); the number of resources.
  int Number(bool Embedded);
  // Positions and names the font for resource Index (0-based); none past the last.
  TLogicalFont* FontResource(int Index);
  // The writer clears CodeWidths and GlyphNames before each call.
  void BuildFontResource(TLogicalFont* Font, AnsiString& BaseFont, THashInt& CodeWidths, TStringList& GlyphNames,
                         std::string& FontProgram);
  // Leaves the subset of Face for Codes in the table buffer (empty when the
  // face has no TrueType outlines).
  void BuildSubsetFont(TPhysicalFont& Face, const std::vector<int>& Codes, const AnsiString& FontName);

 private:
  // RegisterPhysicalFont with the face's file opened already (the
  // enumeration has read its names from it); null: opened here from the
  // description.
  void RegisterOpenedFont(const TFontDescription& Description, int FontType, std::unique_ptr<TFontFile> File);
  void SelectNamedFont(const AnsiString& Name, int style);
  // The logical font of a family in a style, made (not selected) when new.
  TLogicalFont* FamilyFont(TPhysicalFamily* family, int style, const AnsiString& Name);
  // The logical font of one face in a style, for text that falls back to it.
  TLogicalFont* FaceFont(TPhysicalFont* face, int style);
  // The face the layout service takes for a character the chosen face
  // lacks; none when no installed face has it.
  TPhysicalFont* FallbackFace(int Code);
  // The catalogue's face read from a file, or one read for it now.
  TPhysicalFont* FaceOfFile(const std::string& Path, int FaceIndex);
  void SelectPhysical(TPhysicalFont* Face);
  int Prepare(bool Embedded);
  // The system's width of Code in the current face, 10000-unit em; false when
  // it cannot be measured.
  bool SystemCharWidth(int Code, int& Width);

  PhysicalFontList physicalFonts_;
  FamilyList families_;
  LogicalFontList logicalFonts_;
  TLogicalFont* current_ = nullptr;
  // Code -> the face that draws it when a font's own face lacks it (none:
  // no installed face has it); answers of the layout service, kept.
  std::map<int, TPhysicalFont*> fallbackFaces_;
  // (face, style) -> its logical font, for FontFor; emptied with the fonts.
  std::map<std::pair<TPhysicalFont*, int>, TLogicalFont*> faceFonts_;
  // Faces read for fallback that the catalogue's families do not hold
  // (another face of a family already had that style).
  std::vector<std::unique_ptr<TPhysicalFont>> extraFaces_;
  // The last selection by name and style, and what it selected.
  AnsiString lastName_;
  int lastStyle_ = -1;
  TLogicalFont* lastFont_ = nullptr;
  struct FT_LibraryRec_* library_ = nullptr;
};

// The current engine context's manager; the catalogue is enumerated on its
// first call there.
TFontManager& PdfFontManager();

}  // namespace vr
