// The visual order of a line through GNU FriBidi.
#include "platform/graphics/TBidi.h"

#include <fribidi.h>

#include <numeric>
#include <unordered_map>

namespace vr {

bool IsRightToLeftCharacter(char32_t code) {
  // Every right-to-left character lies above U+058F: a look at the code
  // spares the table for the text of most reports.
  if (code < 0x0590) return false;
  return FRIBIDI_IS_RTL(fribidi_get_bidi_type(static_cast<FriBidiChar>(code)));
}

bool HasRightToLeft(const char32_t* codes, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (IsRightToLeftCharacter(codes[i])) return true;
  return false;
}

TVisualOrder VisualOrder(const char32_t* codes, size_t count, bool rightToLeftReading) {
  TVisualOrder out;
  out.Drawn.assign(codes, codes + count);
  out.Visual.resize(count);
  std::iota(out.Visual.begin(), out.Visual.end(), 0);
  if (count == 0) return out;
  const auto n = static_cast<FriBidiStrIndex>(count);
  std::vector<FriBidiChar> str(codes, codes + count);
  std::vector<FriBidiCharType> types(count);
  std::vector<FriBidiBracketType> brackets(count);
  std::vector<FriBidiLevel> levels(count);
  std::vector<FriBidiArabicProp> joining(count);
  fribidi_get_bidi_types(str.data(), n, types.data());
  fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
  FriBidiParType base = rightToLeftReading ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data())) return out;
  // Joining and mirroring: one drawn character for each logical one (the
  // ligature flag would merge two into one and is left off).
  fribidi_get_joining_types(str.data(), n, joining.data());
  fribidi_join_arabic(types.data(), n, levels.data(), joining.data());
  fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(), n, joining.data(),
                str.data());
  out.Drawn.assign(str.begin(), str.end());
  std::vector<FriBidiStrIndex> map(count);
  std::iota(map.begin(), map.end(), 0);
  std::vector<FriBidiChar> visual(str);
  if (!fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0, base, levels.data(), visual.data(),
                            map.data()))
    return out;
  for (size_t k = 0; k < count; ++k) out.Visual[k] = map[k];
  return out;
}

}  // namespace vr

namespace vr {

std::u16string VisualUtf16(const std::u16string& text, bool rightToLeftReading) {
  std::vector<char32_t> codes;
  codes.reserve(text.size());
  bool rtl = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    rtl = rtl || IsRightToLeftCharacter(c);
    codes.push_back(c);
  }
  if (!rtl) return text;
  const TVisualOrder order = VisualOrder(codes.data(), codes.size(), rightToLeftReading);
  std::u16string out;
  out.reserve(text.size());
  for (int i : order.Visual) {
    char32_t c = order.Drawn[static_cast<size_t>(i)];
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

char32_t LetterOfDrawnForm(char32_t drawn) {
  // The presentation forms lie in U+FB50..U+FDFF and U+FE70..U+FEFF.
  if (drawn < 0xFB50 || drawn > 0xFEFF || (drawn > 0xFDFF && drawn < 0xFE70)) return drawn;
  // Every form the shaping gives, found by shaping each letter of the
  // Arabic blocks alone, after, before and between joining letters.
  static const std::unordered_map<char32_t, char32_t> letters = [] {
    std::unordered_map<char32_t, char32_t> m;
    constexpr char32_t kBeh = 0x0628;  // joins on both sides
    auto note = [&m](const std::vector<char32_t>& text, size_t at) {
      const TVisualOrder o = VisualOrder(text.data(), text.size(), true);
      if (o.Drawn[at] != text[at]) m.emplace(o.Drawn[at], text[at]);
    };
    for (char32_t c = 0x0600; c <= 0x06FF; ++c) {
      note({c}, 0);
      note({c, kBeh}, 0);
      note({kBeh, c}, 1);
      note({kBeh, c, kBeh}, 1);
    }
    return m;
  }();
  const auto it = letters.find(drawn);
  return it == letters.end() ? drawn : it->second;
}

}  // namespace vr
