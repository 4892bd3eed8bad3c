// TqoCaptionBarButtons: extra buttons in the title bar of the window that
// owns the component, beside the window's own caption buttons, with their
// drawing, hot and pressed states, hints and clicks.
//
// Child windows here have no native title bar, so the title bar is a
// caption strip of ours (TqoCaptionBar): a child widget along the top of
// the owning window that draws the window's caption text, its close box
// (when it has a system menu) and the component's buttons, and hands its
// pointer messages to the component first. Button rectangles are in the
// owning window's coordinates. Messages that land on a visible, enabled
// button are the component's; every other one is the strip's own (a drag
// elsewhere moves the window, the close box closes it).
//
// Layout, from the right end of the window leftwards, in collection order
// and skipping invisible buttons: the space the window's own caption
// buttons take (none without a system menu; the close box; two more with a
// minimise or maximise box; one more for the help box only when the
// minimise or maximise box is missing; for a dialog border: the close box
// and the help box when present), then each button's Separator and width.
// A caption text (plus 40 pixels for the system-menu icon) that would reach
// a button clears that button's rectangle and draws no further buttons.
// Windows without border or with a tool-window border show no buttons.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TqoCaptionBarButtons;

enum class TqoButtonGlyph {
  bgCaption, bgClose, bgHelp, bgMaximize, bgMinimize, bgRestore, bgOwnerDraw,
  bgRollUp, bgRollDown, bgStayOn, bgStayOff, bgOtherBitMap
};
enum class TqoButtonTypes { btCustom, btRoller, btStayOnTop };
enum class TqoBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
// Border icons of the owning window.
enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// Metrics of the title bar (the system's, in the original; fixed here).
inline constexpr int kCaptionButtonWidth = 18;   // a caption button's width
inline constexpr int kCaptionHeight = 20;        // the title bar's height
inline constexpr int kCaptionFrame = 2;          // the frame around the window
inline constexpr int kCaptionEdge = 0;           // the edge outside the frame
inline constexpr int kCaptionButtonHeight = kCaptionHeight - 2 * kCaptionFrame;
inline constexpr int kCaptionIconSpace = 40;     // the system-menu icon beside the caption
inline constexpr int kDefaultSpeed = 30;
inline constexpr int kMinSpeed = 1, kMaxSpeed = 50;
inline constexpr int kCaptionButtonsVersion = 267;  // 1.11: major byte 1, minor 11
inline constexpr const char* kDuplicatedButtonName = "Duplicated button name";
inline constexpr const char* kCaptionButtonNameFormat = "qoCaptionButton%d";

// Owner-draw state flags of OnDrawButton.
enum : unsigned { odsFocused = 1, odsDisabled = 2, odsSelected = 4 };

class TqoCaptionButton {
 public:
  explicit TqoCaptionButton(TqoCaptionBarButtons* owner) : owner_(owner) {}

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Animate = false;
  TqoButtonGlyph ButtonGlyph = TqoButtonGlyph::bgCaption;
  TqoButtonTypes ButtonType() const { return type_; }
  // Redraws and resets the matching state (RolledUp or StayOnTop) to false.
  void SetButtonType(TqoButtonTypes t);
  QImage Glyph;
  AnsiString Caption;
  QFont Font;
  AnsiString Hint;
  const AnsiString& Name() const { return name_; }
  // Raises EComponentError "Duplicated button name" when another button of
  // the collection has the name (in any case).
  void SetName(const AnsiString& name);
  int Tag = 0;
  QMenu* DropDownMenu = nullptr;  // not owned
  QMenu* PopupMenu = nullptr;     // not owned
  bool Down() const { return down_; }
  void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool RolledUp() const { return rolledUp_; }
  void SetRolledUp(bool v);
  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool v);
  int Separator = 0;
  int Width = 0;  // 0: the default width
  int Speed() const { return speed_; }
  void SetSpeed(int v);  // kept within 1 to 50
  // Sender: the owning window.
  std::function<void(QWidget* sender)> OnClick;
  std::function<void(QWidget* sender, QPainter& canvas, const QRect& rect, unsigned state)> OnDrawButton;

  // In the owning window's coordinates; empty when not laid out.
  const QRect& Rect() const { return rect_; }
  bool Hot() const { return hot_; }
  bool Pressed() const { return pressed_; }

 private:
  friend class TqoCaptionBarButtons;
  friend class TqoCaptionButtons;
  // The group's other buttons hear of a change of this one.
  void GroupChanged(bool downChanged);
  TqoCaptionBarButtons* owner_;
  bool allowAllUp_ = false;
  TqoButtonTypes type_ = TqoButtonTypes::btCustom;
  AnsiString name_;
  bool down_ = false;
  int groupIndex_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  bool rolledUp_ = false;
  bool stayOnTop_ = false;
  int speed_ = kDefaultSpeed;
  int heightBeforeRollUp_ = 0;
  QRect rect_;
  bool hot_ = false, pressed_ = false, hintShown_ = false;
};

// The collection: its items in order, owned.
class TqoCaptionButtons {
 public:
  explicit TqoCaptionButtons(TqoCaptionBarButtons* owner) : owner_(owner) {}
  // A new button named with the first free "qoCaptionButton%d".
  TqoCaptionButton* Add();
  int Count() const { return static_cast<int>(items_.size()); }
  TqoCaptionButton* Items(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
  void Delete(int i);

 private:
  friend class TqoCaptionButton;
  TqoCaptionBarButtons* owner_;
  std::vector<std::unique_ptr<TqoCaptionButton>> items_;
};

class TqoCaptionBar;

class TqoCaptionBarButtons {
 public:
  // Takes over the owning window's caption strip (which the window made).
  explicit TqoCaptionBarButtons(TqoCaptionBar* bar);
  ~TqoCaptionBarButtons();

  TqoCaptionButtons Buttons{this};
  // "1.11", from the version word; setting it has no effect.
  AnsiString Version() const;
  void SetVersion(const AnsiString&) {}
  // The i-th button, or none when i is the number of buttons or more.
  TqoCaptionButton* ButtonByIndex(int i) const;

  TqoCaptionBar* Bar() const { return bar_; }
  QWidget* Window() const;
  // Lays the buttons out again and redraws the title bar.
  void Redraw();
  // Lays the buttons out (their rectangles) without drawing.
  void Layout();
  // The narrowest window width at which the caption text and every visible
  // button are all shown.
  int FittingWidth() const;
  // Draws the laid-out buttons on the strip's painter (window coordinates
  // shifted by the strip's place).
  void Paint(QPainter& p);
  // The strip's pointer messages, in window coordinates; true when a button
  // took it.
  bool MouseMove(const QPoint& p);
  bool MousePress(const QPoint& p, Qt::MouseButton b, const QPoint& global);
  bool MouseRelease(const QPoint& p, Qt::MouseButton b);
  void MouseLeave();
  // Height of the window when rolled up.
  int RolledUpHeight() const { return kCaptionHeight + kCaptionFrame; }

 private:
  friend class TqoCaptionButton;
  void Act(TqoCaptionButton& b);
  TqoCaptionButton* ButtonAt(const QPoint& p) const;
  TqoCaptionBar* bar_;
  TqoCaptionButton* pressed_ = nullptr;
};

// The caption strip of a child window: its title, close box and the
// component's buttons.
class TqoCaptionBar : public QWidget {
 public:
  explicit TqoCaptionBar(QWidget* window);
  AnsiString Caption;
  TqoBorderStyle BorderStyle = TqoBorderStyle::bsSingle;
  unsigned BorderIcons = biSystemMenu;
  QColor ActiveColor{0, 84, 166};
  // The close box, in the owning window's coordinates (empty without a system menu).
  QRect CloseBoxRect() const;
  // Set by the component that takes the strip over.
  TqoCaptionBarButtons* Buttons = nullptr;
  // Called when the close box is clicked; the window closes when unset.
  std::function<void()> OnCloseBox;
  // The width the window's own caption buttons take.
  int OwnButtonsSpace() const;
  // Places the strip along the top of its window.
  void Place();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void leaveEvent(QEvent*) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPoint ToWindow(const QPoint& p) const { return p + pos(); }
  QPoint dragStart_;
  bool dragging_ = false, closePressed_ = false;
};

}  // namespace vr
