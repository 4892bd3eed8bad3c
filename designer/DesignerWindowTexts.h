// The texts the report designer window puts on its components at creation
// in place of whatever its layout holds: each component's caption or hint
// by string-table number, and the window's caption base (53080 "设计器").
//
// One hint has its own text: the preview button's number, 53090, is also
// the preview's message about printer paper in the one string table of the
// suite, so the button keeps "预览报表" rather than showing that message.
#pragma once

#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vr {

enum TDesignerTextKind { dtCaption, dtHint };

struct TDesignerText {
  const char* Component;  // the component's name
  TDesignerTextKind Kind;
  int Id;                    // its string-table number
  const char* OwnText = nullptr;  // CP936; given instead of the table's text
};

inline constexpr int kDesignerCaptionBaseText = 53080;

// Every component text, in the window's order of creation.
const std::vector<TDesignerText>& DesignerWindowTexts();
// The text of one component's caption or hint; empty when the window sets
// none for it.
AnsiString DesignerWindowText(const AnsiString& component, TDesignerTextKind kind);
// The window's caption base.
AnsiString DesignerCaptionBase();

}  // namespace vr
