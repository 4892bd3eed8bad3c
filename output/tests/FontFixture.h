// Small TrueType fonts built in memory for the font tests: just the tables a
// test needs, laid out by hand from the sfnt layout, plus a few helpers to
// read big-endian values and whole tables out of font bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vr::test {

inline void Put16(std::string& s, uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, uint16_t(v >> 16));
  Put16(s, uint16_t(v));
}
inline uint16_t U16(const std::string& s, size_t at) {
  return at + 2 <= s.size() ? uint16_t((uint8_t(s[at]) << 8) | uint8_t(s[at + 1])) : 0xDEAD;
}
inline uint32_t U32(const std::string& s, size_t at) { return (uint32_t(U16(s, at)) << 16) | U16(s, at + 2); }
inline std::string Tag(uint32_t t) {
  return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// Font file from tag -> bytes (the directory in tag order).
inline std::string Sfnt(const std::map<std::string, std::string>& tables) {
  std::string out;
  Put32(out, 0x00010000);
  Put16(out, uint16_t(tables.size()));
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 0);
  uint32_t offset = uint32_t(12 + 16 * tables.size());
  for (auto& [tag, data] : tables) {
    out += tag;
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, uint32_t(data.size()));
    offset += uint32_t((data.size() + 3) & ~size_t(3));
  }
  for (auto& [tag, data] : tables) {
    out += data;
    out.resize((out.size() + 3) & ~size_t(3), '\0');
  }
  return out;
}

// The table of a font file, or "<none>".
inline std::string TableOf(const std::string& font, const std::string& tag) {
  uint16_t n = U16(font, 4);
  for (uint16_t i = 0; i < n; ++i) {
    size_t rec = 12 + 16 * size_t(i);
    if (font.compare(rec, 4, tag) == 0) return font.substr(U32(font, rec + 8), U32(font, rec + 12));
  }
  return "<none>";
}

// A format-4 subtable: one segment per code with an idDelta, plus the final one.
inline std::string Format4(const std::map<int, int>& map) {
  std::string s;
  int seg = int(map.size()) + 1;
  Put16(s, 4);
  Put16(s, uint16_t(16 + 8 * seg));
  Put16(s, 0);
  Put16(s, uint16_t(2 * seg));
  Put16(s, 0);
  Put16(s, 0);
  Put16(s, 0);
  for (auto& [c, g] : map) Put16(s, uint16_t(c));
  Put16(s, 0xFFFF);
  Put16(s, 0);
  for (auto& [c, g] : map) Put16(s, uint16_t(c));
  Put16(s, 0xFFFF);
  for (auto& [c, g] : map) Put16(s, uint16_t(g - c));
  Put16(s, 1);
  for (size_t i = 0; i < map.size() + 1; ++i) Put16(s, 0);
  return s;
}

// A 'cmap' of the given (platform, encoding, subtable) records.
inline std::string Cmap(const std::vector<std::tuple<int, int, std::string>>& subtables) {
  std::string s;
  Put16(s, 0);
  Put16(s, uint16_t(subtables.size()));
  uint32_t offset = uint32_t(4 + 8 * subtables.size());
  for (auto& [p, e, data] : subtables) {
    Put16(s, uint16_t(p));
    Put16(s, uint16_t(e));
    Put32(s, offset);
    offset += uint32_t(data.size());
  }
  for (auto& t : subtables) s += std::get<2>(t);
  return s;
}

// A 'name' table of (platform, nameId, text) records; Windows and Unicode
// texts are written as UTF-16 of their 8-bit characters.
inline std::string Name(const std::vector<std::tuple<int, int, std::string>>& records) {
  std::string head, storage;
  Put16(head, 0);
  Put16(head, uint16_t(records.size()));
  Put16(head, uint16_t(6 + 12 * records.size()));
  for (auto& [platform, id, text] : records) {
    std::string bytes;
    if (platform == 1) bytes = text;
    else
      for (char c : text) Put16(bytes, uint8_t(c));
    Put16(head, uint16_t(platform));
    Put16(head, platform == 3 ? 1 : 0);
    Put16(head, platform == 3 ? 0x409 : 0);
    Put16(head, uint16_t(id));
    Put16(head, uint16_t(bytes.size()));
    Put16(head, uint16_t(storage.size()));
    storage += bytes;
  }
  return head + storage;
}

// What a test font holds.
struct FontRecipe {
  std::string PostScriptName = "TestFont";
  std::string Family = "Test Font";
  std::map<int, int> Map = {{'A', 1}, {'B', 2}};  // code -> glyph
  std::vector<std::string> Glyphs = {"", "", ""};   // glyph data by glyph number
  std::vector<int> Advances = {500, 600, 700};      // by glyph number
  int NumberOfHMetrics = -1;                        // -1: one per glyph
  int UnitsPerEm = 1000;
  int LocFormat = 1;
  int Weight = 400;
  bool Italic = false;
  bool WithOs2 = true;
  bool WithMaxpHmtx = true;
  bool WithHinting = false;  // 'cvt ', 'fpgm', 'prep'
  std::string CmapOverride;  // whole 'cmap' when not empty
};

inline std::string BuildFont(const FontRecipe& f) {
  std::map<std::string, std::string> t;
  const int glyphs = int(f.Glyphs.size());
  const int nhm = f.NumberOfHMetrics < 0 ? glyphs : f.NumberOfHMetrics;
  std::string glyf, loca;
  for (int g = 0; g <= glyphs; ++g) {
    if (f.LocFormat == 0) Put16(loca, uint16_t(glyf.size() / 2));
    else Put32(loca, uint32_t(glyf.size()));
    if (g < glyphs) {
      glyf += f.Glyphs[size_t(g)];
      if (glyf.size() % 2) glyf.push_back('\0');
    }
  }
  t["glyf"] = glyf;
  t["loca"] = loca;
  std::string head(54, '\0');
  head[0] = 0, head[1] = 1;
  head[18] = char(f.UnitsPerEm >> 8), head[19] = char(f.UnitsPerEm);
  head[51] = char(f.LocFormat);
  head[8] = 0x12, head[9] = 0x34, head[10] = 0x56, head[11] = 0x78;  // checkSumAdjustment
  t["head"] = head;
  std::string hhea(36, '\0');
  hhea[1] = 1;
  hhea[6] = char(0xFF), hhea[7] = char(0x38);  // descender -200
  hhea[34] = char(nhm >> 8), hhea[35] = char(nhm);
  t["hhea"] = hhea;
  if (f.WithMaxpHmtx) {
    std::string hmtx;
    for (int g = 0; g < glyphs; ++g) {
      if (g < nhm) Put16(hmtx, uint16_t(f.Advances[size_t(g)]));
      Put16(hmtx, uint16_t(10 + g));  // left side bearing
    }
    t["hmtx"] = hmtx;
    std::string maxp;
    Put32(maxp, 0x00005000);
    Put16(maxp, uint16_t(glyphs));
    t["maxp"] = maxp;
  }
  if (f.WithOs2) {
    std::string os2(96, '\0');
    os2[4] = char(f.Weight >> 8), os2[5] = char(f.Weight);
    os2[63] = f.Italic ? 1 : 0;
    os2[76] = 0, os2[77] = char(250);  // usWinDescent
    t["OS/2"] = os2;
  }
  if (f.WithHinting) {
    t["cvt "] = std::string("\x00\x10\x00\x20", 4);
    t["fpgm"] = std::string("\xB0\x00", 2);
    t["prep"] = std::string("\xB0\x01\x00", 3);
  }
  t["cmap"] = f.CmapOverride.empty() ? Cmap({{3, 1, Format4(f.Map)}}) : f.CmapOverride;
  t["name"] = Name({{3, 1, f.Family}, {3, 6, f.PostScriptName}});
  return Sfnt(t);
}

// A simple glyph of one contour (a triangle) whose data is size bytes long
// (size >= 22 and even), padded with zero instructions.
inline std::string SimpleGlyph(int size = 24) {
  std::string g;
  Put16(g, 1);  // one contour
  Put16(g, 0), Put16(g, 0), Put16(g, 100), Put16(g, 100);
  Put16(g, 2);  // end point of the contour
  Put16(g, uint16_t(size - 22));  // instruction length
  g.append(size_t(size - 22), '\0');
  g.push_back(1), g.push_back(1), g.push_back(1);  // on-curve flags
  g.push_back('\0');  // pad before coordinates would go (kept simple: x/y as flags say short)
  g.resize(size_t(size), '\0');
  return g;
}

// A composite glyph of the given components (word arguments, no scale).
inline std::string CompositeGlyph(const std::vector<int>& components) {
  std::string g;
  Put16(g, 0xFFFF);
  Put16(g, 0), Put16(g, 0), Put16(g, 100), Put16(g, 100);
  for (size_t i = 0; i < components.size(); ++i) {
    uint16_t flags = 0x0001 | (i + 1 < components.size() ? 0x0020 : 0);
    Put16(g, flags);
    Put16(g, uint16_t(components[i]));
    Put16(g, 0), Put16(g, 0);
  }
  return g;
}

}  // namespace vr::test
