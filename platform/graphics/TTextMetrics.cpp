// TTextMetrics: FreeType measuring with hinting off at 96 dpi.
#include "platform/graphics/TTextMetrics.h"

#include <array>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <string_view>
#include <unordered_map>

#include "platform/graphics/FontSubstitution.h"
#include "platform/graphics/TBidi.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntRange.h"

namespace vr {
namespace {

char32_t DecodeUtf8One(const std::string& s) {
  if (s.empty()) return 0xFFFD;
  unsigned char c = s[0];
  if (c < 0x80) return c;
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> n);
  for (int i = 1; i <= n && i < static_cast<int>(s.size()); ++i) cp = (cp << 6) | (s[i] & 0x3F);
  return cp;
}

// Characters of two or four bytes decoded once each.
// Each thread keeps the characters it decoded, so that threads splitting
// Chinese text side by side do not take turns at the shared table's lock.
char32_t DecodeCharacter(std::string_view bytes) {
  static std::mutex lock;
  static std::unordered_map<uint32_t, char32_t> cache;
  thread_local std::unordered_map<uint32_t, char32_t> mine;
  uint32_t key = 0;
  for (unsigned char b : bytes) key = key << 8 | b;
  if (auto own = mine.find(key); own != mine.end()) return own->second;
  char32_t cp;
  {
    std::lock_guard<std::mutex> g(lock);
    auto it = cache.find(key);
    if (it != cache.end()) {
      cp = it->second;
    } else {
      cp = DecodeUtf8One(Cp936ToUtf8Lossy(bytes));
      cache.emplace(key, cp);
    }
  }
  mine.emplace(key, cp);
  return cp;
}

// CP936's single byte 0x80: the euro sign.
constexpr unsigned char kEuroByte = 0x80;

struct TFace {
  FT_Face Face = nullptr;
  std::string Path;
  int Index = 0;
  double UnitsPerEm = 1000;
  double WinAscent = 0, WinDescent = 0;  // font units
  double UnderlinePos = 0, UnderlineThickness = 0, StrikePos = 0;
  std::unordered_map<char32_t, unsigned> GlyphOf;
  std::unordered_map<unsigned, double> AdvanceOf;  // font units
  // The printable ASCII characters of this face alone (no fallback needed:
  // a glyph below 0x80 is never looked for elsewhere): glyph and advance in
  // font units, looked up once; a negative advance is not looked up yet.
  unsigned AsciiGlyph[128] = {};
  double AsciiAdvance[128];
  TFace() { std::fill(std::begin(AsciiAdvance), std::end(AsciiAdvance), -1.0); }
};

}  // namespace

namespace {

// The Unicode character of one CP936 character (its bytes).
char32_t CharacterCode(std::string_view bytes) {
  const unsigned char c = bytes[0];
  return bytes.size() > 1 ? DecodeCharacter(bytes)
         : c < 0x80       ? char32_t(c)
         : c == kEuroByte ? char32_t(0x20AC)
                          : char32_t(0xFFFD);
}

}  // namespace

namespace {
// True when the text holds a character of a right-to-left script (each is
// a four-byte character: none is in code page 936).
bool HasRightToLeftText(const AnsiString& text) {
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t len = CharLength(text, i);
    if (len == 4 && IsRightToLeftCharacter(CharacterCode(std::string_view(text).substr(i, len)))) return true;
    i += len;
  }
  return false;
}
}  // namespace

std::vector<TCharacter> SplitCharacters(const AnsiString& text) {
  std::vector<TCharacter> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t len = CharLength(text, i);
    const char32_t code = CharacterCode(std::string_view(text).substr(i, len));
    out.push_back({code, static_cast<int>(i), static_cast<int>(len)});
    i += len;
  }
  return out;
}

// A run already measured: its face and size, its text and its width (and,
// once asked for, its whole layout). The cache is a direct-mapped table of
// such slots, so it never grows past its size and a slot's key keeps its
// room from run to run: a hit allocates nothing.
struct TRunSlot {
  bool Used = false;
  int FaceId = 0;
  double Em = 0;
  bool HalfWidthAscii = false, Bold = false, Italic = false;
  bool RightToLeft = false;  // the paragraph direction of a layout slot
  std::string Text;
  double Width = 0;
  std::shared_ptr<const TTextLayout> Layout;
};
// Slots of the layout cache (a power of two).
constexpr size_t kLayoutSlots = 1024;
// Runs longer than this are measured each time: wrapping asks for every
// prefix of a long paragraph once, which would only push out runs that come
// back.
constexpr size_t kMaxCachedRun = 160;

struct TTextMetrics::TImpl {
  std::mutex Lock;
  std::vector<TRunSlot> Layouts = std::vector<TRunSlot>(kLayoutSlots);

  static size_t RunHash(int faceId, double em, std::string_view text) {
    size_t h = std::hash<std::string_view>{}(text);
    h ^= std::hash<double>{}(em) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= static_cast<size_t>(faceId) * 0x100000001b3ULL;
    return h;
  }

  FT_Library Library = nullptr;
  std::vector<std::unique_ptr<TFace>> Faces;
  std::map<std::pair<std::string, int>, int> FaceIds;
  // (face name, bold, italic) -> primary face id and synthetic flags
  struct TChoice { int FaceId; bool Bold, Italic; double AscentEm, DescentEm; bool HalfWidthAscii; };
  std::map<std::tuple<AnsiString, bool, bool>, TChoice> Choices;
  std::vector<int> Fallbacks;  // CJK and general faces, in order
  bool FallbacksOpened = false;
  // The last font chosen: a report measures run after run in one font, and
  // the key of Choices would copy the face name on every question.
  AnsiString LastName;
  bool LastBold = false, LastItalic = false, HaveLast = false;
  TChoice Last{};

  int OpenFace(const TFontFileRef& ref) {
    auto key = std::make_pair(ref.Path, ref.FaceIndex);
    auto it = FaceIds.find(key);
    if (it != FaceIds.end()) return it->second;
    auto f = std::make_unique<TFace>();
    if (FT_New_Face(Library, ref.Path.c_str(), ref.FaceIndex, &f->Face) != 0)
      throw Exception(Utf8ToCp936("Cannot open the font file " + ref.Path));
    f->Path = ref.Path;
    f->Index = ref.FaceIndex;
    f->UnitsPerEm = f->Face->units_per_EM ? f->Face->units_per_EM : 1000;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f->Face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      f->WinAscent = os2->usWinAscent;
      f->WinDescent = os2->usWinDescent;
      f->StrikePos = os2->yStrikeoutPosition;
    } else {
      f->WinAscent = f->Face->ascender;
      f->WinDescent = -f->Face->descender;
      f->StrikePos = f->UnitsPerEm * 0.25;
    }
    f->UnderlinePos = -f->Face->underline_position;
    f->UnderlineThickness = f->Face->underline_thickness > 0 ? f->Face->underline_thickness : f->UnitsPerEm / 20;
    int id = static_cast<int>(Faces.size());
    Faces.push_back(std::move(f));
    FaceIds.emplace(key, id);
    return id;
  }

  TChoice Choose(const TFont& font) {
    bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
    if (HaveLast && LastBold == bold && LastItalic == italic && LastName == font.Name) return Last;
    TChoice chosen = ChooseUncached(font.Name, bold, italic);
    LastName = font.Name;
    LastBold = bold;
    LastItalic = italic;
    Last = chosen;
    HaveLast = true;
    return chosen;
  }

  TChoice ChooseUncached(const AnsiString& name, bool bold, bool italic) {
    auto key = std::make_tuple(name, bold, italic);
    auto it = Choices.find(key);
    if (it != Choices.end()) return it->second;
    TFontFileRef ref = FindFontFile(name, bold, italic);
    TChoice c{OpenFace(ref), ref.SyntheticBold, ref.SyntheticItalic, ref.AscentEm, ref.DescentEm, ref.HalfWidthAscii};
    Choices.emplace(key, c);
    return c;
  }

  // The faces tried, in this order, for a character the chosen face lacks:
  // the table's Song face first (most report text it lacks is Chinese), then
  // its Hei face, then a general face. They are looked up and opened when a
  // character first needs one: a report whose text its own faces hold (a
  // Latin list) never pays for three font matches and three faces opened.
  void OpenFallbacks() {
    if (FallbacksOpened) return;
    FallbacksOpened = true;
    for (const char* face : {"SimSun", "SimHei", "DejaVu Sans"}) {
      try {
        Fallbacks.push_back(OpenFace(FindFontFile(face, false, false)));
      } catch (const Exception&) {
      }
    }
  }

  // The face that draws a character the chosen face lacks, and its glyph
  // there: the fallback faces in order, then any installed face that
  // fontconfig finds holding it. -1 when no face has it. The one rule for
  // every drawing of text, the PDF writer's included (FallbackFaceFile).
  int FallbackFace(char32_t code, unsigned& glyph) {
    OpenFallbacks();
    for (int fb : Fallbacks) {
      if (unsigned gl = GlyphIndex(*Faces[fb], code); gl != 0) {
        glyph = gl;
        return fb;
      }
    }
    if (code == 0xFFFD) return -1;
    TFontFileRef ref = FindFontFileForCharacter(code);
    if (ref.Path.empty()) return -1;
    const int fb = OpenFace(ref);
    if (unsigned gl = GlyphIndex(*Faces[fb], code); gl != 0) {
      glyph = gl;
      return fb;
    }
    return -1;
  }

  unsigned GlyphIndex(TFace& f, char32_t code) {
    auto it = f.GlyphOf.find(code);
    if (it != f.GlyphOf.end()) return it->second;
    unsigned g = FT_Get_Char_Index(f.Face, code);
    f.GlyphOf.emplace(code, g);
    return g;
  }

  double AdvanceUnits(TFace& f, unsigned glyph) {
    auto it = f.AdvanceOf.find(glyph);
    if (it != f.AdvanceOf.end()) return it->second;
    FT_Fixed adv = 0;
    FT_Get_Advance(f.Face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv);
    double a = static_cast<double>(adv);
    f.AdvanceOf.emplace(glyph, a);
    return a;
  }

  // Em size in pixels: a negative height is the character height (em), a
  // positive one the cell height including internal leading.
  double EmPixels(const TFace& f, const TChoice& c, const TFont& font) {
    int h = font.Height();
    if (h < 0) return -h;
    if (h == 0) return 16;
    if (c.AscentEm > 0) return h / (c.AscentEm + c.DescentEm);
    double cell = f.WinAscent + f.WinDescent;
    return cell > 0 ? h * f.UnitsPerEm / cell : h;
  }

  // One character of a text in the chosen face: the face that draws it
  // (the chosen one or a fallback), its glyph and its advance in pixels.
  // Layout and TextWidth both place characters through here, so a width is
  // the sum of the very advances a layout shows.
  struct TPlaced {
    int FaceId;
    unsigned Glyph;
    double Advance;
  };
  TPlaced Place(const TChoice& c, double em, char32_t code) {
    if (code < 0x80) {
      TFace& f = *Faces[c.FaceId];
      double& units = f.AsciiAdvance[code];
      if (units < 0) {
        f.AsciiGlyph[code] = GlyphIndex(f, code);
        units = AdvanceUnits(f, f.AsciiGlyph[code]);
      }
      const double adv = c.HalfWidthAscii && code >= 0x20 && code < 0x7F ? em / 2 : units * em / f.UnitsPerEm;
      return {c.FaceId, f.AsciiGlyph[code], adv};
    }
    int faceId = c.FaceId;
    unsigned glyph = GlyphIndex(*Faces[faceId], code);
    if (glyph == 0) {
      unsigned gl = 0;
      if (const int fb = FallbackFace(code, gl); fb >= 0) {
        faceId = fb;
        glyph = gl;
      }
    }
    TFace& f = *Faces[faceId];
    return {faceId, glyph, AdvanceUnits(f, glyph) * em / f.UnitsPerEm};
  }

  // A font as one thread has it from the shared faces: the choice, the em
  // and the characters the thread placed in it so far, so that it lays out
  // and measures the texts it has not seen without the shared lock (the
  // page workers of an export meet new texts on every record: ids, sums,
  // dates). Placing a character answers the same whoever asks, so a layout
  // made from these is the one the shared path makes.
  struct TLocalFont {
    AnsiString Name;
    bool Bold = false, Italic = false;  // the style asked for
    int Height = 0;
    TChoice Choice{};
    double Em = 0;
    TFontMetrics Metrics;
    std::array<TPlaced, 0x80> Ascii{};  // every ASCII character, placed at once
    std::unordered_map<char32_t, TPlaced> Others;
  };
  // Fonts a thread keeps, and characters beyond ASCII each keeps at most
  // (the rest are placed under the lock each time).
  static constexpr size_t kLocalFonts = 16;
  static constexpr size_t kLocalCharacters = 8192;

  // The vertical metrics of a font (under the lock).
  TFontMetrics MetricsOf(const TChoice& c, const TFont& font);

  // This thread's record of the font, made under the lock the first time.
  TLocalFont& LocalFont(const TFont& font) {
    thread_local std::vector<TLocalFont> fonts;
    thread_local size_t replaced = 0;
    const bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
    const int height = font.Height();
    for (TLocalFont& f : fonts)
      if (f.Height == height && f.Bold == bold && f.Italic == italic && f.Name == font.Name) return f;
    TLocalFont f;
    f.Name = font.Name;
    f.Bold = bold;
    f.Italic = italic;
    f.Height = height;
    {
      std::lock_guard<std::mutex> g(Lock);
      f.Choice = Choose(font);
      f.Em = EmPixels(*Faces[f.Choice.FaceId], f.Choice, font);
      f.Metrics = MetricsOf(f.Choice, font);
      for (char32_t code = 0; code < 0x80; ++code) f.Ascii[code] = Place(f.Choice, f.Em, code);
    }
    if (fonts.size() < kLocalFonts) {
      fonts.push_back(std::move(f));
      return fonts.back();
    }
    TLocalFont& slot = fonts[replaced++ % kLocalFonts];
    slot = std::move(f);
    return slot;
  }

  // Place for this thread's font: the shared lock only for a character
  // beyond ASCII that the thread has not placed before.
  TPlaced PlaceLocal(TLocalFont& f, char32_t code) {
    if (code < 0x80) return f.Ascii[code];
    if (auto it = f.Others.find(code); it != f.Others.end()) return it->second;
    TPlaced p;
    {
      std::lock_guard<std::mutex> g(Lock);
      p = Place(f.Choice, f.Em, code);
    }
    if (f.Others.size() < kLocalCharacters) f.Others.emplace(code, p);
    return p;
  }

  // Build for a text without right-to-left characters, from this thread's
  // font: the same glyphs, places and width.
  void BuildLocal(TLocalFont& f, const std::vector<TCharacter>& chars, TTextLayout& layout) {
    layout.SyntheticBold = f.Choice.Bold;
    layout.SyntheticItalic = f.Choice.Italic;
    layout.Glyphs.reserve(chars.size());
    double x = 0;
    for (const TCharacter& ch : chars) {
      const TPlaced p = PlaceLocal(f, ch.Code);
      layout.Glyphs.push_back({p.FaceId, p.Glyph, ch.Code, x, p.Advance, ch.ByteOffset, ch.Code});
      x += p.Advance;
    }
    layout.Width = x;
  }

  // The layout of a text's characters: each placed in the chosen face (or
  // a fallback); a line with right-to-left characters in visual order, its
  // characters in the forms drawn where the face drawing them has those.
  void Build(const TChoice& c, double em, const std::vector<TCharacter>& chars, bool rtl, TTextLayout& layout) {
    layout.SyntheticBold = c.Bold;
    layout.SyntheticItalic = c.Italic;
    layout.Glyphs.reserve(chars.size());
    std::vector<char32_t> codes;
    bool bidi = false;
    for (const TCharacter& ch : chars) bidi = bidi || IsRightToLeftCharacter(ch.Code);
    TVisualOrder order;
    if (bidi) {
      codes.reserve(chars.size());
      for (const TCharacter& ch : chars) codes.push_back(ch.Code);
      order = VisualOrder(codes.data(), codes.size(), rtl);
    }
    double x = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      const TCharacter& ch = chars[i];
      TPlaced p = Place(c, em, ch.Code);
      char32_t drawn = ch.Code;
      if (bidi && order.Drawn[i] != ch.Code) {
        // The joined or mirrored form, when the face that draws the
        // letter has it (else the letter as it is).
        const unsigned g = GlyphIndex(*Faces[p.FaceId], order.Drawn[i]);
        if (g != 0) {
          TFace& f = *Faces[p.FaceId];
          p = {p.FaceId, g, AdvanceUnits(f, g) * em / f.UnitsPerEm};
          drawn = order.Drawn[i];
        }
      }
      layout.Glyphs.push_back({p.FaceId, p.Glyph, ch.Code, x, p.Advance, ch.ByteOffset, drawn});
      x += p.Advance;
    }
    layout.Width = x;
    bool reordered = false;
    for (size_t k = 0; bidi && k < order.Visual.size(); ++k) reordered = reordered || order.Visual[k] != int(k);
    if (reordered) {
      layout.Visual = std::move(order.Visual);
      layout.PlaceGlyphs();
    }
  }
};

void TTextLayout::PlaceGlyphs() {
  double x = 0;
  if (Visual.size() == Glyphs.size()) {
    for (int i : Visual) {
      Glyphs[static_cast<size_t>(i)].X = x;
      x += Glyphs[static_cast<size_t>(i)].Advance;
    }
  } else {
    for (TGlyphPlacement& g : Glyphs) {
      g.X = x;
      x += g.Advance;
    }
  }
  Width = x;
}

namespace {
// Whether a slot holds the run of that choice, size and text.
template <class TChoice>
bool SlotHolds(const TRunSlot& s, const TChoice& c, double em, std::string_view text, bool rtl = false) {
  return s.Used && s.FaceId == c.FaceId && s.Em == em && s.HalfWidthAscii == c.HalfWidthAscii &&
         s.Bold == c.Bold && s.Italic == c.Italic && s.RightToLeft == rtl && s.Text == text;
}
template <class TChoice>
void Claim(TRunSlot& s, const TChoice& c, double em, std::string_view text, bool rtl = false) {
  s.Used = true;
  s.RightToLeft = rtl;
  s.FaceId = c.FaceId;
  s.Em = em;
  s.HalfWidthAscii = c.HalfWidthAscii;
  s.Bold = c.Bold;
  s.Italic = c.Italic;
  s.Text.assign(text.data(), text.size());  // keeps the slot's room
  s.Layout.reset();
}
}  // namespace

TTextMetrics::TTextMetrics() : impl_(std::make_unique<TImpl>()) {
  if (FT_Init_FreeType(&impl_->Library) != 0) throw Exception("Cannot start the font engine");
}

TTextMetrics::~TTextMetrics() {
  for (auto& f : impl_->Faces) FT_Done_Face(f->Face);
  FT_Done_FreeType(impl_->Library);
}

// Process-wide and guarded by its lock: its caches hold font files and
// glyph measures, which do not depend on a report, and its face ids are the
// same for every engine context (the PDF writer embeds faces by them).
TTextMetrics& TTextMetrics::Instance() {
  static TTextMetrics instance;
  return instance;
}

TFontMetrics TTextMetrics::Metrics(const TFont& font) { return impl_->LocalFont(font).Metrics; }

TFontMetrics TTextMetrics::TImpl::MetricsOf(const TChoice& c, const TFont& font) {
  const TFace& f = *Faces[c.FaceId];
  TFontMetrics m;
  m.EmPixels = EmPixels(f, c, font);
  double k = m.EmPixels / f.UnitsPerEm;
  m.Ascent = c.AscentEm > 0 ? c.AscentEm * m.EmPixels : f.WinAscent * k;
  m.Descent = c.AscentEm > 0 ? c.DescentEm * m.EmPixels : f.WinDescent * k;
  // Held to the int range: a font size read from a damaged record may be huge.
  m.Height = ClampToInt(int64_t{RoundToInt(m.Ascent)} + RoundToInt(m.Descent));
  m.InternalLeading = ClampToInt(std::max<int64_t>(0, int64_t{m.Height} - RoundToInt(m.EmPixels)));
  m.UnderlinePosition = f.UnderlinePos * k;
  m.UnderlineThickness = std::max(1.0, f.UnderlineThickness * k);
  m.StrikeOutPosition = f.StrikePos * k;
  return m;
}

namespace {
bool HasRightToLeftCharacter(const std::vector<TCharacter>& chars) {
  for (const TCharacter& ch : chars)
    if (IsRightToLeftCharacter(ch.Code)) return true;
  return false;
}
}  // namespace

TTextLayout TTextMetrics::Layout(const TFont& font, const AnsiString& text, bool rightToLeftReading) {
  if (text.size() <= kMaxCachedRun) return *SharedLayout(font, text, rightToLeftReading);
  std::vector<TCharacter> chars = SplitCharacters(text);
  TTextLayout layout;
  if (!HasRightToLeftCharacter(chars)) {
    impl_->BuildLocal(impl_->LocalFont(font), chars, layout);
    return layout;
  }
  std::lock_guard<std::mutex> g(impl_->Lock);
  TImpl::TChoice c = impl_->Choose(font);
  const double em = impl_->EmPixels(*impl_->Faces[c.FaceId], c, font);
  impl_->Build(c, em, chars, rightToLeftReading, layout);
  return layout;
}

namespace {

// A thread's own last layouts of short runs, as it last had them from the
// shared cache: a run asked again on the same thread is answered without
// the shared lock, which the page workers of an export, laying out the same
// texts side by side, would otherwise take turns at for every run. A layout
// depends only on the font's name, style and height, the text and its
// direction.
struct TLocalLayout {
  AnsiString Name;
  bool Bold = false, Italic = false, RightToLeft = false;
  int Height = 0;
  AnsiString Text;
  std::shared_ptr<const TTextLayout> Layout;
};
constexpr size_t kLocalLayouts = 512;

}  // namespace

std::shared_ptr<const TTextLayout> TTextMetrics::SharedLayout(const TFont& font, const AnsiString& text,
                                                              bool rightToLeftReading) {
  if (text.size() > kMaxCachedRun) return BuildSharedLayout(font, text, rightToLeftReading);
  thread_local std::vector<TLocalLayout> local(kLocalLayouts);
  const bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
  const int height = font.Height();
  size_t h = std::hash<std::string_view>{}(text);
  h ^= std::hash<std::string_view>{}(font.Name) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= static_cast<size_t>(height) * 0x100000001b3ULL + (bold ? 1 : 0) + (italic ? 2 : 0) + (rightToLeftReading ? 4 : 0);
  TLocalLayout& slot = local[h & (kLocalLayouts - 1)];
  if (slot.Layout && slot.Height == height && slot.Bold == bold && slot.Italic == italic &&
      slot.RightToLeft == rightToLeftReading && slot.Text == text && slot.Name == font.Name)
    return slot.Layout;
  // A text new to this thread is laid out from its own font, unless it
  // holds right-to-left letters (their order and forms are the shared
  // path's).
  std::vector<TCharacter> chars = SplitCharacters(text);
  std::shared_ptr<const TTextLayout> layout;
  if (HasRightToLeftCharacter(chars)) {
    layout = BuildSharedLayout(font, text, rightToLeftReading);
  } else {
    auto made = std::make_shared<TTextLayout>();
    impl_->BuildLocal(impl_->LocalFont(font), chars, *made);
    layout = std::move(made);
  }
  slot = TLocalLayout{font.Name, bold, italic, rightToLeftReading, height, text, layout};
  return layout;
}

std::shared_ptr<const TTextLayout> TTextMetrics::BuildSharedLayout(const TFont& font, const AnsiString& text,
                                                                   bool rightToLeftReading) {
  std::vector<TCharacter> chars = SplitCharacters(text);
  std::lock_guard<std::mutex> g(impl_->Lock);
  TImpl::TChoice c = impl_->Choose(font);
  const double em = impl_->EmPixels(*impl_->Faces[c.FaceId], c, font);
  TRunSlot* slot = nullptr;
  if (text.size() <= kMaxCachedRun) {
    slot = &impl_->Layouts[TImpl::RunHash(c.FaceId, em, text) & (kLayoutSlots - 1)];
    if (SlotHolds(*slot, c, em, text, rightToLeftReading) && slot->Layout) return slot->Layout;
  }
  auto layout = std::make_shared<TTextLayout>();
  impl_->Build(c, em, chars, rightToLeftReading, *layout);
  if (slot) {
    Claim(*slot, c, em, text, rightToLeftReading);
    slot->Width = layout->Width;
    slot->Layout = layout;
  }
  return layout;
}

// Measured from this thread's own font (TImpl::LocalFont), without the
// shared lock, which the threads that wrap and measure side by side (a
// build and the readers of its export) would otherwise take turns at for
// every run.
int TTextMetrics::TextWidth(const TFont& font, const AnsiString& text) {
  if (text.empty()) return 0;
  TImpl::TLocalFont& own = impl_->LocalFont(font);
  if (IsAscii(text)) {
    // The same sum, in the same order, as the layout makes.
    double x = 0;
    for (unsigned char b : text) x += own.Ascii[b].Advance;
    return RoundToInt(x);
  }
  // Right-to-left letters are measured in the forms they are drawn in,
  // which the layout chooses. They are all four-byte characters of the
  // system's text, so most texts are not looked at twice.
  if (HasRightToLeftText(text)) return RoundToInt(SharedLayout(font, text)->Width);
  // The characters are walked in place: no layout and no allocation per
  // question, which the wrapping of every text of a report asks many times.
  double x = 0;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      x += own.Ascii[b].Advance;
      ++i;
      continue;
    }
    const size_t len = CharLength(text, i);
    x += impl_->PlaceLocal(own, CharacterCode(std::string_view(text).substr(i, len))).Advance;
    i += len;
  }
  return RoundToInt(x);
}

namespace {
struct TDecomposeTarget {
  TGlyphOutline* Out;
  double Scale;
  void Add(TGlyphOutline::TOp op, std::initializer_list<const FT_Vector*> pts) {
    Out->Ops.push_back(op);
    for (const FT_Vector* p : pts) {
      Out->Coords.push_back(p->x * Scale);
      Out->Coords.push_back(p->y * Scale);
    }
  }
};
int MoveFn(const FT_Vector* to, void* u) {
  auto* t = static_cast<TDecomposeTarget*>(u);
  if (!t->Out->Ops.empty()) t->Out->Ops.push_back(TGlyphOutline::opClose);
  t->Add(TGlyphOutline::opMove, {to});
  return 0;
}
int LineFn(const FT_Vector* to, void* u) {
  static_cast<TDecomposeTarget*>(u)->Add(TGlyphOutline::opLine, {to});
  return 0;
}
int ConicFn(const FT_Vector* c, const FT_Vector* to, void* u) {
  static_cast<TDecomposeTarget*>(u)->Add(TGlyphOutline::opQuad, {c, to});
  return 0;
}
int CubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  static_cast<TDecomposeTarget*>(u)->Add(TGlyphOutline::opCubic, {c1, c2, to});
  return 0;
}
}  // namespace

TGlyphOutline TTextMetrics::Outline(int faceId, unsigned glyph) {
  std::lock_guard<std::mutex> g(impl_->Lock);
  TGlyphOutline out;
  if (faceId < 0 || faceId >= static_cast<int>(impl_->Faces.size())) return out;
  TFace& f = *impl_->Faces[faceId];
  if (FT_Load_Glyph(f.Face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      f.Face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return out;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveFn;
  funcs.line_to = LineFn;
  funcs.conic_to = ConicFn;
  funcs.cubic_to = CubicFn;
  TDecomposeTarget target{&out, 1.0 / f.UnitsPerEm};
  FT_Outline_Decompose(&f.Face->glyph->outline, &funcs, &target);
  if (!out.Ops.empty()) out.Ops.push_back(TGlyphOutline::opClose);
  return out;
}

TFontFileRef TTextMetrics::FallbackFaceFile(char32_t code) {
  std::lock_guard<std::mutex> g(impl_->Lock);
  TFontFileRef ref;
  unsigned glyph = 0;
  const int faceId = code < 0x80 ? -1 : impl_->FallbackFace(code, glyph);
  if (faceId < 0) return ref;
  ref.Path = impl_->Faces[faceId]->Path;
  ref.FaceIndex = impl_->Faces[faceId]->Index;
  return ref;
}

std::string TTextMetrics::FaceFile(int faceId, int* faceIndex) {
  std::lock_guard<std::mutex> g(impl_->Lock);
  if (faceId < 0 || faceId >= static_cast<int>(impl_->Faces.size())) return {};
  if (faceIndex) *faceIndex = impl_->Faces[faceId]->Index;
  return impl_->Faces[faceId]->Path;
}

}  // namespace vr
