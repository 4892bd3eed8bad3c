// The tool button, its glyph holder and the shared image lists.
#include "output/forms/TvrSpeedButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include <algorithm>

#include "platform/rtl/Cp936.h"

namespace vr {

namespace {

// Implements a tool button that clicks or latches, with state images derived from one bitmap. The
// button's glyph holder cuts the bitmap into cells, builds a state's image on first use and keeps
// it in a list that the process-wide cache shares among glyphs of equal size. Mouse handlers
// change state_ and ask for a repaint; painting picks the image, places it beside the caption and
// draws the edges. Latched buttons of one nonzero group under one parent release each other. The
// shared objects have no locking, so they belong to the GUI thread.
std::unique_ptr<TGlyphCache> glyphCache;
int liveButtons = 0;
// Shared by every button: the 8×8 checked pattern behind latched flat
// buttons and the off-screen bitmap small buttons paint through.
std::unique_ptr<QImage> patternBitmap, offscreenBitmap;

QColor Face() { return QApplication::palette().color(QPalette::Button); }
QColor Highlight() { return QApplication::palette().color(QPalette::Light); }
QColor Shadow() { return QApplication::palette().color(QPalette::Dark); }

// The pattern stands for both bitmaps: they are made together here and freed together with the
// last button. Pixels whose x and y have the same parity are white, so (0, 0) and (1, 1) are white
// and (1, 0) has the face colour.
void CreateSharedBitmaps() {
  if (patternBitmap) return;
  patternBitmap = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      patternBitmap->setPixelColor(x, y, (x % 2) == (y % 2) ? QColor(Qt::white) : Face());
  offscreenBitmap = std::make_unique<QImage>(kSharedBitmapSize, kSharedBitmapSize, QImage::Format_RGB32);
}

// The image with the pixels of `mask` made transparent; an invalid mask
// keeps the image's own transparency.
QImage Masked(const QImage& image, const QColor& mask) {
  // The loop below reads the scan lines as 32-bit QRgb values, so the format must be fixed first.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  if (!mask.isValid()) return out;
  // Alpha is left out of the comparison; a matching pixel becomes 0, which is fully transparent,
  // wherever it lies in the picture.
  const QRgb key = mask.rgb() & 0xFFFFFF;
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  return out;
}

bool Same(QRgb a, const QColor& b) { return (a & 0xFFFFFF) == (b.rgb() & 0xFFFFFF); }

// Whether a picture carries transparency of its own: a format with alpha
// and at least one pixel not opaque. A bitmap stored with alpha but opaque
// throughout (a kind's bitmap read from a file) keeps the keyed rule.
bool HasOwnTransparency(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255) return true;
  }
  return false;
}

// The disabled look of a picture with its own transparency: as the
// keyed bitmaps' emboss, its dark strokes in the highlight colour one pixel
// down and right and then in the shadow colour in place; light areas (a
// page's white) leave no mark, so the shape's lines stay readable.
QImage EmbossedWithAlpha(const QImage& image, const QColor& highlight, const QColor& shadow) {
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  for (int pass = 0; pass < 2; ++pass) {
    // The shifted highlight pass comes first so that the shadow strokes end up on top of it.
    const int d = pass == 0 ? 1 : 0;
    const QColor ink = pass == 0 ? highlight : shadow;
    for (int y = 0; y + d < src.height(); ++y)
      for (int x = 0; x + d < src.width(); ++x) {
        const QRgb c = src.pixel(x, y);
        // The weights add up to 256, so the shift by 8 brings the sum back to 0 to 255: white
        // gives 255 and pure red gives 76.
        const int lum = (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
        // Darker and more opaque pixels get more ink. Opaque black reaches 1.6 and is capped at 1,
        // an opaque grey of 155 gives about 0.63, and white gives 0 and is skipped.
        const double cover = qAlpha(c) / 255.0 * std::min(1.0, (255 - lum) / 255.0 * 1.6);
        if (cover <= 0) continue;
        const QRgb under = out.pixel(x + d, y + d);
        // Blends the ink over what the first pass left. The skip above keeps cover positive, so
        // `a` is not zero when mix divides by it.
        const double a = cover + qAlpha(under) / 255.0 * (1 - cover);
        auto mix = [&](int inkPart, int underPart) {
          return static_cast<int>((inkPart * cover + underPart * qAlpha(under) / 255.0 * (1 - cover)) / a + 0.5);
        };
        out.setPixel(x + d, y + d, qRgba(mix(ink.red(), qRed(under)), mix(ink.green(), qGreen(under)),
                                         mix(ink.blue(), qBlue(under)), static_cast<int>(a * 255 + 0.5)));
      }
  }
  return out;
}

// The grey look of a picture with its own transparency (a flat button the
// pointer is not over).
QImage GreyWithAlpha(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const int g = (77 * qRed(line[x]) + 150 * qGreen(line[x]) + 29 * qBlue(line[x])) >> 8;
      // Keeping the alpha leaves soft edges as they were; just the colour turns grey.
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  return out;
}

// Sets an option of a button's look, which draws it again when it changes.
template <class T>
void ChangeLook(QWidget& button, T& option, T value) {
  if (option == value) return;
  option = value;
  button.update();
}

}  // namespace

// --- TGlyphList ---------------------------------------------------------

int TGlyphList::AddMasked(const QImage& image, const QColor& mask) {
  // Takes the first free slot and grows the list if there is none. Holders remember indexes, so
  // slots do not move: with slot 1 of 0 to 2 deleted, the next image gets 1, while 0 and 2 stay
  // valid.
  int index = 0;
  while (index < Capacity() && used_[static_cast<size_t>(index)]) ++index;
  if (index == Capacity()) {
    images_.emplace_back();
    used_.push_back(false);
  }
  images_[static_cast<size_t>(index)] = Masked(image.copy(0, 0, width_, height_), mask);
  used_[static_cast<size_t>(index)] = true;
  ++Count;
  return index;
}

// Marks the slot free and leaves its image until the slot is reused. A bad index or a slot already
// free is ignored, so Count is not lowered twice for one image.
void TGlyphList::Delete(int index) {
  if (index < 0 || index >= Capacity() || !used_[static_cast<size_t>(index)]) return;
  used_[static_cast<size_t>(index)] = false;
  --Count;
}

// --- TGlyphCache --------------------------------------------------------

TGlyphList* TGlyphCache::GetList(int width, int height) {
  // Glyphs of the same size share a list, searched from the newest. The cache owns it; the pointer
  // stays valid while lists_ grows, until ReturnList erases the list.
  for (auto it = lists_.rbegin(); it != lists_.rend(); ++it)
    if ((*it)->Width() == width && (*it)->Height() == height) return it->get();
  lists_.push_back(std::make_unique<TGlyphList>(width, height));
  return lists_.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* list) {
  // A list that still holds images is in use by other glyphs and stays.
  if (!list || list->Count != 0) return;
  for (auto it = lists_.begin(); it != lists_.end(); ++it)
    if (it->get() == list) {
      lists_.erase(it);
      return;
    }
}

TGlyphCache* TGlyphCache::Instance() {
  if (!glyphCache) glyphCache = std::make_unique<TGlyphCache>();
  return glyphCache.get();
}

// Unlike Instance, this does not create the cache, so the result can be null.
TGlyphCache* TGlyphCache::Existing() { return glyphCache.get(); }

void TGlyphCache::ReleaseIfEmpty() {
  if (glyphCache && glyphCache->Empty()) glyphCache.reset();
}

// --- TButtonGlyph -------------------------------------------------------

TButtonGlyph::TButtonGlyph() {
  // -1 marks a state whose image has not been built yet.
  for (int& i : indexes_) i = -1;
  TGlyphCache::Instance();
}

TButtonGlyph::~TButtonGlyph() {
  // Must come before the release: it gives back this holder's list, without which the cache could
  // not become empty.
  Invalidate();
  TGlyphCache::ReleaseIfEmpty();
}

// The images are deleted before the list is returned, because ReturnList keeps a list whose Count
// is not 0. The pointer is then cleared, since the list may be gone.
void TButtonGlyph::Invalidate() {
  for (int& i : indexes_) {
    if (i != -1 && glyphList_) glyphList_->Delete(i);
    i = -1;
  }
  if (glyphList_) TGlyphCache::Instance()->ReturnList(glyphList_);
  glyphList_ = nullptr;
}

void TButtonGlyph::SetGlyph(const QImage& bitmap) {
  // The stored images were cut from the old bitmap and have its cell size, so they go before the
  // bitmap is replaced.
  Invalidate();
  hasAlpha_ = !bitmap.isNull() && HasOwnTransparency(bitmap);
  bitmap_ = bitmap.isNull() ? QImage()
                            : bitmap.convertToFormat(hasAlpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (!bitmap_.isNull() && bitmap_.height() > 0) {
    // A bitmap's own transparent colour is its bottom-left pixel.
    transparentColor_ = bitmap_.pixelColor(0, bitmap_.height() - 1);
    // Guesses the number of square cells from the shape: 48 by 16 gives 3, and a count above
    // kMaxNumGlyphs is taken as one wide picture. At 40 by 16 the previous count stays. To force
    // another count, call SetNumGlyphs after SetGlyph.
    if (bitmap_.width() % bitmap_.height() == 0) {
      int n = bitmap_.width() / bitmap_.height();
      numGlyphs_ = n > kMaxNumGlyphs ? 1 : n;
    }
  }
  if (OnChange) OnChange();
}

void TButtonGlyph::SetNumGlyphs(int value) {
  if (value > kMaxNumGlyphs) value = kMaxNumGlyphs;
  if (value < 1) value = 1;
  if (value == numGlyphs_) return;
  // The cell width depends on the count, so images cut with the old count cannot be kept.
  Invalidate();
  numGlyphs_ = value;
  if (OnChange) OnChange();
}

void TButtonGlyph::BitmapChanged() {
  Invalidate();
  if (OnChange) OnChange();
}

QSize TButtonGlyph::ImageSize() const {
  if (bitmap_.isNull()) return {0, 0};
  // The size of one cell. Division drops a remainder: 50 pixels with 3 glyphs give cells 16 wide.
  return {bitmap_.width() / numGlyphs_, bitmap_.height()};
}

int TButtonGlyph::CreateButtonGlyph(TButtonState state) {
  // Without a third cell the pressed look is the normal one, so both states share one image.
  if (state == bsDown && numGlyphs_ < 3) state = bsUp;
  if (indexes_[state] != -1) return indexes_[state];
  if (bitmap_.isNull() || (bitmap_.width() == 0 && bitmap_.height() == 0)) return -1;
  const int w = bitmap_.width() / numGlyphs_, h = bitmap_.height();
  // A bitmap with fewer pixels across than cells, such as 3 pixels for 4 glyphs, gives an empty
  // cell and no image.
  if (w == 0 || h == 0) return -1;
  // Fetched just before an image is added, so a holder with a list has an image in it and the list
  // is not erased under it.
  if (!glyphList_) glyphList_ = TGlyphCache::Instance()->GetList(w, h);
  // The state's numeric value selects the cell; a state beyond the last cell uses the first.
  const int source = state < numGlyphs_ ? state : 0;
  QImage image = bitmap_.copy(source * w, 0, w, h);
  const QColor face = Face();
  int index = -1;
  if (hasAlpha_) {
    // A picture with its own transparency needs no key colour; a disabled
    // or grey image is derived unless the bitmap has one of its own.
    if (state == bsDisabled && numGlyphs_ < 2) image = EmbossedWithAlpha(image, Highlight(), Shadow());
    else if (state == bsInactive) image = GreyWithAlpha(image);
    // The invalid colour makes Masked key nothing out, so the alpha channel reaches the list
    // intact.
    indexes_[state] = glyphList_->AddMasked(image, QColor());
    return indexes_[state];
  }
  switch (state) {
    case bsUp: case bsDown: case bsExclusive:
      index = glyphList_->AddMasked(image, transparentColor_);
      break;
    case bsDisabled:
      // The bitmap has a disabled cell of its own, so its white, mid grey and key colour are just
      // mapped to the current highlight, shadow and face colours.
      if (numGlyphs_ > 1) {
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            QRgb c = image.pixel(x, y);
            if (Same(c, Qt::white)) image.setPixelColor(x, y, Highlight());
            else if (Same(c, QColor(0x80, 0x80, 0x80))) image.setPixelColor(x, y, Shadow());
            else if (Same(c, transparentColor_)) image.setPixelColor(x, y, face);
          }
      } else {
        // Embossed: the glyph's drawn pixels as a mask, once shifted in the
        // highlight colour, then in place in the shadow colour.
        QImage out(w, h, QImage::Format_RGB32);
        out.fill(face);
        for (int pass = 0; pass < 2; ++pass) {
          const int d = pass == 0 ? 1 : 0;
          const QColor ink = pass == 0 ? Highlight() : Shadow();
          // The shifted pass drops the last column and row: in a cell 16 wide, x = 15 would land
          // on 16.
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              if (!Same(image.pixel(x, y), transparentColor_) && x + d < w && y + d < h)
                out.setPixelColor(x + d, y + d, ink);
        }
        image = out;
      }
      // The default mask colour of an image list is the image's own
      // bottom-left pixel.
      index = glyphList_->AddMasked(image, image.pixelColor(0, h - 1));
      break;
    case bsInactive:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          QRgb c = image.pixel(x, y);
          // The key colour is turned into the face colour, which is then the mask for the whole
          // image, so the background drops out.
          if (Same(c, transparentColor_)) {
            image.setPixelColor(x, y, face);
          } else if (!Same(c, face)) {
            const int g = (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8;
            image.setPixelColor(x, y, QColor(g, g, g));
          }
        }
      index = glyphList_->AddMasked(image, face);
      break;
  }
  indexes_[state] = index;
  return index;
}

QImage TButtonGlyph::StateImage(TButtonState state) {
  int i = CreateButtonGlyph(state);
  // A null image tells Draw that the state has nothing to show.
  return i < 0 ? QImage() : glyphList_->Image(i);
}

void TButtonGlyph::Draw(QPainter& painter, int x, int y, TButtonState state, bool overPattern, const QColor& face) {
  if (bitmap_.isNull() || bitmap_.width() == 0 || bitmap_.height() == 0) return;
  QImage image = StateImage(state);
  if (image.isNull()) return;
  // Over the checked pattern the cell is not filled, so that the pattern shows through the glyph's
  // transparent pixels.
  if (!overPattern) painter.fillRect(x, y, image.width(), image.height(), face);
  painter.drawImage(x, y, image);
}

// --- layout -------------------------------------------------------------

TButtonPlacement CalcButtonLayout(QSize client, QSize glyph, QSize text, TButtonLayout layout, int margin,
                                  int spacing) {
  TButtonPlacement r;
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  // Centres both parts across the layout direction, rounding up: a glyph 16 high in 20 gets y = 2.
  if (horizontal) {
    r.glyph.setY((client.height() - glyph.height() + 1) / 2);
    r.text.setY((client.height() - text.height() + 1) / 2);
  } else {
    r.glyph.setX((client.width() - glyph.width() + 1) / 2);
    r.text.setX((client.width() - text.width() + 1) / 2);
  }
  // A gap makes sense between two parts; with one missing, the other is centred alone.
  if (text.width() == 0 || glyph.width() == 0) spacing = 0;
  const int c = horizontal ? client.width() : client.height();
  const int g = horizontal ? glyph.width() : glyph.height();
  const int t = horizontal ? text.width() : text.height();
  // A margin of -1 centres the content, a spacing of -1 spreads it. Take a width of 100, a glyph
  // of 16 and a text of 30. Both at -1 give three gaps of 18, with the glyph at 18 and the text at
  // 52. A spacing of 4 gives a margin of 25 and puts the text at 45.
  if (margin == -1) {
    if (spacing == -1) {
      margin = (c - g - t) / 3;
      spacing = margin;
    } else {
      margin = (c - g - spacing - t + 1) / 2;
    }
  } else if (spacing == -1) {
    // With the margin fixed, the text is centred in the room left after the glyph: width 100,
    // margin 4, glyph 16 and text 30 give a spacing of 25.
    spacing = (c - margin - g - t) / 2;
  }
  switch (layout) {
    case blGlyphLeft:
      r.glyph.setX(margin);
      r.text.setX(r.glyph.x() + glyph.width() + spacing);
      break;
    case blGlyphRight:
      r.glyph.setX(client.width() - margin - glyph.width());
      r.text.setX(r.glyph.x() - spacing - text.width());
      break;
    case blGlyphTop:
      r.glyph.setY(margin);
      r.text.setY(r.glyph.y() + glyph.height() + spacing);
      break;
    case blGlyphBottom:
      r.glyph.setY(client.height() - margin - glyph.height());
      r.text.setY(r.glyph.y() - spacing - text.height());
      break;
  }
  return r;
}

// --- TvrSpeedButton -----------------------------------------------------

TvrSpeedButton::TvrSpeedButton(QWidget* owner) : QWidget(owner) {
  glyph_.OnChange = [this] { update(); };
  setGeometry(0, 0, 22, 22);
  // Qt does not clear the background for this widget, so PaintButton has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  ++liveButtons;
}

TvrSpeedButton::~TvrSpeedButton() {
  if (shortcutId_) releaseShortcut(shortcutId_);
  // The last button takes the shared bitmaps with it; the next paint of a new button makes them
  // again.
  if (--liveButtons == 0) {
    patternBitmap.reset();
    offscreenBitmap.reset();
  }
}

int TvrSpeedButton::LiveButtons() { return liveButtons; }
bool TvrSpeedButton::SharedBitmapsExist() { return patternBitmap != nullptr; }

void TvrSpeedButton::SetAllowAllUp(bool value) {
  if (allowAllUp_ != value) {
    allowAllUp_ = value;
    // Passes the new value on to the siblings of the group, since ButtonPressed copies it from the
    // sender.
    UpdateExclusive();
  }
}

void TvrSpeedButton::SetGroupIndex(int value) {
  if (groupIndex_ != value) {
    groupIndex_ = value;
    UpdateExclusive();
  }
}

// Without a group a button cannot latch. A latched button refuses to go up unless allowAllUp_ is
// set, so one of the group stays down; a sibling going down releases it through ButtonPressed.
void TvrSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = value;
  state_ = value ? bsExclusive : bsUp;
  update();
  if (value) UpdateExclusive();
}

void TvrSpeedButton::SetFlat(bool value) { ChangeLook(*this, flat_, value); }

void TvrSpeedButton::SetCaption(const AnsiString& value) {
  caption_ = value;
  // The old key is released before the new one is taken, or it would go on triggering the button.
  // A caption such as "&Print" grabs Alt+P.
  if (shortcutId_) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  QKeySequence key = QKeySequence::mnemonic(QString::fromStdString(Cp936ToUtf8Lossy(value)));
  if (!key.isEmpty()) shortcutId_ = grabShortcut(key);
  update();
}

void TvrSpeedButton::SetGlyph(const QImage& value) {
  glyph_.SetGlyph(value);
  update();
}

void TvrSpeedButton::SetGrayedInactive(bool value) { ChangeLook(*this, grayedInactive_, value); }

void TvrSpeedButton::SetLayout(TButtonLayout value) { ChangeLook(*this, layout_, value); }

void TvrSpeedButton::SetMargin(int value) {
  // -1 asks for centring; smaller values are ignored.
  if (value >= -1) ChangeLook(*this, margin_, value);
}

void TvrSpeedButton::SetNumGlyphs(int value) {
  glyph_.SetNumGlyphs(value);
  update();
}

void TvrSpeedButton::SetSpacing(int value) { ChangeLook(*this, spacing_, value); }

void TvrSpeedButton::Loaded() {
  // Builds the image of the resting state ahead of the first paint.
  TButtonState s = isEnabled() ? (grayedInactive_ ? bsInactive : bsUp) : bsDisabled;
  glyph_.CreateButtonGlyph(s);
}

void TvrSpeedButton::DrawGlyph(QPainter& painter, int x, int y, bool enabled) {
  glyph_.Draw(painter, x, y, enabled ? bsUp : bsDisabled, false, Face());
}

void TvrSpeedButton::Click() {
  if (OnClick) OnClick(this);
}

void TvrSpeedButton::UpdateExclusive() {
  if (groupIndex_ == 0 || !parentWidget()) return;
  // Reaches direct children of the same parent, so buttons in another container form a separate
  // group even with an equal index.
  for (QObject* child : parentWidget()->children())
    if (auto* b = dynamic_cast<TvrSpeedButton*>(child)) b->ButtonPressed(groupIndex_, this);
}

void TvrSpeedButton::ButtonPressed(int group, TvrSpeedButton* sender) {
  if (group != groupIndex_ || sender == this) return;
  // Gives way when the sender is itself latched; a sibling that is up and merely changes a setting
  // releases nobody.
  if (sender->down_ && down_) {
    down_ = false;
    state_ = bsUp;
    update();
  }
  allowAllUp_ = sender->allowAllUp_;
}

bool TvrSpeedButton::Inside(const QPoint& pos) const {
  return pos.x() >= 0 && pos.x() < width() && pos.y() >= 0 && pos.y() <= height();
}

bool TvrSpeedButton::PointerOver() const {
  // The widgetAt test rules out a button that lies under the pointer but is covered by another
  // window.
  return isEnabled() && rect().contains(mapFromGlobal(QCursor::pos())) && QApplication::widgetAt(QCursor::pos()) == this;
}

void TvrSpeedButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !isEnabled()) return;
  // A latched button keeps its look while it is pressed; the release decides what becomes of it.
  if (!down_) {
    state_ = bsDown;
    update();
  }
  dragging_ = true;
}

void TvrSpeedButton::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // While the button is held, leaving it shows it up and coming back shows it pressed; a latched
  // one looks latched throughout.
  TButtonState wanted = down_ ? bsExclusive : bsUp;
  if (Inside(e->position().toPoint())) wanted = down_ ? bsExclusive : bsDown;
  if (wanted != state_) {
    state_ = wanted;
    update();
  }
}

void TvrSpeedButton::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_) return;
  dragging_ = false;
  const bool clicked = Inside(e->position().toPoint());
  if (groupIndex_ == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
    update();
  } else if (clicked) {
    // SetDown may refuse, so clicking the latched button of a group without allowAllUp_ leaves it
    // down.
    SetDown(!down_);
  } else if (down_) {
    state_ = bsExclusive;
    update();
  }
  if (flat_) mouseInControl_ = isEnabled() && rect().contains(e->position().toPoint());
  update();
  // The handler runs last, so it sees the new latch state.
  if (clicked) Click();
}

void TvrSpeedButton::mouseDoubleClickEvent(QMouseEvent* e) {
  if (down_ && OnDblClick) OnDblClick(this);
  else mousePressEvent(e);
}

void TvrSpeedButton::enterEvent(QEnterEvent*) {
  if (flat_ && !mouseInControl_ && isEnabled()) {
    if (OnMouseEnter) OnMouseEnter(this);
    mouseInControl_ = true;
    update();
  }
}

void TvrSpeedButton::leaveEvent(QEvent*) {
  if (flat_ && mouseInControl_ && isEnabled()) {
    if (OnMouseLeave) OnMouseLeave(this);
    mouseInControl_ = false;
    update();
  }
}

void TvrSpeedButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    glyph_.CreateButtonGlyph(isEnabled() ? bsUp : bsDisabled);
    // A button enabled under a resting pointer gets no enter event, so the hover state is worked
    // out here.
    mouseInControl_ = flat_ && PointerOver();
  }
  update();
  QWidget::changeEvent(e);
}

bool TvrSpeedButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut) {
    // Other shortcut ids, or a disabled button, go on to the base class.
    if (static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_ && isEnabled()) {
      Click();
      return true;
    }
  }
  return QWidget::event(e);
}

void TvrSpeedButton::paintEvent(QPaintEvent*) {
  CreateSharedBitmaps();
  QPainter own(this);
  // Small buttons are composed off screen and copied in one step, which avoids flicker. The inner
  // block ends its painter before the bitmap is read.
  if (width() <= kSharedBitmapSize && height() <= kSharedBitmapSize) {
    {
      QPainter p(offscreenBitmap.get());
      // A painter on an image does not start with the widget's font, so it is set by hand.
      p.setFont(font());
      PaintButton(p);
    }
    own.drawImage(0, 0, *offscreenBitmap, 0, 0, width(), height());
  } else {
    PaintButton(own);
  }
}

void TvrSpeedButton::PaintButton(QPainter& p) {
  // state_ is changed below just for this drawing and put back at the end; an early return in
  // between would leave the button in a false state.
  const TButtonState old = state_;
  const QColor face = Face(), light = Highlight(), dark = Shadow();
  if (flat_ && isEnabled() && grayedInactive_ && !mouseInControl_) state_ = bsInactive;
  if (!isEnabled()) {
    state_ = bsDisabled;
    dragging_ = false;
  } else if (state_ == bsDisabled) {
    state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
  }
  QRect whole(0, 0, width(), height());
  QRect paint = whole;
  if (flat_) {
    p.fillRect(whole, face);
    if (state_ == bsDown) paint.translate(1, 1);
  } else {
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    p.fillRect(whole, face);
    // Light falls from the top left: a raised button has light upper edges, a pressed one has the
    // colours swapped.
    p.setPen(pressed ? dark : light);
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(pressed ? light : QColor(Qt::black));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    // Keeps the content off the edges: 22 by 22 leaves 20 by 20, moved one pixel down and right
    // when pressed.
    paint.adjust(1, 1, -1, -1);
    if (pressed) paint.translate(1, 1);
  }
  bool pattern = false;
  // A flat latched button shows the pattern while the pointer is elsewhere. Its state may have
  // been replaced by bsInactive above, so `old` is asked as well.
  if (flat_)
    pattern = isEnabled() && !mouseInControl_ &&
              (state_ == bsExclusive || (old == bsExclusive && state_ == bsInactive));
  else
    pattern = state_ == bsExclusive;
  if (pattern) p.fillRect(paint, QBrush(*patternBitmap));

  const QString text = QString::fromStdString(Cp936ToUtf8Lossy(caption_));
  QSize textSize(0, 0);
  if (!text.isEmpty())
    textSize = p.fontMetrics().boundingRect(QRect(0, 0, paint.width(), 0), Qt::AlignLeft | Qt::TextShowMnemonic, text).size();
  const QSize glyphSize = glyph_.ImageSize();
  TButtonPlacement at = CalcButtonLayout(paint.size(), glyphSize, textSize, layout_, margin_, spacing_);
  // The layout counts from the corner of `paint`. In a raised 22 by 22 button a centred 16 by 16
  // glyph gets (2, 2) and lands on (3, 3), or on (4, 4) when pressed.
  at.glyph += paint.topLeft();
  at.text += paint.topLeft();
  glyph_.Draw(p, at.glyph.x(), at.glyph.y(), state_, pattern, face);
  if (!text.isEmpty()) {
    QRect box(at.text, textSize);
    // Disabled text is embossed: white one pixel down and right, then grey over it.
    if (state_ == bsDisabled) {
      p.setPen(Qt::white);
      p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
      p.setPen(QColor(0x80, 0x80, 0x80));
      p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
    } else {
      p.setPen(palette().color(QPalette::ButtonText));
      p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text);
    }
  }
  // A flat button gets its edge under the pointer or while latched. `old` is used because state_
  // may hold the inactive look here.
  if (flat_ && isEnabled() && (mouseInControl_ || old == bsExclusive)) {
    const bool sunken = old == bsDown || old == bsExclusive;
    p.setPen(sunken ? dark : light);
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(sunken ? light : dark);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
  }
  state_ = old;
}

}  // namespace vr
