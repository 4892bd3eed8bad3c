// Lines of formatted text: wrapping, alignment, fitting and drawing.
#include "platform/graphics/TRichLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TTextMetrics.h"

namespace vr {

namespace {

// Breaks the paragraphs of a formatted document into lines at a given width and draws those lines.
// The constructor does the measuring: it hands the paragraphs of one table row together to LayRow
// and the others to LayParagraph, passing a running character index and y through both, so the
// lines come out stacked in document order. LayRow lays the text of its cells with LayParagraph
// and merges the result into one line. LineAt, HeightFrom, FitRange and Draw then read the
// finished lines without changing them.
constexpr double kTwipsPerPixel = 1440.0 / kScreenPixelsPerInch;
constexpr int kMaxPicturePixels = 32767;

double Px(int twips) { return twips / kTwipsPerPixel; }

// One character of a paragraph as the wrapping sees it.
struct TAtom {
  int Run;
  size_t Byte, Length;  // within the run's text (a picture: 0, 0)
  double Advance;
  int Ascent, Descent;
  char32_t Code;        // '\t', '\v', ' ' matter; a picture is 0xFFFC
};

bool IsWide(char32_t c) { return c >= 0x2E80 && c != 0xFFFC; }

}  // namespace

// A goal size in twips wins over the picture's own size; without one, a metafile's own size counts
// 2540 units to the inch and other kinds count pixels. The scale is a percentage held to 1 to
// 1000. At 96 pixels per inch, a goal of 1440 with scale 50 gives 96, then 48. Each side ends up
// at least one pixel long.
void RichPictureSize(const TRichPicture& p, int& width, int& height) {
  const bool metafile = p.Kind.rfind("wmetafile", 0) == 0 || p.Kind == "emfblip" || p.Kind == "pmmetafile";
  auto side = [&](int goal, int own, int scale) {
    double px = goal > 0 ? Px(goal) : metafile ? own * kScreenPixelsPerInch / 2540.0 : own;
    px = px * std::clamp(scale, 1, 1000) / 100.0;
    return static_cast<int>(std::clamp(std::lround(px), 1L, long{kMaxPicturePixels}));
  };
  width = side(p.WidthGoal, p.PicW, p.ScaleX);
  height = side(p.HeightGoal, p.PicH, p.ScaleY);
}

// The document is kept by reference and read again when drawing, so it must outlive the layout and
// stay unchanged.
TRichLayout::TRichLayout(const TRichDocument& doc, int width)
    : doc_(doc), width_(std::max(width, 1)), markers_(doc.Markers()) {
  int charPos = 0, y = 0;
  const size_t n = doc.Paragraphs.size();
  for (size_t k = 0; k < n;) {
    const TRichParagraph& p = doc.Paragraphs[k];
    if (doc.RowOf(p)) {
      size_t e = k + 1;
      while (e < n && doc.Paragraphs[e].Row == p.Row) ++e;
      LayRow(k, e, charPos, y);
      k = e;
    } else {
      LayParagraph(static_cast<int>(k), 0, width_, charPos, y, lines_);
      ruledBottom_ = false;
      ++k;
    }
  }
}

void TRichLayout::LayRow(size_t from, size_t to, int& charPos, int& y) {
  const TRichRow& row = *doc_.RowOf(doc_.Paragraphs[from]);
  int cells = 1;
  // The paragraphs, not the row's definition, set the number of cells. Past the cap, paragraphs of
  // higher cells go into the last cell, through the std::min in the loop below.
  for (size_t k = from; k < to; ++k) cells = std::max(cells, doc_.Paragraphs[k].Cell + 1);
  cells = std::min(cells, static_cast<int>(kMaxRichRowCells));
  // The cells' edges: a cell the definition lacks is an inch wide, and no
  // cell is narrower than a pixel.
  std::vector<double> edges(static_cast<size_t>(cells) + 1);
  edges[0] = Px(row.Left);
  for (int c = 0; c < cells; ++c) {
    const double right = static_cast<size_t>(c) < row.Cells.size() ? Px(row.Cells[static_cast<size_t>(c)].Right)
                                                                     : edges[static_cast<size_t>(c)] + Px(1440);
    edges[static_cast<size_t>(c) + 1] = std::max(right, edges[static_cast<size_t>(c)] + 1);
  }
  double shift = 0;
  // Centring subtracts the first edge, which cancels the row's own left offset. With a width of
  // 600 and edges from 10 to 210, the shift is 200 - 10 = 190 and the row spans 200 to 400.
  if (row.Alignment == raCenter) shift = (width_ - (edges.back() - edges.front())) / 2 - edges.front();
  else if (row.Alignment == raRight) shift = width_ - edges.back();
  const double gap = Px(row.Gap);
  // The frame's rule widths and colours.
  auto ruleWidth = [](const TRichCell& c) { return std::max(1, static_cast<int>(std::lround(Px(c.BorderWidth)))); };
  // A row right under one ruled at its bottom shares that rule.
  const bool sharesTop = ruledBottom_;
  int topRule = 0, bottomRule = 0;
  for (int c = 0; c < cells && static_cast<size_t>(c) < row.Cells.size(); ++c) {
    const TRichCell& cell = row.Cells[static_cast<size_t>(c)];
    if ((cell.Borders & rbTop) && !sharesTop) topRule = std::max(topRule, ruleWidth(cell));
    if (cell.Borders & rbBottom) bottomRule = std::max(bottomRule, ruleWidth(cell));
  }
  // Must come after sharesTop has taken the old value, or the row would see its own bottom rule
  // instead of that of the row above.
  ruledBottom_ = bottomRule > 0;
  TRichLine line;
  line.FirstChar = charPos;
  line.Top = y;
  int height = 0, chars = 0;
  for (int c = 0; c < cells; ++c) {
    const double left = edges[static_cast<size_t>(c)] + shift, right = edges[static_cast<size_t>(c) + 1] + shift;
    std::vector<TRichLine> sub;
    int cy = 0;
    for (size_t k = from; k < to; ++k) {
      if (std::min(doc_.Paragraphs[k].Cell, cells - 1) != c) continue;
      // Counts from 0 because just the total is used: the sub-lines' FirstChar values are dropped,
      // and the row takes the sum as its Chars.
      int n = 0;
      LayParagraph(static_cast<int>(k), left + gap, std::max(right - left - 2 * gap, 1.0), n, cy, sub);
      chars += n;
    }
    for (TRichLine& s : sub)
      for (TRichLineItem& item : s.Items) {
        // The sub-line's baseline gets its offset in the cell and the top rule added, so that it
        // counts from the top of the row, as Draw expects.
        item.Baseline += topRule + s.Top;
        item.Cell = c;
        line.Items.push_back(std::move(item));
      }
    height = std::max(height, cy);
  }
  height = std::max(height + topRule + bottomRule, static_cast<int>(std::lround(Px(row.MinHeight))));
  for (int c = 0; c < cells && static_cast<size_t>(c) < row.Cells.size(); ++c) {
    const TRichCell& cell = row.Cells[static_cast<size_t>(c)];
    if (!cell.Borders) continue;
    const int w = ruleWidth(cell);
    TColor color = cell.BorderColor > 0 && static_cast<size_t>(cell.BorderColor) < doc_.Colors.size()
                       ? doc_.Colors[static_cast<size_t>(cell.BorderColor)]
                       : clBlack;
    if (color == clNone) color = clBlack;
    const int l = static_cast<int>(std::lround(edges[static_cast<size_t>(c)] + shift));
    const int r = static_cast<int>(std::lround(edges[static_cast<size_t>(c) + 1] + shift));
    // Vertical rules are centred on the cell's edge, so neighbours share one.
    if ((cell.Borders & rbTop) && !sharesTop) line.Rules.push_back({l - w / 2, 0, r - w / 2 + w, w, color});
    // Horizontal rules reach the outer sides of the vertical ones, which closes the corners. With
    // w = 3 and edges at 100 and 200, the span is 99 to 202.
    if (cell.Borders & rbBottom) line.Rules.push_back({l - w / 2, height - w, r - w / 2 + w, height, color});
    if (cell.Borders & rbLeft) line.Rules.push_back({l - w / 2, 0, l - w / 2 + w, height, color});
    if (cell.Borders & rbRight) line.Rules.push_back({r - w / 2, 0, r - w / 2 + w, height, color});
  }
  line.Chars = chars;
  line.Height = height;
  y += height;
  charPos += chars;
  lines_.push_back(std::move(line));
}

// Works in three stages: the runs become one flat list of atoms, a greedy loop takes as many atoms
// as fit on a line, and each line is then aligned and cut into items. Lines are appended to out,
// and charPos and y move past them so that the caller can chain paragraphs.
void TRichLayout::LayParagraph(int index, double x0, double width, int& charPos, int& y,
                               std::vector<TRichLine>& out) {
  const TRichParagraph& p = doc_.Paragraphs[index];
  TTextMetrics& tm = TTextMetrics::Instance();
  std::vector<TAtom> atoms;
  for (size_t r = 0; r < p.Runs.size(); ++r) {
    const TRichRun& run = p.Runs[r];
    if (run.Picture >= 0) {
      int w = 1, h = 1;
      if (static_cast<size_t>(run.Picture) < doc_.Pictures.size()) RichPictureSize(doc_.Pictures[run.Picture], w, h);
      atoms.push_back({static_cast<int>(r), 0, 0, double(w), h, 0, 0xFFFC});
      continue;
    }
    const TFont font = doc_.FontOf(run.Format);
    const TFontMetrics m = tm.Metrics(font);
    const int asc = static_cast<int>(std::lround(m.Ascent)), desc = std::max(m.Height - asc, 0);
    const TTextLayout lay = tm.Layout(font, run.Text);
    for (const TCharacter& ch : SplitCharacters(run.Text)) {
      double adv = 0;
      // Glyphs are matched to their character by byte offset, and several glyphs of one character
      // add up.
      for (const TGlyphPlacement& g : lay.Glyphs)
        if (g.ByteOffset == ch.ByteOffset) adv += g.Advance;
      if (ch.Code == '\t' || ch.Code == '\v') adv = 0;
      atoms.push_back({static_cast<int>(r), size_t(ch.ByteOffset), size_t(ch.ByteLength), adv, asc, desc, ch.Code});
    }
  }
  // The height of an empty line: the paragraph end's font.
  const TFontMetrics endMetrics = tm.Metrics(doc_.FontOf(p.EndFormat));
  const int endAsc = static_cast<int>(std::lround(endMetrics.Ascent));
  const int endDesc = std::max(endMetrics.Height - endAsc, 0);

  const double left = x0 + Px(p.LeftIndent), right = x0 + width - Px(p.RightIndent);
  const bool lastParagraph = static_cast<size_t>(index) + 1 == doc_.Paragraphs.size();
  auto nextTab = [&](double x) {
    // The first stop beyond x wins, so Tabs must be in ascending order. The half pixel keeps text
    // that ends on a stop from getting a tab of almost no width. Past these stops, default ones
    // repeat from x0: with a step of 48 and x0 = 0, x = 48 leads to 96.
    for (int t : p.Tabs)
      if (x0 + Px(t) > x + 0.5) return x0 + Px(t);
    const double step = Px(kDefaultRtfTab);
    return x0 + (std::floor((x - x0) / step) + 1) * step;
  };
  // The marker: at the first line's start; the text follows at the next
  // stop (the left indent of a hanging paragraph, else a tab stop), and at
  // least the numbering's indent from the marker.
  const AnsiString& marker = markers_[static_cast<size_t>(index)];
  TRichCharFormat markerFormat = p.EndFormat;
  for (const TRichRun& r : p.Runs)
    if (r.Picture < 0) {
      markerFormat = r.Format;
      break;
    }
  if (p.Numbering.FontIndex >= 0) markerFormat.FontIndex = p.Numbering.FontIndex;
  double markerWidth = 0;
  int markerAsc = 0, markerDesc = 0;
  if (!marker.empty()) {
    const TFont font = doc_.FontOf(markerFormat);
    const TFontMetrics m = tm.Metrics(font);
    markerAsc = static_cast<int>(std::lround(m.Ascent));
    markerDesc = std::max(m.Height - markerAsc, 0);
    for (const TGlyphPlacement& g : tm.Layout(font, marker).Glyphs) markerWidth += g.Advance;
  }
  size_t i = 0;
  bool first = true;
  do {
    double start = left + (first ? Px(p.FirstIndent) : 0);
    const bool markerLine = first && !marker.empty();
    const double markerX = start;
    if (markerLine) {
      const double after = markerX + markerWidth;
      // With left = 24 and a marker at 0, a marker 10 wide lets the text start at 24, while one 30
      // wide has passed the indent and sends the text to the next stop after 30.
      start = left > after + 0.5 ? left : nextTab(after);
      start = std::max(start, markerX + Px(p.Numbering.Indent));
    }
    // Fill the line: the atoms [i, end) and their positions.
    std::vector<double> xs;
    double x = start;
    size_t end = i, lastBreak = i;  // a line may end after lastBreak (exclusive index)
    bool forced = false;
    while (end < atoms.size()) {
      const TAtom& a = atoms[end];
      if (a.Code == '\v') {
        xs.push_back(x);
        ++end;
        forced = true;
        break;
      }
      const double adv = a.Code == '\t' ? nextTab(x) - x : a.Advance;
      const bool space = a.Code == ' ' || a.Code == '\t';
      // Requiring end > i puts at least one atom on the line, which keeps the outer loop moving
      // even when the width is too small for a character. Spaces and tabs may run past the right
      // edge rather than wrap. For "ab cd" at 10 pixels a character and 40 of room, d would end at
      // 50, lastBreak is 3, and "cd" goes to the next line.
      if (x + adv > right + 1e-6 && end > i && !space) {
        // The character does not fit: break after the last opportunity, or
        // before this character when the line has none.
        if (IsWide(a.Code)) lastBreak = end;
        if (lastBreak > i) end = lastBreak;
        xs.resize(end - i);
        break;
      }
      xs.push_back(x);
      x += adv;
      ++end;
      // A line may break after a space or tab and on either side of a wide character, which is why
      // the next atom is looked at too.
      if (space || IsWide(a.Code) || (end < atoms.size() && IsWide(atoms[end].Code))) lastBreak = end;
    }
    // Ends of the characters: their right edges.
    TRichLine line;
    line.FirstChar = charPos;
    line.Chars = static_cast<int>(end - i);
    const bool paragraphEnds = end >= atoms.size();
    // The paragraph mark counts as a character of the paragraph's last line, though it has no
    // atom. The document's last paragraph has no mark to count.
    if (paragraphEnds && !lastParagraph) ++line.Chars;
    int asc = markerLine ? markerAsc : 0, desc = markerLine ? markerDesc : 0;
    double contentRight = start;
    int spaces = 0;
    for (size_t k = i; k < end; ++k) {
      const TAtom& a = atoms[k];
      const double ax = xs[k - i];
      const double adv = a.Code == '\t' ? (k + 1 < end ? xs[k + 1 - i] - ax : nextTab(ax) - ax) : a.Advance;
      // Trailing spaces don't move contentRight, so centred and right-aligned lines are placed by
      // their visible end. A space between words is covered once the next character is reached.
      if (a.Code != ' ' && a.Code != '\v') contentRight = ax + adv;
      if (a.Code == ' ' && k + 1 < end) ++spaces;
      asc = std::max(asc, a.Ascent);
      desc = std::max(desc, a.Descent);
    }
    if (end == i || asc + desc == 0) {
      asc = std::max(asc, endAsc);
      desc = std::max(desc, endDesc);
    }
    // Justifying skips a paragraph's last line and lines ended by a forced break. With 12 pixels
    // of slack and 3 counted spaces, each space grows by 4. Content wider than the line has no
    // slack and stays at its start.
    double shift = 0, perSpace = 0;
    const double slack = std::max(right - contentRight, 0.0);
    if (p.Alignment == raCenter) shift = slack / 2;
    else if (p.Alignment == raRight) shift = slack;
    else if (p.Alignment == raJustify && !paragraphEnds && !forced && spaces > 0) perSpace = slack / spaces;
    // The items: the marker, pieces of runs; tabs and breaks left out.
    if (markerLine) {
      TRichLineItem item;
      item.Paragraph = index;
      item.Run = -1;
      item.CharX = {markerX + shift, markerX + shift + markerWidth};
      item.Ascent = markerAsc;
      item.Marker = marker;
      item.MarkerFormat = markerFormat;
      line.Items.push_back(std::move(item));
    }
    double extra = 0;
    for (size_t k = i; k < end; ++k) {
      const TAtom& a = atoms[k];
      const double ax = xs[k - i] + shift + extra;
      double adv = a.Code == '\t' ? (k + 1 < end ? xs[k + 1 - i] - xs[k - i] : 0) : a.Advance;
      if (a.Code == ' ' && perSpace > 0) {
        adv += perSpace;
        extra += perSpace;
      }
      if (a.Code == '\t' || a.Code == '\v') continue;
      // A tab leaves a gap in the bytes, so the text after it starts a new item with its own
      // position. A ByteTo of 0 belongs to a picture's item, which must take in no text.
      const bool join = !line.Items.empty() && line.Items.back().Run == a.Run && a.Run >= 0 && a.Code != 0xFFFC &&
                        line.Items.back().ByteTo == a.Byte && line.Items.back().ByteTo != 0;
      if (!join) {
        TRichLineItem item;
        item.Paragraph = index;
        item.Run = a.Run;
        item.ByteFrom = item.ByteTo = a.Byte;
        item.Ascent = a.Ascent;
        line.Items.push_back(std::move(item));
      }
      TRichLineItem& item = line.Items.back();
      if (!item.CharX.empty()) item.CharX.pop_back();
      item.CharX.push_back(ax);
      item.CharX.push_back(ax + adv);
      item.ByteTo = a.Byte + a.Length;
    }
    // A document that ends with a paragraph mark shows no line after it.
    const bool afterLastMark = lastParagraph && atoms.empty() && index > 0 && marker.empty();
    line.Top = y;
    line.Ascent = afterLastMark ? 0 : asc;
    line.Height = afterLastMark ? 0 : asc + desc;
    for (TRichLineItem& item : line.Items) item.Baseline = line.Ascent;
    y += line.Height;
    charPos += line.Chars;
    out.push_back(std::move(line));
    i = end;
    first = false;
  } while (i < atoms.size());
}

// Skips the lines that end at or before firstChar, which leaves the line that holds it. With lines
// of 10 and 5 characters, 12 gives index 1, while 15 gives 2, the number of lines, which callers
// must test for before indexing.
size_t TRichLayout::LineAt(int firstChar) const {
  size_t k = 0;
  while (k < lines_.size() && lines_[k].FirstChar + lines_[k].Chars <= firstChar) ++k;
  return k;
}

int TRichLayout::HeightFrom(int firstChar) const {
  if (doc_.Empty()) return 0;
  const size_t k = LineAt(firstChar);
  if (k >= lines_.size()) return 0;
  return lines_.back().Top + lines_.back().Height - lines_[k].Top;
}

// With three lines of 20 and a height of 50, two fit and the first character of the third is
// returned. A firstChar inside a line counts that whole line. An answer equal to firstChar means
// that nothing fitted, so a caller that pages through the text must not simply repeat the call.
int TRichLayout::FitRange(int firstChar, int height) const {
  size_t k = LineAt(firstChar);
  if (k >= lines_.size()) return doc_.CharCount();
  const int top = lines_[k].Top;
  while (k < lines_.size() && lines_[k].Top + lines_[k].Height - top <= height) ++k;
  if (k >= lines_.size()) return doc_.CharCount();
  return std::max(lines_[k].FirstChar, firstChar);
}

void TRichLayout::Draw(TCanvas& canvas, int left, int top, int firstChar, int height) const {
  size_t k = LineAt(firstChar);
  if (k >= lines_.size()) return;
  const int origin = lines_[k].Top;
  TCanvasToolsRestore restore(canvas);
  canvas.Brush.Style = TBrushStyle::bsClear;
  // This must stay the same test as in FitRange, or a page would show other lines than those
  // counted for it.
  for (; k < lines_.size() && lines_[k].Top + lines_[k].Height - origin <= height; ++k) {
    const TRichLine& line = lines_[k];
    const int lineTop = top + line.Top - origin;
    for (const TRichLineItem& item : line.Items) {
      const int baseline = lineTop + item.Baseline;
      const int x = left + static_cast<int>(std::lround(item.CharX.front()));
      if (item.Run < 0) {
        canvas.Font = doc_.FontOf(item.MarkerFormat);
        canvas.ExtTextOut(x, baseline - item.Ascent, 0, nullptr, item.Marker, nullptr);
        continue;
      }
      const TRichRun& run = doc_.Paragraphs[item.Paragraph].Runs[item.Run];
      if (run.Picture >= 0) {
        if (static_cast<size_t>(run.Picture) >= doc_.Pictures.size()) continue;
        const TRichPicture& pic = doc_.Pictures[run.Picture];
        const int w = static_cast<int>(std::lround(item.CharX.back() - item.CharX.front()));
        const TRect r{x, baseline - item.Ascent, x + w, baseline};
        TPicture picture;
        // A load error is swallowed so that the remaining lines are still drawn; without a
        // graphic, the grey frame below is used.
        try {
          picture.LoadFromBytes(pic.Data);
        } catch (const std::exception&) {
        }
        if (picture.Graphic()) {
          canvas.StretchDraw(r, *picture.Graphic());
        } else {
          // A picture of a kind that is not drawn here keeps its place.
          canvas.Brush.Color = clGray;
          canvas.FrameRect(r);
          canvas.Brush.Style = TBrushStyle::bsClear;
        }
        continue;
      }
      canvas.Font = doc_.FontOf(run.Format);
      std::vector<int> dx;
      for (size_t c = 0; c + 1 < item.CharX.size(); ++c)
        dx.push_back(static_cast<int>(std::lround(item.CharX[c + 1]) - std::lround(item.CharX[c])));
      canvas.ExtTextOut(x, baseline - item.Ascent, 0, nullptr, run.Text.substr(item.ByteFrom, item.ByteTo - item.ByteFrom),
                        &dx);
    }
    // Rules are filled after the line's items and so lie over them. The brush goes back to clear
    // for the next line's text.
    for (const TRichRule& rule : line.Rules) {
      canvas.Brush.Style = TBrushStyle::bsSolid;
      canvas.Brush.Color = rule.Color;
      canvas.FillRect({left + rule.Left, lineTop + rule.Top, left + rule.Right, lineTop + rule.Bottom});
      canvas.Brush.Style = TBrushStyle::bsClear;
    }
  }
}

}  // namespace vr
