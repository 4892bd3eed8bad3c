// The designer's services as the engine and its objects call them. The
// designer installs its form (CurDesigner) and its editor hooks when it
// starts; in the viewer and batch builds none is installed, CurDesigner stays
// none and every hook is empty, so each call is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/TvrHostControl.h"
#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrView;
class TvrObject;

// The designer form, as the report opens it and the objects call it.
class TvrReportDesigner : public TvrHostedForm {
 public:
  ~TvrReportDesigner() override;
  // The flag the designer was created with (true: the modal designer).
  bool ConstructionFlag = false;
  // True shows the window-level controls of the modal designer; false
  // hides them for the designer embedded in a host control.
  virtual void SetModalMode(bool modal) = 0;
  // Shows the designer modally; answers the modal result.
  virtual int ShowModal() = 0;
  virtual void BeforeChange() = 0;
  virtual void AfterChange() = 0;
  virtual void RedrawPage() = 0;
  virtual void SetModified(bool value) = 0;
  virtual int SelectedCount() = 0;
  // Asks for the display format; false on Cancel.
  virtual bool EditFormat(int32_t& formatCode, AnsiString& formatText) = 0;
  // Shows the expression dialog; the entered text wrapped in "[" and "]"
  // (unless it is one bracketed expression already), or "" on Cancel.
  virtual AnsiString InsertExpression() { return {}; }
  // The data-field chooser: "[" + the chosen field reference + "]"; empty
  // when nothing was chosen or on Cancel.
  virtual AnsiString InsertDBField() { return {}; }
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

// The designer form class that the designer registers when it starts. Both
// make a designer without owner that keeps the flag; the second makes it
// parented to a host control's window (the caller gives it to the control).
struct TvrDesignerClass {
  std::function<std::unique_ptr<TvrReportDesigner>(bool flag)> CreateDesigner;
  std::function<std::unique_ptr<TvrReportDesigner>(TvrHostControl& parent)> CreateParented;
  explicit operator bool() const { return CreateDesigner != nullptr; }
};

struct TvrDesignerHooks {
  TvrDesignerClass DesignerClass;            // empty when no designer is registered
  TvrReportDesigner* CurDesigner = nullptr;  // none when no designer is open
  AnsiString HelpFile;                       // the application's help file name
  TvrViewEditorHook MemoEditor;              // text editor (Memo, ShowEditor)
  TvrViewEditorHook TagEditor;
  TvrViewEditorHook RestrictionsEditor;
  TvrViewEditorHook FontEditor;
  TvrViewEditorHook HighlightEditor;
  TvrViewEditorHook ReportLinkEditor;
  TvrViewEditorHook SubmitEditor;
  TvrViewEditorHook RoundRectEditor;         // the rounded rectangle's dialog
  TvrViewEditorHook BarCodeEditor;           // the barcode object's dialog
  TvrViewEditorHook ChartEditor;             // the data-bound chart's editor
  TvrViewEditorHook ChartViewEditor;         // the batch tool's chart object's dialog
  TvrViewEditorHook RichEditor;              // the rich text object's editor
  TvrViewEditorHook OleEditor;               // the OLE object's dialog
  TvrViewEditorHook GridTableEditor;         // the grid-table object's grid editor
  TvrViewEditorHook CrossEditor;             // the cross-tab object's dialog
  TvrViewEditorHook CrossDictionaryEditor;   // the cross-tab's caption dictionary
  // The lines editor dialog: edits the text (lines separated by CR LF);
  // true on OK.
  std::function<bool(AnsiString& text)> LinesEditor;
  // The data-link file chooser ("*.udl"): true and the chosen path on OK.
  std::function<bool(AnsiString& path)> DataLinkFileChooser;
  // The editors of a database object's property ("Fields", "MasterFields",
  // "Params"); true when the object was changed.
  std::function<bool(TvrView* view, const AnsiString& property)> DataSetEditor;
  // The SQL editor of a database query object: edits the text (lines
  // separated by CR LF); true on OK.
  std::function<bool(TvrView* view, AnsiString& sql)> SqlEditor;
  // The field chooser of a user control's field list and the condition and
  // sort editors of a query-condition object ("UserFields", "Wheres",
  // "OrderBys"); true when the object was changed.
  std::function<bool(TvrView* view, const AnsiString& property)> UserControlEditor;
};

TvrDesignerHooks& DesignerHooks();

inline TvrReportDesigner::~TvrReportDesigner() {
  if (DesignerHooks().CurDesigner == this) DesignerHooks().CurDesigner = nullptr;
}

}  // namespace vr
