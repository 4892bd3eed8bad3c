// TRichLayout: the lines of a formatted-text document at a width, measured
// by the text metrics service alone, and their drawing on a canvas.
//
// Measuring, fitting a character range into a height and drawing all work
// from the same lines, so the screen, the printer and every export break a
// document alike. Positions are pixels at 96 per inch from the top-left
// corner of the text's rectangle.
#pragma once

#include <vector>

#include "platform/graphics/TRichDocument.h"

namespace vr {

class TCanvas;

// A piece of one run on one line: characters [ByteFrom, ByteTo) of the run,
// or its picture; CharX holds each character's left edge and, last, the
// piece's right edge. A paragraph's marker (Run -1) is a piece of its own
// whose text is Marker, in MarkerFormat.
struct TRichLineItem {
  int Paragraph = 0, Run = 0;
  size_t ByteFrom = 0, ByteTo = 0;
  std::vector<double> CharX;
  int Ascent = 0;      // of the run's font (a picture: its height)
  int Baseline = 0;    // from the line's top
  int Cell = -1;       // the table cell it lies in, -1 outside tables
  AnsiString Marker;
  TRichCharFormat MarkerFormat;
};

// A rule of a table's frame: the rectangle it fills, from the line's top-left.
struct TRichRule {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  TColor Color = 0;
};

// A line of text, or a whole table row (its cells side by side, each with
// its own lines, and its frame's rules): a row is never split.
struct TRichLine {
  int FirstChar = 0;   // document index of the line's first character
  int Chars = 0;       // characters on the line, its paragraph mark included
  int Top = 0, Height = 0, Ascent = 0;
  std::vector<TRichLineItem> Items;
  std::vector<TRichRule> Rules;
};

class TRichLayout {
 public:
  TRichLayout(const TRichDocument& doc, int width);

  const std::vector<TRichLine>& Lines() const { return lines_; }
  // The height that the characters from `firstChar` need (0 for an empty
  // document).
  int HeightFrom(int firstChar) const;
  // The format-range step: of the lines from the one that starts at
  // `firstChar`, those that fit whole into `height`; the answer is the first
  // character that did not fit (the document's character count when all
  // did, `firstChar` when not one line did).
  int FitRange(int firstChar, int height) const;
  // Draws the lines FitRange(firstChar, height) takes at (left, top).
  void Draw(TCanvas& canvas, int left, int top, int firstChar, int height) const;

 private:
  // The index of the first line that starts at or after `firstChar`.
  size_t LineAt(int firstChar) const;
  // Lays paragraph `index` into `out` between x `left` and `left + width`.
  void LayParagraph(int index, double left, double width, int& charPos, int& y, std::vector<TRichLine>& out);
  // Lays the row of paragraphs [from, to) as one line; returns `to`.
  void LayRow(size_t from, size_t to, int& charPos, int& y);

  const TRichDocument& doc_;
  int width_;
  std::vector<AnsiString> markers_;
  std::vector<TRichLine> lines_;
  bool ruledBottom_ = false;  // the last line laid is a row with a rule at its bottom
};

// The size in pixels of a document's picture.
void RichPictureSize(const TRichPicture& picture, int& width, int& height);

}  // namespace vr
