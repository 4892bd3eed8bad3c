// TTrueTypeSubset: glyph closure, renumbering and the rebuilt tables.
#include "output/pdf/TTrueTypeSubset.h"

#include "output/QPDFPostScript.h"
#include "output/THashStr.h"
#include "output/TFontFile.h"
#include "output/pdf/TTrueTypeReader.h"

namespace vr {

namespace {

// Builds a smaller TrueType font that holds the glyphs of the given character codes. Build gathers
// those glyphs and the components their composites refer to in a map keyed by source glyph number;
// a glyph's position in that map is its new number, on which the rebuilt tables rely. The Reader
// serves as both source and output: each table loaded replaces its buffer, so values needed later
// are copied out first, and at the end the buffer holds the finished font. Codes must come in
// ascending order.
constexpr uint32_t kCmap = TableTag("cmap");
constexpr uint32_t kCvt = TableTag("cvt ");
constexpr uint32_t kFpgm = TableTag("fpgm");
constexpr uint32_t kGlyf = TableTag("glyf");
constexpr uint32_t kHead = TableTag("head");
constexpr uint32_t kHhea = TableTag("hhea");
constexpr uint32_t kHmtx = TableTag("hmtx");
constexpr uint32_t kLoca = TableTag("loca");
constexpr uint32_t kMaxp = TableTag("maxp");
constexpr uint32_t kName = TableTag("name");
constexpr uint32_t kOs2 = TableTag("OS/2");
constexpr uint32_t kPost = TableTag("post");
constexpr uint32_t kPrep = TableTag("prep");

constexpr int kHheaNumberOfHMetrics = 34;
constexpr int kHeadIndexToLocFormat = 50;
constexpr int kMaxpNumGlyphs = 4;
constexpr uint32_t kSfntVersion = 0x00010000;
constexpr uint32_t kPostFormat2 = 0x00020000;
constexpr int kFirstPostStringIndex = 258;
const char kNotRead[] = "-";  // a kept glyph whose data is still to be read

// Composite glyph flags.
constexpr uint16_t kArg1And2AreWords = 0x0001;
constexpr uint16_t kWeHaveAScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kWeHaveAnXAndYScale = 0x0040;
constexpr uint16_t kWeHaveATwoByTwo = 0x0080;

// Reading past the end gives 0, and Put16 there changes nothing, so damaged or cut-off tables need
// no checks of their own at the call sites.
uint16_t Get16(const std::string& s, size_t at) {
  if (at + 2 > s.size()) return 0;
  return uint16_t((uint8_t(s[at]) << 8) | uint8_t(s[at + 1]));
}
void Put16(std::string& s, size_t at, uint16_t v) {
  if (at + 2 > s.size()) return;
  s[at] = char(v >> 8);
  s[at + 1] = char(v);
}
void Append16(std::string& s, uint16_t v) {
  s.push_back(char(v >> 8));
  s.push_back(char(v));
}
void Append32(std::string& s, uint32_t v) {
  Append16(s, uint16_t(v >> 16));
  Append16(s, uint16_t(v));
}

// The first field is the signed contour count; its top bit is set when it is negative, which marks
// a composite.
bool IsComposite(const std::string& data) { return data.size() >= 2 && (Get16(data, 0) & 0x8000); }

// Calls visit(position of the glyphIndex field, glyphIndex) for every
// component record of a composite glyph, stopping at the end of the data.
template <typename Visit>
void ForEachComponent(const std::string& data, Visit visit) {
  // Records vary in length with their flags: with word arguments and a single scale one takes 4 +
  // 4 + 2 = 10 bytes, so the next would start at 20.
  size_t at = 10;  // numberOfContours and the bounding box
  for (;;) {
    if (at + 4 > data.size()) return;
    uint16_t flags = Get16(data, at);
    visit(at + 2, Get16(data, at + 2));
    at += 4;
    at += (flags & kArg1And2AreWords) ? 4 : 2;
    if (flags & kWeHaveAScale) at += 2;
    else if (flags & kWeHaveAnXAndYScale) at += 4;
    else if (flags & kWeHaveATwoByTwo) at += 8;
    if (!(flags & kMoreComponents)) return;
  }
}

// Gives 1 for n below 2. With Log2 it yields the binary-search fields of 'cmap' and of the table
// directory.
int LargestPowerOfTwoAtMost(int n) {
  int p = 1;
  while (p * 2 <= n) p *= 2;
  return p;
}
int Log2(int p) {
  int e = 0;
  while ((1 << (e + 1)) <= p) ++e;
  return e;
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. A last partial word counts
// as if filled with zeros, which matches the padding added at assembly: a lone byte 0x12 counts as
// 0x12000000.
uint32_t CheckSum(const std::string& table) {
  uint32_t sum = 0;
  size_t n = table.size();
  for (size_t i = 0; i < n; i += 4) {
    uint32_t word = 0;
    for (size_t j = 0; j < 4; ++j) word = (word << 8) | (i + j < n ? uint8_t(table[i + j]) : 0);
    sum += word;
  }
  return sum;
}

}  // namespace

// Without 'hhea', 'head' or 'loca' the Reader is left with an empty buffer; other source tables
// that do not load are left out of the font.
void TTrueTypeSubset::Build(TTrueTypeReader& Reader, const THashInt& CharacterMap, const std::vector<int>& Codes,
                            const AnsiString& FontName) {
  // 1. Source values.
  if (!Reader.LoadTable(kHhea)) return Reader.SetTableData({});
  Reader.Seek(kHheaNumberOfHMetrics);
  const int numberOfHMetrics = Reader.ReadUInt16();
  if (!Reader.LoadTable(kHead)) return Reader.SetTableData({});
  Reader.Seek(kHeadIndexToLocFormat);
  const int sourceLocFormat = Reader.ReadUInt16();
  if (!Reader.LoadTable(kLoca)) return Reader.SetTableData({});
  // The number of offsets comes from the size of 'loca'. Format 0 stores half the byte offset in
  // 16 bits, so a stored 100 means byte 200; any other format is read as 32-bit offsets.
  std::vector<uint32_t> offsets(size_t(sourceLocFormat == 0 ? Reader.Size() / 2 : Reader.Size() / 4));
  for (auto& o : offsets) o = sourceLocFormat == 0 ? uint32_t(Reader.ReadUInt16()) * 2 : Reader.ReadUInt32();
  // Glyphs outside the offsets array (damaged fonts) are kept without data.
  auto glyphData = [&](int g) -> std::string {
    // A glyph's length is the distance to the next offset, so entry g + 1 must exist; equal
    // offsets mean a glyph without an outline, such as a space.
    if (g < 0 || size_t(g) + 1 >= offsets.size() || offsets[g + 1] <= offsets[g]) return {};
    return Reader.ReadGlyphData(offsets[g], offsets[g + 1] - offsets[g]);
  };

  // 2. Seed. The source's glyph 0 (.notdef) is always kept, so that it stays
  // glyph 0 of the subset: readers take glyph 0 as "missing", and the
  // character with the lowest glyph would otherwise draw as nothing.
  THashStr kept;
  THashInt firstCode;
  kept.SetValue(0, kNotRead);
  for (int code : Codes) {
    int g = CharacterMap.GetValue(code);
    // Several codes may share a glyph; the first one, the lowest as Codes ascend, gives the glyph
    // its name in 'post'.
    if (firstCode.GetValue(g) == 0) firstCode.SetValue(g, code);
    if (g != 0 && kept.IndexOf(g) < 0) kept.SetValue(g, kNotRead);
  }

  // 3. Closure over composite glyphs.
  for (bool grew = true; grew;) {
    // Adding a component with a lower number than the current glyph shifts the positions, and the
    // scan passes it by. Passes therefore repeat until one adds nothing.
    grew = false;
    for (int i = 0; i < kept.Count(); ++i) {
      if (kept.ValueAt(i) != kNotRead) continue;
      const int g = kept.Keys(i);
      std::string data = glyphData(g);
      // The data is stored before its components are visited, so a composite that refers to
      // itself, directly or in a circle, finds its glyphs already read and the closure ends. The
      // walk uses the local copy, as adding to kept may move its entries.
      kept.SetValue(g, data);
      if (!IsComposite(data)) continue;
      ForEachComponent(data, [&](size_t, uint16_t component) {
        int at = kept.IndexOf(component);
        if (at < 0 || kept.ValueAt(at).empty()) {
          if (at < 0 || kept.ValueAt(at) != kNotRead) {
            kept.SetValue(component, kNotRead);
            grew = true;
          }
        }
      });
    }
  }
  // A glyph that came back empty but was marked again by a composite holds
  // no outline: it stays kept with empty data.
  for (int i = 0; i < kept.Count(); ++i)
    if (kept.ValueAt(i) == kNotRead) kept.SetValue(kept.Keys(i), "");
  // From here on no glyph may be added, since that would shift the numbers after it. Kept source
  // glyphs 0, 36, 40 and 41 become 0, 1, 2 and 3.
  const int glyphCount = kept.Count();

  // 4. Renumber components.
  for (int i = 0; i < glyphCount; ++i) {
    const std::string& data = kept.ValueAt(i);
    if (!IsComposite(data)) continue;
    // Only the two-byte glyph numbers change, so the record lengths stay as they were, and storing
    // under the same key leaves the positions alone.
    std::string patched = data;
    ForEachComponent(data, [&](size_t at, uint16_t component) {
      Put16(patched, at, uint16_t(std::max(0, kept.IndexOf(component))));
    });
    kept.SetValue(kept.Keys(i), std::move(patched));
  }

  THashStr tables;

  // 5. 'glyf'.
  std::string glyf;
  std::vector<uint32_t> newOffsets;
  // One offset more than there are glyphs, so that the last glyph has an end as well; an empty
  // glyph gets two equal offsets.
  newOffsets.reserve(size_t(glyphCount) + 1);
  for (int i = 0; i < glyphCount; ++i) {
    newOffsets.push_back(uint32_t(glyf.size()));
    glyf += kept.ValueAt(i);
    // Every glyph starts at an even offset, because the short 'loca' stores offsets halved and
    // would lose an odd byte.
    if (glyf.size() % 2) glyf.push_back('\0');
  }
  newOffsets.push_back(uint32_t(glyf.size()));

  // 6. 'loca'.
  const bool longLoca = glyf.size() >= kLongLocaThreshold;
  std::string loca;
  for (uint32_t o : newOffsets) {
    if (longLoca) Append32(loca, o);
    else Append16(loca, uint16_t(o / 2));
  }
  // The tags are ASCII, so they stay positive as int32_t and the signed key order is the tag order
  // the directory needs.
  tables.SetValue(int32_t(kGlyf), std::move(glyf));
  tables.SetValue(int32_t(kLoca), std::move(loca));

  // 7. 'cmap': the 16-bit subtable with one segment per run of consecutive
  // codes, then the final one; characters past U+FFFF, which it cannot hold,
  // go into a full-Unicode subtable (format 12) that follows it.
  {
    const auto bmpEnd = std::lower_bound(Codes.begin(), Codes.end(), 0x10000);
    const std::vector<int> bmp(Codes.begin(), bmpEnd);
    const bool full = bmpEnd != Codes.end();
    auto glyphOf = [&](int code) { return uint32_t(std::max(0, kept.IndexOf(CharacterMap.GetValue(code)))); };
    // Codes 65, 66, 67 and 97 give the runs [0, 2] and [3, 3]. With the final segment segCount is
    // 3, power is 2, and the subtable takes 16 + 24 + 8 = 48 bytes.
    std::vector<std::pair<size_t, size_t>> runs;  // [first, last] positions in bmp
    for (size_t k = 0; k < bmp.size(); ++k) {
      if (k > 0 && bmp[k] == bmp[k - 1] + 1) runs.back().second = k;
      else runs.push_back({k, k});
    }
    const int segCount = int(runs.size()) + 1;
    const int power = LargestPowerOfTwoAtMost(segCount);
    const uint16_t format4Length = uint16_t(16 + 8 * segCount + 2 * bmp.size());
    std::string cmap;
    Append16(cmap, 0);
    Append16(cmap, full ? 2 : 1);
    Append16(cmap, 3);
    Append16(cmap, 1);
    // Subtable offsets count from the start of 'cmap': a 4-byte header plus 8 bytes for each
    // encoding record, so 12 with one record and 20 with two.
    Append32(cmap, full ? 20 : 12);
    if (full) {
      Append16(cmap, 3);
      Append16(cmap, 10);
      Append32(cmap, 20 + format4Length);
    }
    Append16(cmap, 4);
    Append16(cmap, format4Length);
    Append16(cmap, 0);
    Append16(cmap, uint16_t(2 * segCount));
    Append16(cmap, uint16_t(2 * power));
    Append16(cmap, uint16_t(Log2(power)));
    Append16(cmap, uint16_t(2 * segCount - 2 * power));
    for (auto& r : runs) Append16(cmap, uint16_t(bmp[r.second]));
    Append16(cmap, 0xFFFF);
    Append16(cmap, 0);
    for (auto& r : runs) Append16(cmap, uint16_t(bmp[r.first]));
    Append16(cmap, 0xFFFF);
    // With delta 0 the glyph array holds final glyph numbers. The closing segment's delta of 1
    // takes 0xFFFF to 0x10000, which is glyph 0 in 16 bits.
    for (size_t s = 0; s < runs.size(); ++s) Append16(cmap, 0);
    Append16(cmap, 1);
    // Each value is the byte distance from its own place in this array to the run's first entry in
    // the glyph array that follows. For the second of 3 segments, with its run starting at
    // position 3, that is 2 * (3 - 1 + 3) = 10.
    for (size_t s = 0; s < runs.size(); ++s) Append16(cmap, uint16_t(2 * (segCount - int(s) + int(runs[s].first))));
    Append16(cmap, 0);
    for (int code : bmp) Append16(cmap, uint16_t(glyphOf(code)));
    if (full) {
      // One group per character: format, reserved, length, language, count.
      Append16(cmap, 12);
      Append16(cmap, 0);
      // The groups cover all codes, those below 0x10000 too, as a reader that picks the full map
      // (ReadCharacterMap does) need not look at the 16-bit one.
      Append32(cmap, uint32_t(16 + 12 * Codes.size()));
      Append32(cmap, 0);
      Append32(cmap, uint32_t(Codes.size()));
      for (int code : Codes) {
        Append32(cmap, uint32_t(code));
        Append32(cmap, uint32_t(code));
        Append32(cmap, glyphOf(code));
      }
    }
    tables.SetValue(int32_t(kCmap), std::move(cmap));
  }

  // 8. 'maxp'.
  if (Reader.LoadTable(kMaxp)) {
    std::string maxp = Reader.TableData();
    // The other limits in 'maxp' are maxima over the whole source font and so still hold for a
    // part of it.
    Put16(maxp, kMaxpNumGlyphs, uint16_t(glyphCount));
    tables.SetValue(int32_t(kMaxp), std::move(maxp));
  }

  // 9. 'head'.
  if (Reader.LoadTable(kHead)) {
    std::string head = Reader.TableData();
    // Must agree with the offset width chosen for 'loca', or every glyph would be looked up in the
    // wrong place.
    Put16(head, kHeadIndexToLocFormat, longLoca ? 1 : 0);
    tables.SetValue(int32_t(kHead), std::move(head));
  }

  // 10. 'hmtx'.
  int newHMetrics = 0;
  if (Reader.LoadTable(kHmtx)) {
    std::string hmtx;
    const std::string& src = Reader.TableData();
    bool shortStarted = false;
    for (int i = 0; i < glyphCount; ++i) {
      const int g = kept.Keys(i);
      // Glyphs from numberOfHMetrics on have only a side bearing and share the last advance. Since
      // kept ascends, they all come after the glyphs with full metrics, in the subset as well.
      if (g < numberOfHMetrics) {
        Append16(hmtx, Get16(src, 4 * size_t(g)));
        Append16(hmtx, Get16(src, 4 * size_t(g) + 2));
        ++newHMetrics;
      } else {
        // The bearings follow the 4-byte metrics: 4 * n + 2 * (g - n) is 2 * n + 2 * g. With n =
        // 100, glyph 120 has its bearing at byte 440.
        const uint16_t lsb = Get16(src, 2 * size_t(numberOfHMetrics) + 2 * size_t(g));
        if (!shortStarted) {
          // The first such glyph is written as a full metric carrying the shared advance, so that
          // the bare bearings after it inherit the right width.
          Append16(hmtx, numberOfHMetrics > 0 ? Get16(src, 4 * size_t(numberOfHMetrics - 1)) : 0);
          ++newHMetrics;
          shortStarted = true;
        }
        Append16(hmtx, lsb);
      }
    }
    tables.SetValue(int32_t(kHmtx), std::move(hmtx));
  }

  // 11. 'hhea'.
  if (Reader.LoadTable(kHhea)) {
    const std::string& src = Reader.TableData();
    std::string hhea = src.substr(0, kHheaNumberOfHMetrics);
    hhea.resize(kHheaNumberOfHMetrics, '\0');
    // Needs the count made while writing 'hmtx', so 'hhea' comes after it.
    Append16(hhea, uint16_t(newHMetrics));
    if (src.size() > 36) hhea += src.substr(36);
    tables.SetValue(int32_t(kHhea), std::move(hhea));
  }

  // 'OS/2' as in the source: font validators refuse a font without it.
  if (Reader.LoadTable(kOs2)) tables.SetValue(int32_t(kOs2), Reader.TableData());

  // 12. 'name'.
  {
    const uint16_t L = uint16_t(FontName.size());
    Reader.SetTableData({});
    Reader.WriteUInt16(0);
    Reader.WriteUInt16(5);
    // The strings start after the 6-byte header and five 12-byte records.
    Reader.WriteUInt16(66);
    // Offsets skip the L + 18 bytes of 8-bit strings written first and point at the UTF-16 ones.
    // With L = 5 the font name is 10 bytes at 23 and "Regular" 14 bytes at 33.
    const uint16_t records[5][3] = {{1, uint16_t(2 * L), uint16_t(L + 18)},
                                    {2, 14, uint16_t(3 * L + 18)},
                                    {3, uint16_t(2 * L), uint16_t(L + 18)},
                                    {4, uint16_t(2 * L), uint16_t(L + 18)},
                                    {6, uint16_t(2 * L), uint16_t(L + 18)}};
    for (auto& r : records) {
      Reader.WriteUInt16(3);
      Reader.WriteUInt16(0);
      Reader.WriteUInt16(0x0409);
      Reader.WriteUInt16(r[0]);
      Reader.WriteUInt16(r[1]);
      Reader.WriteUInt16(r[2]);
    }
    Reader.WriteBytes(FontName);
    Reader.WriteBytes("Regular");
    Reader.WriteBytes("Version 1.0");
    Reader.WriteUtf16(FontName);
    Reader.WriteUtf16("Regular");
    Reader.WriteUtf16("Version 1.0");
    tables.SetValue(int32_t(kName), Reader.TableData());
  }

  // 13. 'post', format 2.0.
  {
    std::string post;
    Append32(post, kPostFormat2);
    for (int i = 0; i < 7; ++i) Append32(post, 0);  // italicAngle to maxMemType1: 28 bytes
    Append16(post, uint16_t(glyphCount));
    std::string names;
    int nextIndex = kFirstPostStringIndex;
    for (int i = 0; i < glyphCount; ++i) {
      const int c = firstCode.GetValue(kept.Keys(i));
      // Index 0 stays for a glyph that no code maps to, such as one kept only as a component.
      int index = 0;
      if (c != 0) {
        index = MacGlyphIndexOf(c);
        if (index == 0) {
          index = nextIndex++;
          AnsiString name = GlyphNameOf(c);
          // Names carry no index of their own: a reader finds them by counting from 258, so they
          // must be appended in the order the indexes are given out.
          names.push_back(char(uint8_t(name.size())));
          names += name;
        }
      }
      Append16(post, uint16_t(index));
    }
    tables.SetValue(int32_t(kPost), post + names);
  }

  // 14. Hinting tables, as in the source.
  for (uint32_t tag : {kCvt, kFpgm, kPrep})
    if (Reader.LoadTable(tag)) tables.SetValue(int32_t(tag), Reader.TableData());

  // 15. Assembly, tables in ascending tag order.
  const int numTables = tables.Count();
  // With 13 tables power is 8, which gives the search fields 128, 3 and 80.
  const int power = LargestPowerOfTwoAtMost(numTables);
  std::string font;
  Append32(font, kSfntVersion);
  Append16(font, uint16_t(numTables));
  Append16(font, uint16_t(16 * power));
  Append16(font, uint16_t(Log2(power)));
  Append16(font, uint16_t(16 * numTables - 16 * power));
  uint32_t offset = 12 + 16 * uint32_t(numTables);
  for (int i = 0; i < numTables; ++i) {
    const std::string& t = tables.ValueAt(i);
    Append32(font, uint32_t(tables.Keys(i)));
    Append32(font, CheckSum(t));
    Append32(font, offset);
    Append32(font, uint32_t(t.size()));
    // The directory records the true length, while the offset moves on by the length rounded up to
    // a multiple of 4, so 13 bytes take 16. The loop below must pad the same way or the offsets
    // would miss their tables.
    offset += uint32_t((t.size() + 3) & ~size_t(3));
  }
  for (int i = 0; i < numTables; ++i) {
    font += tables.ValueAt(i);
    font.resize((font.size() + 3) & ~size_t(3), '\0');
  }
  Reader.SetTableData(std::move(font));
}

}  // namespace vr
