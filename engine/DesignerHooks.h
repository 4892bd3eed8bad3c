// The designer's services as the engine and its objects call them: the
// designer form, its class and its menus. The designer registers its class
// and its editors (engine/TvrEditorRegistry.h) when the design library is
// bound; the open form is the engine state's CurDesigner. In the viewer and
// batch builds nothing is registered and CurDesigner stays none, so each
// call is skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/EngineState.h"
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

// The designer form class that the designer registers. Both
// make a designer without owner that keeps the flag; the second makes it
// parented to a host control's window (the caller gives it to the control).
struct TvrDesignerClass {
  std::function<std::unique_ptr<TvrReportDesigner>(bool flag)> CreateDesigner;
  std::function<std::unique_ptr<TvrReportDesigner>(TvrHostControl& parent)> CreateParented;
  explicit operator bool() const { return CreateDesigner != nullptr; }
};

// The application's help file name (the designer may change it while it
// runs; designing a report puts it back).
AnsiString& ApplicationHelpFile();

// The designer form class registered last (TvrEditorRegistration); empty
// when none is.
const TvrDesignerClass& DesignerClass();

// Makes an edit that the open designer (if any) can take back: it is told
// before the change (its undo step holds the objects as they were) and
// after it.
void ChangeUnderDesigner(const std::function<void()>& change);

inline TvrReportDesigner::~TvrReportDesigner() {
  if (Engine().CurDesigner == this) Engine().CurDesigner = nullptr;
}

}  // namespace vr
