// TColorSelector: the palette that drops down under the designer's fill,
// font and frame colour buttons. Sixteen colour squares (the first sixteen
// entries of the colour table), a "transparent" button and an "other
// colours" button that opens the system colour dialog. A click sets Color,
// hides the selector and fires OnColorSelected; cancelling the colour
// dialog hides it and fires nothing.
//
// The colour table itself lives here too: the 42 named colours that
// expressions know (16 plain colours, clTransparent, 25 system colours), in
// the order the palette and the object inspector's value list show them.
#pragma once

#include <QFrame>
#include <functional>
#include <memory>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrSpeedButton;

// One entry of the colour table: its name and its stored value. System
// colours are -16777216 plus their index, as expressions read them.
struct TColorTableEntry {
  const char* Name;
  int32_t Value;
};
inline constexpr int kColorTableCount = 42;
inline constexpr int kPaletteColorCount = 16;          // the selector's squares
inline constexpr int kTransparentColorIndex = 16;      // clTransparent
inline constexpr int32_t kTransparentColor = 0x1FFFFFFF;
extern const TColorTableEntry kColorTable[kColorTableCount];
// The index of the entry with that value, or -1.
int ColorTableIndexOfValue(int32_t value);
// The index of the entry with that name, compared ignoring case, or -1.
int ColorTableIndexOfName(const AnsiString& name);

// Tags of the selector's buttons beyond the sixteen colours.
inline constexpr int kTransparentTag = 16;
inline constexpr int kOtherColorTag = 17;

class TColorSelector : public QFrame {
 public:
  // The owner (the designer window) is the selector's parent.
  explicit TColorSelector(QWidget* owner);
  ~TColorSelector() override;

  // Marks the value in the palette before the selector is shown; Color is
  // not changed.
  void ShowColor(int32_t value);

  int32_t Color = 0;  // the colour chosen last; set only by clicks
  TvrSpeedButton* OtherBtn = nullptr;
  std::function<void(TColorSelector* sender)> OnColorSelected;

  // Button `tag` (0..17), for the owner's keyboard and for tests.
  TvrSpeedButton* Button(int tag) const { return buttons_[tag]; }
  // The colour dialog of the last "other colours" click (kept until the
  // selector is freed); nullptr before the first.
  QColorDialog* ColorDialog() const { return dialog_.get(); }

 private:
  void ButtonClick(TvrSpeedButton* sender);

  TvrSpeedButton* buttons_[18] = {};
  std::unique_ptr<QColorDialog> dialog_;
};

}  // namespace vr
