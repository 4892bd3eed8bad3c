// The designer's services as the engine and its objects call them. The
// designer installs its form (CurDesigner) and its editor hooks when it
// starts; in the viewer and batch builds none is installed, CurDesigner stays
// none and every hook is empty, so each call is skipped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;
class TvrObject;

// The open designer form, as the objects call it.
class TvrReportDesigner {
 public:
  virtual ~TvrReportDesigner() = default;
  virtual void BeforeChange() = 0;
  virtual void AfterChange() = 0;
  virtual void RedrawPage() = 0;
  virtual void SetModified(bool value) = 0;
  virtual int SelectedCount() = 0;
  // Asks for the display format; false on Cancel.
  virtual bool EditFormat(int32_t& formatCode, AnsiString& formatText) = 0;
};

// A designer menu, as the objects fill it.
class TvrPopupMenu {
 public:
  virtual ~TvrPopupMenu() = default;
  virtual void AddSeparator() = 0;
  virtual void AddCommand(const AnsiString& caption, std::function<void()> onClick) = 0;
  virtual void AddCheck(const AnsiString& caption, bool checked, bool enabled,
                        std::function<void(bool checked)> onClick) = 0;
};

// Editor hooks: each edits the object modally and changes it only on OK.
using TvrViewEditorHook = std::function<void(TvrView* view)>;

struct TvrDesignerHooks {
  TvrReportDesigner* CurDesigner = nullptr;  // none when no designer is open
  TvrViewEditorHook MemoEditor;              // text editor (Memo, ShowEditor)
  TvrViewEditorHook TagEditor;
  TvrViewEditorHook RestrictionsEditor;
  TvrViewEditorHook FontEditor;
  TvrViewEditorHook HighlightEditor;
  TvrViewEditorHook ReportLinkEditor;
  TvrViewEditorHook SubmitEditor;
};

TvrDesignerHooks& DesignerHooks();

}  // namespace vr
