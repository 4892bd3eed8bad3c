// TRichDocument: formatted text (paragraphs of runs with fonts, colours,
// styles and sizes, alignment, indents, tabs and pictures), read from and
// written as RTF.
//
// Text is the system's (CP936 widened to GB18030). A document is addressed
// by characters, as the rich-text objects count them: every character of a
// run is one (whatever its byte length), a picture is one, and the end of
// every paragraph but the last is one more.
//
// The reader takes outside bytes: groups nest at most kMaxRtfDepth deep,
// the input, pictures and tables are bounded, and anything it cannot read
// raises ERtfError. Groups it does not show (style sheet, document
// information, headers, "\*" destinations ...) are skipped to their closing
// brace exactly, binary data included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/TFont.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

VR_EXCEPTION(ERtfError, EReadError)

inline constexpr int kMaxRtfDepth = 256;                        // nested groups
inline constexpr size_t kMaxRtfBytes = size_t{64} << 20;        // one document
inline constexpr size_t kMaxRtfTableEntries = 4096;             // fonts, colours
inline constexpr int kDefaultRtfSize = 24;                      // half points (12 pt)
inline constexpr int kDefaultRtfTab = 720;                      // twips between default tab stops

struct TRichFontEntry {
  AnsiString Name;
  uint8_t Charset = DEFAULT_CHARSET;
  bool operator==(const TRichFontEntry&) const = default;
};

struct TRichCharFormat {
  int FontIndex = 0;                 // into TRichDocument::Fonts
  int SizeHalfPoints = kDefaultRtfSize;
  TFontStyles Style = 0;
  int ColorIndex = 0;                // into TRichDocument::Colors; 0 or a missing entry: black
  bool operator==(const TRichCharFormat&) const = default;
};

// A picture as the document carries it: its RTF kind word and its bytes.
struct TRichPicture {
  std::string Kind = "pngblip";      // pngblip, jpegblip, emfblip, wmetafile8, dibitmap0 ...
  std::string Data;
  int PicW = 0, PicH = 0;            // the picture's own size (pixels, or hundredths of a mm for metafiles)
  int WidthGoal = 0, HeightGoal = 0; // wanted size in twips; 0: not given
  int ScaleX = 100, ScaleY = 100;    // percent
  bool operator==(const TRichPicture&) const = default;
};

// Characters of one format, or (Picture >= 0) one picture. A tab is '\t',
// a line break inside a paragraph '\v'.
struct TRichRun {
  AnsiString Text;
  TRichCharFormat Format;
  int Picture = -1;                  // into TRichDocument::Pictures
  bool operator==(const TRichRun&) const = default;
};

enum TRichAlignment : uint8_t { raLeft, raCenter, raRight, raJustify };

struct TRichParagraph {
  TRichAlignment Alignment = raLeft;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;  // twips; FirstIndent from LeftIndent
  std::vector<int> Tabs;                                  // twips from the left edge, ascending
  std::vector<TRichRun> Runs;
  // The format of the paragraph's end (and of an empty paragraph's height).
  TRichCharFormat EndFormat;
  bool operator==(const TRichParagraph&) const = default;
};

class TRichDocument {
 public:
  std::vector<TRichFontEntry> Fonts;
  std::vector<TColor> Colors;        // clNone: the automatic colour
  std::vector<TRichPicture> Pictures;
  std::vector<TRichParagraph> Paragraphs{1};

  bool operator==(const TRichDocument&) const = default;

  // No characters and no pictures.
  bool Empty() const;
  int CharCount() const;
  // The plain text: paragraphs joined by `paragraphBreak`, a picture as a
  // blank, line breaks inside paragraphs as `paragraphBreak` too.
  AnsiString Text(const AnsiString& paragraphBreak = "\r\n") const;
  // The characters [from, to) as a document of their own, with the same
  // tables. A range that begins inside a paragraph continues its lines: its
  // first line takes no first-line indent.
  TRichDocument Range(int from, int to) const;
  // Replaces `count` characters at `from` by text in the format of the
  // character at `from` (of the one before it at the end). '\r' or "\r\n"
  // in the text starts a new paragraph.
  void Replace(int from, int count, const AnsiString& text);
  void Delete(int from, int count) { Replace(from, count, AnsiString()); }
  // The format of the character at `index` (the paragraph end's at an end).
  TRichCharFormat FormatAt(int index) const;
  // A document of plain text lines in one font.
  static TRichDocument FromText(const AnsiString& text, const TFont& font);
  // The font of a format, in points; the colour resolved (automatic: black).
  TFont FontOf(const TRichCharFormat& format) const;
  // The font-table index of a face, added when missing.
  int FontIndexOf(const AnsiString& name, uint8_t charset);
  // The colour-table index of a colour, added when missing (0 is automatic).
  int ColorIndexOf(TColor color);

 private:
  // Appends `other`'s paragraphs (same tables), its first joining the last.
  void AppendJoined(TRichDocument&& other);
};

// Reads an RTF document. The bytes are the document's group and may go on
// after it; `groupEnd` receives the position just after its closing brace.
// ERtfError for bytes that are not RTF, a group that does not close, or a
// limit passed.
TRichDocument ReadRtf(std::string_view bytes, size_t* groupEnd = nullptr);
// The position just after the closing brace of the group that starts at
// bytes[0] ('{'), honouring escapes and binary data; npos when it does not
// close within the bytes or nests too deep.
size_t FindRtfGroupEnd(std::string_view bytes);
// The document as RTF (code page 936, Unicode escapes with ASCII fallbacks).
std::string WriteRtf(const TRichDocument& doc);

// A text of the system in RTF: ASCII with "\", "{" and "}" escaped, control
// bytes as \'hh, other characters as \uN? escapes.
std::string RtfText(const AnsiString& text);

}  // namespace vr
