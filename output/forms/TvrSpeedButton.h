// TvrSpeedButton: the tool button of the engine's windows. A glyph and a
// caption; flat (no face until the mouse is over it), latching down inside
// a group, and showing its glyph in grey while the mouse is elsewhere. The
// images a glyph needs per button state are derived once and kept in image
// lists shared by every glyph of the same image size (TGlyphCache), so a
// tool bar of many buttons holds one copy of each derived image.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// Button states; their numbers index the glyph holder's image slots.
enum TButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsInactive = 4 };
constexpr int kButtonStateCount = 5;

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The glyph colour that stands for "transparent" before a bitmap gives its own.
const QColor kInitialTransparentColor(0x80, 0x80, 0x00);  // olive, 0x008080 as BGR
constexpr int kMaxNumGlyphs = 4;
// Buttons up to this size paint through the shared off-screen bitmap.
constexpr int kSharedBitmapSize = 100;

// One image list of a fixed image size; indexes are taken and released,
// and a released image is reused by the next take.
class TGlyphList {
 public:
  TGlyphList(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Takes the first free index for `image`, whose pixels of `mask` become
  // transparent (none with an invalid mask); grows the list when every
  // index is taken.
  int AddMasked(const QImage& image, const QColor& mask);
  void Delete(int index);
  const QImage& Image(int index) const { return images_[static_cast<size_t>(index)]; }
  int Count = 0;  // taken indexes
  int Capacity() const { return static_cast<int>(images_.size()); }

 private:
  int width_, height_;
  std::vector<QImage> images_;
  std::vector<bool> used_;  // one bit per index, set while taken
};

// The process's image lists, one per image size. Exists while any glyph
// holder does (or an image is wanted).
class TGlyphCache {
 public:
  // The list of that size, searched from the most recently added.
  TGlyphList* GetList(int width, int height);
  // Frees the list once nothing is taken from it.
  void ReturnList(TGlyphList* list);
  bool Empty() const { return lists_.empty(); }
  int ListCount() const { return static_cast<int>(lists_.size()); }

  static TGlyphCache* Instance();    // created when missing
  static TGlyphCache* Existing();    // null when none exists
  static void ReleaseIfEmpty();

 private:
  std::vector<std::unique_ptr<TGlyphList>> lists_;
};

// The glyph a button owns: the bitmap the user gave, with its images laid
// side by side (up, disabled, down, exclusive), and the derived image of
// each state in the shared list of its size. A bitmap that is opaque
// throughout is transparent where it has the colour of its bottom-left
// pixel; one with transparent pixels of its own (the drawn tool pictures)
// keeps its transparency instead.
class TButtonGlyph {
 public:
  TButtonGlyph();
  ~TButtonGlyph();
  TButtonGlyph(const TButtonGlyph&) = delete;
  TButtonGlyph& operator=(const TButtonGlyph&) = delete;

  const QImage& Bitmap() const { return bitmap_; }
  void SetGlyph(const QImage& bitmap);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  QColor TransparentColor() const { return transparentColor_; }
  // The bitmap's contents changed in place: the derived images go.
  void BitmapChanged();

  // The index of the derived image of a state (deriving it on first need);
  // -1 when there is no bitmap.
  int CreateButtonGlyph(TButtonState state);
  // The derived image of a state, or a null image.
  QImage StateImage(TButtonState state);
  QSize ImageSize() const;
  // Draws the state's image with its top left at (x, y); over the checked
  // pattern it is drawn transparently, else onto the button face.
  void Draw(QPainter& painter, int x, int y, TButtonState state, bool overPattern, const QColor& face);
  int Index(TButtonState state) const { return indexes_[state]; }
  TGlyphList* GlyphList() const { return glyphList_; }

  std::function<void()> OnChange;

 private:
  void Invalidate();

  QImage bitmap_;
  TGlyphList* glyphList_ = nullptr;  // shared, not owned
  int indexes_[kButtonStateCount];
  QColor transparentColor_ = kInitialTransparentColor;
  int numGlyphs_ = 1;
  bool hasAlpha_ = false;  // the bitmap carries its own transparency
};

// Where the glyph and the caption go inside a paint rectangle.
struct TButtonPlacement {
  QPoint glyph;
  QPoint text;
};
// client: the paint rectangle's size; glyph, text: their sizes (0 × 0 when
// missing); margin, spacing: the button's values (-1: computed).
TButtonPlacement CalcButtonLayout(QSize client, QSize glyph, QSize text, TButtonLayout layout, int margin,
                                  int spacing);

class TvrSpeedButton : public QWidget {
 public:
  explicit TvrSpeedButton(QWidget* owner = nullptr);
  ~TvrSpeedButton() override;

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& value);
  const QImage& Glyph() const { return glyph_.Bitmap(); }
  void SetGlyph(const QImage& value);
  bool GrayedInactive() const { return grayedInactive_; }
  void SetGrayedInactive(bool value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(int value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);

  TButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  bool Dragging() const { return dragging_; }
  TButtonGlyph& GlyphHolder() { return glyph_; }

  // After loading from a form: derives the image of the first state shown.
  void Loaded();
  // Draws the glyph at (x, y) in the up (enabled) or disabled state on the
  // button face; for painting tool glyphs into menus.
  void DrawGlyph(QPainter& painter, int x, int y, bool enabled);
  void Click();

  std::function<void(TvrSpeedButton*)> OnClick, OnDblClick, OnMouseEnter, OnMouseLeave;

  // Buttons alive in the process; the shared pattern and off-screen
  // bitmaps exist from the first paint until this returns to 0.
  static int LiveButtons();
  static bool SharedBitmapsExist();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void changeEvent(QEvent*) override;
  bool event(QEvent*) override;

 private:
  void PaintButton(QPainter& p);
  void UpdateExclusive();
  void ButtonPressed(int group, TvrSpeedButton* sender);
  bool Inside(const QPoint& pos) const;
  bool PointerOver() const;

  int groupIndex_ = 0;
  TButtonGlyph glyph_;
  bool down_ = false;
  bool flat_ = false;
  bool dragging_ = false;
  bool allowAllUp_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int spacing_ = 4;
  int margin_ = -1;
  bool grayedInactive_ = true;
  bool mouseInControl_ = false;
  TButtonState state_ = bsUp;
  AnsiString caption_;
  int shortcutId_ = 0;
};

}  // namespace vr
