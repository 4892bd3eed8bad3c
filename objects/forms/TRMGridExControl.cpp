// The grid control: painting, mouse, keys and scroll bars over the cell
// model. See TRMGridExControl.h.
#include "objects/forms/TRMGridExControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <set>

#include "engine/TvrView.h"
#include "platform/graphics/TTextMetrics.h"
#include "platform/graphics/qt/QtCanvas.h"

namespace vr {

namespace {

// Thumb positions of the scroll bars.
constexpr int kScrollRange = 127;
// A border can be grabbed within this band around its grid line.
constexpr int kSizingBand = 7;

// Maps the frame style of a cell's object to a pen style; a value not listed is drawn solid.
TPenStyle PenStyleOf(uint16_t frameStyle) {
  switch (frameStyle) {
    case fsDash: return TPenStyle::psDash;
    case fsDot: return TPenStyle::psDot;
    case fsDashDot: return TPenStyle::psDashDot;
    case fsDashDotDot: return TPenStyle::psDashDotDot;
    default: return TPenStyle::psSolid;
  }
}

// Right and Bottom are exclusive, so rectangles that merely share an edge do not meet: 0 to 10 and
// 10 to 20 fail on 10 < 10.
bool Meets(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The lines of a text, each broken to `width` pixels when `wrap` is set: at
// the last blank that fits, else between characters.
std::vector<AnsiString> TextLines(TCanvas& canvas, const AnsiString& text, int width, bool wrap) {
  // Each piece up to a line break is pushed even when empty. An empty text therefore gives one
  // empty line, and a text that ends in a break gives an empty last line.
  std::vector<AnsiString> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find("\r\n", start);
    AnsiString line = text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
    while (wrap && !line.empty() && canvas.TextWidth(line) > width) {
      // fit counts the bytes of the whole characters that fit, blank is the place of the last
      // blank among them. The test on fit lets the first character through whatever its width, so
      // each pass takes something off the line and the loop ends.
      size_t fit = 0, blank = AnsiString::npos;
      for (size_t i = 0; i < line.size();) {
        const size_t n = CharLength(line, i);
        if (fit > 0 && canvas.TextWidth(line.substr(0, i + n)) > width) break;
        if (line[i] == ' ') blank = i;
        i += n;
        fit = i;
      }
      // A single character wider than the cell gets here; it cannot be broken further and is kept
      // as it stands.
      if (fit >= line.size()) break;
      // A blank at position 0 is no cutting place, as it would push an empty line. With room for
      // four equally wide characters, "ab cd" has blank 2 and fit 4: "ab" is pushed, the blank is
      // dropped and "cd" remains.
      const size_t cut = blank != AnsiString::npos && blank > 0 ? blank : fit;
      lines.push_back(line.substr(0, cut));
      line = line.substr(cut < line.size() && line[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(line);
    if (end == AnsiString::npos) break;
    start = end + 2;
  }
  return lines;
}

}  // namespace

TRMGridExControl::TRMGridExControl(TRMGridEx& grid, QWidget* parent) : QAbstractScrollArea(parent), Grid(grid) {
  setFrameShape(QFrame::NoFrame);
  // Both policies take the focus on a click; TabStop adds the Tab key.
  setFocusPolicy(Grid.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
  // Without tracking, Qt reports moves only while a button is held, and the sizing cursor would
  // not appear over a border.
  viewport()->setMouseTracking(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  resize(Grid.ColCount() * Grid.DefaultColWidth(), Grid.RowCount() * Grid.DefaultRowHeight());
  // The grid reports changes through this callback. The bars come first, since updating them can
  // clamp ColOffset before the repaint is asked for.
  Grid.OnRepaint = [this] {
    UpdateScrollBars();
    viewport()->update();
  };
  // Qt sends actionTriggered before the bar takes its new value, which lets ScrollAction put a
  // position of its own in place of the bar's step.
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollAction(Qt::Horizontal, action); });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { ScrollAction(Qt::Vertical, action); });
  UpdateScrollBars();
}

// The callback holds a pointer to this control, and the grid lives on after it, so it must not
// stay behind.
TRMGridExControl::~TRMGridExControl() { Grid.OnRepaint = nullptr; }

// ---- painting ----------------------------------------------------------------------

void TRMGridExControl::paintEvent(QPaintEvent*) {
  // A scroll area's paint events belong to its viewport, so the painter has to be opened on that
  // and not on the control.
  QPainter painter(viewport());
  TQtCanvas canvas(&painter);
  PaintGrid(canvas, hasFocus());
}

void TRMGridExControl::PaintGrid(TCanvas& canvas, bool focused) {
  TRMGridEx& g = Grid;
  const int cw = g.ClientWidth, ch = g.ClientHeight;
  const TRect selection = g.Selection();
  const int fw = g.FixedWidth(), fh = g.FixedHeight();
  // The shown body columns and rows.
  int32_t lastCol = g.LeftCol - 1, lastRow = g.TopRow - 1;
  while (lastCol + 1 < g.ColCount() && g.ColStart(lastCol + 1) < cw) ++lastCol;
  while (lastRow + 1 < g.RowCount() && g.RowStart(lastRow + 1) < ch) ++lastRow;
  // The lines come first, then the four areas: corner, column titles, row titles and body. Each
  // area clips to itself, so a body cell scrolled partly under the titles does not paint over
  // them.
  DrawLines(canvas);
  if (g.FixedCols > 0 && g.FixedRows > 0)
    DrawCells(canvas, TRect{0, 0, fw, fh}, 0, g.FixedCols - 1, 0, g.FixedRows - 1, true, g.FixedColor, focused,
              selection);
  DrawCells(canvas, TRect{fw, 0, cw, fh}, g.LeftCol, lastCol, 0, g.FixedRows - 1, true, g.FixedColor, focused,
            selection);
  DrawCells(canvas, TRect{0, fh, fw, ch}, 0, g.FixedCols - 1, g.TopRow, lastRow, true, g.FixedColor, focused,
            selection);
  // With no body row shown the column range becomes LeftCol to LeftCol - 1, an empty range for
  // which DrawCells returns at once.
  DrawCells(canvas, TRect{fw, fh, cw, ch}, g.LeftCol, lastRow >= g.TopRow ? lastCol : g.LeftCol - 1, g.TopRow,
            lastRow, false, g.Color, focused, selection);
  canvas.SetClipRegion(nullptr);
  // The client area beyond the last column and row.
  canvas.Brush = TBrush{g.Color, TBrushStyle::bsSolid};
  // The edge includes the grid line after the last shown column. Without any column it is 0, so
  // the fill below covers the whole client area.
  const int right = lastCol >= 0 ? g.ColStart(lastCol) + g.ColWidths(lastCol) + g.ColLineWidth() : 0;
  const int bottom = lastRow >= 0 ? g.RowStart(lastRow) + g.RowHeights(lastRow) + g.RowLineWidth() : 0;
  if (right < cw) canvas.FillRect(TRect{right, 0, cw, ch});
  // This strip stops at right because the fill before it took the full height beyond that. With a
  // client area of 300 by 150, right 200 and bottom 100, the first fill is 200 to 300 across and
  // this one 0 to 200.
  if (bottom < ch) canvas.FillRect(TRect{0, bottom, std::min(right, cw), ch});
  // The dotted line of a border being sized.
  if (state_ == gsColSizing || state_ == gsRowSizing) {
    // Drawn after the cells so that it lies on top. The column or row keeps its size during the
    // drag; just this line moves.
    canvas.Pen = TPen{clBlack, 1, TPenStyle::psDot};
    if (state_ == gsColSizing) {
      canvas.MoveTo(sizingPos_, 0);
      canvas.LineTo(sizingPos_, ch);
    } else {
      canvas.MoveTo(0, sizingPos_);
      canvas.LineTo(cw, sizingPos_);
    }
  }
}

// Grid lines: each column and row boundary as segments that leave out the
// stretches where a merged range crosses it.
void TRMGridExControl::DrawLines(TCanvas& canvas) {
  TRMGridEx& g = Grid;
  const int vw = g.ColLineWidth(), hw = g.RowLineWidth();
  std::vector<int32_t> cols, rows;
  // Title columns and rows are listed apart from the scrolled ones, since those in between may be
  // scrolled out: with one fixed column and LeftCol 5 the list is 0, 5, 6 and on.
  for (int32_t c = 0; c < g.FixedCols; ++c) cols.push_back(c);
  for (int32_t c = g.LeftCol; c < g.ColCount() && g.ColStart(c) < g.ClientWidth; ++c) cols.push_back(c);
  for (int32_t r = 0; r < g.FixedRows; ++r) rows.push_back(r);
  for (int32_t r = g.TopRow; r < g.RowCount() && g.RowStart(r) < g.ClientHeight; ++r) rows.push_back(r);
  auto lineColor = [&](bool fixed, TRMGridOption fixedOption, TRMGridOption bodyOption) {
    // A line whose option is off is still filled, in the grid's own colour, so the gap between the
    // cells does not keep old pixels.
    if (fixed) return (g.Options & fixedOption) ? g.FixedLineColor : g.Color;
    return (g.Options & bodyOption) ? g.LineColor : g.Color;
  };
  canvas.SetClipRegion(nullptr);
  for (int32_t c : cols)
    for (int32_t r : rows) {
      const TRMCellInfo* x = g.Cells(c, r);
      const bool fixed = c < g.FixedCols || r < g.FixedRows;
      const int left = g.ColStart(c), top = g.RowStart(r);
      const int right = left + g.ColWidths(c), bottom = top + g.RowHeights(r);
      // An EndCol beyond c means the range goes on into the next column, so no line is drawn
      // there. A range over columns 2 to 4 gets its right line at column 4. Rows follow the same
      // rule with EndRow.
      if (vw > 0 && x->EndCol <= c) {
        canvas.Brush = TBrush{lineColor(fixed, rmgoFixedVertLine, rmgoVertLine), TBrushStyle::bsSolid};
        canvas.FillRect(TRect{right, top, right + vw, bottom + hw});
      }
      if (hw > 0 && x->EndRow <= r) {
        canvas.Brush = TBrush{lineColor(fixed, rmgoFixedHorzLine, rmgoHorzLine), TBrushStyle::bsSolid};
        canvas.FillRect(TRect{left, bottom, right + vw, bottom + hw});
      }
    }
}

// The cells of one area; a range partly scrolled out of it is drawn whole
// (clipped to the area) from its origin.
void TRMGridExControl::DrawCells(TCanvas& canvas, const TRect& area, int32_t c1, int32_t c2, int32_t r1, int32_t r2,
                                 bool fixed, TColor defaultColor, bool focused, const TRect& selection) {
  TRMGridEx& g = Grid;
  if (area.IsEmpty() || c1 > c2 || r1 > r2) return;
  // Every cell of a merged range names the same origin. Keeping the origins already met draws a
  // range once per area, whichever of its cells is visited first.
  std::set<std::pair<int32_t, int32_t>> drawn;
  for (int32_t r = r1; r <= r2; ++r)
    for (int32_t c = c1; c <= c2; ++c) {
      const TRMCellInfo* x = g.Cells(c, r);
      if (!x || !drawn.insert({x->StartCol, x->StartRow}).second) continue;
      const TRect rect = g.CellRangeRect(x->StartCol, x->StartRow);
      if (!Meets(rect, area)) continue;
      canvas.SetClipRect(area);
      // DrawCell needs the area to clip the text but does not get it as a parameter, so this must
      // be set before the call.
      area_ = area;
      const bool isFocused = focused && g.Col() >= x->StartCol && g.Col() <= x->EndCol && g.Row() >= x->StartRow &&
                             g.Row() <= x->EndRow;
      // Two inclusive ranges overlap when each begins no later than the other ends. A merged range
      // thus counts as selected as soon as the selection touches part of it.
      const bool selected = x->StartCol <= selection.Right && selection.Left <= x->EndCol &&
                            x->StartRow <= selection.Bottom && selection.Top <= x->EndRow;
      const TRMCellInfo* origin = g.Cells(x->StartCol, x->StartRow);
      bool shownSelected = false;
      if (g.DefaultDrawing) {
        canvas.Font = g.Font;
        // The colour of the range's first cell fills all of it; clNone stands for the area's
        // default, which is FixedColor for titles and Color for the body.
        TColor fill = origin->GetFillColor() == clNone ? defaultColor : origin->GetFillColor();
        // Selected title cells (a title-column click selects its cell)
        // show the highlight as the body's do.
        if (selected && !(isFocused && !(g.Options & rmgoDrawFocusSelected))) {
          // The focused cell gets here only when rmgoDrawFocusSelected is set; otherwise it keeps
          // its own fill, which tells it apart from the rest of the selection.
          fill = clHighlight;
          canvas.Font.Color = clHighlightText;
          shownSelected = true;
        }
        canvas.Brush = TBrush{fill, TBrushStyle::bsSolid};
        canvas.FillRect(rect);
      }
      DrawCell(canvas, x->StartCol, x->StartRow, shownSelected, rect);
      // DrawCell removes the clip once it has drawn body text, so the area's clip is set again
      // before the edges are painted.
      canvas.SetClipRect(area);
      if (g.DefaultDrawing && fixed) {
        if (pressed_ && pressedCol_ == c && pressedRow_ == r) {
          canvas.InvertRect(rect);
        } else {
          // A title that is not pressed looks raised: one pixel of light edge at the top and left,
          // one of shadow at the bottom and right.
          canvas.Brush = TBrush{clBtnHighlight, TBrushStyle::bsSolid};
          canvas.FillRect(TRect{rect.Left, rect.Top, rect.Right, rect.Top + 1});
          canvas.FillRect(TRect{rect.Left, rect.Top, rect.Left + 1, rect.Bottom});
          canvas.Brush.Color = clBtnShadow;
          canvas.FillRect(TRect{rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom});
          canvas.FillRect(TRect{rect.Right - 1, rect.Top, rect.Right, rect.Bottom});
        }
      }
    }
}

void TRMGridExControl::DrawCell(TCanvas& canvas, int32_t col, int32_t row, bool selected, const TRect& rect) {
  TRMGridEx& g = Grid;
  // The caller passes the first cell of a range with the rectangle of the whole range, so frame
  // and text span the merged cells.
  const TRMCellInfo& cell = *g.Cells(col, row);
  const TvrView& v = *cell.View();
  // Frame lines of the cell's object: bit 1 right, 2 bottom, 4 left, 8 top.
  const int w = std::max(1, RoundToEven(v.FrameWidth));
  if (v.FrameTyp & frAll) {
    canvas.Pen = TPen{v.FrameColor, w, PenStyleOf(v.FrameStyle)};
    // The insets move the pen's centre inward as the line gets wider. For w = 4 the left line lies
    // at Left + 1 and the right one at Right - 2; for w = 1 both insets are 0.
    const int in1 = std::max(0, w / 2 - 1), in2 = std::max(0, w / 2);
    if (v.FrameTyp & frLeft) canvas.Polyline({{rect.Left + in1, rect.Top}, {rect.Left + in1, rect.Bottom}});
    if (v.FrameTyp & frTop) canvas.Polyline({{rect.Left, rect.Top + in1}, {rect.Right, rect.Top + in1}});
    if (v.FrameTyp & frRight) canvas.Polyline({{rect.Right - in2, rect.Top}, {rect.Right - in2, rect.Bottom + 1}});
    if (v.FrameTyp & frBottom) canvas.Polyline({{rect.Left, rect.Bottom - in2}, {rect.Right + 1, rect.Bottom - in2}});
  }
  canvas.Brush.Style = TBrushStyle::bsClear;
  // With a title row, row 0 shows column letters and the corner stays blank. The letters count
  // from the column after the row titles, so column 1 passes 0.
  if (g.FixedRows > 0 && row == 0) {
    if (col == 0) return;
    canvas.Font = g.Font;
    canvas.Font.Color = clWindowText;
    const AnsiString letters = ColumnLetters(col - 1);
    canvas.TextOut(rect.Left + (rect.Width() - canvas.TextWidth(letters)) / 2,
                   rect.Top + (rect.Height() - canvas.TextHeight(letters)) / 2, letters);
    return;
  }
  // A row title shows its number at the top left and the cell's own text, if there is any, at the
  // right, centred in height.
  if (g.FixedCols > 0 && col == 0) {
    canvas.Font = g.Font;
    canvas.Font.Color = clWindowText;
    const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom};
    canvas.TextRect(inner, inner.Left, inner.Top, IntToStr(row));
    const AnsiString text = cell.GetText();
    if (!text.empty())
      canvas.TextRect(inner, inner.Right - canvas.TextWidth(text),
                      rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2, text);
    return;
  }
  const TRect inner{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  const AnsiString text = cell.GetText();
  if (text.empty() || inner.IsEmpty()) return;
  // Clipped to the cell and to the area it is drawn in.
  TRegion clip(IntersectRects(inner, area_));
  if (clip.IsEmpty()) return;
  canvas.SetClipRegion(&clip);
  // The font has to be set before the text is broken into lines, because the widths and the line
  // height are measured with it.
  canvas.Font = cell.GetFont();
  if (selected) canvas.Font.Color = g.SelectedFontColor;
  const std::vector<AnsiString> lines = TextLines(canvas, text, inner.Width(), cell.GetAutoWordBreak());
  const int lineHeight = canvas.TextHeight("Wg");
  const int height = lineHeight * static_cast<int>(lines.size());
  // The offset is negative when the lines are taller than the cell, so the clip cuts them at both
  // ends. Three lines of 13 in a height of 20 start 9 pixels above the inner top.
  int y = inner.Top + (inner.Height() - height) / 2;
  for (const AnsiString& line : lines) {
    canvas.TextOut(inner.Left + (inner.Width() - canvas.TextWidth(line)) / 2, y, line);
    y += lineHeight;
  }
  // The canvas was given the address of the local clip, so it is reset before that object goes out
  // of scope.
  canvas.SetClipRegion(nullptr);
}

// ---- scroll bars and size -------------------------------------------------------------

namespace {

// The thumb position of a first shown column (row), and the column (row) of
// a thumb position.
int ThumbOf(int32_t first, int32_t fixed, int32_t largest) {
  if (largest <= fixed) return 0;
  // The product is formed in 64 bits, so a large row count cannot overflow it. With fixed 1 and
  // largest 11, first 6 gives 5 * 127 / 10 = 63.
  return static_cast<int>(int64_t{first - fixed} * kScrollRange / (largest - fixed));
}

int32_t FirstOf(int thumb, int32_t fixed, int32_t largest) {
  // Both mappings round down, so the way back can lose a column: thumb 63 with fixed 1 and largest
  // 11 gives 1 + 630 / 127 = 5, although column 6 has that thumb. This is why scrollContentsBy
  // compares thumb positions first.
  if (largest <= fixed) return fixed;
  return fixed + static_cast<int32_t>(int64_t{thumb} * (largest - fixed) / kScrollRange);
}

}  // namespace

// With a single column there is no next column to step to, so the horizontal bar moves the view by
// pixels through ColOffset.
bool TRMGridExControl::PixelScrolling() const { return Grid.ColCount() == 1; }

void TRMGridExControl::UpdateScrollBars() {
  // Setting a range or value can make Qt call scrollContentsBy in the middle of this update. The
  // flag makes that return, so the grid is not moved by bars that are half set.
  updatingBars_ = true;
  TRMGridEx& g = Grid;
  const bool tracking = (g.Options & rmgoThumbTracking) != 0;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setTracking(tracking);
  v->setTracking(tracking);
  // The steps are the control's own (see ScrollAction); the range only
  // places the thumb.
  auto place = [](QScrollBar* bar, int32_t first, int32_t fixed, int32_t largest) {
    // When nothing can be scrolled the range is 0 to 0, and the as-needed policy hides the bar.
    bar->setRange(0, largest <= fixed ? 0 : kScrollRange);
    bar->setSingleStep(1);
    bar->setPageStep(8);
    bar->setValue(ThumbOf(first, fixed, largest));
  };
  if (PixelScrolling()) {
    // A wider client area or a narrower column can lower the largest offset, so the old one is
    // clamped before it becomes the bar's value.
    g.ColOffset = std::clamp(g.ColOffset, 0, g.MaxColOffset());
    h->setRange(0, g.MaxColOffset());
    h->setSingleStep(std::max(1, TTextMetrics::Instance().TextWidth(g.Font, "0")));
    h->setPageStep(std::max(1, g.ClientWidth));
    h->setValue(g.ColOffset);
  } else {
    // An offset left from a time when the grid had one column has no meaning for column steps.
    g.ColOffset = 0;
    place(h, g.LeftCol, g.FixedCols, g.MaxLeftCol());
  }
  place(v, g.TopRow, g.FixedRows, g.MaxTopRow());
  updatingBars_ = false;
}

void TRMGridExControl::ScrollAction(Qt::Orientation orientation, int action) {
  TRMGridEx& g = Grid;
  const bool horizontal = orientation == Qt::Horizontal;
  if (horizontal && PixelScrolling()) return;  // pixel steps: the bar's own
  QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
  const int32_t first = horizontal ? g.LeftCol : g.TopRow;
  // A page is the number of columns or rows shown at the moment, so its length varies with their
  // sizes.
  const int32_t shown = horizontal ? g.VisibleColCount() : g.VisibleRowCount();
  int32_t to = first;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: to = first + 1; break;
    case QAbstractSlider::SliderSingleStepSub: to = first - 1; break;
    case QAbstractSlider::SliderPageStepAdd: to = first + shown; break;
    case QAbstractSlider::SliderPageStepSub: to = first - shown; break;
    default: return;  // top, bottom and the thumb map through the bar's position
  }
  // The position is read back from the grid below instead of being taken from `to`, so a limit
  // applied by the setter also reaches the bar.
  if (horizontal) g.SetLeftCol(to);
  else g.SetTopRow(to);
  // The bar then stands where the new first column (row) puts its thumb.
  const int32_t now = horizontal ? g.LeftCol : g.TopRow;
  const int32_t fixed = horizontal ? g.FixedCols : g.FixedRows;
  const int32_t largest = horizontal ? g.MaxLeftCol() : g.MaxTopRow();
  // Set while the action is being handled, this replaces the position Qt had worked out. It equals
  // the thumb of the new first column or row, so scrollContentsBy finds no difference and leaves
  // the grid where the step put it.
  bar->setSliderPosition(ThumbOf(now, fixed, largest));
  viewport()->update();
}

void TRMGridExControl::scrollContentsBy(int, int) {
  if (updatingBars_) return;
  TRMGridEx& g = Grid;
  // A thumb position moves the view only when it is not the one the shown
  // first column (row) already has: a step above has placed both.
  if (PixelScrolling()) {
    g.SetColOffset(horizontalScrollBar()->value());
  } else {
    const int h = horizontalScrollBar()->value();
    if (h != ThumbOf(g.LeftCol, g.FixedCols, g.MaxLeftCol())) g.SetLeftCol(FirstOf(h, g.FixedCols, g.MaxLeftCol()));
  }
  const int v = verticalScrollBar()->value();
  // With more than 127 steps, neighbouring rows share a thumb position and dragging skips some:
  // with fixed 1 and largest 1001, thumb 1 leads to row 1 + 1000 / 127 = 8. The arrows still step
  // by one row through ScrollAction.
  if (v != ThumbOf(g.TopRow, g.FixedRows, g.MaxTopRow())) g.SetTopRow(FirstOf(v, g.FixedRows, g.MaxTopRow()));
  viewport()->update();
}

void TRMGridExControl::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The grid has no window of its own and takes the visible size from these fields, so they are
  // set before the bars are worked out.
  Grid.ClientWidth = viewport()->width();
  Grid.ClientHeight = viewport()->height();
  UpdateScrollBars();
}

void TRMGridExControl::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TRMGridExControl::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  CancelMode();  // the mouse goes with the focus
  viewport()->update();
}

// ---- mouse -------------------------------------------------------------------------------

TRMGridState TRMGridExControl::CalcSizingState(int x, int y, int32_t& index, int32_t& linePos) const {
  const TRMGridEx& g = Grid;
  // A line of width 1 at 100 can be grabbed from 97 to 103. One wider than the band is grabbed
  // over its whole width: at width 9, from 100 to 108.
  auto near = [](int p, int line, int width) {
    const int half = std::max(kSizingBand, width) / 2;
    return p >= line + width / 2 - half && p <= line + width / 2 + half;
  };
  if ((g.Options & rmgoColSizing) && x >= g.FixedWidth())
    for (int32_t c = g.LeftCol; c < g.ColCount() && g.ColStart(c) < g.ClientWidth; ++c) {
      const int line = g.ColStart(c) + g.ColWidths(c);
      if (near(x, line, g.ColLineWidth())) {
        index = c;
        linePos = line;
        return gsColSizing;
      }
    }
  // Reached when no column border is near, so where two borders cross the column is the one sized.
  // With neither near, index and linePos stay as the caller set them.
  if (g.Options & rmgoRowSizing)
    for (int32_t r = g.TopRow; r < g.RowCount() && g.RowStart(r) < g.ClientHeight; ++r) {
      const int line = g.RowStart(r) + g.RowHeights(r);
      if (near(y, line, g.RowLineWidth())) {
        index = r;
        linePos = line;
        return gsRowSizing;
      }
    }
  return gsNormal;
}

void TRMGridExControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  TRMGridEx& g = Grid;
  const int x = event->position().toPoint().x(), y = event->position().toPoint().y();
  const int32_t col = g.ColAt(x), row = g.RowAt(y);
  // A negative index means the point lies outside the cells. This is set before the sizing test,
  // so a title also looks pressed while a border in it is dragged, until the release.
  pressed_ = col >= 0 && row >= 0;
  pressedCol_ = col;
  pressedRow_ = row;
  setFocus();
  int32_t index = -1, line = 0;
  const TRMGridState sizing = CalcSizingState(x, y, index, line);
  if (sizing != gsNormal) {
    state_ = sizing;
    sizingIndex_ = index;
    sizingPos_ = line;
    // The distance from the pointer to the line is kept, so the line does not jump on the first
    // move. A line at 100 grabbed at 98 gives 2, and moving to 120 puts it at 122.
    sizingOffset_ = line - (sizing == gsColSizing ? x : y);
    viewport()->update();
    return;
  }
  if (col < 0 || row < 0) return;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  if (col >= g.FixedCols && row >= g.FixedRows) {
    state_ = gsSelecting;
    if (shift) {
      g.MoveAnchor(col, row);
    } else {
      // A click inside a merged range makes its first cell the current one, so the current cell
      // does not land in the middle of the range.
      const TRMCellInfo* origin = g.MergedCellOrigin(col, row);
      g.MoveCurrent(origin->StartCol, origin->StartRow, true, true);
    }
    return;
  }
  // Cell 0, 0 can be a title of either kind. Without title rows it heads row 0, without title
  // columns it heads column 0, and that row or column is selected; with both it is the corner and
  // selects nothing.
  if (col == 0 && row == 0) {
    if (g.FixedRows == 0) {
      g.MoveCurrent(g.FixedCols, 0, true, true);
      g.SetSelection(TRect{g.FixedCols, 0, g.ColCount() - 1, 0});
    } else if (g.FixedCols == 0) {
      g.MoveCurrent(0, g.FixedRows, true, true);
      g.SetSelection(TRect{0, g.FixedRows, 0, g.RowCount() - 1});
    }
  } else if (col < g.FixedCols && row >= g.FixedRows) {
    g.MoveCurrent(g.FixedCols, row, true, true);
    g.SetSelection(TRect{0, row, 0, row});
  } else if (col >= g.FixedCols && row < g.FixedRows) {
    g.MoveCurrent(col, g.FixedRows, true, true);
    g.SetSelection(TRect{col, g.FixedRows, col, g.RowCount() - 1});
  }
  // None of the title branches starts gsSelecting, so dragging on from a title does not extend the
  // selection.
  viewport()->update();
}

void TRMGridExControl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  TRMGridEx& g = Grid;
  const QPoint p = event->position().toPoint();
  const int32_t col = g.ColAt(p.x()), row = g.RowAt(p.y());
  if (col < 0 || row < 0) return;
  if (col >= g.FixedCols && row >= g.FixedRows) {
    if (g.OnDblClick) g.OnDblClick(g);
  } else if (col < g.FixedCols && row >= g.FixedRows && !(col == 0 && row == 0)) {
    // The handler is not called here. The release finds this state and calls OnRowHeaderDblClick,
    // when the button is already up.
    state_ = gsRowHeaderDblClick;
  }
}

void TRMGridExControl::mouseMoveEvent(QMouseEvent* event) {
  // A move without the button while it was held: the release went to
  // another window, which took the mouse.
  if (state_ != gsNormal && !(event->buttons() & Qt::LeftButton)) {
    CancelMode();
    return;
  }
  MouseMoveTo(event->position().toPoint());
}

void TRMGridExControl::MouseMoveTo(const QPoint& p) {
  TRMGridEx& g = Grid;
  if (state_ == gsColSizing || state_ == gsRowSizing) {
    sizingPos_ = sizingOffset_ + (state_ == gsColSizing ? p.x() : p.y());
    viewport()->update();
    return;
  }
  if (state_ == gsNormal) {
    int32_t index = -1, line = 0;
    const TRMGridState over = CalcSizingState(p.x(), p.y(), index, line);
    viewport()->setCursor(over == gsColSizing ? Qt::SplitHCursor : over == gsRowSizing ? Qt::SplitVCursor
                                                                                         : Qt::ArrowCursor);
    return;
  }
  if (state_ != gsSelecting) return;
  // Outside the shown data area the anchor steps one cell that way.
  int32_t col = g.ColAt(p.x()), row = g.RowAt(p.y());
  // Each move event takes one step, so the selection grows while the pointer keeps moving outside.
  // From anchor column 3, a move over the row titles goes to 2; the limits keep the anchor off the
  // titles and within the last column.
  if (p.x() < g.FixedWidth()) col = std::max(g.FixedCols, g.AnchorCol() - 1);
  else if (col < 0) col = std::min(g.ColCount() - 1, g.AnchorCol() + 1);
  if (p.y() < g.FixedHeight()) row = std::max(g.FixedRows, g.AnchorRow() - 1);
  else if (row < 0) row = std::min(g.RowCount() - 1, g.AnchorRow() + 1);
  // A move within the anchor's own cell changes nothing, so the grid is not called for it.
  if (col >= g.FixedCols && row >= g.FixedRows && (col != g.AnchorCol() || row != g.AnchorRow()))
    g.MoveAnchor(col, row);
}

void TRMGridExControl::mouseReleaseEvent(QMouseEvent* event) {
  TRMGridEx& g = Grid;
  if (pressed_) {
    pressed_ = false;
    viewport()->update();
  }
  switch (state_) {
    case gsSelecting:
      // The release point counts as a last move, so OnClick sees the selection as it stands where
      // the button went up.
      MouseMoveTo(event->position().toPoint());
      if (g.OnClick) g.OnClick(g);
      break;
    case gsColSizing:
    case gsRowSizing: {
      const bool cols = state_ == gsColSizing;
      const int size = sizingPos_ - (cols ? g.ColStart(sizingIndex_) : g.RowStart(sizingIndex_));
      // Reset before the size is set, because the setter or OnChange may cause a repaint, and
      // PaintGrid would still draw the dotted line.
      state_ = gsNormal;
      viewport()->update();
      if (size > 1) {
        if (cols) g.SetColWidths(sizingIndex_, size);
        else g.SetRowHeights(sizingIndex_, size);
        if (g.OnChange) g.OnChange(g);
      }
      break;
    }
    case gsRowHeaderDblClick:
      if (g.OnRowHeaderDblClick) g.OnRowHeaderDblClick(g);
      break;
    default: break;
  }
  state_ = gsNormal;
}

// Ends a drag without changing a size, as sizes are written on the release alone.
void TRMGridExControl::CancelSizing() {
  state_ = gsNormal;
  viewport()->update();
}

void TRMGridExControl::CancelMode() {
  // Focus, activation and hide events all lead here, mostly with no gesture going on, and the
  // early return spares them a repaint.
  if (state_ == gsNormal && !pressed_) return;
  pressed_ = false;
  CancelSizing();
}

void TRMGridExControl::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Disabled, or its window no longer the active one (a dialog or another
  // program came up): the platform's cancel mode.
  if ((event->type() == QEvent::EnabledChange && !isEnabled()) ||
      (event->type() == QEvent::ActivationChange && !isActiveWindow()))
    CancelMode();
}

void TRMGridExControl::hideEvent(QHideEvent* event) {
  CancelMode();
  QAbstractScrollArea::hideEvent(event);
}

// ---- keys ---------------------------------------------------------------------------------

void TRMGridExControl::keyPressEvent(QKeyEvent* event) {
  TRMGridEx::TGridKey key;
  switch (event->key()) {
    case Qt::Key_Up: key = TRMGridEx::gkUp; break;
    case Qt::Key_Down: key = TRMGridEx::gkDown; break;
    case Qt::Key_Left: key = TRMGridEx::gkLeft; break;
    case Qt::Key_Right: key = TRMGridEx::gkRight; break;
    case Qt::Key_PageUp: key = TRMGridEx::gkPageUp; break;
    case Qt::Key_PageDown: key = TRMGridEx::gkPageDown; break;
    case Qt::Key_Home: key = TRMGridEx::gkHome; break;
    case Qt::Key_End: key = TRMGridEx::gkEnd; break;
    case Qt::Key_Escape:
      // Escape returns without the base class even when nothing is being sized. The event stays
      // accepted, so a dialog around the control does not close on it.
      if (state_ == gsColSizing || state_ == gsRowSizing) CancelSizing();
      return;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  Grid.KeyDown(key, (event->modifiers() & Qt::ShiftModifier) != 0, (event->modifiers() & Qt::ControlModifier) != 0);
  viewport()->update();
}

}  // namespace vr
