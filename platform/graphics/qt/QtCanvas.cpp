// TQtCanvas: drawing through QPainter; the raster canvas of TBitmap.
#include "platform/graphics/qt/QtCanvas.h"

#include <QtGui/QBitmap>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainterPath>
#include <QtGui/QPolygonF>
#include <QtGui/QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TTextMetrics.h"

namespace vr {
namespace {

// Glyph outlines as painter paths in em units, y down, built once on each
// thread that draws text: a path drawn fills caches of its own inside it,
// so one path is never drawn on two threads at once (pages drawn apart).
const QPainterPath& GlyphPath(int faceId, unsigned glyph) {
  thread_local std::map<std::pair<int, unsigned>, QPainterPath> cache;
  auto key = std::make_pair(faceId, glyph);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  TGlyphOutline o = TTextMetrics::Instance().Outline(faceId, glyph);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  size_t c = 0;
  auto pt = [&](size_t i) { return QPointF(o.Coords[i * 2], -o.Coords[i * 2 + 1]); };
  for (TGlyphOutline::TOp op : o.Ops) {
    switch (op) {
      case TGlyphOutline::opMove: path.moveTo(pt(c)); c += 1; break;
      case TGlyphOutline::opLine: path.lineTo(pt(c)); c += 1; break;
      case TGlyphOutline::opQuad: path.quadTo(pt(c), pt(c + 1)); c += 2; break;
      case TGlyphOutline::opCubic: path.cubicTo(pt(c), pt(c + 1), pt(c + 2)); c += 3; break;
      case TGlyphOutline::opClose: path.closeSubpath(); break;
    }
  }
  return cache.emplace(key, std::move(path)).first->second;
}

// A cubic curve from the last point of `out` cut into lines, as the raster
// painter cuts one before it fills it: halved at its middle until it lies
// within `threshold` of its chord (measured as the painter measures it) or
// has been halved nine times, each end point added in order. Step for step
// the painter's own arithmetic, so that the lines are its very lines.
void FlattenCurve(QPolygonF& out, const QPointF& c1, const QPointF& c2, const QPointF& end, double threshold) {
  struct TPiece {
    double X1, Y1, X2, Y2, X3, Y3, X4, Y4;
    int HalvingsLeft;
  };
  constexpr int kMostHalvings = 9;
  TPiece stack[kMostHalvings + 1];
  const QPointF start = out.back();
  stack[0] = {start.x(), start.y(), c1.x(), c1.y(), c2.x(), c2.y(), end.x(), end.y(), kMostHalvings};
  int top = 0;
  while (top >= 0) {
    TPiece& b = stack[top];
    const double dx = b.X4 - b.X1, dy = b.Y4 - b.Y1;
    double chord = std::abs(dx) + std::abs(dy);
    double off;
    if (chord > 1.0) {
      off = std::abs(dx * (b.Y1 - b.Y2) - dy * (b.X1 - b.X2)) + std::abs(dx * (b.Y1 - b.Y3) - dy * (b.X1 - b.X3));
    } else {
      off = std::abs(b.X1 - b.X2) + std::abs(b.Y1 - b.Y2) + std::abs(b.X1 - b.X3) + std::abs(b.Y1 - b.Y3);
      chord = 1.0;
    }
    if (off < threshold * chord || b.HalvingsLeft == 0) {
      out << QPointF(b.X4, b.Y4);
      --top;
      continue;
    }
    // The first half goes on top, to be cut first; the second takes the
    // place of the whole.
    const TPiece whole = b;
    const double x12 = (whole.X1 + whole.X2) * .5, y12 = (whole.Y1 + whole.Y2) * .5;
    const double x23 = (whole.X2 + whole.X3) * .5, y23 = (whole.Y2 + whole.Y3) * .5;
    const double x34 = (whole.X3 + whole.X4) * .5, y34 = (whole.Y3 + whole.Y4) * .5;
    const double x123 = (x12 + x23) * .5, y123 = (y12 + y23) * .5;
    const double x234 = (x23 + x34) * .5, y234 = (y23 + y34) * .5;
    const double xm = (x123 + x234) * .5, ym = (y123 + y234) * .5;
    const int left = whole.HalvingsLeft - 1;
    stack[top] = {xm, ym, x234, y234, x34, y34, whole.X4, whole.Y4, left};
    stack[top + 1] = {whole.X1, whole.Y1, x12, y12, x123, y123, xm, ym, left};
    ++top;
  }
}

// A glyph's outline with its curves already cut into the lines the raster
// painter cuts them into under a transform of this curve threshold (a
// quarter pixel over the transform's scale), built once on each thread
// that draws text. The painter cuts every curve again on every fill, which
// was most of the cost of text on bitmaps; these lines, filled under the
// same transform, give the same pixels. No closing lines are added: the
// outline's own elements hold them, and the painter closes its subpaths
// itself. Null when the outline is not one of moves, lines and curves.
const QPainterPath* FlatGlyphPath(int faceId, unsigned glyph, const QPainterPath& outline, double threshold) {
  using TKey = std::tuple<int, unsigned, double>;
  thread_local std::map<TKey, QPainterPath> cache;
  const TKey key{faceId, glyph, threshold};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second.isEmpty() ? nullptr : &it->second;
  // The faces and sizes of a few templates; a cache grown past these is
  // begun again.
  constexpr size_t kMostFlatGlyphs = 4096;
  if (cache.size() >= kMostFlatGlyphs) cache.clear();
  QPainterPath flat;  // empty: the outline is drawn as it is
  flat.setFillRule(outline.fillRule());
  std::vector<QPolygonF> parts;
  bool plain = true;
  const int n = outline.elementCount();
  for (int i = 0; i < n && plain; ++i) {
    const QPainterPath::Element& e = outline.elementAt(i);
    if (e.isMoveTo()) {
      parts.emplace_back();
      parts.back() << QPointF(e.x, e.y);
    } else if (parts.empty()) {
      plain = false;
    } else if (e.isLineTo()) {
      parts.back() << QPointF(e.x, e.y);
    } else if (e.isCurveTo() && i + 2 < n && outline.elementAt(i + 1).type == QPainterPath::CurveToDataElement &&
               outline.elementAt(i + 2).type == QPainterPath::CurveToDataElement) {
      FlattenCurve(parts.back(), QPointF(e.x, e.y), outline.elementAt(i + 1), outline.elementAt(i + 2), threshold);
      i += 2;
    } else {
      plain = false;
    }
  }
  if (plain) {
    for (const QPolygonF& part : parts) flat.addPolygon(part);
    // Each point an element of its own, none merged with the one before.
    size_t points = 0;
    for (const QPolygonF& part : parts) points += static_cast<size_t>(part.size());
    if (static_cast<size_t>(flat.elementCount()) != points) flat = QPainterPath();
  } else {
    flat = QPainterPath();
  }
  const QPainterPath& kept = cache.emplace(key, std::move(flat)).first->second;
  return kept.isEmpty() ? nullptr : &kept;
}

// The glyph's outline with its curves cut (FlatGlyphPath) for the
// painter's transform as it is now, when the painter would cut them just
// so: the transform scales and moves only, and the glyph lies well within
// the coordinates the rasterizer takes as they are (far beyond them it
// puts lines of its own in place of curves). Null: draw the outline.
const QPainterPath* FlatOutline(const QPainter& painter, int faceId, unsigned glyph, const QPainterPath& outline) {
  const QTransform m = painter.combinedTransform();
  const QTransform::TransformationType type = m.type();
  if (type > QTransform::TxScale) return nullptr;
  constexpr double kWellWithinRaster = 16384;
  const QRectF bounds = m.mapRect(outline.controlPointRect());
  if (!(std::abs(bounds.left()) < kWellWithinRaster && std::abs(bounds.right()) < kWellWithinRaster &&
        std::abs(bounds.top()) < kWellWithinRaster && std::abs(bounds.bottom()) < kWellWithinRaster))
    return nullptr;
  // The painter's curve threshold: a quarter pixel over the larger scale.
  const double scale = type <= QTransform::TxTranslate ? 1.0 : std::max(std::abs(m.m11()), std::abs(m.m22()));
  return FlatGlyphPath(faceId, glyph, outline, scale == 0 ? 0.25 : 0.25 / scale);
}

// A glyph's coverage in one colour at one size and quarter-pixel offset,
// ready to be drawn at a whole-pixel position. Process-wide, bounded.
struct TGlyphPictureKey {
  int FaceId;
  unsigned Glyph;
  long long Em64;  // em size in 1/64 pixels
  int Qx, Qy;      // offset in quarter pixels, 0 to 3
  QRgb Color;
  bool Bold;
  bool operator<(const TGlyphPictureKey& o) const {
    return std::tie(FaceId, Glyph, Em64, Qx, Qy, Color, Bold) <
           std::tie(o.FaceId, o.Glyph, o.Em64, o.Qx, o.Qy, o.Color, o.Bold);
  }
};
struct TGlyphPicture {
  QImage Image;
  QPoint Offset;  // of the picture's top-left corner from the whole-pixel origin
};
constexpr size_t kMaxGlyphPictures = 20000;

// A copy (the image is shared, not copied): the cache may be emptied by
// another thread meanwhile.
TGlyphPicture GlyphPicture(const TGlyphPictureKey& key, const QPainterPath& path, double em) {
  static std::mutex lock;
  static std::map<TGlyphPictureKey, TGlyphPicture> cache;
  std::lock_guard<std::mutex> g(lock);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kMaxGlyphPictures) cache.clear();
  const QTransform t(em, 0, 0, em, key.Qx / 4.0, key.Qy / 4.0);
  const QRect bounds = t.mapRect(path.boundingRect()).toAlignedRect().adjusted(-2, -2, 2, 2);
  TGlyphPicture picture;
  picture.Offset = bounds.topLeft();
  picture.Image = QImage(std::max(1, bounds.width()), std::max(1, bounds.height()),
                         QImage::Format_ARGB32_Premultiplied);
  picture.Image.fill(Qt::transparent);
  QPainter p(&picture.Image);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor color = QColor::fromRgba(key.Color);
  p.setPen(key.Bold ? QPen(color, 1.0 / 30.0) : QPen(Qt::NoPen));
  p.setBrush(color);
  p.setWorldTransform(t * QTransform::fromTranslate(-bounds.left(), -bounds.top()));
  p.drawPath(path);
  p.end();
  return cache.emplace(key, std::move(picture)).first->second;
}

Qt::BrushStyle HatchStyle(TBrushStyle s) {
  switch (s) {
    case TBrushStyle::bsHorizontal: return Qt::HorPattern;
    case TBrushStyle::bsVertical: return Qt::VerPattern;
    case TBrushStyle::bsFDiagonal: return Qt::FDiagPattern;
    case TBrushStyle::bsBDiagonal: return Qt::BDiagPattern;
    case TBrushStyle::bsCross: return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
  }
}

QBrush ToQBrush(const TBrush& b) {
  if (b.Style == TBrushStyle::bsClear) return Qt::NoBrush;
  if (b.Style == TBrushStyle::bsPattern) {
    QImage img(8, 8, QImage::Format_RGB32);
    QRgb fg = ToQColor(b.Color).rgb(), bg = ToQColor(b.PatternBack).rgb();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) img.setPixel(x, y, (b.Pattern[y] >> (7 - x)) & 1 ? fg : bg);
    return QBrush(img);
  }
  return QBrush(ToQColor(b.Color), HatchStyle(b.Style));
}

QRectF ToQRectF(const TRect& r) { return QRectF(r.Left, r.Top, r.Width(), r.Height()); }

}  // namespace

QColor ToQColor(TColor c) {
  TColor rgb = ColorToRGB(c);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TQtCanvas::TQtCanvas(QPainter* painter) : painter_(painter), base_(painter->worldTransform()) {
  if (painter->hasClipping()) {
    baseClip_ = painter->clipPath();
    hasBaseClip_ = true;
  }
}

double TQtCanvas::PenWidth() const { return Pen.Width <= 0 ? 1.0 : Pen.Width; }

void TQtCanvas::ApplyMode(TPenMode mode) {
  QPainter::CompositionMode m = QPainter::CompositionMode_SourceOver;
  if (mode == TPenMode::pmXor) m = QPainter::RasterOp_SourceXorDestination;
  else if (mode == TPenMode::pmNot) m = QPainter::RasterOp_NotDestination;
  else if (mode == TPenMode::pmNotXor) m = QPainter::RasterOp_NotSourceXorDestination;
  if (m != QPainter::CompositionMode_SourceOver && painter_->device()->devType() != QInternal::Image)
    m = QPainter::CompositionMode_SourceOver;  // raster operations exist on images only
  painter_->setCompositionMode(m);
}

void TQtCanvas::ApplyPen() {
  if (Pen.Style == TPenStyle::psClear) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen p(ToQColor(Pen.Color));
  p.setWidthF(PenWidth());
  p.setCapStyle(Pen.Width > 1 ? Qt::RoundCap : Qt::SquareCap);
  p.setJoinStyle(Pen.Width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
  switch (Pen.Style) {
    case TPenStyle::psDash: p.setStyle(Qt::DashLine); break;
    case TPenStyle::psDot: p.setStyle(Qt::DotLine); break;
    case TPenStyle::psDashDot: p.setStyle(Qt::DashDotLine); break;
    case TPenStyle::psDashDotDot: p.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  if (p.style() != Qt::SolidLine) p.setCapStyle(Qt::FlatCap);
  painter_->setPen(p);
  ApplyMode(Pen.Mode);
}

void TQtCanvas::ApplyBrush() { painter_->setBrush(ToQBrush(Brush)); }

void TQtCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const AnsiString& text,
                           const std::vector<int>* dx) {
  TTextMetrics& tm = TTextMetrics::Instance();
  TFontMetrics fm = tm.Metrics(Font);
  TTextLayout layout = tm.Layout(Font, text, (options & ETO_RTLREADING) != 0);
  // The service measures at 96 pixels per inch; a canvas of another
  // resolution (a printer) grows the glyphs and their own advances.
  const double k = FontScale();
  if (k != 1.0) {
    fm.EmPixels *= k;
    fm.Ascent *= k;
    fm.Height = RoundToInt(fm.Height * k);
    fm.UnderlinePosition *= k;
    fm.UnderlineThickness *= k;
    fm.StrikeOutPosition *= k;
    for (TGlyphPlacement& g : layout.Glyphs) {
      g.X *= k;
      g.Advance *= k;
    }
    layout.Width *= k;
  }
  if (dx) {
    // The advances are the characters' in the text's order; a
    // right-to-left line still places them in visual order.
    for (size_t i = 0; i < layout.Glyphs.size() && i < dx->size(); ++i) layout.Glyphs[i].Advance = (*dx)[i];
    layout.PlaceGlyphs();
  }
  painter_->save();
  painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (rect && (options & ETO_OPAQUE)) painter_->fillRect(ToQRectF(*rect), ToQColor(Brush.Color));
  if (rect && (options & ETO_CLIPPED)) painter_->setClipRect(ToQRectF(*rect), Qt::IntersectClip);
  painter_->translate(x, y);
  // Negated after the division: a recorded turn may be INT_MIN.
  if (Font.Orientation != 0) painter_->rotate(-(Font.Orientation / 10.0));
  if (Brush.Style != TBrushStyle::bsClear && !(options & ETO_OPAQUE))
    painter_->fillRect(QRectF(0, 0, layout.Width, fm.Height), ToQColor(Brush.Color));
  // Each glyph is filled on its own: small fills stay on this thread, where
  // one path over the whole line goes through the threaded rasterizer and
  // costs far more in hand-offs than it saves.
  double em = fm.EmPixels;
  QColor color = ToQColor(Font.Color);
  painter_->setRenderHint(QPainter::Antialiasing, true);
  painter_->setPen(layout.SyntheticBold ? QPen(color, 1.0 / 30.0) : QPen(Qt::NoPen));
  painter_->setBrush(color);
  QTransform line = painter_->worldTransform();
  // Pictures are kept of text of ordinary sizes only: one of a glyph a
  // template made metres high would not fit in memory, where its path,
  // filled as it is clipped, costs nothing beyond the device.
  constexpr double kLargestPictureEm = 128;
  const bool pictures = CacheGlyphs && !layout.SyntheticItalic && line.type() <= QTransform::TxTranslate &&
                        em <= kLargestPictureEm;
  if (pictures) {
    painter_->setWorldTransform(QTransform());
    for (const TGlyphPlacement& g : layout.Glyphs) {
      const QPainterPath& p = GlyphPath(g.FaceId, g.Glyph);
      if (p.isEmpty()) continue;
      const double ox = line.dx() + g.X, oy = line.dy() + fm.Ascent;
      const double fx = std::floor(ox), fy = std::floor(oy);
      // A glyph this far off lies on no device (a template may place text
      // anywhere); its place would not even fit the pixel coordinates.
      constexpr double kBeyondAnyDevice = 1 << 24;
      if (!(std::abs(fx) < kBeyondAnyDevice && std::abs(fy) < kBeyondAnyDevice)) continue;
      int qx = static_cast<int>(std::lround((ox - fx) * 4)), qy = static_cast<int>(std::lround((oy - fy) * 4));
      int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
      if (qx == 4) qx = 0, ++ix;
      if (qy == 4) qy = 0, ++iy;
      const TGlyphPictureKey key{g.FaceId, g.Glyph, std::llround(em * 64), qx, qy, color.rgba(), layout.SyntheticBold};
      const TGlyphPicture picture = GlyphPicture(key, p, em);
      painter_->drawImage(QPoint(ix, iy) + picture.Offset, picture.Image);
    }
  } else {
    // On a bitmap, upright glyphs that are only filled are filled from
    // their lines cut once (FlatGlyphPath): the same pixels, made without
    // cutting the curves again. A stroked (bold) outline is stroked from
    // its curves, and devices that keep curves (printers) get them.
    const QPaintDevice* device = painter_->device();
    const bool flatOutlines = !layout.SyntheticBold && !layout.SyntheticItalic && device &&
                              device->devType() == QInternal::Image && device->devicePixelRatio() == 1 &&
                              painter_->paintEngine() && painter_->paintEngine()->type() == QPaintEngine::Raster;
    for (const TGlyphPlacement& g : layout.Glyphs) {
      const QPainterPath& p = GlyphPath(g.FaceId, g.Glyph);
      if (p.isEmpty()) continue;
      QTransform t(em, 0, 0, em, g.X, fm.Ascent);
      if (layout.SyntheticItalic) t = QTransform(em, 0, -0.2 * em, em, g.X + 0.2 * fm.Ascent, fm.Ascent);
      painter_->setWorldTransform(t * line);
      const QPainterPath* flat = flatOutlines ? FlatOutline(*painter_, g.FaceId, g.Glyph, p) : nullptr;
      painter_->drawPath(flat ? *flat : p);
    }
  }
  painter_->setWorldTransform(line);
  if (Font.Style & fsUnderline)
    painter_->fillRect(QRectF(0, fm.Ascent + fm.UnderlinePosition - fm.UnderlineThickness / 2, layout.Width,
                              fm.UnderlineThickness), color);
  if (Font.Style & fsStrikeOut)
    painter_->fillRect(QRectF(0, fm.Ascent - fm.StrikeOutPosition, layout.Width, fm.UnderlineThickness), color);
  painter_->restore();
}

void TQtCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2 || Pen.Style == TPenStyle::psClear) return;
  QPolygonF poly;
  // Logical pixel centres: a one-pixel line covers exactly its pixels at any scale.
  for (const TPoint& p : points) poly << QPointF(p.X + 0.5, p.Y + 0.5);
  painter_->save();
  ApplyPen();
  painter_->setBrush(Qt::NoBrush);
  painter_->drawPolyline(poly);
  painter_->restore();
}

void TQtCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  QPolygonF poly;
  for (const TPoint& p : points) poly << QPointF(p.X + 0.5, p.Y + 0.5);
  painter_->save();
  ApplyPen();
  ApplyBrush();
  painter_->drawPolygon(poly, Qt::OddEvenFill);
  painter_->restore();
}

void TQtCanvas::Rectangle(const TRect& r) {
  if (r.IsEmpty()) return;
  painter_->save();
  if (Brush.Style != TBrushStyle::bsClear) painter_->fillRect(ToQRectF(r), ToQBrush(Brush));
  if (Pen.Style == TPenStyle::psSolid || Pen.Style == TPenStyle::psInsideFrame) {
    // A solid frame is four filled strips inside the rectangle: exact at any
    // scale and far cheaper than stroking a path.
    ApplyMode(Pen.Mode);
    QColor color = ToQColor(Pen.Color);
    double w = std::min({PenWidth(), r.Width() / 2.0, r.Height() / 2.0});
    painter_->fillRect(QRectF(r.Left, r.Top, r.Width(), w), color);
    painter_->fillRect(QRectF(r.Left, r.Bottom - w, r.Width(), w), color);
    painter_->fillRect(QRectF(r.Left, r.Top + w, w, r.Height() - 2 * w), color);
    painter_->fillRect(QRectF(r.Right - w, r.Top + w, w, r.Height() - 2 * w), color);
  } else if (Pen.Style != TPenStyle::psClear) {
    ApplyPen();
    painter_->setBrush(Qt::NoBrush);
    double w = PenWidth();
    painter_->drawRect(QRectF(r.Left + w / 2, r.Top + w / 2, r.Width() - w, r.Height() - w));
  }
  painter_->restore();
}

QRectF TQtCanvas::ShapeOutline(const TRect& r) {
  ApplyPen();
  ApplyBrush();
  double w = Pen.Style == TPenStyle::psClear ? 0 : PenWidth();
  painter_->setRenderHint(QPainter::Antialiasing, true);
  return QRectF(r.Left + w / 2, r.Top + w / 2, r.Width() - w, r.Height() - w);
}

void TQtCanvas::RoundRect(const TRect& r, int ew, int eh) {
  if (r.IsEmpty()) return;
  painter_->save();
  painter_->drawRoundedRect(ShapeOutline(r), ew / 2.0, eh / 2.0);
  painter_->restore();
}

void TQtCanvas::Ellipse(const TRect& r) {
  if (r.IsEmpty()) return;
  painter_->save();
  painter_->drawEllipse(ShapeOutline(r));
  painter_->restore();
}

void TQtCanvas::FillRect(const TRect& r) {
  if (r.IsEmpty() || Brush.Style == TBrushStyle::bsClear) return;
  painter_->fillRect(ToQRectF(r), ToQBrush(Brush));
}

void TQtCanvas::InvertRect(const TRect& r) {
  if (r.IsEmpty() || painter_->device()->devType() != QInternal::Image) return;
  painter_->save();
  painter_->setCompositionMode(QPainter::RasterOp_NotDestination);
  painter_->fillRect(ToQRectF(r), Qt::black);
  painter_->restore();
}

void TQtCanvas::DrawBitmap(const TRect& r, const TBitmap& bitmap) {
  if (r.IsEmpty() || bitmap.Empty()) return;
  QImage img(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4,
             QImage::Format_ARGB32);
  painter_->drawImage(ToQRectF(r), img);
}

// A canvas clip always stays inside the clip the painter had when the canvas
// was made (a page replayed into a clipped widget stays in the widget).
void TQtCanvas::SetClipRegion(const TRegion* region) {
  if (region) {
    QPainterPath path;
    for (const TRect& r : region->Rects) path.addRect(ToQRectF(r));
    painter_->setClipPath(path);
  } else if (!hasBaseClip_) {
    painter_->setClipping(false);
    return;
  }
  if (hasBaseClip_) {
    QTransform current = painter_->worldTransform();
    painter_->setWorldTransform(base_);
    painter_->setClipPath(baseClip_, region ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_->setWorldTransform(current);
  }
}

TRect TQtCanvas::ClipBounds() const {
  const QPaintDevice* device = painter_->device();
  bool invertible = false;
  const QTransform toLogical = painter_->combinedTransform().inverted(&invertible);
  if (!device || !invertible) return TCanvas::ClipBounds();
  QRectF r = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
  if (painter_->hasClipping()) r = r.intersected(painter_->clipBoundingRect());
  // One pixel more on each side for antialiased edges.
  return {BoundCoordinate(r.left() - 1, false), BoundCoordinate(r.top() - 1, false),
          BoundCoordinate(r.right() + 1, true), BoundCoordinate(r.bottom() + 1, true)};
}

void TQtCanvas::SetTransform(const TTransform& t) {
  transform_ = t;
  painter_->setWorldTransform(QTransform(t.ScaleX, 0, 0, t.ScaleY, t.OffsetX, t.OffsetY) * base_);
}

// ---- the raster canvas of a bitmap ----------------------------------------------

namespace {
class TBitmapCanvas : public TQtCanvas {
 public:
  TBitmapCanvas(QImage* image, QPainter* painter) : TQtCanvas(painter), image_(image), painter_(painter) {}
  ~TBitmapCanvas() override {
    painter_->end();
    delete painter_;
    delete image_;
  }

 private:
  QImage* image_;
  QPainter* painter_;
};
}  // namespace

std::unique_ptr<TCanvas> CreateQtBitmapCanvas(TBitmap& bitmap) {
  // The image shares the bitmap's pixels; the painter draws straight into them.
  auto* image = new QImage(reinterpret_cast<uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                           bitmap.Width() * 4, QImage::Format_ARGB32);
  auto* painter = new QPainter(image);
  return std::make_unique<TBitmapCanvas>(image, painter);
}

}  // namespace vr
