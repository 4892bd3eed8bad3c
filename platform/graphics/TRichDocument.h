// TRichDocument: formatted text (paragraphs of runs with fonts, colours,
// styles and sizes, alignment, indents, tabs and pictures), read from and
// written as RTF.
//
// Text is the system's (CP936 widened to GB18030). A document is addressed
// by characters, as the rich-text objects count them: every character of a
// run is one (whatever its byte length), a picture is one, and the end of
// every paragraph but the last is one more.
//
// Paragraphs may carry a numbering (a bullet, a number, or a marker text as
// the producer wrote it) drawn before their first line, and may lie in a
// cell of a table row: a row is a run of consecutive paragraphs with the
// same Row, each cell's last paragraph ending at the cell's mark. Neither
// the markers nor the rows add characters beyond the paragraph marks.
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

// How a paragraph is numbered.
enum TRichNumberStyle : uint8_t {
  rnNone,
  rnBullet,       // Text is the bullet character
  rnDecimal,      // 1 2 3
  rnLowerLetter,  // a b c ... z aa ab
  rnUpperLetter,
  rnLowerRoman,   // i ii iii
  rnUpperRoman,
  rnText,         // Text is the whole marker, as the producer wrote it
};
inline constexpr int kMaxRichListLevel = 8;     // levels 0..8
inline constexpr int kMaxRichNumberStart = 32767;

struct TRichNumbering {
  TRichNumberStyle Style = rnNone;
  int Start = 1;         // the number of a list's first paragraph
  int Level = 0;         // 0..kMaxRichListLevel
  // 0: a paragraph continues the numbering of the paragraph before it when
  // that has the same numbering, else starts again. Above 0: a list whose
  // paragraphs count together wherever they stand, each level on its own
  // (a paragraph restarts the levels below its own).
  int List = 0;
  int Indent = 0;        // twips: the least room from the marker's start to the text
  AnsiString Text;       // the bullet, or the whole marker (rnText)
  AnsiString Before, After;  // around a number: "(" and ")" in "(1)"
  int FontIndex = -1;    // the marker's font; -1: the format of the paragraph's first character
  bool operator==(const TRichNumbering&) const = default;
};

// The frame sides of a table cell.
enum : uint8_t { rbLeft = 1, rbTop = 2, rbRight = 4, rbBottom = 8 };

struct TRichCell {
  int Right = 0;             // twips: the cell's right edge, from the row's origin
  uint8_t Borders = 0;       // rb* sides drawn
  int BorderWidth = 15;      // twips
  int BorderColor = 0;       // into TRichDocument::Colors
  bool operator==(const TRichCell&) const = default;
};

struct TRichRow {
  int Left = 0;              // twips: the first cell's left edge
  int Gap = 0;               // twips: half the room between the text of two cells
  int MinHeight = 0;         // twips: the row's least height (0: its text's)
  TRichAlignment Alignment = raLeft;  // of the row between the margins
  std::vector<TRichCell> Cells;
  bool operator==(const TRichRow&) const = default;
};
inline constexpr size_t kMaxRichRowCells = 64;

struct TRichParagraph {
  TRichAlignment Alignment = raLeft;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0;  // twips; FirstIndent from LeftIndent
  std::vector<int> Tabs;                                  // twips from the left edge, ascending
  std::vector<TRichRun> Runs;
  // The format of the paragraph's end (and of an empty paragraph's height).
  TRichCharFormat EndFormat;
  TRichNumbering Numbering;
  int Row = -1;                                           // into TRichDocument::Rows; -1: not in a table
  int Cell = 0;                                           // the cell of the row
  bool operator==(const TRichParagraph&) const = default;
};

class TRichDocument {
 public:
  std::vector<TRichFontEntry> Fonts;
  std::vector<TColor> Colors;        // clNone: the automatic colour
  std::vector<TRichPicture> Pictures;
  std::vector<TRichRow> Rows;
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
  // The same characters as a part printed on its own: every marker shown
  // as the text it has in the whole document, so the part numbers its
  // paragraphs as the whole did.
  TRichDocument Part(int from, int to) const;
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
  // The marker of every paragraph ("" for those not numbered), numbers
  // counted as the paragraphs' numberings say.
  std::vector<AnsiString> Markers() const;
  // The row of a paragraph, or null.
  const TRichRow* RowOf(const TRichParagraph& p) const {
    return p.Row >= 0 && static_cast<size_t>(p.Row) < Rows.size() ? &Rows[static_cast<size_t>(p.Row)] : nullptr;
  }

 private:
  // Appends `other`'s paragraphs (same tables), its first joining the last.
  void AppendJoined(TRichDocument&& other);
  // Range; `origin` receives the index of each result paragraph's source.
  TRichDocument RangeOf(int from, int to, std::vector<int>* origin) const;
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

// A number as a numbering style writes it ("" for styles without numbers).
AnsiString RichNumberText(TRichNumberStyle style, int number);

// A text of the system in RTF: ASCII with "\", "{" and "}" escaped, control
// bytes as \'hh, other characters as \uN? escapes.
std::string RtfText(const AnsiString& text);

}  // namespace vr
