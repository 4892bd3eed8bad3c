// TInspForm: the object inspector, the designer's property grid. Two
// columns, property name and value, painted by the inspector itself into an
// off-screen image; one borderless edit box over the value of the current
// row, an ellipsis button for properties with an editor, an arrow button
// that drops down the value list (TvrPopupListBox), the page's objects in a
// combo box above the grid and the current property's description below.
//
// The inspector knows nothing about report objects. The designer window
// fills it (ClearProperties, AddProperty per row, ItemsChanged) from the
// property records that the objects list (TvrPropRec) and hears of a change
// through OnModify(Index); it then reads GetPropValue(Index), applies the
// value and refills. Every conversion between a row's display text and its
// typed value is the row's own (TProp), driven by the record's type flags
// (ptString .. ptEditor in engine/TvrObject.h):
//
//   shown (SetValue)                         read back (GetValue)
//   ptFloat   4 significant digits, at most  ptString  the text
//             2 decimals, written with 2     ptEnum by name: the text
//             (12.5 -> 12.50); more than 4   ptInteger StrToInt
//             digits before the point: E     ptFloat   ',' or '.' separator
//   ptBoolean "True"/"False"                 ptBoolean "TRUE" true, "FALSE"
//   ptColor   table name, else $ and 6+ hex            false, "", "0" false,
//   ptEnum    the name of the last value               any other text true
//             equal to it                    ptColor   table name, else int
//                                            ptEnum    the value of the name
//
// A text that does not convert raises EConvertError from GetValue, in the
// designer's OnModify handler; the row keeps the typed text and stays
// current.
//
// The window is a frameless tool window owned by the designer window
// (TvrToolWindow): it stays above the designer and rolls up on a double
// click on its caption strip.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "designer/tools/TvrToolWindow.h"
#include "engine/TvrObject.h"
#include "engine/TvrVariables.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrPopupListBox;
class TvrSpeedButton;
class TInspObjectCombo;
class TInspPaintBox;

// The split between the name and the value column: default, least value
// and the room the value column keeps at least (the edit box's width never
// goes below 0).
inline constexpr int kDefaultSplitPos = 75;
inline constexpr int kMinSplitPos = 6;          // a drag to x 5 or less is refused
inline constexpr int kSplitValueRoom = 20;      // SplitPos stays within PaintWidth - 20
inline constexpr int kInspButtonSize = 14;      // the ellipsis and arrow buttons
inline constexpr int kMaxPopupItems = 8;        // the value list shows at most 8 rows
inline constexpr int kPopupScrollRoom = 16;     // and widens by 16 when it scrolls
inline constexpr int kFirstDescriptionId = 58001;
inline constexpr int kLastDescriptionId = 65535;
inline constexpr size_t kMaxDescription = 255;
inline constexpr int kInspDesignWidth = 140, kInspDesignHeight = 298;
inline constexpr int kRollUpHeight = 31;        // a window this high or more rolls up on a double click
inline constexpr int kRolledClientHeight = 20;  // a client below this counts as rolled up

// One row of the inspector; its display text is its only stored value.
class TProp : public TObject {
 public:
  VR_CLASS_NAME(TProp)
  TProp(uint16_t propType, TvrPropEditor editor, const TStringList* enumNames, Variant enumValues,
        uint8_t readOnly);

  AnsiString Text;
  uint16_t PropType = ptNone;
  TvrPropEditor Editor;                  // empty: no editor
  const TStringList* EnumNames = nullptr;  // not owned: the property record's
  Variant EnumValues;                    // an array, or not one for a named enumeration
  uint8_t ReadOnly = 0;

  bool NamedEnum() const { return !EnumValues.IsArray(); }
  // Text := the display text of the value (the table in the header).
  void SetValue(const Variant& value);
  // The typed value of Text; EConvertError when it does not convert.
  Variant GetValue() const;
  // The text a double click puts in: negated, next enumeration value or
  // (colours) unchanged; empty when the row has no such step.
  AnsiString NextValueText() const;
};

class TInspForm : public TvrToolWindow {
 public:
  // `designer`: the designer window, which the inspector stays above.
  explicit TInspForm(QWidget* designer = nullptr);
  ~TInspForm() override;

  // ---- what the designer uses
  void ClearProperties();
  void AddProperty(const AnsiString& name, const Variant& value, uint8_t readOnly, TvrPropEditor editor,
                   const Variant& enumValues, const TStringList* enumNames, uint16_t propType);
  void ItemsChanged();
  Variant GetPropValue(int index) const;
  void ShowInspector();
  int SplitPos() const { return splitPos_; }
  void SetSplitPos(int x);

  TvrObject* CurrentObject = nullptr;  // handed to editors; nullptr with several objects
  AnsiString ObjectName;               // shown as CB1's item
  bool Locked = false;                 // set by the designer while a preview runs

  std::function<void(int index)> OnModify;
  std::function<void(TInspForm* sender)> OnHeightChanged;
  std::function<void(TStringList& items)> OnGetObjects;
  std::function<void(const AnsiString& name)> OnSelectObject;

  // ---- the rows and their state
  TStringList Props;  // property name -> its TProp (owned)
  TProp& Prop(int index) const { return *static_cast<TProp*>(Props.Objects(index)); }
  int ItemIndex = -1;
  int RowHeight = 16;
  int PaintWidth = 0;
  int SavedHeight = 0;
  AnsiString LastPropName;
  TvrVariables Descriptions;            // property name -> description
  AnsiString DescOpen, DescClose;       // the brackets around a description

  void SetItemIndex(int index);
  // Commits a row's text (what Enter, a list click, a double click do).
  void SetItemValue(const AnsiString& text);

  // ---- components (public for the designer's placement and for tests)
  QComboBox* CB1 = nullptr;  // fills itself from OnGetObjects as it drops down
  QScrollArea* Box = nullptr;
  QWidget* Panel = nullptr;  // the TInspPanel inside Box
  QWidget* PaintBox1 = nullptr;  // copies the off-screen rows
  QLineEdit* Edit1 = nullptr;
  QWidget* EditPanel = nullptr;
  TvrSpeedButton* EditBtn = nullptr;
  QWidget* ComboPanel = nullptr;
  TvrSpeedButton* ComboBtn = nullptr;
  QFrame* DescPanel = nullptr;
  QLabel* DescName = nullptr;
  QLabel* DescValue = nullptr;
  TvrPopupListBox* PopupList = nullptr;

  // ---- handlers (the input the window gets, callable from tests)
  void Edit1KeyDown(int key);
  void Edit1DblClick();
  void EditBtnClick();
  void ComboBtnClick();
  void PopupListClick();
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y, bool buttonDown);
  void PaintBoxMouseUp();
  void Edit1MouseDown();  // a click inside the double-click time of a row click counts double
  void Deactivated();
  void CaptionDblClick() override;
  bool RolledUp() const { return ClientHeight() < kRolledClientHeight; }
  bool SplitDragging() const { return splitDragging_; }
  // Paints the rows into the off-screen image (what the paint box copies).
  void PaintRows();
  const QImage& RowImage() const { return bitmap_; }

 protected:
  void ClientResized() override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TInspPaintBox;
  friend class TInspObjectCombo;
  void LoadDescriptions();
  void LayoutPanel();
  void FillObjects();
  void ObjectDropDown();
  void ObjectChosen(int index);
  bool Modifiable(uint16_t bits) const;
  void RollUp(bool up);

  int splitPos_ = kDefaultSplitPos;
  bool busy_ = false;
  bool applying_ = false;
  bool splitDragging_ = false;
  qint64 lastClickTick_ = -1;  // ms of the process timer at the last row click; -1: none
  QImage bitmap_;
};

}  // namespace vr
