// The editor dialogs behind the designer's object editor hooks. The
// library's binding fills them (ObjectEditorDialogs); the window and the
// grid table's design call them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;
class TvrMemoView;
struct TOstraReportLink;
struct THighlight;

// The editor dialogs behind the hooks that are filled when each dialog
// joins; an empty one is a missing editor, whose hook does nothing.
struct TDesignerEditorDialogs {
  std::function<void(TvrView*)> Picture, Tag, Band, CrossBand, Group;
  // The seven restriction boxes (bits 1 .. 64); true on OK.
  std::function<bool(uint16_t& restrictions)> Restrictions;
  // The highlight's condition, colours and style; true on OK.
  std::function<bool(AnsiString& condition, THighlight& highlight)> Highlight;
  std::function<bool(TOstraReportLink& link)> ReportLink;
  // Edits the object's submit settings; true when it changed them.
  std::function<bool(TvrMemoView& view)> Submit;
};
TDesignerEditorDialogs& DesignerEditorDialogs();

}  // namespace vr
