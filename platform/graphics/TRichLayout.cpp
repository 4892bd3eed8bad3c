// Lines of formatted text: wrapping, alignment, fitting and drawing.
#include "platform/graphics/TRichLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/TCanvas.h"
#include "platform/graphics/TPicture.h"
#include "platform/graphics/TTextMetrics.h"

namespace vr {

namespace {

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

TRichLayout::TRichLayout(const TRichDocument& doc, int width) : doc_(doc), width_(std::max(width, 1)) {
  int charPos = 0, y = 0;
  for (size_t k = 0; k < doc.Paragraphs.size(); ++k) LayParagraph(static_cast<int>(k), charPos, y);
}

void TRichLayout::LayParagraph(int index, int& charPos, int& y) {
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

  const double left = Px(p.LeftIndent), right = width_ - Px(p.RightIndent);
  const bool lastParagraph = static_cast<size_t>(index) + 1 == doc_.Paragraphs.size();
  auto nextTab = [&](double x) {
    for (int t : p.Tabs)
      if (Px(t) > x + 0.5) return Px(t);
    const double step = Px(kDefaultRtfTab);
    return (std::floor(x / step) + 1) * step;
  };
  size_t i = 0;
  bool first = true;
  do {
    const double start = left + (first ? Px(p.FirstIndent) : 0);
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
      if (space || IsWide(a.Code) || (end < atoms.size() && IsWide(atoms[end].Code))) lastBreak = end;
    }
    // Ends of the characters: their right edges.
    TRichLine line;
    line.FirstChar = charPos;
    line.Chars = static_cast<int>(end - i);
    const bool paragraphEnds = end >= atoms.size();
    if (paragraphEnds && !lastParagraph) ++line.Chars;
    int asc = 0, desc = 0;
    double contentRight = start;
    int spaces = 0;
    for (size_t k = i; k < end; ++k) {
      const TAtom& a = atoms[k];
      const double ax = xs[k - i];
      const double adv = a.Code == '\t' ? (k + 1 < end ? xs[k + 1 - i] - ax : nextTab(ax) - ax) : a.Advance;
      if (a.Code != ' ' && a.Code != '\v') contentRight = ax + adv;
      if (a.Code == ' ' && k + 1 < end) ++spaces;
      asc = std::max(asc, a.Ascent);
      desc = std::max(desc, a.Descent);
    }
    if (end == i || asc + desc == 0) {
      asc = std::max(asc, endAsc);
      desc = std::max(desc, endDesc);
    }
    double shift = 0, perSpace = 0;
    const double slack = std::max(right - contentRight, 0.0);
    if (p.Alignment == raCenter) shift = slack / 2;
    else if (p.Alignment == raRight) shift = slack;
    else if (p.Alignment == raJustify && !paragraphEnds && !forced && spaces > 0) perSpace = slack / spaces;
    // The items: pieces of runs, tabs and breaks left out.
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
      const bool join = !line.Items.empty() && line.Items.back().Run == a.Run && a.Code != 0xFFFC &&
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
    const bool afterLastMark = lastParagraph && atoms.empty() && index > 0;
    line.Top = y;
    line.Ascent = afterLastMark ? 0 : asc;
    line.Height = afterLastMark ? 0 : asc + desc;
    y += line.Height;
    charPos += line.Chars;
    lines_.push_back(std::move(line));
    i = end;
    first = false;
  } while (i < atoms.size());
}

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
  const TFont savedFont = canvas.Font;
  const TBrush savedBrush = canvas.Brush;
  canvas.Brush.Style = TBrushStyle::bsClear;
  for (; k < lines_.size() && lines_[k].Top + lines_[k].Height - origin <= height; ++k) {
    const TRichLine& line = lines_[k];
    const int baseline = top + line.Top - origin + line.Ascent;
    for (const TRichLineItem& item : line.Items) {
      const TRichRun& run = doc_.Paragraphs[item.Paragraph].Runs[item.Run];
      const int x = left + static_cast<int>(std::lround(item.CharX.front()));
      if (run.Picture >= 0) {
        if (static_cast<size_t>(run.Picture) >= doc_.Pictures.size()) continue;
        const TRichPicture& pic = doc_.Pictures[run.Picture];
        const int w = static_cast<int>(std::lround(item.CharX.back() - item.CharX.front()));
        const TRect r{x, baseline - item.Ascent, x + w, baseline};
        TPicture picture;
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
  }
  canvas.Font = savedFont;
  canvas.Brush = savedBrush;
}

}  // namespace vr
