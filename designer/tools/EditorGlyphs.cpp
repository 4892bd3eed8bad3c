// The code editors' glyphs.
#include "designer/tools/EditorGlyphs.h"

#include <QPainter>
#include <map>

#include "output/forms/TvrSpeedButton.h"

namespace vr {

namespace {

// Paints one glyph from scratch into a new image: the kind picks size, pixel format and
// background, then its case draws with fixed pixel coordinates. EditorGlyph calls this once per
// kind and keeps the result. The two kinds drawn with text need a live QGuiApplication, as Qt's
// fonts depend on it.
QImage Draw(TEditorGlyph kind) {
  // Relies on the enum's order: DataSet must stay the first list kind, with the button kinds
  // before it. A button kind added after it would come out 18 wide with an alpha channel.
  const bool row = kind >= TEditorGlyph::DataSet;
  QImage img(row ? 18 : 16, 16, row ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  img.fill(row ? QColor(Qt::transparent) : kInitialTransparentColor);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor navy(0, 0, 128), dark(64, 64, 64), paper(Qt::white), yellow(255, 220, 96);
  // There is no default case, so a kind without a case of its own returns just the background.
  switch (kind) {
    case TEditorGlyph::InsertExpression:  // "f(x)" on a page
      p.fillRect(2, 1, 12, 14, paper);
      p.setPen(dark);
      // A one-pixel outline covers one pixel more than its width and height, so 11 x 13 here lands
      // on the edge of the 12 x 14 fill.
      p.drawRect(2, 1, 11, 13);
      p.setPen(navy);
      p.setFont(QFont("Liberation Serif", 7, QFont::Bold, true));
      p.drawText(QRect(2, 2, 12, 12), Qt::AlignCenter, "fx");
      break;
    case TEditorGlyph::InsertField:  // a database cylinder
    case TEditorGlyph::DataSet:
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(dark);
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(QRectF(3.5, 4.5, 10, 8));
      p.drawEllipse(QRectF(3.5, 10.5, 10, 4));
      // Drawn last, so that the lid covers the top edge of the body.
      p.drawEllipse(QRectF(3.5, 2.5, 10, 4));
      break;
    case TEditorGlyph::Cut:  // scissors
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(dark, 1.2));
      p.drawLine(4, 1, 10, 10);
      p.drawLine(12, 1, 6, 10);
      p.setPen(QPen(navy, 1.5));
      p.drawEllipse(QRectF(2.5, 10, 4, 4));
      p.drawEllipse(QRectF(9.5, 10, 4, 4));
      break;
    case TEditorGlyph::Copy:  // two pages
      // The second page is offset by 5 and painted over the first; its outline ends at x 14 and y
      // 15, just inside the 16 pixels.
      for (int k : {0, 5}) {
        p.fillRect(1 + k, 1 + k, 8, 9, paper);
        p.setPen(dark);
        p.drawRect(1 + k, 1 + k, 8, 9);
      }
      break;
    case TEditorGlyph::Paste:  // a clipboard with a page
      p.fillRect(2, 2, 10, 12, QColor(160, 110, 40));
      p.fillRect(5, 1, 4, 3, dark);
      p.fillRect(7, 6, 8, 9, paper);
      p.setPen(dark);
      p.drawRect(7, 6, 7, 8);
      break;
    case TEditorGlyph::WordWrap:  // lines and a returning arrow
      p.setPen(dark);
      p.drawLine(1, 3, 14, 3);
      p.drawLine(1, 7, 12, 7);
      p.drawLine(12, 7, 12, 11);
      p.drawLine(12, 11, 5, 11);
      p.drawLine(5, 11, 7, 9);
      p.drawLine(5, 11, 7, 13);
      break;
    case TEditorGlyph::Script:  // a page with code lines
      p.fillRect(2, 1, 12, 14, paper);
      p.setPen(dark);
      p.drawRect(2, 1, 11, 13);
      p.setPen(navy);
      p.drawLine(4, 4, 9, 4);
      p.drawLine(6, 7, 11, 7);
      p.drawLine(6, 10, 10, 10);
      p.drawLine(4, 12, 8, 12);
      break;
    case TEditorGlyph::Cancel:  // a red cross
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(192, 0, 0), 2.5));
      p.drawLine(4, 4, 12, 12);
      p.drawLine(12, 4, 4, 12);
      break;
    case TEditorGlyph::Ok:  // a green tick
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor(0, 128, 0), 2.5));
      p.drawLine(3, 8, 7, 12);
      p.drawLine(7, 12, 13, 3);
      break;
    case TEditorGlyph::Field:  // a row of a table
      p.fillRect(2, 4, 14, 8, paper);
      p.setPen(dark);
      p.drawRect(2, 4, 13, 7);
      p.fillRect(3, 5, 4, 6, QColor(96, 160, 224));
      break;
    case TEditorGlyph::Category:  // a folder
      p.setPen(dark);
      p.setBrush(yellow);
      p.drawRect(2, 5, 13, 9);
      // The tab spans rows 3 to 5 and shares row 5 with the folder's top edge.
      p.drawRect(2, 3, 5, 2);
      break;
    case TEditorGlyph::Variable:  // a tag with "x"
      p.fillRect(3, 3, 12, 10, QColor(220, 235, 255));
      p.setPen(navy);
      p.drawRect(3, 3, 11, 9);
      p.drawLine(6, 5, 11, 10);
      p.drawLine(11, 5, 6, 10);
      break;
    case TEditorGlyph::Function:  // "f"
      p.setPen(navy);
      p.setFont(QFont("Liberation Serif", 10, QFont::Bold, true));
      p.drawText(QRect(0, 0, 18, 16), Qt::AlignCenter, "f");
      break;
  }
  return img;
}

}  // namespace

// The returned reference stays good as later glyphs are added, since std::map never moves its
// elements. The map has no lock, so calls must not overlap between threads.
const QImage& EditorGlyph(TEditorGlyph kind) {
  static std::map<TEditorGlyph, QImage> glyphs;
  auto it = glyphs.find(kind);
  if (it == glyphs.end()) it = glyphs.emplace(kind, Draw(kind)).first;
  return it->second;
}

}  // namespace vr
