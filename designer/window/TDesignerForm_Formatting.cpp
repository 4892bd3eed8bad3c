// The designer window's text and frame tool bars: the formatting commands
// (DoClick and the colour, line-style, diagonal and highlight commands),
// the state the bars show for the selection, the commands that the
// selection enables, and the object context menu.
//
// DoClick tells the buttons apart by their tags (the table of tags below
// and in kFormattingTags); each change also becomes the remembered
// formatting that later insertions start from. A number typed into the
// size or frame-width box is read once, before anything changes: a text
// that is not a number is reported and formats nothing.
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>

#include "designer/window/DesignerWindowTexts.h"
#include "designer/tools/TColorSelector.h"
#include "designer/window/TDesignerForm.h"
#include "designer/tools/TInspForm.h"
#include "designer/window/TQtPopupMenu.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrView.h"
#include "output/forms/ToolIcons.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "output/forms/TvrToolBar.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

// The formatting tags of the bars' controls.
inline constexpr int tgFrameTop = 1, tgFrameLeft = 2, tgFrameBottom = 3, tgFrameRight = 4, tgFillColor = 5,
                     tgFrameWidth = 6, tgFontName = 7, tgFontSize = 8, tgBold = 9, tgItalic = 10,
                     tgAlignLeft = 11, tgAlignRight = 12, tgAlignCenter = 13, tgTurned = 14, tgVertical = 15,
                     tgBandsToo = 16, tgFontColor = 17, tgUnderline = 18, tgFrameColor = 19, tgAllLines = 20,
                     tgNoLines = 21, tgAlignWidth = 22, tgLineStyle = 25, tgDiagonal = 31;
// The line-style buttons take tags 25 to 30 and the diagonals 31 to 37. The ranges touch, so a
// seventh line style would collide with tgDiagonal unless that tag moves up.
inline constexpr int kLineStyleButtons = 6, kDiagonalButtons = 7;
// Selection kinds.
inline constexpr int skBand = 1, skText = 2, skOther = 4, skSeveral = 8, skClipboard = 16;
// The pop-up panels and the colour selector open this far below their button.
inline constexpr int kPopupBelowButton = 26;
// The context menu's own items: PopViewObj, a separator, cut, copy, paste,
// delete, select all, a separator, edit.
inline constexpr int kPopupOwnItems = 9;

namespace {

// The engine's style word of a font: 1 italic, 2 bold, 4 underline.
int StyleWord(const TFont& f) {
  // The bits are set one by one because this word has its own layout, apart from the TFontStyles
  // flags. Bold with underline gives 2 | 4 = 6.
  return ((f.Style & fsItalic) ? 1 : 0) | ((f.Style & fsBold) ? 2 : 0) | ((f.Style & fsUnderline) ? 4 : 0);
}

// The bit is one of the font's own flags such as fsBold, not a bit of StyleWord's result.
void SetStyleBit(TFont& f, uint8_t bit, bool on) {
  f.Style = static_cast<TFontStyles>(on ? (f.Style | bit) : (f.Style & ~bit));
}

// Changes one bit and leaves the others: setting 8 in 5 gives 13, and clearing 4 in 5 gives 1. The
// cast is needed because the operators work on int.
void SetBit(uint16_t& word, uint16_t bit, bool on) { word = static_cast<uint16_t>(on ? (word | bit) : (word & ~bit)); }

// A null object or one without the property gives 0, which is none of the formatting tags.
int TagOf(QObject* o) { return o ? o->property("Tag").toInt() : 0; }

// The cell of the colour buttons' glyph strip that each button shows.
// The colour buttons' cells of the glyph strip: 0 font (ClB2), 1 fill (ClB1),
// 2 frame (ClB3), as the highlight editor's font and fill buttons use them.
int GlyphIndexOf(const TDesignerForm& f, const TvrTBButton* b) { return b == f.ClB2 ? 0 : b == f.ClB1 ? 1 : 2; }

}  // namespace

// ---- the controls --------------------------------------------------------------------

void TDesignerForm::CreateFormattingControls() {
  // DoClick recognises a control by this property alone. AlB5, AlB6 and AlB7 share one tag because
  // DoClick reads which of them is down rather than which was clicked.
  const std::pair<TvrTBButton*, int> tags[] = {
      {OstraB1, tgFrameTop},  {OstraB2, tgFrameLeft},  {OstraB3, tgFrameBottom}, {OstraB4, tgFrameRight},
      {ClB1, tgFillColor},    {FnB1, tgBold},          {FnB2, tgItalic},         {AlB1, tgAlignLeft},
      {AlB2, tgAlignRight},   {AlB3, tgAlignCenter},   {AlB4, tgTurned},         {AlB5, tgVertical},
      {AlB6, tgVertical},     {AlB7, tgVertical},      {ClB2, tgFontColor},      {FnB3, tgUnderline},
      {ClB3, tgFrameColor},   {OstraB5, tgAllLines},   {OstraB6, tgNoLines},     {AlB8, tgAlignWidth}};
  for (auto [b, tag] : tags) b->setProperty("Tag", tag);
  // The colour buttons are left out of this list: a click on one opens the selector first, and
  // DoClick follows when a colour has been chosen.
  for (TvrTBButton* b : {AlB1, AlB2, AlB3, AlB8, AlB4, AlB5, AlB6, AlB7, FnB1, FnB2, FnB3, OstraB1, OstraB2, OstraB3,
                         OstraB4, OstraB5, OstraB6})
    b->OnClick = [this](TvrSpeedButton* s) { DoClick(s); };
  C4->setProperty("Tag", tgFrameWidth);
  C2->setProperty("Tag", tgFontName);
  C3->setProperty("Tag", tgFontSize);
  for (QComboBox* box : std::initializer_list<QComboBox*>{C2, C3, C4}) {
    // activated is sent for a choice made by the user, not for text set in code, and returnPressed
    // covers a typed value. The captured box is what DoClick gets as its sender.
    connect(box, &QComboBox::activated, this, [this, box](int) { DoClick(box); });
    if (QLineEdit* edit = box->lineEdit()) connect(edit, &QLineEdit::returnPressed, this, [this, box] { DoClick(box); });
  }
  // A double click on the text goes to the line edit and one elsewhere to the box, so both are
  // watched; FontNameBoxEvent accepts either.
  if (C2->lineEdit()) C2->lineEdit()->installEventFilter(this);
  C2->installEventFilter(this);
  for (TvrTBButton* b : {ClB1, ClB2, ClB3}) b->OnClick = [this, b](TvrSpeedButton*) { ClB1Click(b); };
  StB1->OnClick = [this](TvrSpeedButton*) { StB1Click(); };
  ClB4->OnClick = [this](TvrSpeedButton*) { ClB4Click(); };
  HlB1->OnClick = [this](TvrSpeedButton*) { HlB1Click(); };

  ColorSelector = new TColorSelector(this);
  ColorSelector->hide();
  ColorSelector->OnColorSelected = [this](TColorSelector*) { ColorSelected(); };

  // Builds one hidden pop-up row. The buttons are children of the panel, which deletes them; the
  // vector just keeps pointers to them in tag order.
  auto panel = [this](const char* name, int count, int firstTag, std::vector<TvrSpeedButton*>& buttons,
                      const char* prefix) {
    auto* p = new QFrame(ScrollBox1);
    p->setObjectName(name);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAutoFillBackground(true);
    // Two pixels of margin on each side and 22 per button, so six buttons make a panel 136 wide.
    p->resize(4 + 22 * count, 26);
    for (int i = 0; i < count; ++i) {
      auto* b = new TvrSpeedButton(p);
      b->setObjectName(QString("%1%2").arg(prefix).arg(i + 1));
      // The tag carries the value to set: the third line-style button gets 27, which DoClick turns
      // into FrameStyle 2.
      b->setProperty("Tag", firstTag + i);
      b->SetFlat(true);
      b->setGeometry(2 + 22 * i, 2, 22, 22);
      b->setToolTip(QString::number(i + 1));
      b->OnClick = [this](TvrSpeedButton* s) { LineStyleClick(s); };
      buttons.push_back(b);
    }
    p->hide();
    return p;
  };
  LinePanel = panel("LinePanel", kLineStyleButtons, tgLineStyle, LineStyleButtons, "vrSpeedButton");
  AngledLinePanel = panel("AngledLinePanel", kDiagonalButtons, tgDiagonal, AngledButtons, "Angled");
  // Each pop-up button shows what it sets: a line of its style, its diagonals.
  const char* lineIcons[kLineStyleButtons] = {"line-solid",    "line-dash",         "line-dot",
                                              "line-dash-dot", "line-dash-dot-dot", "line-double"};
  const char* diagonalIcons[kDiagonalButtons] = {"diagonal-1", "diagonal-2", "diagonal-3",   "diagonal-4",
                                                 "diagonal-5", "diagonal-6", "diagonal-none"};
  // The icon order has to follow the tag order, since button i sets FrameStyle i, and in the
  // second row FrameAngStyle i + 1.
  for (int i = 0; i < kLineStyleButtons; ++i) LineStyleButtons[i]->SetGlyph(ToolIconImage(lineIcons[i]));
  for (int i = 0; i < kDiagonalButtons; ++i) AngledButtons[i]->SetGlyph(ToolIconImage(diagonalIcons[i]));

  // The menu is prepared afresh at each opening, because its enabled items and its extra entries
  // depend on the selection.
  connect(Popup1, &QMenu::aboutToShow, this, [this] { Popup1Popup(); });
  for (QAction* edit : {N36, N6}) connect(edit, &QAction::triggered, this, [this] { EditSelectedObject(); });
  // triggered comes from the user choosing the item, so the setChecked call in Popup1Popup does
  // not come back here.
  connect(PopViewObj, &QAction::triggered, this, [this](bool on) { SetInspectorVisible(on); });
}

bool TDesignerForm::FontNameBoxEvent(QObject* watched, QEvent* e) {
  // True tells the caller that the double click was used up. Other events, and double clicks on
  // other widgets, return false and go their normal way.
  if (e->type() != QEvent::MouseButtonDblClick || !C2 || (watched != C2 && watched != C2->lineEdit())) return false;
  C2DblClick();
  return true;
}

// ---- the selection's kind and the commands it enables -------------------------------

int TDesignerForm::SelectionKind() const {
  // At most one of the four selection kinds is set, and the clipboard flag is added to it. One
  // selected text object with a filled clipboard gives 2 | 16 = 18; no selection and an empty
  // clipboard give 0.
  int kind = 0;
  if (Page) {
    int count = 0;
    TvrView* last = nullptr;
    for (int i = 0; i < Page->ObjectList.Count(); ++i)
      if (Page->ObjectList[i]->Selected) {
        ++count;
        last = Page->ObjectList[i];
      }
    if (count == 1) {
      if (last->ObjectType == gtBand) kind = skBand;
      else if (dynamic_cast<TvrMemoView*>(last)) kind = skText;
      else kind = skOther;
    } else if (count > 1) {
      kind = skSeveral;
    }
  }
  // Tested apart from the page, so the flag is set even when nothing is selected or no page is
  // current.
  if (!ClipboardStreams().empty()) kind |= skClipboard;
  return kind;
}

void TDesignerForm::EnableCommands() {
  const uint16_t r = DesignerRestrictions();
  const int kind = SelectionKind();
  // A band selected alone gets no frame or fill commands. In a larger selection they are enabled
  // even with bands in it, and DoClick passes over the bands.
  const bool frame = (kind & (skText | skOther | skSeveral)) && !IsDialogPage;
  for (QWidget* c : std::initializer_list<QWidget*>{OstraB1, OstraB2, OstraB3, OstraB4, OstraB5, OstraB6, ClB1, ClB3,
                                                    C4, StB1, ClB4})
    c->setEnabled(frame);
  // Several objects enable the text commands without a look at their types; DoClick then applies
  // them to the text objects among them.
  const bool text = kind & (skText | skSeveral);
  for (QWidget* c : std::initializer_list<QWidget*>{ClB2, C2, C3, FnB1, FnB2, FnB3, AlB1, AlB2, AlB3, AlB4, AlB5, AlB6,
                                                    AlB7, AlB8, HlB1})
    c->setEnabled(text);
  const bool any = kind & (skBand | skText | skOther | skSeveral);
  for (QWidget* c : std::initializer_list<QWidget*>{ZB1, ZB2, GB3}) c->setEnabled(any);
  N32->setEnabled(any);
  N33->setEnabled(any);
  // Cut and delete also follow the delete restriction; paste asks whether
  // the clipboard holds something this page may take. These follow the
  // selection, so their buttons stay on the bar, disabled while they do not
  // apply (only the run's restrictions hide buttons).
  const bool cut = any && !(r & drNoDelete);
  CutB->setEnabled(cut);
  for (QAction* a : {N11, N2, N27, N5}) a->setEnabled(cut);
  CopyB->setEnabled(any);
  for (QAction* a : {N12, N1}) a->setEnabled(any);
  // A filled clipboard is not enough: CanPaste also has to agree.
  const bool paste = (kind & skClipboard) && CanPaste();
  PstB->setEnabled(paste);
  for (QAction* a : {N13, N3}) a->setEnabled(paste);
  // Editing works on a single object, so skSeveral is left out here.
  const bool one = kind & (skBand | skText | skOther);
  N36->setEnabled(one);
  N6->setEnabled(one);
  UpdateUndoCommands();
}

// ---- formatting ----------------------------------------------------------------------

void TDesignerForm::DoClick(QObject* sender) {
  // While the window itself fills the boxes and presses buttons, ButtonsUpdating is set, and a
  // click reported then must not format anything.
  if (ButtonsUpdating || !Page || !sender) return;
  const int tag = TagOf(sender);
  // The boxes' numbers, read before anything changes.
  double frameWidth = 0;
  int fontSize = 0;
  // Reading comes before AddUndoAction, so a text that is no number leaves neither a changed
  // object nor an undo step behind.
  try {
    if (tag == tgFrameWidth) frameWidth = StrToFloatAnySeparator(FromQString(C4->currentText()));
    if (tag == tgFontSize) fontSize = StrToInt(FromQString(C3->currentText()));
  } catch (const Exception& e) {
    UiService().ShowError(LoadLocaleStr(kTextConfirm), e.what());
    return;
  }
  // Has to come before the loop, while the objects still have their old values, or undo would have
  // nothing to return to.
  AddUndoAction(uaModify);
  PageView->DrawSelectionMarks(1);
  // Taken before the objects change; SelectionRegion() hands the region to the repaint after the
  // loop.
  CaptureSelectionRegion();
  // A reference, so the assignments below change the remembered formatting itself. With several
  // objects the last one changed decides what is remembered.
  TDesignerFormatting& f = RememberedFormatting();
  const uint16_t r = DesignerRestrictions();
  auto down = [](TvrSpeedButton* b) { return b->Down(); };
  for (int i = 0; i < Page->ObjectList.Count(); ++i) {
    TvrView* v = Page->ObjectList[i];
    // A protected object is skipped by itself and the rest of the selection still changes;
    // drNoChangeObjects skips them all.
    if (!v->Selected || (r & drNoChangeObjects) || (v->Restrictions & vrNoModify)) continue;
    if (v->ObjectType == gtBand && tag != tgBandsToo) continue;
    // A text object passes through this switch and the one below. Their tags do not overlap, so a
    // click takes effect in one of them.
    if (auto* m = dynamic_cast<TvrMemoView*>(v)) {
      switch (tag) {
        case tgFontName:
          m->Font.Name = FromQString(C2->currentText());
          f.LastFontName = m->Font.Name;
          break;
        case tgFontSize:
          m->Font.Size = fontSize;
          f.LastFontSize = m->Font.Size;
          break;
        // The button has already changed its state when this runs, so Down() is the wanted value.
        // The whole style is remembered, not just the bit that changed.
        case tgBold: SetStyleBit(m->Font, fsBold, down(FnB1)); f.LastFontStyle = StyleWord(m->Font); break;
        case tgItalic: SetStyleBit(m->Font, fsItalic, down(FnB2)); f.LastFontStyle = StyleWord(m->Font); break;
        case tgUnderline: SetStyleBit(m->Font, fsUnderline, down(FnB3)); f.LastFontStyle = StyleWord(m->Font); break;
        case tgAlignLeft:
        case tgAlignRight:
        case tgAlignCenter:
        case tgAlignWidth:
          // The left, right and centre tags follow one another, so subtracting tgAlignLeft gives
          // 0, 1 or 2: centre is 13 - 11 = 2. The justify tag lies outside that row and needs its
          // own constant. The mask keeps the vertical and turned bits.
          m->Alignment = (m->Alignment & ~alHorizontalMask) | (tag == tgAlignWidth ? alJustify : tag - tgAlignLeft);
          f.LastAlignment = m->Alignment;
          break;
        case tgTurned:
          m->Alignment = down(AlB4) ? (m->Alignment | alTurned) : (m->Alignment & ~alTurned);
          f.LastAlignment = m->Alignment;
          break;
        case tgVertical:
          // Both vertical bits are cleared first, so the old position cannot remain beside the new
          // one. With AlB6 down neither bit is set, which means top.
          m->Alignment = (m->Alignment & ~(alMiddle | alBottom)) | (down(AlB5) ? alMiddle : 0) |
                         (down(AlB7) ? alBottom : 0);
          f.LastAlignment = m->Alignment;
          break;
        case tgFontColor:
          m->Font.Color = ColorSelector->Color;
          f.LastFontColor = m->Font.Color;
          break;
        default: break;
      }
    }
    switch (tag) {
      // The four sides are the low bits of FrameTyp: top 8, left 4, bottom 2, right 1. Top and
      // bottom together give 10, and 15 is the full frame.
      case tgFrameTop: SetBit(v->FrameTyp, 8, down(OstraB1)); break;
      case tgFrameLeft: SetBit(v->FrameTyp, 4, down(OstraB2)); break;
      case tgFrameBottom: SetBit(v->FrameTyp, 2, down(OstraB3)); break;
      case tgFrameRight: SetBit(v->FrameTyp, 1, down(OstraB4)); break;
      case tgFillColor:
        v->FillColor = ColorSelector->Color;
        f.LastFillColor = v->FillColor;
        break;
      case tgFrameWidth:
        // Lines remember their width apart from framed objects, so a thick line does not give
        // later frames its width.
        v->FrameWidth = static_cast<float>(frameWidth);
        (v->ObjectType == gtLine ? f.LastLineWidth : f.LastFrameWidth) = v->FrameWidth;
        break;
      case tgFrameColor:
        v->FrameColor = ColorSelector->Color;
        f.LastFrameColor = v->FrameColor;
        break;
      case tgAllLines:
        v->FrameTyp |= 15;
        f.LastFrameSides = 15;
        break;
      case tgNoLines:
        // Clears the four side bits and keeps the higher ones; the cast brings the int mask back
        // to the field's width.
        v->FrameTyp &= static_cast<uint16_t>(~15);
        f.LastFrameSides = 0;
        break;
      default:
        // Line styles count from 0 and diagonals from 1: tag 25 gives FrameStyle 0, tag 31 gives
        // FrameAngStyle 1 and tag 37 gives 7.
        if (tag >= tgLineStyle && tag < tgLineStyle + kLineStyleButtons)
          v->FrameStyle = static_cast<uint16_t>(tag - tgLineStyle);
        else if (tag >= tgDiagonal && tag < tgDiagonal + kDiagonalButtons)
          v->FrameAngStyle = static_cast<uint16_t>(tag - tgDiagonal + 1);
        break;
    }
  }
  PageView->PaintObjects(TopSelectedIndex(Page->ObjectList), SelectionRegion());
  FillInspector();
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
    // An edited box that loses the focus reports its text as chosen once
    // more; that is the window's own doing, not a second command.
    TRestore<uint8_t> quiet(ButtonsUpdating, 1);
    focus->clearFocus();
  }
  // These two commands change all four sides at once, so the side buttons have to be set again
  // from the selection. For the other commands the control used already shows the new state.
  if (tag == tgAllLines || tag == tgNoLines) SelectionChanged();
}

// ---- the bars follow the selection ---------------------------------------------------

void TDesignerForm::SelectionChanged() {
  // Set for the whole method, so a control that answers to being filled gets nowhere in DoClick.
  // The last line sets it to 0 whatever it was on entry.
  ButtonsUpdating = 1;
  // An open pop-up belongs to the selection before this one, so it is closed. The tests allow a
  // call before the pop-ups are made.
  if (ColorSelector) ColorSelector->hide();
  if (LinePanel) LinePanel->hide();
  if (AngledLinePanel) AngledLinePanel->hide();
  EnableCommands();
  // With a count of 1 the pointer is the single selected object; for larger counts it is not used.
  int count = 0;
  TvrView* one = nullptr;
  if (Page)
    for (int i = 0; i < Page->ObjectList.Count(); ++i)
      if (Page->ObjectList[i]->Selected) {
        ++count;
        one = Page->ObjectList[i];
      }
  auto setDown = [](TvrSpeedButton* b, bool on) {
    if (on) PressButton(b);
    else ReleaseButton(b);
  };
  // With nothing selected, or a band alone, neither branch runs and the controls keep what they
  // showed last.
  if (count == 1 && one->ObjectType != gtBand) {
    setDown(OstraB1, one->FrameTyp & 8);
    setDown(OstraB2, one->FrameTyp & 4);
    setDown(OstraB3, one->FrameTyp & 2);
    setDown(OstraB4, one->FrameTyp & 1);
    // Shows two significant digits, so a width of 1.26 reads 1.3. The object keeps its exact width
    // until a command sets a new one.
    C4->setCurrentText(QString::number(one->FrameWidth, 'g', 2));
    SetColorGlyph(one->FillColor, ClB1, GlyphIndexOf(*this, ClB1));
    SetColorGlyph(one->FrameColor, ClB3, GlyphIndexOf(*this, ClB3));
    if (auto* m = dynamic_cast<TvrMemoView*>(one)) {
      SetColorGlyph(m->Font.Color, ClB2, GlyphIndexOf(*this, ClB2));
      const QString name = ToQString(m->Font.Name), size = QString::number(m->Font.Size);
      // The text is set just when it differs, so a box that is already right is not disturbed.
      if (C2->currentText() != name) C2->setCurrentText(name);
      if (C3->currentText() != size) C3->setCurrentText(size);
      setDown(FnB1, m->Font.Style & fsBold);
      setDown(FnB2, m->Font.Style & fsItalic);
      setDown(FnB3, m->Font.Style & fsUnderline);
      setDown(AlB4, m->Alignment & alTurned);
      const int vertical = m->Alignment & (alMiddle | alBottom);
      // The three buttons form a radio group, so pressing one raises the others. Neither bit set
      // means top and presses AlB6.
      PressButton(vertical == alMiddle ? AlB5 : vertical == alBottom ? AlB7 : AlB6);
      TvrTBButton* horizontal[4] = {AlB1, AlB2, AlB3, AlB8};
      // The array follows the codes DoClick stores: 0 left, 1 right, 2 centre, with the justify
      // button last. It has four entries, so alHorizontalMask must not let a larger value through.
      PressButton(horizontal[m->Alignment & alHorizontalMask]);
    }
  } else if (count > 1) {
    // Several objects may differ, so the bars go to a neutral state instead of showing the values
    // of one of them: buttons up, width 1, empty font boxes.
    for (TvrTBButton* b : {OstraB1, OstraB2, OstraB3, OstraB4, FnB1, FnB2, FnB3, AlB4}) ReleaseButton(b);
    SetColorGlyph(0, ClB1, GlyphIndexOf(*this, ClB1));
    C4->setCurrentText("1");
    C2->setCurrentText(QString());
    C3->setCurrentText(QString());
    PressButton(AlB1);
    // AlB5 is one of a radio group: raising it means pressing the top one.
    if (AlB5->Down()) PressButton(AlB6);
  }
  RefreshInspectorAndStatus();
  // Done while ButtonsUpdating is still set, because a box that loses the focus may report its
  // text again, and that would format the new selection.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
  ButtonsUpdating = 0;
}

// ---- colours, line styles, diagonals -----------------------------------------------

void TDesignerForm::ClB1Click(TvrTBButton* button) {
  LinePanel->hide();
  AngledLinePanel->hide();
  const QPoint at = button->mapTo(this, QPoint(0, 0));
  // One selector serves all three colour buttons, and its x position tells whose it is. A click on
  // another button moves and shows it; a second click on the same button hides it. Comparing x
  // alone works while the buttons stand side by side.
  if (ColorSelector->x() != at.x()) {
    ColorSelector->move(at.x(), at.y() + kPopupBelowButton);
    ColorSelector->show();
    ColorSelector->raise();
  } else {
    ColorSelector->setVisible(!ColorSelector->isVisible());
    if (ColorSelector->isVisible()) ColorSelector->raise();
  }
  // Remembered because the colour arrives later, through ColorSelected, which passes this button
  // on to DoClick.
  ColorTargetButton = button;
  const QImage& glyph = button->Glyph();
  int32_t current = clNone;
  // The present colour is read back from the button's picture, where SetColorGlyph has put it. Two
  // equal neighbouring pixels count as a painted colour; if they differ, clNone stays. The size
  // test comes first so that both pixels lie inside the image.
  if (glyph.width() > 2 && glyph.height() > 14 && glyph.pixel(2, 14) == glyph.pixel(1, 13)) {
    const QRgb p = glyph.pixel(2, 14);
    // Red goes into the lowest byte, then green, then blue. Red 255 with green 128 and blue 0
    // gives 255 + 128 * 256 = 33023.
    current = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
  }
  ColorSelector->ShowColor(current);
}

void TDesignerForm::ColorSelected() {
  if (!ColorTargetButton) return;
  // The picture is also where ClB1Click finds the current colour, so it has to follow the choice.
  SetColorGlyph(ColorSelector->Color, ColorTargetButton, GlyphIndexOf(*this, ColorTargetButton));
  const bool updating = ButtonsUpdating;
  // The guard is lifted for this one call, since DoClick would otherwise return at once if a bar
  // update were under way. The earlier value is put back afterwards.
  ButtonsUpdating = 0;
  DoClick(ColorTargetButton);
  ButtonsUpdating = updating;
}

namespace {
void TogglePanel(QWidget* panel, QWidget* other, QWidget* selector, QWidget* window, QWidget* button) {
  // The selector and the other panel are closed first, so at most one of the three pop-ups is
  // open.
  selector->hide();
  other->hide();
  if (panel->isHidden()) {
    // The panel is made inside ScrollBox1. As a child of the window it can lie over the page, and
    // the position worked out below is in window coordinates. Changing the parent leaves it
    // hidden, so the toggle below still shows it.
    panel->setParent(window);
    const QPoint at = button->mapTo(window, QPoint(0, 0));
    panel->move(at.x(), at.y() + kPopupBelowButton);
  }
  panel->setVisible(panel->isHidden());
  if (panel->isVisible()) panel->raise();
}
}  // namespace

void TDesignerForm::StB1Click() { TogglePanel(LinePanel, AngledLinePanel, ColorSelector, this, StB1); }
void TDesignerForm::ClB4Click() { TogglePanel(AngledLinePanel, LinePanel, ColorSelector, this, ClB4); }

void TDesignerForm::LineStyleClick(TvrSpeedButton* button) {
  // Both panels are closed because the two rows share this handler. The clicked button's tag tells
  // DoClick which style or diagonal to set.
  LinePanel->hide();
  AngledLinePanel->hide();
  DoClick(button);
}

// ---- highlight -----------------------------------------------------------------------

void TDesignerForm::HlB1Click() {
  // Without a page, a selected object or a highlight dialog there is nothing to edit, and the
  // command ends without a message.
  if (!Page || !LastSelected() || !DesignerEditorDialogs().Highlight) return;
  // The dialog starts from the last selected text object (only those carry
  // a highlight), or from a highlight's defaults.
  TvrMemoView* source = nullptr;
  // The loop does not stop at the first match, so the last selected text object in list order is
  // the one the dialog starts from.
  for (int i = 0; i < Page->ObjectList.Count(); ++i)
    if (auto* m = dynamic_cast<TvrMemoView*>(Page->ObjectList[i]); m && m->Selected) source = m;
  // The dialog edits these local values, so Cancel leaves the objects as they were and records no
  // undo step.
  AnsiString condition = source ? source->HighlightStr : AnsiString();
  THighlight highlight = source ? source->Highlight : THighlight();
  if (!DesignerEditorDialogs().Highlight(condition, highlight)) return;
  ApplyHighlight(condition, highlight);
}

void TDesignerForm::ApplyHighlight(const AnsiString& condition, const THighlight& highlight) {
  if (!Page) return;
  // Recorded before the loop so that the step holds the old highlights.
  AddUndoAction(uaModify);
  // Only text objects carry a highlight, and only those that may change
  // take it.
  const uint16_t r = DesignerRestrictions();
  for (int i = 0; i < Page->ObjectList.Count(); ++i) {
    auto* m = dynamic_cast<TvrMemoView*>(Page->ObjectList[i]);
    if (!m || !m->Selected || (r & drNoChangeObjects) || (m->Restrictions & vrNoModify)) continue;
    m->HighlightStr = condition;
    m->Highlight.FontColor = highlight.FontColor;
    m->Highlight.FillColor = highlight.FillColor;
    // Just the three lowest style bits are kept: 9 is stored as 1, and 6 stays 6.
    m->Highlight.FontStyle = static_cast<uint16_t>(highlight.FontStyle & 7);
  }
  RedrawPage();
}

// ---- the context menu ----------------------------------------------------------------

void TDesignerForm::Popup1Popup() {
  // The menu holds the same actions that EnableCommands switches on and off, so they are brought
  // up to date before the menu appears.
  EnableCommands();
  // The list is a copy, so removing actions from the menu does not shift the loop. The first nine
  // are the menu's own; those after them were added for an earlier selection. A new fixed item
  // means raising kPopupOwnItems, or it would be removed here.
  const QList<QAction*> items = Popup1->actions();
  for (int i = kPopupOwnItems; i < items.size(); ++i) {
    Popup1->removeAction(items[i]);
    // The deletion waits for the event loop, in case an action is still in the middle of its own
    // signal.
    items[i]->deleteLater();
  }
  std::vector<TvrView*> selected;
  if (Page)
    for (int i = 0; i < Page->ObjectList.Count(); ++i)
      if (Page->ObjectList[i]->Selected) selected.push_back(Page->ObjectList[i]);
  TQtPopupMenu menu(*Popup1);
  if (selected.size() == 1) {
    // A single object adds its own entries after the fixed ones, and a band may do so too.
    selected.front()->FillPopupMenu(menu);
  } else if (selected.size() > 1) {
    // For several objects the last one in list order fills the menu on behalf of the whole
    // selection, so the tests below make sure its entries suit the others.
    TvrView* last = selected.back();
    const bool allText = std::all_of(selected.begin(), selected.end(),
                                     [](TvrView* v) { return dynamic_cast<TvrMemoView*>(v) != nullptr; });
    const bool sameKind = std::all_of(selected.begin(), selected.end(), [last](TvrView* v) {
      // Add-ins share one object type, so for them the class names must match too. Wrapping one
      // side in a string_view compares the text, not the pointers.
      return v->ObjectType == last->ObjectType &&
             (v->ObjectType != gtAddIn || std::string_view(v->ClassName()) == last->ClassName());
    });
    // Text objects of different kinds may share a menu, while other objects must be of the same
    // kind. A group of bands gets no entries beyond the menu's own.
    if ((allText || sameKind) && last->ObjectType != gtBand) last->FillPopupMenu(menu);
  }
  // The inspector can be shown or hidden by other ways than this menu, so the check mark is taken
  // from its real state at each opening.
  PopViewObj->setChecked(IsInspectorVisible());
}

}  // namespace vr
