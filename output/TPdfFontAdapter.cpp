// TPdfFontAdapter: logical fonts, widths and resources over FreeType faces.
#include "output/TPdfFontAdapter.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "platform/rtl/Exceptions.h"

namespace vr {

// An open face and the bytes of its file.
struct TPdfFace {
  FT_Face Face = nullptr;
  std::string Path;
  int Index = 0;
  std::string PostScriptName;
  int Descent = 0;  // at an em of 10000
  ~TPdfFace() {
    // Runs only for a face that was opened, and FT_Done_Face needs its library still alive, so
    // every TPdfFace has to go before the library is shut down.
    if (Face) FT_Done_Face(Face);
  }
};

namespace {

// The style digit leads each key, so regular fonts sort before bold ones whatever their family.
// Prepare and FontResource both walk the map in this order, which is why numbers and resource
// indexes agree.
bool KeyLess(const AnsiString& a, const AnsiString& b) { return CompareText(a, b) < 0; }

// Width reported when a character cannot be measured, at an em of 10000.
constexpr int kUnmeasuredWidth = 10000;
constexpr char16_t kSpace = 32;

// Font files store numbers high byte first. Reading past the end throws, so a damaged file stops
// the extraction instead of yielding a broken program.
uint32_t ReadU32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) throw Exception("Font file is truncated");
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}
uint16_t ReadU16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) throw Exception("Font file is truncated");
  return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}
void PutU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(v >> (24 - 8 * i)));
}

}  // namespace

// Copies the table directory of one face, then appends its tables one by one and rewrites their
// offsets. A plain file starts at 0 and ignores faceIndex; a collection looks the start up in its
// header. An index out of range or another outline format gives an empty string, a truncated file
// an exception.
std::string ExtractTrueTypeFace(const std::string& file, int faceIndex) {
  size_t start = 0;
  if (file.compare(0, 4, "ttcf") == 0) {
    uint32_t count = ReadU32(file, 8);
    if (faceIndex < 0 || uint32_t(faceIndex) >= count) return {};
    start = ReadU32(file, 12 + 4 * size_t(faceIndex));
  }
  uint32_t version = ReadU32(file, start);
  if (version != 0x00010000 && version != 0x74727565) return {};  // TrueType outlines only
  uint16_t tables = ReadU16(file, start + 4);
  const size_t directory = 12 + 16 * size_t(tables);
  std::string out = file.substr(start, directory);
  if (out.size() != directory) throw Exception("Font file is truncated");
  for (uint16_t i = 0; i < tables; ++i) {
    size_t record = start + 12 + 16 * size_t(i);
    // Offsets count from the beginning of the whole file, in a collection too, so start is not
    // added to them.
    uint32_t offset = ReadU32(file, record + 8), length = ReadU32(file, record + 12);
    if (size_t(offset) + length > file.size()) throw Exception("Font file is truncated");
    // The table will land at the current end of out. With 10 tables the directory takes 12 + 160 =
    // 172 bytes, so the first table gets offset 172.
    PutU32(out, 12 + 16 * size_t(i) + 8, uint32_t(out.size()));
    out.append(file, offset, length);
    // Tables begin on 4-byte boundaries: a size of 30 gets 2 zero bytes, a size of 32 none. The
    // length in the record stays unpadded.
    out.append((4 - out.size() % 4) % 4, '\0');
  }
  return out;
}

int TPdfLogicalFont::IndexOf(char16_t code) const {
  auto it = std::lower_bound(Widths.begin(), Widths.end(), code,
                             [](const std::pair<char16_t, int>& e, char16_t c) { return e.first < c; });
  return it != Widths.end() && it->first == code ? int(it - Widths.begin()) : -1;
}

bool TPdfLogicalFont::Raster() const { return false; }  // FreeType faces here are outline faces

// An embedded variant whose face lacks the wanted style hands its characters to its base and gets
// no resources of its own. The answer depends on Embedded and Widths, so it is settled only after
// the merging in Prepare.
bool TPdfLogicalFont::OwnsResources() const {
  bool merged = Base != this && (Embedded || Raster());
  return !Widths.empty() && !merged;
}

int TPdfLogicalFont::Descent() const { return Face->Descent; }

TPdfFontAdapter& TPdfFontAdapter::Instance() {
  static TPdfFontAdapter adapter;
  return adapter;
}

TPdfFontAdapter::TPdfFontAdapter() : fonts_(KeyLess) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) throw Exception("FreeType cannot be started");
  library_ = lib;
}

// The faces must be released while the library still runs; left to the member destructors, they
// would go after FT_Done_FreeType. Logical fonts point to faces and go first.
TPdfFontAdapter::~TPdfFontAdapter() {
  fonts_.clear();
  faces_.clear();
  FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Opens each path and index once and keeps the face until the adapter ends, so the returned
// pointer outlives Reset. A face enters the map only after it has been read completely; a failed
// open throws and leaves no entry.
TPdfFace* TPdfFontAdapter::FaceFor(const TFontFileRef& file) {
  auto key = std::make_pair(file.Path, file.FaceIndex);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second.get();
  auto face = std::make_unique<TPdfFace>();
  face->Path = file.Path;
  face->Index = file.FaceIndex;
  if (FT_New_Face(static_cast<FT_Library>(library_), file.Path.c_str(), file.FaceIndex, &face->Face) != 0)
    throw Exception("Font file cannot be read: " + file.Path);
  FT_Select_Charmap(face->Face, FT_ENCODING_UNICODE);
  const char* ps = FT_Get_Postscript_Name(face->Face);
  face->PostScriptName = ps ? ps : file.Family;
  // A family name standing in for a missing PostScript name may hold spaces, which do not belong
  // in a font name.
  face->PostScriptName.erase(std::remove(face->PostScriptName.begin(), face->PostScriptName.end(), ' '),
                             face->PostScriptName.end());
  const int upem = std::max<int>(1, face->Face->units_per_EM);
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face->Face, FT_SFNT_OS2));
  // usWinDescent counts downward as a positive number, while FreeType's descender is negative
  // below the baseline, hence the sign change. A descent of 434 at 2048 units per em becomes 2119.
  int descent = os2 && os2->usWinDescent ? int(os2->usWinDescent) : -int(face->Face->descender);
  face->Descent = int((long long)descent * 10000 / upem);
  TPdfFace* raw = face.get();
  faces_.emplace(key, std::move(face));
  return raw;
}

TPdfLogicalFont* TPdfFontAdapter::FindOrCreate(const AnsiString& name, int style, int faceStyle, TPdfFace* face,
                                               TPdfLogicalFont* base, const AnsiString& family) {
  AnsiString key = IntToStr(style) + "_" + family;
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  auto font = std::make_unique<TPdfLogicalFont>();
  font->Name = name;
  font->Style = style;
  font->FaceStyle = faceStyle;
  font->Face = face;
  // A font without a given base is its own base, so Base is never null and Prepare can tell
  // variants by comparing pointers.
  font->Base = base ? base : font.get();
  TPdfLogicalFont* raw = font.get();
  fonts_.emplace(key, std::move(font));
  return raw;
}

void TPdfFontAdapter::Reset() {
  fonts_.clear();
  // current_ points into the map just emptied. Selecting Arial next gives CharWidth a font to work
  // on before the caller has chosen one.
  current_ = nullptr;
  SelectLogicalFont("Arial", false, false);
}

void TPdfFontAdapter::SelectLogicalFont(const AnsiString& name, bool bold, bool italic) {
  const int style = (bold ? 1 : 0) + (italic ? 2 : 0);
  TFontFileRef file = FindFontFile(name, bold, italic);
  // The key uses the family of the file found, not the requested name, so two names resolved to
  // the same family share one logical font and one width list.
  const AnsiString family = file.Family;
  auto it = fonts_.find(IntToStr(style) + "_" + family);
  if (it != fonts_.end()) {
    current_ = it->second.get();
    return;
  }
  // Removes the styles the face cannot supply. Bold italic (3) with synthetic bold leaves 2, so
  // the italic font becomes the base, created first if needed.
  const int faceStyle = style & ~((file.SyntheticBold ? 1 : 0) | (file.SyntheticItalic ? 2 : 0));
  TPdfFace* face = FaceFor(file);
  TPdfLogicalFont* base = nullptr;
  if (faceStyle != style) base = FindOrCreate(name, faceStyle, faceStyle, face, nullptr, family);
  current_ = FindOrCreate(name, style, faceStyle, face, base, family);
}

int TPdfFontAdapter::CharWidth(char16_t code) {
  TPdfLogicalFont* f = current_;
  int at = f->IndexOf(code);
  // A recorded width of 0 counts as unmeasured and is worked out again.
  if (at >= 0 && f->WidthAt(at) != 0) return f->WidthAt(at);
  FT_Face face = f->Face->Face;
  char16_t c = code;
  if (FT_Get_Char_Index(face, c) == 0) {
    // A character the face lacks is measured and recorded as a space, or as the face's lowest
    // character if there is no space either. Its own code never enters Widths, so IndexOf still
    // answers -1 for it.
    if (FT_Get_Char_Index(face, kSpace) != 0) {
      c = kSpace;
    } else {
      FT_UInt glyph = 0;
      FT_ULong lowest = FT_Get_First_Char(face, &glyph);
      if (glyph == 0) throw Exception("Index out of bounds");
      c = char16_t(lowest);
    }
  }
  int width = kUnmeasuredWidth;
  FT_Fixed advance = 0;
  if (FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance) == 0)
    width = int((long long)advance * 10000 / std::max<int>(1, face->units_per_EM));
  // Rounds from an em of 10000 to 1000: an advance of 1139 at 2048 units per em gives 5561, then
  // 556. An unmeasured character ends up one em wide, 1000.
  width = (width + 5) / 10;
  at = f->IndexOf(c);
  if (at >= 0) {
    f->Widths[size_t(at)].second = width;
  } else {
    // Inserting at the lower bound keeps the list ascending, which the binary search in IndexOf
    // relies on.
    auto pos = std::lower_bound(f->Widths.begin(), f->Widths.end(), c,
                                [](const std::pair<char16_t, int>& e, char16_t k) { return e.first < k; });
    f->Widths.insert(pos, {c, width});
  }
  return width;
}

int TPdfFontAdapter::TextWidth(const std::u16string& text) {
  int sum = 0;
  for (char16_t c : text) sum += CharWidth(c);
  return sum;
}

// First merges variants into their bases, then numbers the fonts that own resources. Numbering has
// to wait, because a base with no characters of its own may gain some from a variant. Without
// embedding nothing is merged, and each variant with characters is numbered itself.
int TPdfFontAdapter::Prepare(bool embedded) {
  for (auto& [key, font] : fonts_) {
    font->Embedded = embedded;
    if (font->Widths.empty() || font->Base == font.get()) continue;
    if (!embedded && !font->Raster()) continue;
    TPdfLogicalFont* base = font->Base;
    for (const auto& [code, width] : font->Widths) {
      int at = base->IndexOf(code);
      if (at >= 0) {
        base->Widths[size_t(at)].second = width;
      } else {
        auto pos = std::lower_bound(base->Widths.begin(), base->Widths.end(), code,
                                    [](const std::pair<char16_t, int>& e, char16_t k) { return e.first < k; });
        base->Widths.insert(pos, {code, width});
      }
    }
  }
  int n = 1, total = 0;
  for (auto& [key, font] : fonts_) {
    if (!font->OwnsResources()) continue;
    font->Number = n++;
    // Rounds up to whole pieces: 255 characters need 1 resource, 256 need 2.
    total += (int(font->Widths.size()) + kPieceSize - 1) / kPieceSize;
  }
  return total;
}

int TPdfFontAdapter::PrepareEmbedded() { return Prepare(true); }
int TPdfFontAdapter::PrepareNotEmbedded() { return Prepare(false); }

// Call after Prepare, which sets the numbers used here. With 300 characters, font 2 gives "F2" for
// positions 0 to 254 and "F2-2" for the remaining 45. Position and name are stored in the font
// itself, so asking for its next piece overwrites them.
TPdfLogicalFont* TPdfFontAdapter::FontResource(int index) {
  for (auto& [key, font] : fonts_) {
    if (!font->OwnsResources()) continue;
    int parts = (int(font->Widths.size()) + kPieceSize - 1) / kPieceSize;
    if (index < parts) {
      font->FirstIndex = kPieceSize * index;
      font->Count = std::min<int>(kPieceSize, int(font->Widths.size()) - font->FirstIndex);
      font->ResourceName = "F" + IntToStr(font->Number) + (index >= 1 ? "-" + IntToStr(index + 1) : "");
      return font.get();
    }
    index -= parts;
  }
  return nullptr;
}

void TPdfFontAdapter::BuildFontResource(TPdfLogicalFont* font, AnsiString& baseFont, std::vector<int>& codeWidths,
                                        std::vector<AnsiString>& glyphNames, std::string& fontProgram) {
  static const char* const kStyleSuffix[4] = {"", ",Bold", ",Italic", ",BoldItalic"};
  const int p = font->FirstIndex / kPieceSize;
  // The last two letters count the pieces in base 26: piece 0 is AAAAAA, piece 27 AAAABB. This
  // keeps the names of one font's pieces apart.
  const AnsiString tag = AnsiString("AAAA") + char('A' + p / 26) + char('A' + p % 26);
  codeWidths.clear();
  glyphNames.clear();
  fontProgram.clear();
  if (font->Embedded) {
    baseFont = tag + "+" + font->Face->PostScriptName;
    std::ifstream in(font->Face->Path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    fontProgram = ExtractTrueTypeFace(bytes.str(), font->Face->Index);
  } else {
    // Names only the styles the base lacks: bold asked of a regular face adds ",Bold", while a
    // font that is its own base adds nothing.
    baseFont = font->Face->PostScriptName + kStyleSuffix[font->Style & ~font->Base->Style & 3];
  }
  for (int i = 0; i < font->Count; ++i) {
    // Entry i describes byte code i + 1 of this piece, so widths and names must stay in the order
    // of Widths.
    const auto& [code, width] = font->Widths[size_t(font->FirstIndex + i)];
    codeWidths.push_back(width);
    glyphNames.push_back(code == kSpace ? AnsiString("space") : Format("uni%04X", unsigned(code)));
  }
}

}  // namespace vr
