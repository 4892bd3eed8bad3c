// TvrFontComboBox: the font chooser of the engine's editors. Lists every
// face a user can choose (the Windows face names the font table stands in
// for, and the families fontconfig knows), marks TrueType faces, and keeps
// the five faces chosen last at the top of the list, remembered in the
// current user's registry under MRURegKey ("Font0".."Font4" with their
// "FontType0".."FontType4").
#pragma once

#include <functional>

#include "output/forms/TvrComboBox.h"

#include "platform/rtl/AnsiString.h"

namespace vr {

class TvrFontPreview;

// The font type word's TrueType bit, as the item's value carries it.
constexpr int kTrueTypeFontType = 4;
// The recently used block holds at most this many faces.
constexpr int kMaxRecentFonts = 5;
// The registry key of the recently used faces; assigning MRURegKey keeps it.
constexpr const char* kMRUFontKey = "\\Software\\VessaReports\\MRUFont";

class TvrFontComboBox : public TvrCustomComboBox {
 public:
  explicit TvrFontComboBox(QWidget* owner = nullptr);

  bool ShowMRU() const { return showMRU_; }
  void SetShowMRU(bool value) { showMRU_ = value; }
  AnsiString MRURegKey() const { return kMRUFontKey; }
  void SetMRURegKey(const AnsiString&) {}  // always the suite's key
  // Index of the last entry of the recently used block, -1 when empty.
  int MRULast() const { return mruLast_; }
  // The face names of the list, in order (CP936).
  AnsiString ItemName(int index) const;
  int FontType(int index) const;
  // A row of the list is as high as the TrueType mark and a pixel, or as
  // the font when that is higher.
  int ItemHeight() const override;

  // After loading from a form (or when the installed fonts change): fills
  // the list and selects the first entry when the text names none.
  void Loaded();
  void PopulateList();
  // The list closed with the current selection: the chosen face goes to
  // the top of the recently used block, and the registry is rewritten.
  void CloseUp();

  std::function<void(TvrFontComboBox*)> OnClick;
  // The window beside the open list that shows the face under the cursor.
  TvrFontPreview* Preview() const { return preview_; }

  void showPopup() override;
  void hidePopup() override;

 protected:
  // The TrueType mark before a TrueType face.
  void DrawImage(QPainter& p, int index, const QRect& r) override;

 private:
  void WriteRecent();

  bool showMRU_ = true;
  int mruLast_ = -1;
  bool updating_ = false;
  TvrFontPreview* preview_;  // owned child window
};

}  // namespace vr
