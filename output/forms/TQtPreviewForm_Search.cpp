// Text search in the preview window: each page is drawn into a recording,
// and the recording's text records are searched in their order, so what is
// found is the text as the page prints it. Only the page holding the hit
// stays rebuilt; every other page searched releases its objects again.
//
// The comparison is made on the characters (the texts are turned to Unicode
// first), so a match never starts or ends inside a double-byte character.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QString>

#include "engine/EngineState.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrPreviewSearchForm.h"
#include "platform/graphics/TMetafile.h"
#include "platform/ui/QtText.h"


namespace vr {

namespace {

// The rectangle a text record covers, in the recording's pixels.
TRect TextRecordBounds(const TMetaRecord& r) {
  TCanvas& measure = EngineGlobals().MeasureCanvas();
  TRestore<TFont> restore(measure.Font, r.Font);
  int width = 0;
  if (!r.Dx.empty())
    for (int d : r.Dx) width += d;
  else
    width = measure.TextWidth(r.Text);
  const int height = measure.TextHeight(r.Text);
  return Rect(r.X, r.Y, r.X + width, r.Y + height);
}

}  // namespace

void TQtPreviewForm::FindBtnClick() {
  if (!report_) return;
  TvrPreviewSearchForm dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  StartSearch(FromQString(dialog.Edit1->text()), dialog.CB1->isChecked(), dialog.RB1->isChecked());
}

void TQtPreviewForm::StartSearch(const AnsiString& text, bool caseSensitive, bool fromFirstPage) {
  searchCase_ = caseSensitive;
  searchText_ = caseSensitive ? text : FromQString(ToQString(text).toUpper());
  if (fromFirstPage) {
    searchPage_ = 0;
    searchRecord_ = 0;
  } else if (curPage_ != searchPage_ + 1) {
    searchPage_ = curPage_ - 1;
    searchRecord_ = 0;
  }
  FindNext();
}

void TQtPreviewForm::FindAgain() {
  if (searchText_.empty() || !pages_) return;
  if (curPage_ != searchPage_ + 1) {
    searchPage_ = curPage_ - 1;
    searchRecord_ = 0;
  }
  FindNext();
}

bool TQtPreviewForm::FindNext() {
  if (!pages_) return false;
  paintingAllowed_ = false;
  found_ = false;
  const QString wanted = ToQString(searchText_);
  int foundRecord = -1;
  while (!wanted.isEmpty() && searchPage_ < pages_->Count()) {
    TvrEMFPage& page = pages_->Pages(searchPage_);
    TMetafile meta(page.PrnInfo.PageWidth, page.PrnInfo.PageHeight);
    {
      TMetafileCanvas canvas(meta);
      page.Visible = 1;
      try {
        pages_->Draw(searchPage_, canvas, Rect(0, 0, page.PrnInfo.PageWidth, page.PrnInfo.PageHeight));
      } catch (const std::exception&) {
        // A page that cannot be rebuilt holds nothing to find.
      }
    }
    for (int i = searchRecord_; i < static_cast<int>(meta.Records.size()); ++i) {
      const TMetaRecord& r = meta.Records[static_cast<size_t>(i)];
      if (r.Kind != TMetaRecordKind::mrText) continue;
      QString shown = ToQString(r.Text);
      if (!searchCase_) shown = shown.toUpper();
      if (!shown.contains(wanted)) continue;
      hitRect_ = TextRecordBounds(r);
      found_ = true;
      foundRecord = i;
      break;
    }
    if (found_) break;
    page.Visible = 0;
    pages_->Draw(searchPage_, EngineGlobals().MeasureCanvas(), TRect{});
    searchRecord_ = 0;
    ++searchPage_;
  }
  if (!found_) {
    paintingAllowed_ = true;
    return false;
  }
  curPage_ = searchPage_ + 1;
  ShowPageNum();
  ScrollIntoView(searchPage_, hitRect_);
  searchRecord_ = foundRecord + 1;
  paintingAllowed_ = true;
  MarkHit();
  return true;
}

// Scrolls so that a rectangle of the page (in its pixels at zoom 1) shows
// with a margin of 10 pixels: the page's top (left) edge 10 pixels inside
// the area unless the rectangle's far edge would then be outside it.
void TQtPreviewForm::ScrollIntoView(int pageIndex, const TRect& inPage) {
  const TRect& page = rects_[static_cast<size_t>(pageIndex)];
  const int bottom = RoundToEven(inPage.Bottom * zoom_), right = RoundToEven(inPage.Right * zoom_);
  const int ph = PBox->height(), pw = PBox->width();
  if (kPageGap + bottom > ph) VScrollBar->setValue(page.Top + bottom - ph);
  else VScrollBar->setValue(page.Top - kPageGap);
  if (kPageGap + right > pw) HScrollBar->setValue(page.Left + right - pw);
  else HScrollBar->setValue(page.Left - kPageGap);
}

void TQtPreviewForm::MarkHit() {
  const TRect& page = rects_[static_cast<size_t>(searchPage_)];
  const int l = page.Left + offsetX_, t = page.Top + offsetY_;
  markRect_ = Rect(l + RoundToEven(hitRect_.Left * zoom_), t + RoundToEven(hitRect_.Top * zoom_),
                   l + RoundToEven(hitRect_.Right * zoom_), t + RoundToEven(hitRect_.Bottom * zoom_));
  PBox->update();
}

}  // namespace vr
