// TvrHTMLExprSet: the HTML table export's options dialog.
#include "output/forms/TvrHTMLExprSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "output/TvrHTMLTableExport.h"
#include "output/TvrTextExport.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {
// Builds a two-tab options dialog for the HTML table export and moves the settings between its
// controls and the filter. FillFrom copies the filter's values into the controls, and TakeInto
// writes them back. The two click handlers keep dependent check boxes in step: page breaks govern
// the navigator and multipage boxes, and the MHT box governs page breaks, same-folder pictures and
// Mozilla. The numbers below are text ids handed to ExportText.
constexpr int kHtmlPagesTabText = 55729;     // "分页"
constexpr int kHtmlOptionsTabText = 55730;   // "选项"
constexpr int kHtmlPageBreaksText = 54860;   // "分页"
constexpr int kHtmlPicsSameText = 55723;     // "不创建.files"
constexpr int kHtmlOpenAfterText = 55724;    // "导出后打开"
constexpr int kHtmlFixWidthText = 55725;     // "固定宽度"
constexpr int kHtmlNavigatorText = 55726;    // "页面导航"
constexpr int kHtmlMultipageText = 55727;    // "分为多页"
constexpr int kHtmlMozillaText = 55728;      // "Mozilla浏览器"
}  // namespace

TvrHTMLExprSet::TvrHTMLExprSet(QWidget* parent) : QDialog(parent) {
  SetUpOptionDialog(*this, "TvrHTMLExprSet", kHtmlExportFormCaption);
  PageControl1 = new QTabWidget(this);
  auto* pages = new QWidget;
  Scales = MakeExportScalesGroup(pages);
  Range = MakeExportRangeGroup(pages);
  auto* first = new QVBoxLayout(pages);
  first->addWidget(Scales.Box);
  first->addWidget(Range.Box);
  PageControl1->addTab(pages, ExportText(kHtmlPagesTabText));

  auto* options = new QWidget;
  OptionGroup = new QGroupBox(ExportText(kExportQualityGroupText), options);
  CB_Borders = new QCheckBox(ExportText(kExportBordersText), OptionGroup);
  CB_HQ = new QCheckBox(ExportText(kExportStylesText), OptionGroup);
  CB_PageBreaks = new QCheckBox(ExportText(kHtmlPageBreaksText), OptionGroup);
  CB_PicsSame = new QCheckBox(ExportText(kHtmlPicsSameText), OptionGroup);
  CB_FixWidth = new QCheckBox(ExportText(kHtmlFixWidthText), OptionGroup);
  CB_Navigator = new QCheckBox(ExportText(kHtmlNavigatorText), OptionGroup);
  CB_Multipage = new QCheckBox(ExportText(kHtmlMultipageText), OptionGroup);
  CB_Mozilla = new QCheckBox(ExportText(kHtmlMozillaText), OptionGroup);
  CB_ExpMht = new QCheckBox(ExportText(kExportMhtText), OptionGroup);
  auto* grid = new QGridLayout(OptionGroup);
  int i = 0;
  for (QCheckBox* c : {CB_Borders, CB_HQ, CB_PageBreaks, CB_PicsSame, CB_FixWidth, CB_Navigator, CB_Multipage,
                       CB_Mozilla, CB_ExpMht}) {
    // Fills two columns row by row: CB_PicsSame, with i = 3, lands in row 1, column 1, and
    // CB_ExpMht, with i = 8, in row 4, column 0. The order of the list is therefore the order on
    // screen.
    grid->addWidget(c, i / 2, i % 2);
    ++i;
  }
  auto* second = new QVBoxLayout(options);
  second->addWidget(OptionGroup);
  PageControl1->addTab(options, ExportText(kHtmlOptionsTabText));

  CB_OpenAfter = new QCheckBox(ExportText(kHtmlOpenAfterText), this);
  QHBoxLayout* buttons = MakeRangeOkCancelRow(*this, OK, Cancel, Range);
  buttons->insertWidget(0, CB_OpenAfter);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1);
  main->addLayout(buttons);
  // Ties the dialog to its layout's size hint, so the user can't resize it.
  main->setSizeConstraint(QLayout::SetFixedSize);

  // The boxes start unticked, so this first call disables the navigator and multipage boxes.
  CB_PageBreaksClick();
  // The clicked signal comes from the user's clicks and not from setChecked, so code that sets
  // these boxes has to update the dependent ones itself, as FillFrom does.
  connect(CB_PageBreaks, &QCheckBox::clicked, this, [this] { CB_PageBreaksClick(); });
  connect(CB_ExpMht, &QCheckBox::clicked, this, [this] { CB_ExpMhtClick(); });
}

void TvrHTMLExprSet::CB_PageBreaksClick() {
  // Only the enabled state changes; the ticks stay, and TakeInto copies them whether or not a box
  // is enabled.
  CB_Navigator->setEnabled(CB_PageBreaks->isChecked());
  CB_Multipage->setEnabled(CB_PageBreaks->isChecked());
}

void TvrHTMLExprSet::CB_ExpMhtClick() {
  const bool mht = CB_ExpMht->isChecked();
  for (QCheckBox* c : {CB_PageBreaks, CB_PicsSame, CB_Mozilla}) c->setEnabled(!mht);
  // Clearing the MHT box only enables the three boxes again; the ticks set below are not turned
  // back to their earlier values.
  if (!mht) return;
  CB_PageBreaks->setChecked(false);
  CB_PicsSame->setChecked(true);
  for (QCheckBox* c : {CB_Navigator, CB_Multipage, CB_Mozilla}) c->setChecked(false);
}

void TvrHTMLExprSet::FillFrom(const TvrHTMLTableExport& f) {
  CB_Borders->setChecked(f.Borders);
  CB_HQ->setChecked(f.Styles);
  CB_PageBreaks->setChecked(f.PageBreaks);
  CB_PicsSame->setChecked(f.PicsInSameFolder);
  CB_FixWidth->setChecked(f.FixedWidth);
  CB_Navigator->setChecked(f.Navigator);
  CB_Multipage->setChecked(f.Multipage);
  CB_Mozilla->setChecked(f.MozillaFrames);
  CB_OpenAfter->setChecked(f.OpenAfterExport);
  Scales.Show(f.ScaleX, f.ScaleY);
  CB_ExpMht->setChecked(f.Mhtpage());
  // Repeats the enabling part of CB_ExpMhtClick without its forced ticks, so the filter's own
  // values stay visible in the boxes.
  for (QCheckBox* c : {CB_PageBreaks, CB_PicsSame, CB_Mozilla}) c->setEnabled(!f.Mhtpage());
  // Has to follow the setting of CB_PageBreaks, whose tick it reads.
  CB_PageBreaksClick();
  Range.Show(f.PageRange);
}

void TvrHTMLExprSet::TakeInto(TvrHTMLTableExport& f) const {
  Range.TakeInto(f.PageRange);
  f.MozillaFrames = CB_Mozilla->isChecked();
  f.Borders = CB_Borders->isChecked();
  f.PageBreaks = CB_PageBreaks->isChecked();
  f.Styles = CB_HQ->isChecked();
  f.PicsInSameFolder = CB_PicsSame->isChecked();
  Scales.TakeInto(f.ScaleX, f.ScaleY);
  f.OpenAfterExport = CB_OpenAfter->isChecked();
  f.FixedWidth = CB_FixWidth->isChecked();
  f.Multipage = CB_Multipage->isChecked();
  f.Navigator = CB_Navigator->isChecked();
  f.SetMhtpage(CB_ExpMht->isChecked());
}

int ShowHTMLExprSet(TvrHTMLTableExport& filter) { return RunOptionDialog<TvrHTMLExprSet>(filter); }

}  // namespace vr
