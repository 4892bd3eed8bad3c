// TvrStdControl: the base of the controls placed on a report's dialog
// pages (label, edit box, memo box, button, check and radio boxes, list
// and combo boxes, date picker, lookup combo box). Each object owns the
// control it wraps (a TvrWinControl) and passes its properties through to
// it; the template stores the control's settings.
//
// A click on the control while a report is built runs the object's
// script; a script that does not compile runs nothing and its errors are
// reported.
#pragma once

#include <memory>

#include "engine/TvrView.h"
#include "objects/TvrWinControl.h"

namespace vr {

// Restrictions bit that keeps an object's contents (lines, items, font).
inline constexpr uint16_t kRestrictContents = vrNoModify;

class TvrStdControl : public TvrControl {
 public:
  VR_CLASS_NAME(TvrStdControl)
  ~TvrStdControl() override;

  TvrWinControl& Control() { return *control_; }
  // The control takes the object's position and visibility (before a
  // window shows it, and after a script moved the object in a build).
  void SyncBounds();

  static const TvrPropertyTable Properties;
  const TvrPropertyTable* PropertyTable() const override { return &Properties; }
  Variant CallMethod(const AnsiString& methodName, const Variant& p1, const Variant& p2,
                     const Variant& p3) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void SaveToLr3(TStream& stream) override;
  void ShowEditor() override;
  void PaintControl() override;

  // The click handler: runs the script while a report is built.
  void ControlClick();
  // Edits the lines (memo) or items with the lines editor.
  void EditLines();

 protected:
  explicit TvrStdControl(TvrControlKind kind);

 private:
  std::unique_ptr<TvrWinControl> control_;
};

// Paints a control into the designer's page; a program with a screen
// installs one that draws the real widget. Without one the control is
// drawn as a face with its text.
using TvrControlPainter = std::function<bool(TvrStdControl& object, TCanvas& canvas, const TRect& rect)>;
TvrControlPainter& ControlPainter();

}  // namespace vr
