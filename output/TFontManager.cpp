// TFontManager: the font catalogue (from fontconfig), logical fonts and their
// widths, and the PDF font resources of a document.
#include "output/TFontManager.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <tuple>

#include "engine/EngineContext.h"
#include "output/QPDFPostScript.h"
#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeSubset.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

constexpr uint32_t kOs2 = TableTag("OS/2");
constexpr uint32_t kHead = TableTag("head");
constexpr uint32_t kHhea = TableTag("hhea");
constexpr uint32_t kGlyf = TableTag("glyf");
constexpr int kBoldWeight = 600;
constexpr char kVerticalPrefix = '@';
constexpr int kUnmeasurableWidth = 10000;  // 1000 thousandths once rounded
constexpr uint16_t kSymbolBase = 0xF000;    // symbol faces map their codes here
constexpr const char* kDefaultFamily = "Arial";
// Suffixes of fonts that are not embedded, by the style bits the face lacks.
const char* const kStyleSuffixes[4] = {"", ",Bold", ",Italic", ",BoldItalic"};

// Weight and slant of the selected face from its OS/2 (or head) table.
void ReadStyle(TTrueTypeReader& r, int& weight, bool& italic) {
  if (r.LoadTable(kOs2) && r.Size() >= 64) {
    r.Seek(4);
    weight = r.ReadUInt16();
    r.Seek(62);
    italic = (r.ReadUInt16() & 1) != 0;
    return;
  }
  if (r.LoadTable(kHead)) {
    r.Seek(44);
    uint16_t macStyle = r.ReadUInt16();
    weight = (macStyle & 1) ? 700 : 400;
    italic = (macStyle & 2) != 0;
  }
}

// The descent of the selected face at an em of 10000 units: the Windows
// descent of its OS/2 table, else the descender of 'hhea'.
int ReadDescent(TTrueTypeReader& r) {
  if (!r.LoadTable(kHead)) return 0;
  r.Seek(18);
  int upem = r.ReadUInt16();
  if (upem <= 0) return 0;
  int descent = 0;
  if (r.LoadTable(kOs2) && r.Size() >= 78) {
    r.Seek(76);
    descent = r.ReadUInt16();
  } else if (r.LoadTable(kHhea)) {
    r.Seek(6);
    descent = -int16_t(r.ReadUInt16());
  }
  return int((int64_t(descent) * kFontUnitsPerEm + upem / 2) / upem);
}

}  // namespace

TFontManager::TFontManager() {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

TFontManager::~TFontManager() {
  SelectFace(nullptr);
  current_ = nullptr;
  logicalFonts_.clear();
  families_.clear();
  physicalFonts_.clear();  // closes the measuring faces before the library
  extraFaces_.clear();
  if (library_) FT_Done_FreeType(library_);
}

AnsiString TFontManager::RemoveSpaces(std::string_view Text) {
  AnsiString out;
  for (char c : Text)
    if (c != ' ') out.push_back(c);
  return out;
}

TPhysicalFamily* TFontManager::FindFamily(const AnsiString& Name) const {
  auto it = families_.find(RemoveSpaces(Name));
  return it == families_.end() ? nullptr : it->second.get();
}

void TFontManager::EnumerateFonts() {
  // The faces of the configuration the text metrics match fonts in: it is
  // loaded once for both.
  struct Candidate {
    bool Cff;
    std::string Path;
    int Index;
    std::string Family, FullName;
  };
  std::vector<Candidate> candidates;
  for (TInstalledFace& f : ListInstalledFaces()) {
    if (f.Format != "TrueType" && f.Format != "CFF") continue;
    if (f.Index < 0 || f.Index > 0xFFFF) continue;  // named instances of variable fonts
    candidates.push_back({f.Format == "CFF", std::move(f.Path), f.Index, std::move(f.Family), std::move(f.FullName)});
  }

  // TrueType outlines first, then a fixed order, so the catalogue does not
  // depend on fontconfig's listing order.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.Cff, a.Path, a.Index) < std::tie(b.Cff, b.Path, b.Index);
  });
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const Candidate& a, const Candidate& b) {
                                 return a.Path == b.Path && a.Index == b.Index;
                               }),
                   candidates.end());
  for (const Candidate& c : candidates) {
    std::unique_ptr<TFontFile> file = TFontFile::Open(c.Path, c.Index);
    if (!file) continue;
    TFontDescription d;
    SelectFace(file.get());
    d.FaceName = GetFamilyName();
    if (d.FaceName.empty()) d.FaceName = Utf8ToCp936Lossy(c.Family);
    d.FullName = Utf8ToCp936Lossy(c.FullName);
    ReadStyle(*this, d.Weight, d.Italic);
    SelectFace(nullptr);
    d.Path = c.Path;
    d.FaceIndex = c.Index;
    // The face keeps the file its names were read from: each file is opened
    // (and mapped) once.
    RegisterOpenedFont(d, TRUETYPE_FONTTYPE, std::move(file));
  }
}

void TFontManager::RegisterPhysicalFont(const TFontDescription& Description, int FontType) {
  RegisterOpenedFont(Description, FontType, nullptr);
}

void TFontManager::RegisterOpenedFont(const TFontDescription& Description, int FontType,
                                      std::unique_ptr<TFontFile> File) {
  if (Description.FaceName.empty() || Description.FaceName[0] == kVerticalPrefix ||
      (!Description.FullName.empty() && Description.FullName[0] == kVerticalPrefix))
    return;
  const bool raster = FontType == RASTER_FONTTYPE;
  int style = StyleIndex(Description.Weight >= kBoldWeight, Description.Italic);
  if (raster) {
    if (Description.Italic) return;
    style = 0;  // raster faces are always recorded as regular
  }
  const AnsiString familyKey = RemoveSpaces(Description.FaceName);
  auto fam = families_.find(familyKey);
  if (fam != families_.end() && fam->second->Fonts[style]) return;

  std::unique_ptr<TFontFile> file = File                       ? std::move(File)
                                    : Description.Bytes.empty() ? TFontFile::Open(Description.Path, Description.FaceIndex)
                                                                : TFontFile::FromBytes(Description.Bytes, Description.FaceIndex);
  AnsiString postScriptName;
  std::unique_ptr<THashInt> map;
  bool mapped = true;
  int descent = 0;
  const TFontFile* saved = SelectedFace();
  if (raster) {
    postScriptName = RemoveSpaces(Description.FullName);
    map = std::make_unique<THashInt>();
  } else {
    if (!file) return;
    SelectFace(file.get());
    postScriptName = GetPostScriptName();
    // A face without a usable map cannot draw or substitute any character:
    // leave it out, so that its text falls back to another family. The map
    // itself is read when the face is first drawn with.
    mapped = HasCharacterMap();
    descent = ReadDescent(*this);
    SelectFace(saved);
  }
  if (postScriptName.empty() || physicalFonts_.count(postScriptName) || !mapped) return;

  auto font = std::make_unique<TPhysicalFont>(std::move(file), Description.FaceName, postScriptName, std::move(map),
                                              style, descent, FontType);
  font->Path = Description.Path;
  font->FaceIndex = Description.FaceIndex;
  TPhysicalFont* added = font.get();
  physicalFonts_.emplace(postScriptName, std::move(font));
  if (fam == families_.end())
    fam = families_.emplace(familyKey, std::make_unique<TPhysicalFamily>(Description.FaceName)).first;
  fam->second->Fonts[style] = added;
  lastFont_ = nullptr;  // a name may find this face now
}

// ---------------------------------------------------------------------------
// Logical fonts

void TFontManager::Reset() {
  SelectFace(nullptr);
  current_ = nullptr;
  lastFont_ = nullptr;
  logicalFonts_.clear();
  fallbackFaces_.clear();
  faceFonts_.clear();
  SelectLogicalFont(kDefaultFamily, false, false);
}

void TFontManager::SelectPhysical(TPhysicalFont* Face) { SelectFace(Face ? Face->Handle() : nullptr); }

void TFontManager::SetCurrentLogicalFont(TLogicalFont* Font) {
  current_ = Font;
  SelectPhysical(Font ? Font->Physical : nullptr);
}

void TFontManager::SelectLogicalFont(const AnsiString& Name, bool Bold, bool Italic) {
  if (families_.empty()) return;  // no font installed at all: nothing to select
  const int style = StyleIndex(Bold, Italic);
  // Texts of a report ask for the same font again and again: the last
  // answer is kept, so no family is looked up by name for them.
  if (lastFont_ && style == lastStyle_ && Name == lastName_) {
    if (current_ != lastFont_) SetCurrentLogicalFont(lastFont_);
    return;
  }
  SelectNamedFont(Name, style);
  lastName_ = Name;
  lastStyle_ = style;
  lastFont_ = current_;
}

void TFontManager::SelectNamedFont(const AnsiString& Name, int style) {
  TPhysicalFamily* family = FindFamily(Name);
  if (!family) family = FindFamily(Utf8ToCp936Lossy(SubstituteFontFamily(Name)));
  if (!family) family = FindFamily(kDefaultFamily);
  if (!family) family = FindFamily(Utf8ToCp936Lossy(SubstituteFontFamily(kDefaultFamily)));
  if (!family) family = families_.begin()->second.get();
  SetCurrentLogicalFont(FamilyFont(family, style, Name));
}

TLogicalFont* TFontManager::FamilyFont(TPhysicalFamily* family, int style, const AnsiString& Name) {
  const AnsiString key = IntToStr(style) + "_" + family->Name;
  auto it = logicalFonts_.find(key);
  if (it != logicalFonts_.end()) return it->second.get();
  int faceStyle = style;
  if (!family->Fonts[faceStyle]) {
    for (faceStyle = 0; faceStyle < 4 && !family->Fonts[faceStyle]; ++faceStyle) {
    }
  }
  TLogicalFont* base = nullptr;
  if (faceStyle != style) {
    const AnsiString baseKey = IntToStr(faceStyle) + "_" + family->Name;
    auto b = logicalFonts_.find(baseKey);
    if (b == logicalFonts_.end())
      b = logicalFonts_
              .emplace(baseKey, std::make_unique<TLogicalFont>(Name, faceStyle, family->Fonts[faceStyle], nullptr))
              .first;
    base = b->second.get();
  }
  auto font = std::make_unique<TLogicalFont>(Name, style, family->Fonts[faceStyle], base);
  TLogicalFont* added = font.get();
  logicalFonts_.emplace(key, std::move(font));
  return added;
}

TLogicalFont* TFontManager::FaceFont(TPhysicalFont* face, int style) {
  // Usually the face is what its family shows in that style: the text that
  // falls back to it then shares the family's fonts (and subsets).
  if (TPhysicalFamily* family = FindFamily(face->FaceName)) {
    int faceStyle = style;
    if (!family->Fonts[faceStyle])
      for (faceStyle = 0; faceStyle < 4 && !family->Fonts[faceStyle]; ++faceStyle) {
      }
    if (faceStyle < 4 && family->Fonts[faceStyle] == face) return FamilyFont(family, style, face->FaceName);
  }
  // A face its family does not show in that style: fonts of its own.
  const AnsiString key = IntToStr(style) + "_" + face->PostScriptName;
  auto it = logicalFonts_.find(key);
  if (it != logicalFonts_.end()) return it->second.get();
  TLogicalFont* base = style == face->Style ? nullptr : FaceFont(face, face->Style);
  auto font = std::make_unique<TLogicalFont>(face->FaceName, style, face, base);
  TLogicalFont* added = font.get();
  logicalFonts_.emplace(key, std::move(font));
  return added;
}

TPhysicalFont* TFontManager::FaceOfFile(const std::string& Path, int FaceIndex) {
  for (auto& [name, f] : physicalFonts_)
    if (f->Path == Path && f->FaceIndex == FaceIndex) return f.get();
  for (auto& f : extraFaces_)
    if (f->Path == Path && f->FaceIndex == FaceIndex) return f.get();
  std::unique_ptr<TFontFile> file = TFontFile::Open(Path, FaceIndex);
  if (!file) return nullptr;
  const TFontFile* saved = SelectedFace();
  SelectFace(file.get());
  AnsiString faceName = GetFamilyName();
  const AnsiString postScriptName = GetPostScriptName();
  std::unique_ptr<THashInt> map = ReadCharacterMap();
  const int descent = ReadDescent(*this);
  int weight = 400;
  bool italic = false;
  ReadStyle(*this, weight, italic);
  SelectFace(saved);
  if (!map || map->Empty() || postScriptName.empty()) return nullptr;
  // A face of that PostScript name is already known: the same font.
  if (auto it = physicalFonts_.find(postScriptName); it != physicalFonts_.end()) return it->second.get();
  auto font = std::make_unique<TPhysicalFont>(std::move(file), faceName.empty() ? postScriptName : faceName,
                                              postScriptName, std::move(map), StyleIndex(weight >= kBoldWeight, italic),
                                              descent, TRUETYPE_FONTTYPE);
  font->Path = Path;
  font->FaceIndex = FaceIndex;
  extraFaces_.push_back(std::move(font));
  return extraFaces_.back().get();
}

TPhysicalFont* TFontManager::FallbackFace(int Code) {
  auto it = fallbackFaces_.find(Code);
  if (it != fallbackFaces_.end()) return it->second;
  const TFontFileRef ref = TTextMetrics::Instance().FallbackFaceFile(char32_t(Code));
  TPhysicalFont* face = ref.Path.empty() ? nullptr : FaceOfFile(ref.Path, ref.FaceIndex);
  // Only a face whose own map draws the character is an answer.
  if (face && (face->IsRaster() || face->CharacterMap().GetValue(Code) == 0)) face = nullptr;
  fallbackFaces_.emplace(Code, face);
  return face;
}

TLogicalFont* TFontManager::FontFor(TLogicalFont* Font, int Code) {
  if (!Font || Code < 128) return Font;
  TPhysicalFont* face = Font->Physical;
  const THashInt& map = face->CharacterMap();
  if (face->IsRaster() || map.Empty() || map.GetValue(Code) != 0) return Font;
  if (Code < 256 && map.GetValue(kSymbolBase + Code) != 0) return Font;  // a symbol face: CharWidth moves it
  TPhysicalFont* other = FallbackFace(Code);
  if (!other) return nullptr;
  TLogicalFont*& font = faceFonts_[{other, Font->Style}];
  if (!font) font = FaceFont(other, Font->Style);
  return font;
}

bool TFontManager::SystemCharWidth(int Code, int& Width) {
  TPhysicalFont* face = current_ ? current_->Physical : nullptr;
  if (!face) return false;
  return face->GlyphAdvance(library_, face->GlyphOf(library_, Code), Width);
}

int TFontManager::CharWidth(int Code) {
  if (!current_) return 0;
  const bool ascii = Code >= 0 && Code < 128;
  if (ascii)
    if (int w = current_->KnownAsciiWidth(Code)) return w;
  THashInt& widths = current_->Widths;
  if (int w = widths.GetValue(Code)) {
    if (ascii) current_->KeepAsciiWidth(Code, w);
    return w;
  }
  TPhysicalFont* face = current_->Physical;
  THashInt& map = face->CharacterMap();
  if (!face->IsRaster() && map.GetValue(Code) == 0 && !map.Empty()) {
    int symbolGlyph = Code < 256 ? map.GetValue(kSymbolBase + Code) : 0;
    if (symbolGlyph != 0) {
      map.SetValue(Code, symbolGlyph);
      map.SetValue(kSymbolBase + Code, 0);
    } else if (TLogicalFont* other = FontFor(current_, Code); other && other != current_) {
      // Another face draws it: measured and recorded there.
      TLogicalFont* saved = current_;
      SetCurrentLogicalFont(other);
      const int width = CharWidth(Code);
      SetCurrentLogicalFont(saved);
      return width;
    }
    // Otherwise no installed face has it: it keeps its own code and is
    // measured (and drawn) as this face's missing glyph.
  }
  int width;
  if (!SystemCharWidth(Code, width)) width = kUnmeasurableWidth;
  width = (width + 5) / 10;
  widths.SetValue(Code, width);
  if (ascii) current_->KeepAsciiWidth(Code, width);
  return width;
}

int TFontManager::TextWidth(std::u16string_view Text) {
  int sum = 0;
  for (size_t i = 0; i < Text.size();) {
    // An ASCII character the font has measured before, as most of a
    // report's are, is known without a look-up.
    if (const char16_t c = Text[i]; c < 128 && current_)
      if (const int w = current_->KnownAsciiWidth(c)) {
        sum += w;
        ++i;
        continue;
      }
    sum += CharWidth(int(NextCodePoint(Text, i)));
  }
  return sum;
}

int TFontManager::AsciiTextWidth(std::string_view Text) {
  if (!current_) return 0;  // nothing selected: CharWidth measures nothing
  int sum = 0;
  const int* known = current_->KnownAsciiWidths();
  for (const char b : Text) {
    const auto c = static_cast<unsigned char>(b);
    if (const int w = known[c]) {
      sum += w;
      continue;
    }
    // Measured now: the font gains the character, and its tables are made
    // again for what it holds.
    sum += CharWidth(c);
    known = current_->KnownAsciiWidths();
  }
  return sum;
}

int TFontManager::Prepare(bool Embedded) {
  for (auto& [key, f] : logicalFonts_) f->Embedded = Embedded;
  for (auto& [key, f] : logicalFonts_) {
    if (f->Widths.Empty() || f->IsOwnBase()) continue;
    if (!Embedded && !f->Physical->IsRaster()) continue;
    for (int i = 0; i < f->Widths.Count(); ++i) f->Base->Widths.SetValue(f->Widths.Keys(i), f->Widths.ValueAt(i));
    f->Base->ForgetTables();
  }
  return Number(Embedded);
}

int TFontManager::Number(bool Embedded) {
  int n = 1, total = 0;
  for (auto& [key, f] : logicalFonts_) {
    if (f->Widths.Empty()) continue;
    bool numbered = Embedded ? f->IsOwnBase() : (!f->Physical->IsRaster() || f->IsOwnBase());
    if (!numbered) continue;
    f->Number = n++;
    total += f->ResourceCount();
  }
  return total;
}

int TFontManager::PrepareEmbedded() { return Prepare(true); }
int TFontManager::PrepareNotEmbedded() { return Prepare(false); }

TLogicalFont* TFontManager::FontResource(int Index) {
  if (Index < 0) return nullptr;
  for (auto& [key, f] : logicalFonts_) {
    if (!f->OwnsResources()) continue;
    const int parts = f->ResourceCount();
    if (Index >= parts) {
      Index -= parts;
      continue;
    }
    f->FirstIndex = TLogicalFont::kCodesPerResource * Index;
    f->Count = std::min(TLogicalFont::kCodesPerResource, f->Widths.Count() - f->FirstIndex);
    f->ResourceName = "F" + IntToStr(f->Number);
    if (Index >= 1) f->ResourceName += "-" + IntToStr(Index + 1);
    return f.get();
  }
  return nullptr;
}

void TFontManager::BuildSubsetFont(TPhysicalFont& Face, const std::vector<int>& Codes, const AnsiString& FontName) {
  SelectPhysical(&Face);
  if (!Face.Handle() || !Face.Handle()->HasTable(kGlyf)) {
    SetTableData({});  // CFF outlines or no tables: no program to embed
    return;
  }
  TTrueTypeSubset::Build(*this, Face.CharacterMap(), Codes, FontName);
}

void TFontManager::BuildFontResource(TLogicalFont* Font, AnsiString& BaseFont, THashInt& CodeWidths,
                                     TStringList& GlyphNames, std::string& FontProgram) {
  SetCurrentLogicalFont(Font);
  std::vector<int> codes;
  codes.reserve(size_t(Font->Count));
  for (int i = Font->FirstIndex; i < Font->FirstIndex + Font->Count; ++i) codes.push_back(Font->Widths.Keys(i));
  const int part = Font->FirstIndex / TLogicalFont::kCodesPerResource;
  AnsiString tag = "AAAA";
  tag.push_back(char('A' + part / 26));
  tag.push_back(char('A' + part % 26));
  TPhysicalFont& face = *Font->Physical;
  BaseFont = face.PostScriptName;
  FontProgram.clear();
  if (face.IsRaster()) {
    BaseFont = tag + "+" + face.PostScriptName;
    for (int code : codes) GlyphNames.Add(GlyphNameOf(code));
  } else if (Font->Embedded) {
    BaseFont = tag + "+" + face.PostScriptName;
    BuildSubsetFont(face, codes, BaseFont);
    FontProgram = TableData();
    SetTableData({});
    SelectPhysical(&face);
    for (int code : codes) GlyphNames.Add(GlyphNameOf(code));
  } else {
    BaseFont = face.PostScriptName + kStyleSuffixes[Font->Style & ~Font->Base->Style & 3];
    SetTableData({});
    SelectPhysical(&face);
    ReadPostGlyphNames(codes, face.CharacterMap(), GlyphNames);
    for (int i = 0; i < GlyphNames.Count(); ++i)
      if (GlyphNames[i].empty()) GlyphNames.SetString(i, GlyphNameOf(codes[size_t(i)]));
  }
  for (int i = 0; i < Font->Count; ++i) CodeWidths.SetValue(i + 1, Font->Widths.GetValue(codes[size_t(i)]));
}

namespace {
struct TPdfFontsPart {
  std::unique_ptr<TFontManager> Manager;
};
}  // namespace

// Per engine context: a PDF being written selects its fonts and collects the
// characters each one draws here.
TFontManager& PdfFontManager() {
  std::unique_ptr<TFontManager>& manager = CurrentContextPart<TPdfFontsPart>().Manager;
  if (!manager) {
    manager = std::make_unique<TFontManager>();
    manager->EnumerateFonts();
  }
  return *manager;
}

}  // namespace vr
