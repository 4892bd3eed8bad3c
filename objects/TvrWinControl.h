// TvrWinControl: the control that a dialog-page object wraps, as the engine
// and headless programs keep it: every setting the object passes through
// (text, colour, font, items, state, position) without any window.
//
// While a report's dialog window is shown, a live widget mirrors the
// control: the window layer sets Peer, the control tells it of every change
// a script makes (Changed), and the widget writes the user's input back
// into the control. After the window closes the values stay here, where the
// report's expressions read them. Without a screen the stored values are
// what the report sees.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/TFont.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TDataSource;

enum class TvrControlKind : uint8_t {
  Label, Edit, Memo, Button, CheckBox, RadioButton, ListBox, ComboBox, DateEdit, DBLookup
};

// Combo box styles, numbered as the class library numbers them (1 is not
// offered).
inline constexpr uint8_t csDropDown = 0;
inline constexpr uint8_t csDropDownList = 2;
inline constexpr uint8_t csLookup = 3;

// Keys the controls react to themselves.
inline constexpr int kKeyBack = 8;
inline constexpr int kKeyDelete = 46;

// What a live widget hears from its control.
class TvrControlPeer {
 public:
  virtual ~TvrControlPeer() = default;
  virtual void ControlChanged() = 0;
  virtual void SetFocus() = 0;
};

class TvrWinControl {
 public:
  explicit TvrWinControl(TvrControlKind kind);

  const TvrControlKind Kind;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;
  bool Enabled = true;
  TColor Color = clBtnFace;
  TFont Font;
  AnsiString Text;     // the caption of labels, buttons and boxes; the text of edits
  TStringList Items;   // memo lines, list and combo items
  int ItemIndex = -1;
  bool Checked = false;
  bool ReadOnly = false;
  bool AutoSize = true;   // labels
  bool WordWrap = false;  // labels
  uint8_t Alignment = 0;
  int ModalResult = 0;    // buttons
  bool Cancel = false;    // buttons
  bool Default = false;   // buttons
  uint8_t Style = csDropDown;  // combo boxes
  TDateTime Date = 0;          // date pickers
  uint8_t DateFormat = 0;      // 0 short, 1 long
  // Lookup combo boxes: the rows of the list source, showing ListField,
  // valued by KeyField.
  TDataSource* ListSource = nullptr;
  AnsiString KeyField, ListField;
  Variant KeyValue;

  std::function<void()> OnClick;
  TvrControlPeer* Peer = nullptr;

  // A script or the loader changed a setting: the live widget follows.
  void Changed() {
    if (Peer) Peer->ControlChanged();
  }
  void Click() {
    if (OnClick) OnClick();
  }
  // The key handling of the control itself (a drop-down list clears its
  // selection on Delete and Backspace); true when the key was used.
  bool KeyDown(int key);

  // Combo boxes: the text shown for an item (in the lookup style the part
  // before its first ';'), and the control's value (the text; in the lookup
  // style the trimmed part after the first ';', at most 255 characters).
  AnsiString ItemDisplayText(int index) const;
  AnsiString ComboValue() const;
  // Lookup combo boxes: (key, shown text) of each row of the list source;
  // empty when a field or the source is missing.
  std::vector<std::pair<Variant, AnsiString>> LookupRows() const;
  // Selects the row whose key equals the value (none when no row does).
  void SelectKey(const Variant& value);
};

}  // namespace vr
