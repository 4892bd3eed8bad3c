// TBidi: the order in which a line of text is drawn.
//
// A line holding characters of a right-to-left script (Hebrew, Arabic) is
// drawn in visual order by the Unicode bidirectional algorithm (GNU
// FriBidi): right-to-left runs run from right to left, numbers and Latin
// words inside them keep their own order. The paragraph direction is
// left-to-right unless the text object reads right-to-left (its
// RTLReading flag, the canvas's ETO_RTLREADING). Arabic letters take their
// joined forms (the presentation forms), and brackets in right-to-left runs
// their mirrored glyphs. Lines without right-to-left characters are left as
// they are, at no cost beyond one look at their characters.
//
// The text metrics service applies this to every layout it makes, so the
// screen, the printer, the PDF writer and the picture exports draw alike,
// and widths are measured from the very forms drawn.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vr {

// True when a character is of a right-to-left bidirectional class.
bool IsRightToLeftCharacter(char32_t code);
// True when any of the characters is.
bool HasRightToLeft(const char32_t* codes, size_t count);

struct TVisualOrder {
  // Visual[k]: the logical index of the character drawn k-th from the left.
  std::vector<int> Visual;
  // Drawn[i]: the character drawn for logical character i (its joined or
  // mirrored form, else itself).
  std::vector<char32_t> Drawn;
};

// The visual order of one line in logical order.
TVisualOrder VisualOrder(const char32_t* codes, size_t count, bool rightToLeftReading);

// A line of UTF-16 text in the order it is drawn from left to right, in
// the forms drawn; a line without right-to-left characters is returned as
// it is. (For writers that place a line's characters one after the other
// in a font of their own, such as the PDF writer's metafile pictures.)
std::u16string VisualUtf16(const std::u16string& text, bool rightToLeftReading);

// The letter that a joined form drawn by VisualOrder stands for (an Arabic
// presentation form gives its letter); any other character is itself. A
// PDF names its glyphs' text by it, so a reader copies letters, not forms.
char32_t LetterOfDrawnForm(char32_t drawn);

}  // namespace vr
