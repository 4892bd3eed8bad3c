// TPdfPage: the content stream of one page. Page units are PDF units with
// the origin at the top-left corner and y growing downward: every content
// starts with the matrix that flips the page. Drawing operators are appended
// at once; text is collected as words and written above the graphics when
// the document is finished.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "output/TPdfStream.h"

namespace vr {

class TPdfPage : public TPdfStream {
 public:
  VR_CLASS_NAME(TPdfPage)
  TPdfPage(int width, int height);
  ~TPdfPage() override;

  // Colours are 0x00BBGGRR or system colours (resolved to their current
  // RGB); an operator is written only on a change.
  void SetFillColor(int32_t color);
  void SetStrokeColor(int32_t color);
  // Collects text (UTF-16) at its top-left corner, in hundredths of a page
  // unit, in the context's current font, size and colour.
  void AddWord(const std::u16string& text, int x, int y);
  // Graphics-state text to replay between text blocks.
  void AddWordState(const AnsiString& text);

  std::vector<std::unique_ptr<TObject>> Words;  // TPdfWord and TPdfWordState, in order
  int32_t LastFill = 0;    // last fill colour written (RGB)
  int32_t LastStroke = 0;  // last stroke colour written (RGB)
  int Width;
  int Height;
};

}  // namespace vr
