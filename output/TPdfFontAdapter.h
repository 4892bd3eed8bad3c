// TPdfFontAdapter: the font side that the PDF text output writes through,
// until the writer's own font manager (catalogue, logical fonts, subset
// builder) takes its place. It keeps the same contract: logical fonts keyed
// by style index + "_" + family, every shown character recorded with its
// width in thousandths of the em, preparation that merges style variants
// into their base and numbers the fonts in key order, and resources of at
// most 255 characters named F<n> and F<n>-<p>.
//
// Faces come from the platform's font-file lookup and are read with
// FreeType. The embedded program is the face's whole TrueType file (one face
// cut out of a collection), named with the subset tag of its resource.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/TObject.h"

namespace vr {

struct TPdfFace;

// One font as the writer asked for it (family and style).
struct TPdfLogicalFont {
  AnsiString Name;                  // the name the writer asked for
  int Style = 0;                    // requested style index: bold 1 + italic 2
  int FaceStyle = 0;                // style of the face that draws it
  TPdfLogicalFont* Base = nullptr;  // the font of the face's own style (itself when it has that face)
  TPdfFace* Face = nullptr;         // not owned
  // Shown characters, ascending, with their widths (1/1000 em).
  std::vector<std::pair<char16_t, int>> Widths;
  int FirstIndex = 0;  // first position of the resource being built
  int Count = 0;       // characters of that resource, 1..255
  int Number = 0;      // font number among the document's fonts, from 1
  AnsiString ResourceName;
  bool Embedded = false;

  // Position of a character in Widths, or -1.
  int IndexOf(char16_t code) const;
  int WidthAt(int index) const { return Widths[size_t(index)].second; }
  bool OwnsResources() const;
  bool Raster() const;
  // Descent of the face at an em of 10000 units.
  int Descent() const;
};

class TPdfFontAdapter : public TObject {
 public:
  VR_CLASS_NAME(TPdfFontAdapter)
  // Characters per PDF font resource.
  static constexpr int kPieceSize = 255;

  static TPdfFontAdapter& Instance();
  TPdfFontAdapter();
  ~TPdfFontAdapter() override;

  // Forgets every logical font and selects Arial (a new document).
  void Reset();
  void SelectLogicalFont(const AnsiString& name, bool bold, bool italic);
  TPdfLogicalFont* Current() const { return current_; }
  // Width of a character in the current font, recording it.
  int CharWidth(char16_t code);
  int TextWidth(const std::u16string& text);
  // Numbers the fonts; returns the number of resources.
  int PrepareEmbedded();
  int PrepareNotEmbedded();
  // The font of resource index, positioned and named; nullptr past the last.
  TPdfLogicalFont* FontResource(int index);
  // BaseFont, the width of each byte code 1..Count, the glyph names and the
  // font program (empty when not embedded) of the positioned resource.
  void BuildFontResource(TPdfLogicalFont* font, AnsiString& baseFont, std::vector<int>& codeWidths,
                         std::vector<AnsiString>& glyphNames, std::string& fontProgram);

 private:
  TPdfFace* FaceFor(const TFontFileRef& file);
  TPdfLogicalFont* FindOrCreate(const AnsiString& name, int style, int faceStyle, TPdfFace* face,
                                TPdfLogicalFont* base, const AnsiString& family);
  int Prepare(bool embedded);

  void* library_ = nullptr;  // FT_Library
  std::map<std::pair<std::string, int>, std::unique_ptr<TPdfFace>> faces_;
  // Logical fonts by key, compared without regard to case.
  std::map<AnsiString, std::unique_ptr<TPdfLogicalFont>, bool (*)(const AnsiString&, const AnsiString&)> fonts_;
  TPdfLogicalFont* current_ = nullptr;
};

// The one face of a TrueType file or collection as a standalone TrueType
// file; empty when the bytes are not TrueType.
std::string ExtractTrueTypeFace(const std::string& file, int faceIndex);

}  // namespace vr
