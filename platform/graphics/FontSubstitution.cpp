// FontSubstitution: the Windows face table and the fontconfig lookup.
#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/FontconfigAliases.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"

namespace vr {
namespace {

// Stored face name (UTF-8, compared without ASCII case) -> installed family.
struct TSubstitution {
  const char* Face;
  const char* Family;
  double AscentEm = 0, DescentEm = 0;  // the Windows face's vertical metrics
};
// The two CJK faces of Windows have an em of 256 units with a Windows ascent
// of 220 and descent of 36 (a cell exactly one em high), and half-width ASCII.
constexpr double kCjkAscent = 220.0 / 256, kCjkDescent = 36.0 / 256;
constexpr const char* kSongFamily = "AR PL UMing CN";
constexpr const char* kHeiFamily = "WenQuanYi Zen Hei";
constexpr const char* kSansFamily = "Liberation Sans";
constexpr TSubstitution kSubstitutions[] = {
    {"宋体", kSongFamily, kCjkAscent, kCjkDescent},   {"SimSun", kSongFamily, kCjkAscent, kCjkDescent},
    {"新宋体", kSongFamily, kCjkAscent, kCjkDescent}, {"NSimSun", kSongFamily, kCjkAscent, kCjkDescent},
    {"黑体", kHeiFamily, kCjkAscent, kCjkDescent},    {"SimHei", kHeiFamily, kCjkAscent, kCjkDescent},
    {"Arial", kSansFamily},          {"MS Sans Serif", kSansFamily},
    {"Microsoft Sans Serif", kSansFamily},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

bool SameAsciiCase(const std::string& a, const char* b) {
  size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    unsigned char x = a[n], y = b[n];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return n == a.size();
}

std::string TrimmedUtf8(const AnsiString& face) {
  std::string s = Cp936ToUtf8Lossy(face);
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  s = s.substr(b, e - b + 1);
  // A leading '@' asks for the vertical variant of a CJK face: same font.
  if (!s.empty() && s[0] == '@') s.erase(0, 1);
  return s;
}

// Process-wide: which file draws a face does not depend on a report, so
// every engine context shares the answers.
std::mutex gLock;  // guards fontconfig and the caches below

// Loaded at the first lookup and destroyed with the other statics at exit,
// which frees what fontconfig allocated while reading its configuration.
FcConfig* Config() {
  static const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                            &FcConfigDestroy);
  return config.get();
}

// The file, face index and family of a matched pattern into ref; false when
// the match names no file.
bool ReadMatchedFile(FcPattern* m, TFontFileRef& ref) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  ref.Path = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(m, FC_INDEX, 0, &index) == FcResultMatch) ref.FaceIndex = index;
  FcChar8* fam = nullptr;
  if (FcPatternGetString(m, FC_FAMILY, 0, &fam) == FcResultMatch && fam) ref.Family = reinterpret_cast<const char*>(fam);
  return true;
}

// The best installed scalable face for a request pattern (owned by the
// caller), or null.
FcPattern* BestScalableMatch(FcConfig* cfg, FcPattern* pat) {
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  return FcFontMatch(cfg, pat, &result);
}

// The best installed match for a pattern; empty path when none.
TFontFileRef MatchLocked(const std::string& family, bool bold, bool italic) {
  TFontFileRef ref;
  FcConfig* cfg = Config();
  if (!cfg) return ref;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPattern* m = BestScalableMatch(cfg, pat);
  if (m) {
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (ReadMatchedFile(m, ref)) {
      FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(m, FC_SLANT, 0, &slant);
      // fontconfig's synthetic rules may report the asked style and set
      // "embolden" or a slanting matrix instead of finding a real face.
      FcBool embolden = FcFalse;
      FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
      FcMatrix* matrix = nullptr;
      bool slanted = FcPatternGetMatrix(m, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
                     matrix->xy != 0;
      ref.SyntheticBold = bold && (weight < FC_WEIGHT_DEMIBOLD || embolden);
      ref.SyntheticItalic = italic && (slant == FC_SLANT_ROMAN || slanted);
    }
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return ref;
}

const TSubstitution* TableEntry(const AnsiString& face) {
  std::string utf8 = TrimmedUtf8(face);
  for (const TSubstitution& s : kSubstitutions)
    if (SameAsciiCase(utf8, s.Face)) return &s;
  return nullptr;
}

std::string SubstituteLocked(const AnsiString& face) {
  static std::map<AnsiString, std::string> cache;
  auto it = cache.find(face);
  if (it != cache.end()) return it->second;
  std::string utf8 = TrimmedUtf8(face);
  std::string family;
  if (const TSubstitution* s = TableEntry(face)) family = s->Family;
  if (family.empty() && !utf8.empty()) {
    TFontFileRef ref = MatchLocked(utf8, false, false);
    family = ref.Family;
  }
  if (family.empty()) family = kSansFamily;
  cache.emplace(face, family);
  return family;
}

}  // namespace

void LoadFontConfiguration() {
  std::lock_guard<std::mutex> g(gLock);
  Config();
}

std::string SubstituteFontFamily(const AnsiString& face) {
  std::lock_guard<std::mutex> g(gLock);
  return SubstituteLocked(face);
}

TFontFileRef FindFontFile(const AnsiString& face, bool bold, bool italic) {
  std::lock_guard<std::mutex> g(gLock);
  static std::map<std::tuple<AnsiString, bool, bool>, TFontFileRef> cache;
  auto key = std::make_tuple(face, bold, italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::string family = SubstituteLocked(face);
  TFontFileRef ref = MatchLocked(family, bold, italic);
  if (ref.Path.empty()) ref = MatchLocked(kSansFamily, bold, italic);
  if (ref.Path.empty()) ref = MatchLocked("sans-serif", bold, italic);
  if (ref.Path.empty())
    throw Exception(Utf8ToCp936("No font is installed for the face " + TrimmedUtf8(face)));
  const TSubstitution* entry = TableEntry(face);
  if (entry && ref.Family == entry->Family) {
    ref.AscentEm = entry->AscentEm;
    ref.DescentEm = entry->DescentEm;
    ref.HalfWidthAscii = entry->AscentEm > 0;  // the CJK faces
  }
  cache.emplace(key, ref);
  return ref;
}

TFontFileRef FindFontFileForCharacter(char32_t code) {
  std::lock_guard<std::mutex> g(gLock);
  static std::map<char32_t, TFontFileRef> cache;
  auto it = cache.find(code);
  if (it != cache.end()) return it->second;
  TFontFileRef ref;
  FcConfig* cfg = Config();
  if (!cfg) return ref;
  FcPattern* pat = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(code));
  FcPatternAddCharSet(pat, FC_CHARSET, wanted);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  // The faces in fontconfig's order; only one that has the character is an
  // answer, and one with TrueType outlines comes first (the PDF writer
  // embeds only those), then any other.
  if (FcFontSet* sorted = FcFontSort(cfg, pat, FcFalse, nullptr, &result)) {
    FcPattern* other = nullptr;  // the first scalable face that has it
    for (int i = 0; i < sorted->nfont && ref.Path.empty(); ++i) {
      FcPattern* f = sorted->fonts[i];
      FcCharSet* has = nullptr;
      FcBool scalable = FcFalse;
      if (FcPatternGetCharSet(f, FC_CHARSET, 0, &has) != FcResultMatch || !has ||
          !FcCharSetHasChar(has, static_cast<FcChar32>(code)) ||
          FcPatternGetBool(f, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
        continue;
      FcChar8* format = nullptr;
      const bool trueType = FcPatternGetString(f, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                            std::string(reinterpret_cast<const char*>(format)) == "TrueType";
      if (trueType)
        ReadMatchedFile(f, ref);
      else if (!other)
        other = f;
    }
    if (ref.Path.empty() && other) ReadMatchedFile(other, ref);
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pat);
  FcCharSetDestroy(wanted);
  cache.emplace(code, ref);
  return ref;
}

std::string FontconfigAliasFile() {
  // Each face is replaced by its stand-in, bound strongly, so that the
  // stand-in is the family a reader asks fontconfig for first (a browser
  // takes a match only when it is the family its request became).
  std::string out =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<!-- Vessa Reports: the Windows faces that report templates name, each given the installed face\n"
      "     that the reports are measured and drawn with, for every program that reads them.\n"
      "     Made from the face table of platform/graphics/FontSubstitution.cpp; do not edit. -->\n"
      "<fontconfig>\n";
  for (const TSubstitution& s : kSubstitutions) {
    out += "  <match target=\"pattern\">\n";
    out += std::string("    <test name=\"family\" qual=\"any\"><string>") + s.Face + "</string></test>\n";
    out += std::string("    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>") + s.Family +
           "</string></edit>\n";
    out += "  </match>\n";
  }
  out += "</fontconfig>\n";
  return out;
}

std::vector<TInstalledFace> ListInstalledFaces() {
  std::lock_guard<std::mutex> g(gLock);
  std::vector<TInstalledFace> faces;
  FcConfig* cfg = Config();
  if (!cfg) return faces;
  auto text = [](FcPattern* p, const char* object) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return std::string();
    return std::string(reinterpret_cast<const char*>(s));
  };
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_FAMILY, FC_FULLNAME, nullptr);
  FcFontSet* set = FcFontList(cfg, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    TInstalledFace face;
    face.Path = text(p, FC_FILE);
    FcPatternGetInteger(p, FC_INDEX, 0, &face.Index);
    face.Format = text(p, FC_FONTFORMAT);
    face.Family = text(p, FC_FAMILY);
    face.FullName = text(p, FC_FULLNAME);
    faces.push_back(std::move(face));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

std::vector<TFontFace> ListFontFaces() {
  std::lock_guard<std::mutex> g(gLock);
  std::map<std::string, bool> installed;  // UTF-8 family -> TrueType
  if (FcConfig* cfg = Config()) {
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(cfg, pat, os);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
      FcChar8* family = nullptr;
      if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
      FcChar8* format = nullptr;
      bool trueType = FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
                      std::string(reinterpret_cast<char*>(format)) == "TrueType";
      installed[reinterpret_cast<char*>(family)] |= trueType;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  std::map<AnsiString, bool> faces;
  for (const TSubstitution& s : kSubstitutions)
    if (auto it = installed.find(s.Family); it != installed.end()) faces[Utf8ToCp936Lossy(s.Face)] = it->second;
  for (const auto& [family, trueType] : installed) faces.emplace(Utf8ToCp936Lossy(family), trueType);
  std::vector<TFontFace> out;
  for (const auto& [name, trueType] : faces) out.push_back({name, trueType});
  return out;
}

}  // namespace vr
