// TvrCustomComboBox and TvrComboBox: the flat drop-down combo box of the
// engine's editors, matching the flat tool buttons. Always a drop-down
// with an edit part; flat (the face drawn only as a thin frame) until it is
// hot (the mouse over it, the edit focused or the list open), then a sunken
// border and a raised (pressed while the list is open) button. The
// drop-down list opens below the control, or above it when it would pass
// the bottom of the screen, framed by a raised edge (outer and inner).
#pragma once

#include <QComboBox>
#include <QPoint>
#include <QRect>

namespace vr {

// Width of the drop-down button.
constexpr int kComboButtonWidth = 11;
// The list's frame adds this to the height of its rows.
constexpr int kComboListFrame = 4;
// Below the control the list starts this far under the edit's font height.
constexpr int kComboListGap = 6;

class TvrCustomComboBox : public QComboBox {
 public:
  explicit TvrCustomComboBox(QWidget* owner = nullptr);

  int ButtonWidth = kComboButtonWidth;
  // Pixels kept free left of the edit text for a picture (DrawImage).
  int EditIndent() const { return editIndent_; }
  void SetEditIndent(int value);
  int DropDownCount = 8;
  // The height of a row of the list: the font's.
  virtual int ItemHeight() const;
  bool ListAbove() const { return listAbove_; }
  bool MouseInControl() const { return mouseInControl_; }
  bool ListOpen() const { return listOpen_; }
  bool Hot() const;

  // Where the parts go in a control of its size.
  QRect EditRect() const;
  QRect PictureRect() const;
  QRect ButtonRect() const;
  // The top left of the arrow (a row of 5 pixels over one of 3 over one).
  QPoint ArrowOrigin(bool pressed) const;
  // The list's height: its rows (at most DropDownCount) and its frame.
  int ListHeight() const;
  // The list's place on a screen of that height for the control at
  // `control` (screen coordinates); sets ListAbove.
  QRect PlaceList(const QRect& control, int screenHeight);
  // Whether the open list may scroll its top row away from the first item
  // to show the selected one: only when that lies past DropDownCount.
  bool ListMayScroll() const { return currentIndex() > DropDownCount; }

  void showPopup() override;
  void hidePopup() override;

 protected:
  // Paints the picture area of the edit part; the base fills it with the
  // window colour when EditIndent is above 0.
  virtual void DrawImage(QPainter& p, int index, const QRect& r);
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void PlaceEdit();

  int editIndent_ = 0;
  bool listAbove_ = false;
  bool mouseInControl_ = false;
  bool listOpen_ = false;
};

class TvrComboBox : public TvrCustomComboBox {
 public:
  explicit TvrComboBox(QWidget* owner = nullptr);
  bool ReadOnly() const { return readOnly_; }
  // The edit part becomes read-only or writable at once.
  void SetReadOnly(bool value);

 private:
  bool readOnly_ = false;
};

}  // namespace vr
