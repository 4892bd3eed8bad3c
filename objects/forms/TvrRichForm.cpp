// The editors of the rich text and OLE objects.
#include "objects/forms/TvrRichForm.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Properties the editor keeps on Qt's formats.
constexpr int kPictureProperty = QTextFormat::UserProperty + 1;    // a character: the picture's index
constexpr int kFirstIndentProperty = QTextFormat::UserProperty + 2; // a list block: its first-line indent (twips)
constexpr int kNumberingProperty = QTextFormat::UserProperty + 3;   // a list block: its numbering's index
constexpr int kRowProperty = QTextFormat::UserProperty + 4;         // a table cell: its row's index
constexpr int kPaddingProperty = QTextFormat::UserProperty + 5;     // a block Qt needs beside a table
// 1440 twips to the inch over Qt's 96 pixels to the inch.
constexpr double kTwipsPerPixel = 15.0;

// Rounds to the nearest twip, halves away from zero: 1.5 pixels are 22.5 twips and give 23.
int Twips(double pixels) { return static_cast<int>(std::lround(pixels * kTwipsPerPixel)); }

// The edit control formats its text in its client area less this at the
// left and at the right.
constexpr int kEditGutter = 6;

// Clearing a document also resets its root frame, so SetDocument calls this again after each
// clear.
void SetFormattingRect(QTextDocument* d) {
  QTextFrameFormat f = d->rootFrame()->frameFormat();
  f.setLeftMargin(kEditGutter);
  f.setRightMargin(kEditGutter);
  d->rootFrame()->setFrameFormat(f);
}

// Bullets, and any style without a counterpart, become a disc. Document() also uses this mapping
// to see whether a list still has the style its paragraph came with.
QTextListFormat::Style QtListStyle(const TRichNumbering& n) {
  switch (n.Style) {
    case rnDecimal: return QTextListFormat::ListDecimal;
    case rnLowerLetter: return QTextListFormat::ListLowerAlpha;
    case rnUpperLetter: return QTextListFormat::ListUpperAlpha;
    case rnLowerRoman: return QTextListFormat::ListLowerRoman;
    case rnUpperRoman: return QTextListFormat::ListUpperRoman;
    default: return QTextListFormat::ListDisc;
  }
}

// The reverse of QtListStyle. Circles and squares are read as bullets too, and a bullet returns
// early because it carries no prefix or suffix.
TRichNumbering RichNumbering(const QTextListFormat& f) {
  TRichNumbering n;
  switch (f.style()) {
    case QTextListFormat::ListDecimal: n.Style = rnDecimal; break;
    case QTextListFormat::ListLowerAlpha: n.Style = rnLowerLetter; break;
    case QTextListFormat::ListUpperAlpha: n.Style = rnUpperLetter; break;
    case QTextListFormat::ListLowerRoman: n.Style = rnLowerRoman; break;
    case QTextListFormat::ListUpperRoman: n.Style = rnUpperRoman; break;
    default: n.Style = rnBullet; n.Text = Utf8ToCp936("\u2022"); return n;
  }
  n.Before = FromQString(f.numberPrefix());
  n.After = FromQString(f.numberSuffix());
  return n;
}

QToolButton* Tool(QWidget* parent, const char* text, bool checkable = false) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromUtf8(text));
  b->setAutoRaise(true);
  b->setCheckable(checkable);
  return b;
}

Qt::Alignment QtAlignment(TRichAlignment a) {
  switch (a) {
    case raCenter: return Qt::AlignHCenter;
    case raRight: return Qt::AlignRight;
    case raJustify: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
  }
}

// Qt's value is a set of flags that may also hold vertical ones, so bits are tested instead of
// comparing the whole; with none of the three set the paragraph counts as left-aligned.
TRichAlignment RichAlignment(Qt::Alignment a) {
  if (a & Qt::AlignHCenter) return raCenter;
  if (a & Qt::AlignRight) return raRight;
  if (a & Qt::AlignJustify) return raJustify;
  return raLeft;
}

QTextCharFormat QtFormat(const TRichDocument& doc, const TRichCharFormat& f) {
  const TFont font = doc.FontOf(f);
  QTextCharFormat q;
  q.setFontFamilies({ToQString(font.Name)});
  // Sizes are kept in half points: 21 is 10.5 points.
  q.setFontPointSize(f.SizeHalfPoints / 2.0);
  q.setFontWeight((f.Style & fsBold) ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.Style & fsItalic);
  q.setFontUnderline(f.Style & fsUnderline);
  q.setFontStrikeOut(f.Style & fsStrikeOut);
  // The colour holds red in its low byte, then green, then blue, so 0x0000FF is pure red.
  q.setForeground(QColor(font.Color & 0xFF, (font.Color >> 8) & 0xFF, (font.Color >> 16) & 0xFF));
  return q;
}

// The reverse of QtFormat. The indexes in the result refer to the font and colour tables of this
// very doc, so it must be the document that receives the format.
TRichCharFormat RichFormat(TRichDocument& doc, const QTextCharFormat& q) {
  TRichCharFormat f;
  const QStringList families = q.fontFamilies().toStringList();
  const AnsiString name = FromQString(families.isEmpty() ? QString("Arial") : families.front());
  bool wide = false;
  // A byte of 0x80 or above means the name is not plain ASCII, and the font is then registered
  // with the Chinese character set.
  for (unsigned char c : name) wide |= c >= 0x80;
  f.FontIndex = doc.FontIndexOf(name, wide ? GB2312_CHARSET : DEFAULT_CHARSET);
  // Rounds to the nearest half point, so 10.5 points give 21. Text without a size of its own gets
  // the default.
  f.SizeHalfPoints = q.fontPointSize() > 0 ? static_cast<int>(std::lround(q.fontPointSize() * 2)) : kDefaultRtfSize;
  // Weights from DemiBold upwards count as bold; SelectionChanged uses the same threshold for the
  // button.
  if (q.fontWeight() >= QFont::DemiBold) f.Style |= fsBold;
  if (q.fontItalic()) f.Style |= fsItalic;
  if (q.fontUnderline()) f.Style |= fsUnderline;
  if (q.fontStrikeOut()) f.Style |= fsStrikeOut;
  const QColor c = q.foreground().color();
  f.ColorIndex = doc.ColorIndexOf(static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16));
  return f;
}

// The file's bytes; false after saying why it cannot be read (missing, no
// plain file: a FIFO or a device is refused, never waited on).
std::string ReadWholeFile(const AnsiString& path, bool& ok) {
  std::string bytes, why;
  // Callers must test ok before using the bytes: LoadFile and InsertFile stop there and leave what
  // they already hold in place.
  ok = ReadDiskFile(Cp936ToUtf8Lossy(path), bytes, why);
  if (!ok)
    UiService().MessageBox("Cannot open file \"" + path + "\". " + why, LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
  return bytes;
}

}  // namespace

// ---- the rich text editor ------------------------------------------------------

TvrRichForm::TvrRichForm(QWidget* parent) : QDialog(parent) {
  auto* top = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  OpenButton = Tool(this, "📂");
  SaveButton = Tool(this, "💾");
  UndoButton = Tool(this, "↶");
  BoldButton = Tool(this, "B", true);
  ItalicButton = Tool(this, "I", true);
  UnderlineButton = Tool(this, "U", true);
  LeftAlign = Tool(this, "⇤", true);
  CenterAlign = Tool(this, "↔", true);
  RightAlign = Tool(this, "⇥", true);
  BulletsButton = Tool(this, "•", true);
  SpeedButton1 = Tool(this, "A");
  SpeedButton2 = Tool(this, "[ ]");
  FontName = new TvrFontComboBox(this);
  FontName->Loaded();
  FontName->setMinimumWidth(150);
  FontSize = new TvrComboBox(this);
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) FontSize->addItem(QString::number(s));
  FontSize->setMinimumWidth(48);
  HelpBtn = Tool(this, "?");
  CancBtn = Tool(this, "✗");
  OkBtn = Tool(this, "✓");
  for (QWidget* w : std::initializer_list<QWidget*>{OpenButton, SaveButton, UndoButton, BoldButton, ItalicButton,
                                                   UnderlineButton, LeftAlign, CenterAlign, RightAlign, BulletsButton,
                                                   SpeedButton1, SpeedButton2, FontName, FontSize, HelpBtn})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(CancBtn);
  bar->addWidget(OkBtn);
  top->addLayout(bar);
  Ruler = new QLabel(this);
  QString marks;
  for (int i = 0; i < 100; ++i) marks += "\t|";
  Ruler->setText(marks);
  Ruler->setMinimumHeight(18);
  // The marks run past the window's width: the ruler shows what fits.
  Ruler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  Ruler->setMinimumWidth(0);
  Ruler->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  // The markers are children of the ruler label, so their positions are in its coordinates.
  FirstInd = new TvrIndentMarker(Ruler, true);
  LeftInd = new TvrIndentMarker(Ruler, false);
  RightInd = new TvrIndentMarker(Ruler, false);
  for (TvrIndentMarker* m : {FirstInd, LeftInd, RightInd}) m->OnReleased = [this](TvrIndentMarker* m) { MarkerReleased(m); };
  top->addWidget(Ruler);
  RichEdit1 = new QTextEdit(this);
  // Pasted text comes in plain, which keeps out foreign tables, images and formats that Document()
  // could not turn into a TRichDocument.
  RichEdit1->setAcceptRichText(false);
  SetFormattingRect(RichEdit1->document());
  top->addWidget(RichEdit1, 1);
  resize(640, 420);

  // Merges a format holding just the changed property, so a selection of mixed text keeps its
  // other attributes. The updating_ test matters because SelectionChanged sets these controls from
  // the cursor; without it, merely moving the cursor would reformat text. The focus goes back to
  // the text so that typing can go on.
  auto merge = [this](const std::function<void(QTextCharFormat&)>& change) {
    if (updating_) return;
    QTextCharFormat f;
    change(f);
    RichEdit1->mergeCurrentCharFormat(f);
    RichEdit1->setFocus();
  };
  // toggled also fires when the state is set from code, unlike clicked, so these three buttons
  // depend on the guard in merge.
  connect(BoldButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }); });
  connect(ItalicButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
  connect(UnderlineButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
  connect(FontName, &QComboBox::currentTextChanged, this, [this, merge](const QString& name) {
    if (updating_ || name.isEmpty()) return;
    merge([&name](QTextCharFormat& f) { f.setFontFamilies({name}); });
  });
  connect(FontSize, &QComboBox::currentTextChanged, this, [this, merge](const QString& text) {
    if (updating_) return;
    bool ok = false;
    // Anything but a whole number, such as "10.5" or an empty text, brings the message and leaves
    // the text's format alone.
    const int size = text.toInt(&ok);
    if (!ok) {
      UiService().MessageBox(Utf8ToCp936("“") + FromQString(text) + Utf8ToCp936("”不是有效的整数。"),
                             LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
      return;
    }
    merge([size](QTextCharFormat& f) { f.setFontPointSize(size); });
  });
  // Changing the alignment need not raise either of the signals that update the toolbar, so
  // SelectionChanged is called directly. It also releases the other two buttons, which are not
  // grouped by Qt.
  auto align = [this](Qt::Alignment a) {
    if (updating_) return;
    RichEdit1->setAlignment(a);
    SelectionChanged();
  };
  connect(LeftAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignLeft); });
  connect(CenterAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignHCenter); });
  connect(RightAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignRight); });
  connect(BulletsButton, &QToolButton::clicked, this, [this] {
    if (!updating_) ToggleBullets();
  });
  connect(UndoButton, &QToolButton::clicked, this, [this] {
    if (RichEdit1->document()->isUndoAvailable()) RichEdit1->undo();
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, RichEdit1->currentFont(), this);
    if (ok) RichEdit1->setCurrentFont(font);
  });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    // InsertExpression is optional, and an empty answer inserts nothing. Otherwise the text
    // replaces the selection.
    const AnsiString text = InsertExpression ? InsertExpression() : AnsiString();
    if (!text.empty()) RichEdit1->textCursor().insertText(ToQString(text));
  });
  connect(OpenButton, &QToolButton::clicked, this, [this] {
    const QString filter = ToQString(LoadLocaleStr(55218)) + " (*.rtf)";
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!file.isEmpty()) LoadFile(FromQString(file));
  });
  connect(SaveButton, &QToolButton::clicked, this, [this] {
    // The filter merely offers the two kinds; SaveFile decides the format from the ending of the
    // name.
    const QString filter = ToQString(LoadLocaleStr(55218)) + " (*.rtf);;" + ToQString(LoadLocaleStr(55212)) + " (*.txt)";
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    if (!file.isEmpty()) SaveFile(FromQString(file));
  });
  connect(HelpBtn, &QToolButton::clicked, this, [this] { setWhatsThis(ToQString(LoadLocaleStr(53032))); });
  connect(CancBtn, &QToolButton::clicked, this, &QDialog::reject);
  connect(OkBtn, &QToolButton::clicked, this, &QDialog::accept);
  // Both signals are needed: the cursor can enter another paragraph while the character format
  // stays the same, and the format can change while the cursor stands still.
  connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChanged(); });
  connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChanged(); });
  Localize();
}

void TvrRichForm::Localize() {
  setWindowTitle(ToQString(LoadLocaleStr(53560)));
  const std::pair<QWidget*, int> hints[] = {
      {OpenButton, 53561}, {SaveButton, 53562}, {UndoButton, 53563}, {BoldButton, 53564},  {ItalicButton, 53565},
      {BulletsButton, 53570},
      {LeftAlign, 53566},  {CenterAlign, 53567}, {RightAlign, 53568}, {UnderlineButton, 53569}, {SpeedButton1, 53571},
      {SpeedButton2, 53575}, {FontName, 53576}, {FontSize, 53577},  {HelpBtn, 53032},     {CancBtn, 53572},
      {OkBtn, 53573}};
  for (const auto& [w, id] : hints) w->setToolTip(ToQString(LoadLocaleStr(id)));
}

// Copies the state at the cursor into the toolbar and the ruler. updating_ keeps the handlers of
// those controls from writing the values back into the text; it is plainly set to false at the
// end, so this must not be called from inside another guarded stretch.
void TvrRichForm::SelectionChanged() {
  updating_ = true;
  const QTextCharFormat f = RichEdit1->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) FontName->setCurrentText(families.front());
  // The box shows whole points, so 10.5 appears as 11. The text keeps its real size because the
  // handler is held off.
  if (f.fontPointSize() > 0) FontSize->setCurrentText(QString::number(static_cast<int>(std::lround(f.fontPointSize()))));
  const Qt::Alignment a = RichEdit1->alignment();
  // Justified text lights the left button too, as there is no button of its own for it.
  LeftAlign->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
  CenterAlign->setChecked(a & Qt::AlignHCenter);
  RightAlign->setChecked(a & Qt::AlignRight);
  BulletsButton->setChecked(RichEdit1->textCursor().currentList() != nullptr);
  SetupRuler();
  updating_ = false;
}

// ---- the ruler and the bullets ---------------------------------------------------

void TvrRichForm::BlockIndents(const QTextBlock& block, int& left, int& first, int& right) {
  // Gives the indents in twips, with first relative to left, so a hanging first line is negative.
  // For a list block Qt's own text indent is 0 and the real value is in kFirstIndentProperty; a
  // list block without it counts as hanging by kBulletHang. SetBlockIndents is the matching
  // writer.
  const QTextBlockFormat f = block.blockFormat();
  left = Twips(f.leftMargin());
  right = Twips(f.rightMargin());
  if (block.textList())
    first = f.hasProperty(kFirstIndentProperty) ? f.intProperty(kFirstIndentProperty) : -kBulletHang;
  else
    first = Twips(f.textIndent());
}

namespace {

// A list block shows its text at the left indent and keeps its first-line
// indent aside; Qt draws the marker in the hanging room.
void SetBlockIndents(QTextCursor c, int left, int first, int right) {
  // The block must already have joined or left its list when this is called, because that decides
  // where the first-line indent is stored. The format is read afresh so that its other properties
  // survive.
  QTextBlockFormat f = c.blockFormat();
  f.setLeftMargin(left / kTwipsPerPixel);
  f.setRightMargin(right / kTwipsPerPixel);
  if (c.block().textList()) {
    f.setTextIndent(0);
    f.setProperty(kFirstIndentProperty, first);
  } else {
    f.setTextIndent(first / kTwipsPerPixel);
    // A value left behind would be taken as the indent if the block joined a list again.
    f.clearProperty(kFirstIndentProperty);
  }
  c.setBlockFormat(f);
}

// The blocks a cursor's selection touches.
std::vector<QTextBlock> SelectedBlocks(const QTextCursor& c) {
  // With no selection both ends are the cursor, which gives its one block. A selection that ends
  // at the very start of a block includes that block.
  std::vector<QTextBlock> out;
  QTextBlock b = c.document()->findBlock(c.selectionStart());
  const QTextBlock last = c.document()->findBlock(c.selectionEnd());
  for (; b.isValid(); b = b.next()) {
    out.push_back(b);
    if (b == last) break;
  }
  return out;
}

// These two are inverses up to the rounding to whole pixels. SetupRuler goes one way and
// MarkerReleased the other, so they must change together.
int PointsToRuler(double points) { return static_cast<int>(std::lround(points * kRulerAdjust)) + kRulerOffset; }
double RulerToPoints(int x) { return (x - kRulerOffset) / kRulerAdjust; }

}  // namespace

void TvrRichForm::SetupRuler() {
  int left = 0, first = 0, right = 0;
  BlockIndents(RichEdit1->textCursor().block(), left, first, right);
  // Points: the first line from the edge, the others from the first line.
  const double firstPt = (left + first) / 20.0, leftPt = -first / 20.0, rightPt = right / 20.0;
  FirstInd->SetPosition(PointsToRuler(firstPt));
  LeftInd->SetPosition(PointsToRuler(firstPt + leftPt));
  // The right marker is measured from the ruler's right edge, with kRulerRightGutter added.
  // MarkerReleased subtracts the same gutter again.
  RightInd->SetPosition(Ruler->width() - PointsToRuler(rightPt + kRulerRightGutter));
}

void TvrRichForm::MarkerReleased(TvrIndentMarker* marker) {
  if (updating_) return;
  QTextCursor c = RichEdit1->textCursor();
  int left = 0, first = 0, right = 0;
  BlockIndents(c.block(), left, first, right);
  // The cursor's block gives the reference position for the whole selection.
  const int firstAbs = left + first;
  // Twips from the markers' points.
  auto twips = [](double points) { return static_cast<int>(std::lround(points * 20)); };
  // Groups the changes to the selected blocks into one undo step.
  c.beginEditBlock();
  for (const QTextBlock& b : SelectedBlocks(c)) {
    int l = 0, f = 0, r = 0;
    BlockIndents(b, l, f, r);
    if (marker == FirstInd) {
      // The first line moves; the other lines stay.
      const int newFirst = std::max(twips(RulerToPoints(FirstInd->Position())), 0);
      // With l at 720 and the marker released at 0, f becomes -720: the first line moves out and
      // the others stay at 720.
      f = newFirst - l;
    } else if (marker == LeftInd) {
      // The other lines, from the first line's indent.
      const int rel = twips(RulerToPoints(LeftInd->Position())) - firstAbs;
      l = std::max(firstAbs + rel, 0);
      f = firstAbs - l;
    } else {
      r = std::max(twips(RulerToPoints(Ruler->width() - RightInd->Position()) - kRulerRightGutter), 0);
    }
    QTextCursor bc(b);
    SetBlockIndents(bc, l, f, r);
  }
  c.endEditBlock();
  RichEdit1->setFocus();
  // Sets the markers again from the stored indents, so one released beyond a limit jumps back to
  // the value in force.
  SelectionChanged();
}

// The cursor's block decides for the whole selection: if it is in a list the selected blocks leave
// theirs, otherwise they join one new list.
void TvrRichForm::ToggleBullets() {
  QTextCursor c = RichEdit1->textCursor();
  const std::vector<QTextBlock> blocks = SelectedBlocks(c);
  c.beginEditBlock();
  if (c.currentList()) {
    // Off: the blocks leave their lists, and a hang the button gave goes.
    for (const QTextBlock& b : blocks) {
      int l = 0, f = 0, r = 0;
      // The indents are read before the block leaves its list, because BlockIndents looks in a
      // different place once it has.
      BlockIndents(b, l, f, r);
      if (QTextList* list = b.textList()) list->remove(b);
      // Just a hang of exactly kBulletHang is taken back, so that l of kBulletHang and f of
      // -kBulletHang both return to 0. A hang of another size is kept.
      if (f == -kBulletHang && l >= kBulletHang) {
        l -= kBulletHang;
        f = 0;
      }
      QTextCursor bc(b);
      // Read after the removal, which changes the block's format. The numbering index goes so that
      // it is not found again if the block later joins a list, and the indent level goes so that
      // the margins alone place the text.
      QTextBlockFormat bf = bc.blockFormat();
      bf.clearProperty(kNumberingProperty);
      bf.setIndent(0);
      bc.setBlockFormat(bf);
      SetBlockIndents(bc, l, f, r);
    }
  } else {
    // On: one bulleted list; a paragraph without a hanging indent gets one.
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // A list format starts with an indent level of 1, which would push the text beyond the margin
    // set for the block.
    lf.setIndent(0);
    QTextList* list = nullptr;
    for (const QTextBlock& b : blocks) {
      int l = 0, f = 0, r = 0;
      BlockIndents(b, l, f, r);
      // The text moves right by kBulletHang and the first line hangs back by as much, so for f of
      // 0 the marker stands where the line used to begin.
      if (f >= 0) {
        l += kBulletHang;
        f = -kBulletHang;
      }
      QTextCursor bc(b);
      // createList takes the cursor's block into the new list and the later blocks are added to
      // it. Either way the block is in the list before SetBlockIndents asks.
      if (!list) list = bc.createList(lf);
      else list->add(b);
      SetBlockIndents(bc, l, f, r);
    }
  }
  c.endEditBlock();
  RichEdit1->setFocus();
  SelectionChanged();
}

// ---- the ruler's markers ---------------------------------------------------------

TvrIndentMarker::TvrIndentMarker(QWidget* ruler, bool pointsDown) : QWidget(ruler), down_(pointsDown) {
  setFixedSize(9, 7);
  // The marker that points down sits at the top of the ruler, the others at the bottom. The fixed
  // size must be set first, as height() is used here.
  move(0, pointsDown ? 0 : ruler->height() - height());
  setCursor(Qt::SizeHorCursor);
}

// The position is the marker's middle, not its left edge: at x 10 with a width of 9 it is 14.
// SetPosition takes off the same half width.
int TvrIndentMarker::Position() const { return x() + width() / 2; }

void TvrIndentMarker::SetPosition(int x) {
  // The height is worked out anew on each call, so the lower markers follow a ruler whose height
  // has changed.
  move(x - width() / 2, down_ ? 0 : parentWidget()->height() - height());
}

void TvrIndentMarker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(QColor(192, 192, 192));
  // One less than the size, so that the outline's last pixels fall inside the widget.
  const int w = width() - 1, h = height() - 1;
  const QPoint down[] = {{0, 0}, {w, 0}, {w / 2, h}};
  const QPoint up[] = {{w / 2, 0}, {w, h}, {0, h}};
  p.drawPolygon(down_ ? down : up, 3);
}

void TvrIndentMarker::mousePressEvent(QMouseEvent* e) {
  // Remembers where inside the marker it was taken hold of, so that it does not jump under the
  // pointer. A negative grab_ means no drag is going on.
  if (e->button() == Qt::LeftButton) grab_ = static_cast<int>(std::floor(e->position().x()));
}

void TvrIndentMarker::mouseMoveEvent(QMouseEvent* e) {
  if (grab_ < 0) return;
  // The event's position is relative to the marker, which itself moves, so the marker's own x is
  // added first.
  const int x = this->x() + static_cast<int>(std::floor(e->position().x())) - grab_;
  // The limits keep the middle on the ruler: at a width of 9 the left edge runs from -4, which
  // puts the middle at 0, up to the ruler's width less 4.
  move(std::clamp(x, -width() / 2, parentWidget()->width() - width() / 2), this->y());
}

void TvrIndentMarker::mouseReleaseEvent(QMouseEvent* e) {
  if (grab_ < 0 || e->button() != Qt::LeftButton) return;
  // Applies the final position before the form reads it. The drag is ended before the callback,
  // which moves the markers itself.
  mouseMoveEvent(e);
  grab_ = -1;
  if (OnReleased) OnReleased(this);
}

void TvrRichForm::SetDocument(const TRichDocument& doc) {
  // Keeps the document's tables without its text. Document() starts from this copy, so the picture
  // and row indexes stored in Qt's formats still find their entries.
  tables_ = doc;
  tables_.Paragraphs.assign(1, TRichParagraph{});
  // Refilled below with one entry for each numbered paragraph; the indexes stored in the blocks
  // refer to this vector.
  numberings_.clear();
  QTextDocument* d = RichEdit1->document();
  d->clear();
  SetFormattingRect(d);
  QTextCursor c(d);
  bool blockFree = true;  // the cursor's block takes the next paragraph
  QTextList* list = nullptr;
  // Points into doc's paragraphs, so it is valid just for the length of this call.
  const TRichNumbering* listNumbering = nullptr;
  std::map<int, QTextList*> lists;  // lists counted across the document
  int rowIndex = -1;                // the row whose cells are being filled
  // One paragraph into the cursor's block (or a new one after it).
  auto paragraph = [&](const TRichParagraph& p) {
    QTextBlockFormat bf;
    bf.setAlignment(QtAlignment(p.Alignment));
    QList<QTextOption::Tab> tabs;
    for (int t : p.Tabs) tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    bf.setTabPositions(tabs);
    // Lets Document() find the original row again, with its borders and cell edges.
    if (rowIndex >= 0) bf.setProperty(kRowProperty, rowIndex);
    // An empty block already stands at the start of the document, in a new cell and after a table,
    // and the paragraph must take it, or an empty paragraph would come before it. setBlockFormat
    // replaces the whole format, so a padding mark on that block goes too.
    if (blockFree) c.setBlockFormat(bf);
    else c.insertBlock(bf, QtFormat(doc, p.EndFormat));
    blockFree = false;
    c.setBlockCharFormat(QtFormat(doc, p.EndFormat));
    if (p.Numbering.Style != rnNone) {
      // Neighbours with the same numbering share a list; a counted list
      // is one list wherever its paragraphs stand.
      QTextList*& target = p.Numbering.List > 0 ? lists[p.Numbering.List] : list;
      const bool continues =
          p.Numbering.List > 0 ? target != nullptr : (target && listNumbering && *listNumbering == p.Numbering);
      if (continues) {
        target->add(c.block());
      } else {
        QTextListFormat lf;
        lf.setStyle(QtListStyle(p.Numbering));
        lf.setIndent(0);
        lf.setNumberPrefix(ToQString(p.Numbering.Before));
        lf.setNumberSuffix(ToQString(p.Numbering.After));
        target = c.createList(lf);
      }
      if (p.Numbering.List == 0) listNumbering = &p.Numbering;
      // The format is read back from the cursor because joining a list has changed it; reusing bf
      // would take the block out again. The index is the size before push_back, which is where the
      // entry lands.
      QTextBlockFormat nf = c.blockFormat();
      nf.setProperty(kNumberingProperty, static_cast<int>(numberings_.size()));
      c.setBlockFormat(nf);
      numberings_.push_back(p.Numbering);
    } else if (p.Numbering.List == 0) {
      // A paragraph without numbering ends the run of neighbours. Counted lists stay in the map
      // and can go on after it.
      list = nullptr;
      listNumbering = nullptr;
    }
    // Comes after the list is settled, because list blocks keep their first-line indent in another
    // place.
    SetBlockIndents(c, p.LeftIndent, p.FirstIndent, p.RightIndent);
    for (const TRichRun& r : p.Runs) {
      QTextCharFormat f = QtFormat(doc, r.Format);
      if (r.Picture >= 0) {
        // A picture stands in the text as one placeholder character that carries its index; the
        // picture itself stays in tables_.
        f.setProperty(kPictureProperty, r.Picture);
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
        continue;
      }
      QString text = ToQString(r.Text);
      // A line break inside a paragraph is '\v' in the document and a line separator in Qt.
      // Document() turns it back.
      text.replace(QChar('\v'), QChar::LineSeparator);
      c.insertText(text, f);
    }
  };
  // Marks a block that Qt requires but the document does not have. Document() leaves it out as
  // long as it is empty and in no list.
  auto padding = [&] {
    QTextBlockFormat pf = c.blockFormat();
    pf.setProperty(kPaddingProperty, true);
    c.setBlockFormat(pf);
  };
  const size_t n = doc.Paragraphs.size();
  for (size_t k = 0; k < n;) {
    const TRichParagraph& p = doc.Paragraphs[k];
    const TRichRow* row = doc.RowOf(p);
    if (!row) {
      paragraph(p);
      ++k;
      continue;
    }
    // Rows of the same number of cells, one after another: one table.
    auto rowEnd = [&](size_t from) {
      // Gives the index after the last paragraph that follows without a gap and belongs to the
      // same row.
      size_t e = from + 1;
      while (e < n && doc.Paragraphs[e].Row == doc.Paragraphs[from].Row) ++e;
      return e;
    };
    auto cellsOf = [&](size_t from, size_t to) {
      // Counts from the highest cell number: paragraphs in cells 0, 0 and 2 make 3 cells. The
      // result is at least 1 and at most kMaxRichRowCells.
      int cells = 1;
      for (size_t q = from; q < to; ++q) cells = std::max(cells, doc.Paragraphs[q].Cell + 1);
      return std::min(cells, static_cast<int>(kMaxRichRowCells));
    };
    size_t e = rowEnd(k);
    const int cells = cellsOf(k, e);
    if (blockFree) padding();  // the empty block Qt keeps before a table
    QTextTableFormat tf;
    tf.setCellPadding(row->Gap / kTwipsPerPixel);
    tf.setCellSpacing(0);
    tf.setBorder(1);
    tf.setBorderCollapse(true);
    QList<QTextLength> widths;
    int leftEdge = row->Left;
    for (int col = 0; col < cells; ++col) {
      // A cell stores its right edge, so a width is the distance from the edge before it: Left 0
      // with edges 1440 and 4320 gives 96 and 192 pixels. A cell missing from the row counts as
      // 1440 twips wide, and no column gets narrower than one pixel.
      const int right = static_cast<size_t>(col) < row->Cells.size() ? row->Cells[static_cast<size_t>(col)].Right
                                                                     : leftEdge + 1440;
      widths.append(QTextLength(QTextLength::FixedLength, std::max(right - leftEdge, 15) / kTwipsPerPixel));
      leftEdge = right;
    }
    tf.setColumnWidthConstraints(widths);
    QTextTable* table = c.insertTable(1, cells, tf);
    int tableRow = 0;
    for (;;) {
      for (int col = 0; col < cells; ++col) {
        QTextTableCell cell = table->cellAt(tableRow, col);
        rowIndex = doc.Paragraphs[k].Row;
        c = cell.firstCursorPosition();
        // A new cell already holds one empty block, which its first paragraph takes.
        blockFree = true;
        // Paragraphs numbered beyond the last column go into the last one, so that none is lost
        // when the number of cells was capped.
        for (size_t q = k; q < e; ++q)
          if (std::min(doc.Paragraphs[q].Cell, cells - 1) == col) paragraph(doc.Paragraphs[q]);
        // Neighbouring paragraphs share a list within one cell, not across cells.
        list = nullptr;
        listNumbering = nullptr;
      }
      k = e;
      // The table goes on while the next paragraphs form a row with the same number of cells, and
      // it keeps the first row's widths. Any other row is left for the outer loop, which starts a
      // new table from k.
      if (k >= n || !doc.RowOf(doc.Paragraphs[k])) break;
      const size_t next = rowEnd(k);
      if (cellsOf(k, next) != cells) break;
      e = next;
      table->appendRows(1);
      ++tableRow;
    }
    rowIndex = -1;
    // Steps from the last cell to the block that Qt keeps after a table. It is marked as padding
    // until a following paragraph overwrites its format.
    c = table->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    blockFree = true;
    padding();  // until a paragraph takes it
  }
  // A block after a table that no paragraph took stays a padding block.
  d->setModified(false);
  RichEdit1->moveCursor(QTextCursor::Start);
  // Called directly because the cursor may already have been at the start, and then no signal
  // comes.
  SelectionChanged();
}

// Walks the blocks in order and undoes what SetDocument did. The tables are taken over so that old
// indexes stay valid, while the rows are collected anew, since table rows may have changed.
TRichDocument TvrRichForm::Document() const {
  TRichDocument doc = tables_;
  doc.Paragraphs.clear();
  doc.Rows.clear();
  const QTextTable* lastTable = nullptr;
  int lastTableRow = -1;
  for (QTextBlock b = RichEdit1->document()->begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat bf = b.blockFormat();
    // A block Qt keeps beside a table, still empty, is no paragraph.
    if (bf.hasProperty(kPaddingProperty) && b.length() <= 1 && !b.textList()) continue;
    TRichParagraph p;
    p.Alignment = RichAlignment(bf.alignment());
    BlockIndents(b, p.LeftIndent, p.FirstIndent, p.RightIndent);
    for (const QTextOption::Tab& t : bf.tabPositions()) p.Tabs.push_back(Twips(t.position));
    if (const QTextList* list = b.textList()) {
      // Describes the list as it is now. It is used when the stored numbering no longer fits, for
      // instance for bullets switched on in the editor.
      const TRichNumbering made = RichNumbering(list->format());
      const int k = bf.hasProperty(kNumberingProperty) ? bf.intProperty(kNumberingProperty) : -1;
      // The numbering the block came with while its list keeps its style.
      if (k >= 0 && static_cast<size_t>(k) < numberings_.size() &&
          QtListStyle(numberings_[static_cast<size_t>(k)]) == list->format().style())
        p.Numbering = numberings_[static_cast<size_t>(k)];
      else
        p.Numbering = made;
    }
    // A table cell: its row, one per table row.
    QTextCursor at(b);
    if (const QTextTable* table = at.currentTable()) {
      const QTextTableCell cell = table->cellAt(b.position());
      // The first block of a table row adds the row; later blocks and cells of the same row refer
      // to it.
      if (table != lastTable || cell.row() != lastTableRow) {
        // The original row is reused when its number of cells still equals the table's columns,
        // which keeps its own edges and borders.
        const int stored = bf.hasProperty(kRowProperty) ? bf.intProperty(kRowProperty) : -1;
        TRichRow row;
        if (stored >= 0 && static_cast<size_t>(stored) < tables_.Rows.size() &&
            tables_.Rows[static_cast<size_t>(stored)].Cells.size() == static_cast<size_t>(table->columns())) {
          row = tables_.Rows[static_cast<size_t>(stored)];
        } else {
          // Otherwise the edges are summed up from the column widths: 96 and 192 pixels give 1440
          // and 4320. A column without a fixed width counts as 1440 twips, and each cell gets
          // borders on its four sides.
          int right = 0;
          const QList<QTextLength> widths = table->format().columnWidthConstraints();
          for (int col = 0; col < table->columns(); ++col) {
            right += col < widths.size() && widths[col].type() == QTextLength::FixedLength
                         ? Twips(widths[col].rawValue())
                         : 1440;
            TRichCell c;
            c.Right = right;
            c.Borders = rbLeft | rbTop | rbRight | rbBottom;
            row.Cells.push_back(c);
          }
        }
        doc.Rows.push_back(row);
        lastTable = table;
        lastTableRow = cell.row();
      }
      p.Row = static_cast<int>(doc.Rows.size()) - 1;
      p.Cell = cell.column();
    } else {
      // After text outside a table the next table block starts a new row.
      lastTable = nullptr;
    }
    p.EndFormat = RichFormat(doc, b.charFormat());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat qf = frag.charFormat();
      const TRichCharFormat f = RichFormat(doc, qf);
      QString text = frag.text();
      if (qf.hasProperty(kPictureProperty)) {
        // Qt joins neighbouring characters of equal format into one fragment, so two copies of a
        // picture side by side arrive together and need a run each.
        for (int n = 0; n < text.size(); ++n) p.Runs.push_back({AnsiString(), f, qf.intProperty(kPictureProperty)});
        continue;
      }
      text.replace(QChar::LineSeparator, QChar('\v'));
      const AnsiString s = FromQString(text);
      // Fragments that differ just in something TRichCharFormat does not hold become equal here
      // and are joined into one run. Text is never added to a picture's run.
      if (!p.Runs.empty() && p.Runs.back().Picture < 0 && p.Runs.back().Format == f) p.Runs.back().Text += s;
      else if (!s.empty()) p.Runs.push_back({s, f, -1});
    }
    doc.Paragraphs.push_back(std::move(p));
  }
  // The result has at least one paragraph, even when nothing but padding blocks was found.
  if (doc.Paragraphs.empty()) doc.Paragraphs.emplace_back();
  return doc;
}

bool TvrRichForm::LoadFile(const AnsiString& path) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(path, ok);
  if (!ok) return false;
  try {
    // The file is parsed completely before SetDocument touches the editor, so one that fails with
    // ERtfError leaves the present text in place.
    SetDocument(ReadRtf(bytes));
  } catch (const ERtfError& e) {
    UiService().MessageBox(e.Message(), LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool TvrRichForm::SaveFile(const AnsiString& path) {
  const TRichDocument doc = Document();
  // The ending ".txt" in any case selects plain text. Any other name, also one without an ending,
  // gets RTF.
  const bool text = path.size() >= 4 && UpperCase(path.substr(path.size() - 4)) == ".TXT";
  // Binary mode keeps the "\r\n" line ends as they are, where text mode on Windows would double
  // the "\r".
  std::ofstream f(Cp936ToUtf8Lossy(path), std::ios::binary);
  f << (text ? std::string(doc.Text("\r\n")) : WriteRtf(doc));
  return static_cast<bool>(f);
}

bool ShowRichEditor(TvrRichView& view) {
  TvrRichForm form;
  form.SetDocument(view.Rich);
  // The designer is looked up when the button is pressed. Without one the text is empty, and the
  // button inserts nothing.
  form.InsertExpression = [] {
    TvrReportDesigner* d = Engine().CurDesigner;
    return d ? d->InsertExpression() : AnsiString();
  };
  if (form.exec() != QDialog::Accepted) return false;
  // Nothing edited: the object keeps its text (and the bytes it was read from).
  if (!form.RichEdit1->document()->isModified()) return true;
  ChangeUnderDesigner([&] { view.Rich = form.Document(); });
  return true;
}

// ---- the OLE dialog -------------------------------------------------------------

TvrOleForm::TvrOleForm(QWidget* parent) : QDialog(parent) {
  auto* top = new QVBoxLayout(this);
  OleContainer1 = new QLabel(this);
  OleContainer1->setMinimumSize(240, 160);
  OleContainer1->setFrameShape(QFrame::Box);
  top->addWidget(OleContainer1, 1);
  auto* buttons = new QHBoxLayout;
  Button1 = new QToolButton(this);
  Button2 = new QToolButton(this);
  Button4 = new QToolButton(this);
  for (QToolButton* b : {Button1, Button2, Button4}) buttons->addWidget(b);
  top->addLayout(buttons);
  setWindowTitle(ToQString(LoadLocaleStr(53550)));
  Button1->setText(ToQString(LoadLocaleStr(53551)));
  Button2->setText(ToQString(LoadLocaleStr(53552)));
  Button4->setText(ToQString(LoadLocaleStr(53553)));
  connect(Button1, &QToolButton::clicked, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this);
    if (!file.isEmpty()) InsertFile(FromQString(file));
  });
  // This button just tells the user that the object's application cannot be started here.
  connect(Button2, &QToolButton::clicked, this, [] {
    UiService().MessageBox(Utf8ToCp936("这里不能启动 OLE 对象的应用程序。"), LoadLocaleStr(53550), MB_OK | MB_ICONINFORMATION);
  });
  connect(Button4, &QToolButton::clicked, this, &QDialog::accept);
}

bool TvrOleForm::InsertFile(const AnsiString& path) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(path, ok);
  if (!ok) return false;
  // Replaces just the dialog's own copy; the object gets it in ShowOleEditor after OK. A file that
  // cannot be read leaves the previous container.
  Container = TvrOLEView::PackageContainer(path, bytes);
  ShowObject();
  return true;
}

// Draws the preview through a temporary TvrOLEView, so it looks as the object itself would draw
// it.
void TvrOleForm::ShowObject() {
  TvrOLEView probe;
  // The minimum size is fixed in the constructor, whereas the label's real size is not settled
  // until the dialog is laid out.
  probe.SetBounds(0, 0, OleContainer1->minimumWidth(), OleContainer1->minimumHeight());
  if (!Container.empty()) probe.SetOleData(Container);
  AnsiString name;
  std::string contents;
  if (TvrOLEView::PackageContents(Container, name, contents)) OleContainer1->setToolTip(ToQString(name));
  // The tooltip above is set even where no bitmap can be drawn.
  if (!CanDrawIntoBitmaps()) return;
  TBitmap bitmap(probe.Width, probe.Height, clWhite);
  probe.Draw(bitmap.Canvas());
  const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                     QImage::Format_ARGB32);
  // The image merely refers to the bitmap's memory, which ends with this method, so the pixmap is
  // made from a copy.
  OleContainer1->setPixmap(QPixmap::fromImage(image.copy()));
}

bool ShowOleEditor(TvrOLEView& view) {
  TvrOleForm form;
  form.Container = view.OleData();
  form.ShowObject();
  if (form.exec() != QDialog::Accepted) return false;
  ChangeUnderDesigner([&] {
    // An empty container means the object holds nothing, and it is cleared instead of being given
    // empty data.
    if (form.Container.empty()) view.ClearOle();
    else view.SetOleData(form.Container);
  });
  return true;
}

}  // namespace vr
