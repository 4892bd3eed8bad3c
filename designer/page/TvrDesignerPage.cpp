// The designer's page surface: layout, painting and the toggled marks.
#include "designer/page/TvrDesignerPage.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "designer/page/DesignRegions.h"
#include "designer/window/TDesignerWindow.h"
#include "designer/page/TvrGridTableDesign.h"
#include "designer/dialogs/TvrPageForm.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/Registries.h"
#include "engine/TvrView.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtScreenMap.h"
#include "platform/ui/QtText.h"

namespace vr {

// A painter and the engine's canvas on the surface's buffer for one drawing
// step; the painter ends when the step does.
class TvrDesignerPage::TBufferCanvas {
 public:
  explicit TBufferCanvas(QImage& image) : painter(&image), canvas(&painter) {}
  QPainter painter;
  TQtCanvas canvas;
};

namespace {

// The marks of objects with a script (9 x 11) and with a highlight
// condition (6 x 6), drawn by the surface itself.
const QImage& ScriptMark() {
  static const QImage image = [] {
    QImage m(9, 11, QImage::Format_RGB32);
    m.fill(QColor(255, 255, 192));
    QPainter p(&m);
    p.setPen(QColor(0, 0, 128));
    p.drawRect(0, 0, 8, 10);
    for (int y = 3; y <= 7; y += 2) p.drawLine(2, y, 6, y);
    return m;
  }();
  return image;
}

const QImage& HighlightMark() {
  static const QImage image = [] {
    QImage m(6, 6, QImage::Format_RGB32);
    m.fill(QColor(255, 0, 0));
    QPainter p(&m);
    p.setPen(QColor(128, 0, 0));
    p.drawRect(0, 0, 5, 5);
    return m;
  }();
  return image;
}

TRect Grown(const TRect& r, int by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

// What a line or frame drawn between r's corners covers, `by` pixels round.
TRect Around(TRect r, int by) {
  TvrDesignerPage::OrderRect(r);
  return Grown(r, by);
}

}  // namespace

TvrDesignerPage::TvrDesignerPage(QWidget* owner) : QWidget(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the surface never erases; painting fills it
  setAutoFillBackground(false);
  setMouseTracking(true);
  setAcceptDrops(true);  // data fields from the field list
}

TvrDesignerPage::~TvrDesignerPage() {
  // Controls shown on a dialog page belong to its form and outlive the
  // surface.
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child)) w->setParent(nullptr);
}

std::unique_ptr<TvrDesignerPage::TBufferCanvas> TvrDesignerPage::BeginCanvas() {
  EnsureBuffer();
  return std::make_unique<TBufferCanvas>(buffer_);
}

void TvrDesignerPage::EnsureBuffer() {
  const QSize want(std::max(1, width()), std::max(1, height()));
  if (buffer_.size() == want) return;
  buffer_ = QImage(want, QImage::Format_RGB32);
  buffer_.fill(ToQColor(Color));
}

void TvrDesignerPage::Changed(const TRect& r) {
  const TRect c = IntersectRects(r, ClientRect());
  if (!c.IsEmpty()) update(QRect(c.Left, c.Top, c.Width(), c.Height()));
}

void TvrDesignerPage::resizeEvent(QResizeEvent*) {
  EnsureBuffer();
  PaintObjects(kPaintAllObjects);
}

void TvrDesignerPage::paintEvent(QPaintEvent* e) {
  EnsureBuffer();
  QPainter p(this);
  const QRect r = e->rect();
  p.drawImage(r.topLeft(), buffer_, r);
  MapObjects();
}

void TvrDesignerPage::ResetMouseState() {
  MouseIsDown = MouseMoved = SkipNextMouseDown = FrameActive = false;
  BandGrabPending = CtrlClicked = false;
  ResizeCorner = 0;
  SetCursorKind(TvrCursor::Arrow);
}

// ---- layout ----------------------------------------------------------------------

void TvrDesignerPage::LayoutPage() {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || DrawSuspended) return;
  if (!d->IsDialogPage) {
    const int w = d->Page->PrnInfo.PageWidth;
    int h = d->Page->PrnInfo.PageHeight;
    if (d->Tools().UnlimitedHeight) h *= 3;
    // The paper, with the strips of the band titles left of and above it.
    const int m = TitleMargin();
    setGeometry(m, m, std::max(1, w), std::max(1, h));
    if (auto* viewport = parentWidget()) viewport->setMinimumSize(m + width(), m + height());
    if (d->PageScrollBox() && d->PageScrollBox()->widget()) d->PageScrollBox()->widget()->resize(m + width(), m + height());
    d->UpdateRulerOffsets();
  } else if (d->DialogForm) {
    // Filling the dialog form's client area must not be taken for the user
    // moving or sizing the form.
    d->DialogForm->SuspendResizeHandler([&] { setGeometry(d->DialogForm->rect()); });
  }
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child)) w->hide();
}

// ---- band titles -------------------------------------------------------------------

int TvrDesignerPage::TitleMargin() const {
  const TDesignerWindow* d = DesignerWindow;
  return d && !d->IsDialogPage && Engine().ShowBandTitles ? kBandTitleMargin : 0;
}

void TvrDesignerPage::PaintTitleStrips(QPainter& painter) {
  TDesignerWindow* d = DesignerWindow;
  const int m = TitleMargin();
  if (!d || !d->Page || DrawSuspended || m == 0 || parentWidget() != d->PageScrollBox()->widget()) return;
  Engine().DocMode = dmDesigning;
  painter.save();
  painter.translate(pos());
  // Only the strips: the paper is the surface's own.
  QRegion strips(QRect(-m, -m, width() + m, height() + m));
  strips -= QRect(0, 0, width(), height());
  painter.setClipRegion(strips);
  TReportObjectList& objects = d->Page->ObjectList;
  for (int i = 0; i < objects.Count(); ++i) {
    TvrView* v = objects[i];
    if (!v || v->ObjectType != gtBand) continue;
    RefreshPicture(*v);
    const TObjectPicture& picture = pictures_[v];
    painter.drawImage(picture.Origin, picture.Image);
  }
  painter.restore();
}

bool TvrDesignerPage::TitleAt(const QPoint& p) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || TitleMargin() == 0) return false;
  TReportObjectList& objects = d->Page->ObjectList;
  for (int i = objects.Count() - 1; i >= 0; --i)
    if (auto* band = dynamic_cast<TvrBandView*>(objects[i])) {
      const TRect r = band->TitleRect();
      if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom) return true;
    }
  return false;
}

// ---- painting ----------------------------------------------------------------------

void TvrDesignerPage::FillBackground(TCanvas& canvas, const TRegion& area) {
  TDesignerWindow* d = DesignerWindow;
  const TColor color = d->IsDialogPage ? d->Page->Color : clWhite;
  canvas.SetClipRegion(&area);
  TBrush brush;
  brush.Color = color;
  if (d->Tools().ShowGrid && d->Tools().GridStepX != 18) {
    brush.Style = TBrushStyle::bsPattern;
    brush.Color = clBlack;
    brush.PatternBack = color;
    brush.Pattern = {};
    brush.Pattern[0] = 0x80;
    if (d->Tools().GridStepX == 4) {
      brush.Pattern[0] = 0x88;
      brush.Pattern[4] = 0x88;
    }
  }
  canvas.Brush = brush;
  for (const TRect& r : area.Rects) canvas.FillRect(r);
  if (d->Tools().ShowGrid && d->Tools().GridStepX == 18 && d->Tools().GridStepY > 0) {
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.Color = clBlack;
    const TRect bounds = area.BoundsRect();
    const int x0 = std::max(0, bounds.Left / 18 * 18), y0 = std::max(0, bounds.Top / d->Tools().GridStepY * d->Tools().GridStepY);
    for (int y = y0; y < height() && y < bounds.Bottom; y += d->Tools().GridStepY)
      for (int x = x0; x < width() && x < bounds.Right; x += 18)
        if (area.Contains({x, y})) canvas.FillRect(Rect(x, y, x + 1, y + 1));
  }
  canvas.SetClipRegion(nullptr);
}

void TvrDesignerPage::DrawMarginsAndColumns(TCanvas& canvas) {
  TDesignerWindow* d = DesignerWindow;
  if (d->IsDialogPage) return;
  TvrPage& page = *d->Page;
  canvas.Brush.Style = TBrushStyle::bsClear;
  canvas.Pen = TPen{kMarginColor, 1, TPenStyle::psSolid, TPenMode::pmCopy};
  if (page.UseMargins)
    canvas.Rectangle(Rect(page.LeftLimit(), page.TopLimit(), page.RightLimit(), page.BottomLimit()));
  if (page.ColCount > 1) {
    page.ColWidth = static_cast<int>(
        (int64_t{page.RightLimit()} - page.LeftLimit() - (int64_t{page.ColCount} - 1) * page.ColGap) / page.ColCount);
    canvas.Pen.Style = TPenStyle::psDot;
    // Only the columns that start on the page (a template may hold any
    // count, and any width and gap).
    const int64_t step = int64_t{page.ColWidth} + page.ColGap;
    int64_t x = page.LeftLimit();
    int first = 0;
    if (step > 0 && x + step < 0) {
      // Those wholly left of the page are passed over at once.
      const int64_t skip = std::min<int64_t>((-x) / step, page.ColCount);
      first = static_cast<int>(skip);
      x += skip * step;
    }
    for (int i = first; i < page.ColCount && x <= width(); ++i) {
      canvas.Rectangle(Rect(static_cast<int>(x), -1, static_cast<int>(std::min<int64_t>(x + page.ColWidth + 1, width() + 1)),
                            height() + 1));
      if (step <= 0) break;
      x += step;
    }
    canvas.Pen.Style = TPenStyle::psSolid;
  }
  canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TvrDesignerPage::DrawObject(TCanvas& canvas, TvrView& view) {
  view.Draw(canvas);
  auto* qt = static_cast<TQtCanvas*>(&canvas);
  QPainter* p = qt->Painter();
  if (view.Script.Count() > 0) p->drawImage(QPoint(view.GetLeft() + 1, view.GetTop() + 1), ScriptMark());
  if (auto* memo = dynamic_cast<TvrMemoView*>(&view); memo && !memo->HighlightStr.empty())
    p->drawImage(QPoint(view.GetLeft() + 1, view.GetTop() + 10), HighlightMark());
}

void TvrDesignerPage::RefreshPicture(TvrView& view) {
  TMemoryStream record;
  {
    TRestore<uint8_t> version(Engine().StreamVersion, kCurrentStreamVersion);
    view.SaveToStream(record);
  }
  // Only the part of the object on the page is drawn: a template may give
  // an object any size, and its picture is never larger than the page.
  const TRect b = IntersectRects(Grown(view.GetClipRegion(false).BoundsRect(), 2), Grown(ClientRect(), 2));
  std::string key = view.ClassName();
  key += Engine().ShowBandTitles ? '1' : '0';
  key += static_cast<char>(DesignerWindow && DesignerWindow->IsDialogPage);
  for (int edge : {b.Left, b.Top, b.Right, b.Bottom}) key.append(reinterpret_cast<const char*>(&edge), sizeof edge);
  key += record.Bytes();
  TObjectPicture& picture = pictures_[&view];
  if (picture.Key == key && !picture.Image.isNull()) return;
  picture.Origin = QPoint(b.Left, b.Top);
  picture.Image = QImage(std::max(1, b.Width()), std::max(1, b.Height()), QImage::Format_ARGB32_Premultiplied);
  picture.Image.fill(Qt::transparent);
  QPainter p(&picture.Image);
  p.translate(-b.Left, -b.Top);
  TQtCanvas c(&p);
  c.CacheGlyphs = true;  // the designer draws the same texts again and again
  DrawObject(c, view);
  p.end();
  picture.Key = std::move(key);
}

void TvrDesignerPage::ComposePicture(QPainter& painter, TvrView& view, const TRegion& clip) {
  const TObjectPicture& picture = pictures_[&view];
  // Piece by piece: the clip's rectangles are disjoint.
  const QRect image(picture.Origin, picture.Image.size());
  painter.setClipping(false);
  for (const TRect& r : clip.Rects) {
    const QRect part = image.intersected(QRect(r.Left, r.Top, r.Width(), r.Height()));
    if (!part.isEmpty()) painter.drawImage(part.topLeft(), picture.Image, part.translated(-picture.Origin));
  }
}

void TvrDesignerPage::PaintObjects(int topIndex, TRegion region) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || DrawSuspended) return;
  Engine().DocMode = dmDesigning;
  const TRect whole = ClientRect();
  if (region.IsEmpty()) region = TRegion(whole);
  // Objects are drawn into pictures of their own and composed into the
  // buffer; a picture is drawn again only when its object's record (or a
  // setting that changes how objects draw) changed, so a repaint of an
  // unchanged page costs compositions, not text rendering. The pictures are
  // brought up to date before the buffer's painter starts: a painter that
  // starts on another image meanwhile leaves the buffer painter's clip
  // unheeded.
  for (int i = std::min(topIndex, d->Page->ObjectList.Count() - 1); i >= 0; --i)
    if (TvrView* t = d->Page->ObjectList[i]; t && (t->Selected || RegionsMeet(t->GetClipRegion(false), region)))
      RefreshPicture(*t);
  auto bc = BeginCanvas();
  TCanvas& canvas = bc->canvas;
  TReportObjectList& objects = d->Page->ObjectList;
  // Pictures of objects that left the page go.
  if (pictures_.size() > static_cast<size_t>(objects.Count())) {
    std::unordered_map<const TvrView*, TObjectPicture> kept;
    for (int i = 0; i < objects.Count(); ++i)
      if (auto it = pictures_.find(objects[i]); it != pictures_.end()) kept.emplace(objects[i], std::move(it->second));
    pictures_ = std::move(kept);
  }
  TRegion rest(whole);
  for (int i = objects.Count() - 1; i >= 0; --i) {
    TvrView* t = objects[i];
    if (!t) continue;
    const TRegion area = t->GetClipRegion(false);
    if (i <= topIndex) {
      // Only the uncovered part near the object matters: whatever an object
      // draws outside its own area is painted over by what lies below it
      // or by the background.
      const TRect near = Grown(area.BoundsRect(), 2);
      TRegion clip = IntersectRect(rest, near);
      bool draw = true;
      if (!t->Selected) {
        draw = RegionsMeet(area, region);
        clip = IntersectRegion(clip, region);
      }
      if (draw && !clip.IsEmpty()) ComposePicture(bc->painter, *t, clip);
    }
    for (const TRect& r : area.Rects) rest = SubtractRect(rest, r);
  }
  canvas.SetClipRegion(nullptr);
  rest = IntersectRegion(rest, region);
  if (!rest.IsEmpty()) FillBackground(canvas, rest);
  canvas.SetClipRegion(nullptr);
  DrawMarginsAndColumns(canvas);
  bc.reset();
  Changed(region.BoundsRect());
  // The bands' title tabs beside the paper follow their bands.
  if (const int m = TitleMargin(); m > 0 && parentWidget()) {
    parentWidget()->update(QRect(0, 0, m + width(), m));
    parentWidget()->update(QRect(0, 0, m, m + height()));
  }
  if (!MouseIsDown) DrawSelectionMarks(1);
  // The grid tables' grid controls lie over their objects.
  PlaceGridTableControls(*d);
}

void TvrDesignerPage::MapObjects() {
  if (!ScreenMapOn() || !DesignerWindow || !DesignerWindow->Page) return;
  std::vector<TScreenMapItem> items;
  const TReportObjectList& objects = DesignerWindow->Page->ObjectList;
  for (int i = 0; i < objects.Count(); ++i)
    if (const TvrView* t = objects[i]) {
      QString kind = t->ObjectType == gtBand ? "band" : "object";
      if (t->Selected) kind += ",selected";
      items.push_back({QRect(t->Left, t->Top, t->Width, t->Height), kind, ToQString(t->Name)});
    }
  SetScreenMapItems(*this, items);
}

// ---- marks -------------------------------------------------------------------------

void TvrDesignerPage::DrawSelectionMarks(int mode) {
  TDesignerWindow* d = DesignerWindow;
  if (!d || !d->Page || DrawSuspended || Engine().DocMode != dmDesigning) return;
  TReportObjectList& objects = d->Page->ObjectList;
  if (mode == 0) {
    auto bc = BeginCanvas();
    for (int i = 0; i < objects.Count(); ++i) {
      TCanvasToolsRestore tools(bc->canvas);
      DrawObject(bc->canvas, *objects[i]);
    }
    bc.reset();
    update();
    return;
  }
  for (int i = 0; i < objects.Count(); ++i) {
    if (mode == 1) DrawHandles(*objects[i]);
    else if (mode == 2) DrawObjectFrame(*objects[i]);
  }
}

void TvrDesignerPage::DrawHandles(TvrView& view) {
  TDesignerWindow* d = DesignerWindow;
  if (!view.Selected || !d || !d->Page) return;
  const int l = view.GetLeft(), t = view.GetTop(), w = view.GetWidth(), h = view.GetHeight();
  auto bc = BeginCanvas();
  // A dot of a round pen 5 pixels wide, exclusive-or: rows 3, 5, 5, 5 and 3
  // pixels wide about the point.
  QPainter& p = bc->painter;
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QColor colour = ToQColor(kHandleColor);
  auto dot = [&](int x, int y) {
    static constexpr int kHalfRows[kHandlePenWidth] = {1, 2, 2, 2, 1};
    for (int r = 0; r < kHandlePenWidth; ++r) {
      const int half = kHalfRows[r];
      p.fillRect(QRect(x - half, y - 2 + r, 2 * half + 1, 1), colour);
    }
    Changed(Rect(x - kHandlePenWidth, y - kHandlePenWidth, x + kHandlePenWidth + 1, y + kHandlePenWidth + 1));
  };
  const bool sized = w != 0 && h != 0;
  dot(l, t);
  if (sized) {
    dot(l + w, t);
    dot(l, t + h);
  }
  if (d->Page->ObjectList.IndexOf(&view) == CornerObjectIndex) colour = ToQColor(kCornerHandleColor);
  dot(l + w, t + h);
  colour = ToQColor(kHandleColor);
  if (d->FSelectedCount == 1 && sized) {
    dot(l + w / 2, t);
    dot(l + w / 2, t + h);
    dot(l, t + h / 2);
    dot(l + w, t + h / 2);
  }
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TvrDesignerPage::DrawObjectFrame(TvrView& view) {
  if (!view.Selected) return;
  const int l = view.GetLeft(), t = view.GetTop();
  XorFrame(Rect(l, t, l + view.GetWidth() + 1, t + view.GetHeight() + 1));
}

void TvrDesignerPage::XorFrame(const TRect& r) {
  auto bc = BeginCanvas();
  TCanvas& c = bc->canvas;
  c.Pen = TPen{kFrameMarkColor, 1, TPenStyle::psSolid, TPenMode::pmXor};
  c.Brush.Style = TBrushStyle::bsClear;
  if (r.Left + 1 != r.Right && r.Top + 1 != r.Bottom) {
    c.Rectangle(r);
  } else {
    c.MoveTo(r.Left, r.Top);
    if (r.Left + 1 == r.Right) c.LineTo(r.Left, r.Bottom);
    else c.LineTo(r.Right, r.Top);
  }
  c.Pen.Mode = TPenMode::pmCopy;
  c.Brush.Style = TBrushStyle::bsSolid;
  Changed(Around(r, 2));
}

void TvrDesignerPage::XorLine(const TRect& r) {
  auto bc = BeginCanvas();
  TCanvas& c = bc->canvas;
  c.Pen = TPen{kFrameMarkColor, 1, TPenStyle::psSolid, TPenMode::pmXor};
  c.MoveTo(r.Left, r.Top);
  c.LineTo(r.Right, r.Bottom);
  c.Pen.Mode = TPenMode::pmCopy;
  Changed(Around(r, 2));
}

void TvrDesignerPage::LinePreview(const TRect& r) {
  auto bc = BeginCanvas();
  TCanvas& c = bc->canvas;
  const int width = std::max(1, static_cast<int>(std::lround(RememberedFormatting().LastLineWidth)));
  c.Pen = TPen{clBlack, width, TPenStyle::psSolid, TPenMode::pmNot};
  c.MoveTo(r.Left, r.Top);
  if (std::abs(r.Right - r.Left) <= std::abs(r.Bottom - r.Top)) c.LineTo(r.Left, r.Bottom);
  else c.LineTo(r.Right, r.Top);
  c.Pen.Mode = TPenMode::pmCopy;
  Changed(Around(r, width + 2));
}

void TvrDesignerPage::MakeBoundsPositive(TvrView& view) {
  if (view.GetWidth() < 0) {
    view.SetWidth(-view.GetWidth());
    view.SetLeft(view.GetLeft() - view.GetWidth());
  }
  if (view.GetHeight() < 0) {
    view.SetHeight(-view.GetHeight());
    view.SetTop(view.GetTop() - view.GetHeight());
  }
}

void TvrDesignerPage::OrderRect(TRect& r) {
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
}

}  // namespace vr
