// The editors of the rich text and OLE objects.
#include "objects/forms/TvrRichForm.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/DesignerHooks.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrReport.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/TCanvas.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

constexpr int kPictureProperty = QTextFormat::UserProperty + 1;
constexpr double kTwipsPerPixel = 15.0;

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
  q.setFontPointSize(f.SizeHalfPoints / 2.0);
  q.setFontWeight((f.Style & fsBold) ? QFont::Bold : QFont::Normal);
  q.setFontItalic(f.Style & fsItalic);
  q.setFontUnderline(f.Style & fsUnderline);
  q.setFontStrikeOut(f.Style & fsStrikeOut);
  q.setForeground(QColor(font.Color & 0xFF, (font.Color >> 8) & 0xFF, (font.Color >> 16) & 0xFF));
  return q;
}

TRichCharFormat RichFormat(TRichDocument& doc, const QTextCharFormat& q) {
  TRichCharFormat f;
  const QStringList families = q.fontFamilies().toStringList();
  const AnsiString name = FromQString(families.isEmpty() ? QString("Arial") : families.front());
  bool wide = false;
  for (unsigned char c : name) wide |= c >= 0x80;
  f.FontIndex = doc.FontIndexOf(name, wide ? GB2312_CHARSET : DEFAULT_CHARSET);
  f.SizeHalfPoints = q.fontPointSize() > 0 ? static_cast<int>(std::lround(q.fontPointSize() * 2)) : kDefaultRtfSize;
  if (q.fontWeight() >= QFont::DemiBold) f.Style |= fsBold;
  if (q.fontItalic()) f.Style |= fsItalic;
  if (q.fontUnderline()) f.Style |= fsUnderline;
  if (q.fontStrikeOut()) f.Style |= fsStrikeOut;
  const QColor c = q.foreground().color();
  f.ColorIndex = doc.ColorIndexOf(static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16));
  return f;
}

std::string ReadWholeFile(const AnsiString& path, bool& ok) {
  std::ifstream f(Cp936ToUtf8Lossy(path), std::ios::binary);
  ok = static_cast<bool>(f);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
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
  SpeedButton1 = Tool(this, "A");
  SpeedButton2 = Tool(this, "[ ]");
  FontName = new QFontComboBox(this);
  FontSize = new QComboBox(this);
  FontSize->setEditable(true);
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) FontSize->addItem(QString::number(s));
  HelpBtn = Tool(this, "?");
  CancBtn = Tool(this, "✗");
  OkBtn = Tool(this, "✓");
  for (QWidget* w : std::initializer_list<QWidget*>{OpenButton, SaveButton, UndoButton, BoldButton, ItalicButton,
                                                   UnderlineButton, LeftAlign, CenterAlign, RightAlign, SpeedButton1,
                                                   SpeedButton2, FontName, FontSize, HelpBtn})
    bar->addWidget(w);
  bar->addStretch();
  bar->addWidget(CancBtn);
  bar->addWidget(OkBtn);
  top->addLayout(bar);
  Ruler = new QLabel(this);
  QString marks;
  for (int i = 0; i < 100; ++i) marks += "\t|";
  Ruler->setText(marks);
  top->addWidget(Ruler);
  RichEdit1 = new QTextEdit(this);
  RichEdit1->setAcceptRichText(false);
  top->addWidget(RichEdit1, 1);
  resize(640, 420);

  auto merge = [this](const std::function<void(QTextCharFormat&)>& change) {
    if (updating_) return;
    QTextCharFormat f;
    change(f);
    RichEdit1->mergeCurrentCharFormat(f);
    RichEdit1->setFocus();
  };
  connect(BoldButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }); });
  connect(ItalicButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
  connect(UnderlineButton, &QToolButton::toggled, this,
          [merge](bool on) { merge([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
  connect(FontName, &QFontComboBox::currentFontChanged, this, [merge](const QFont& font) {
    merge([&font](QTextCharFormat& f) { f.setFontFamilies({font.family()}); });
  });
  connect(FontSize, &QComboBox::currentTextChanged, this, [this, merge](const QString& text) {
    if (updating_) return;
    bool ok = false;
    const int size = text.toInt(&ok);
    if (!ok) {
      UiService().MessageBox(Utf8ToCp936("“") + FromQString(text) + Utf8ToCp936("”不是有效的整数。"),
                             LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
      return;
    }
    merge([size](QTextCharFormat& f) { f.setFontPointSize(size); });
  });
  auto align = [this](Qt::Alignment a) {
    if (updating_) return;
    RichEdit1->setAlignment(a);
    SelectionChanged();
  };
  connect(LeftAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignLeft); });
  connect(CenterAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignHCenter); });
  connect(RightAlign, &QToolButton::clicked, this, [align] { align(Qt::AlignRight); });
  connect(UndoButton, &QToolButton::clicked, this, [this] {
    if (RichEdit1->document()->isUndoAvailable()) RichEdit1->undo();
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, RichEdit1->currentFont(), this);
    if (ok) RichEdit1->setCurrentFont(font);
  });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    const AnsiString text = InsertExpression ? InsertExpression() : AnsiString();
    if (!text.empty()) RichEdit1->textCursor().insertText(ToQString(text));
  });
  connect(OpenButton, &QToolButton::clicked, this, [this] {
    const QString filter = ToQString(LoadLocaleStr(55218)) + " (*.rtf)";
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!file.isEmpty()) LoadFile(FromQString(file));
  });
  connect(SaveButton, &QToolButton::clicked, this, [this] {
    const QString filter = ToQString(LoadLocaleStr(55218)) + " (*.rtf);;" + ToQString(LoadLocaleStr(55212)) + " (*.txt)";
    const QString file = QFileDialog::getSaveFileName(this, QString(), QString(), filter);
    if (!file.isEmpty()) SaveFile(FromQString(file));
  });
  connect(HelpBtn, &QToolButton::clicked, this, [this] { setWhatsThis(ToQString(LoadLocaleStr(53032))); });
  connect(CancBtn, &QToolButton::clicked, this, &QDialog::reject);
  connect(OkBtn, &QToolButton::clicked, this, &QDialog::accept);
  connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChanged(); });
  connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChanged(); });
  Localize();
}

void TvrRichForm::Localize() {
  setWindowTitle(ToQString(LoadLocaleStr(53560)));
  const std::pair<QWidget*, int> hints[] = {
      {OpenButton, 53561}, {SaveButton, 53562}, {UndoButton, 53563}, {BoldButton, 53564},  {ItalicButton, 53565},
      {LeftAlign, 53566},  {CenterAlign, 53567}, {RightAlign, 53568}, {UnderlineButton, 53569}, {SpeedButton1, 53571},
      {SpeedButton2, 53575}, {FontName, 53576}, {FontSize, 53577},  {HelpBtn, 53032},     {CancBtn, 53572},
      {OkBtn, 53573}};
  for (const auto& [w, id] : hints) w->setToolTip(ToQString(LoadLocaleStr(id)));
}

void TvrRichForm::SelectionChanged() {
  updating_ = true;
  const QTextCharFormat f = RichEdit1->currentCharFormat();
  BoldButton->setChecked(f.fontWeight() >= QFont::DemiBold);
  ItalicButton->setChecked(f.fontItalic());
  UnderlineButton->setChecked(f.fontUnderline());
  const QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) FontName->setCurrentFont(QFont(families.front()));
  if (f.fontPointSize() > 0) FontSize->setCurrentText(QString::number(static_cast<int>(std::lround(f.fontPointSize()))));
  const Qt::Alignment a = RichEdit1->alignment();
  LeftAlign->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
  CenterAlign->setChecked(a & Qt::AlignHCenter);
  RightAlign->setChecked(a & Qt::AlignRight);
  updating_ = false;
}

void TvrRichForm::SetDocument(const TRichDocument& doc) {
  tables_ = doc;
  tables_.Paragraphs.assign(1, TRichParagraph{});
  QTextDocument* d = RichEdit1->document();
  d->clear();
  QTextCursor c(d);
  for (size_t k = 0; k < doc.Paragraphs.size(); ++k) {
    const TRichParagraph& p = doc.Paragraphs[k];
    QTextBlockFormat bf;
    bf.setAlignment(QtAlignment(p.Alignment));
    bf.setLeftMargin(p.LeftIndent / kTwipsPerPixel);
    bf.setRightMargin(p.RightIndent / kTwipsPerPixel);
    bf.setTextIndent(p.FirstIndent / kTwipsPerPixel);
    QList<QTextOption::Tab> tabs;
    for (int t : p.Tabs) tabs.append(QTextOption::Tab(t / kTwipsPerPixel, QTextOption::LeftTab));
    bf.setTabPositions(tabs);
    if (k == 0) c.setBlockFormat(bf);
    else c.insertBlock(bf, QtFormat(doc, p.EndFormat));
    c.setBlockCharFormat(QtFormat(doc, p.EndFormat));
    for (const TRichRun& r : p.Runs) {
      QTextCharFormat f = QtFormat(doc, r.Format);
      if (r.Picture >= 0) {
        f.setProperty(kPictureProperty, r.Picture);
        c.insertText(QString(QChar::ObjectReplacementCharacter), f);
        continue;
      }
      QString text = ToQString(r.Text);
      text.replace(QChar('\v'), QChar::LineSeparator);
      c.insertText(text, f);
    }
  }
  d->setModified(false);
  RichEdit1->moveCursor(QTextCursor::Start);
  SelectionChanged();
}

TRichDocument TvrRichForm::Document() const {
  TRichDocument doc = tables_;
  doc.Paragraphs.clear();
  for (QTextBlock b = RichEdit1->document()->begin(); b.isValid(); b = b.next()) {
    TRichParagraph p;
    const QTextBlockFormat bf = b.blockFormat();
    p.Alignment = RichAlignment(bf.alignment());
    p.LeftIndent = static_cast<int>(std::lround(bf.leftMargin() * kTwipsPerPixel));
    p.RightIndent = static_cast<int>(std::lround(bf.rightMargin() * kTwipsPerPixel));
    p.FirstIndent = static_cast<int>(std::lround(bf.textIndent() * kTwipsPerPixel));
    for (const QTextOption::Tab& t : bf.tabPositions()) p.Tabs.push_back(static_cast<int>(std::lround(t.position * kTwipsPerPixel)));
    p.EndFormat = RichFormat(doc, b.charFormat());
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QTextCharFormat qf = frag.charFormat();
      const TRichCharFormat f = RichFormat(doc, qf);
      QString text = frag.text();
      if (qf.hasProperty(kPictureProperty)) {
        for (int n = 0; n < text.size(); ++n) p.Runs.push_back({AnsiString(), f, qf.intProperty(kPictureProperty)});
        continue;
      }
      text.replace(QChar::LineSeparator, QChar('\v'));
      const AnsiString s = FromQString(text);
      if (!p.Runs.empty() && p.Runs.back().Picture < 0 && p.Runs.back().Format == f) p.Runs.back().Text += s;
      else if (!s.empty()) p.Runs.push_back({s, f, -1});
    }
    doc.Paragraphs.push_back(std::move(p));
  }
  if (doc.Paragraphs.empty()) doc.Paragraphs.emplace_back();
  return doc;
}

bool TvrRichForm::LoadFile(const AnsiString& path) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(path, ok);
  if (!ok) return false;
  try {
    SetDocument(ReadRtf(bytes));
  } catch (const ERtfError& e) {
    UiService().MessageBox(e.Message(), LoadLocaleStr(kTextError), MB_OK | MB_ICONERROR);
    return false;
  }
  return true;
}

bool TvrRichForm::SaveFile(const AnsiString& path) {
  const TRichDocument doc = Document();
  const bool text = path.size() >= 4 && UpperCase(path.substr(path.size() - 4)) == ".TXT";
  std::ofstream f(Cp936ToUtf8Lossy(path), std::ios::binary);
  f << (text ? std::string(doc.Text("\r\n")) : WriteRtf(doc));
  return static_cast<bool>(f);
}

bool ShowRichEditor(TvrRichView& view) {
  TvrRichForm form;
  form.SetDocument(view.Rich);
  form.InsertExpression = [] {
    TvrReportDesigner* d = DesignerHooks().CurDesigner;
    return d ? d->InsertExpression() : AnsiString();
  };
  if (form.exec() != QDialog::Accepted) return false;
  TvrReportDesigner* designer = DesignerHooks().CurDesigner;
  if (designer) designer->BeforeChange();
  view.Rich = form.Document();
  if (designer) designer->AfterChange();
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
  connect(Button2, &QToolButton::clicked, this, [] {
    UiService().MessageBox(Utf8ToCp936("这里不能启动 OLE 对象的应用程序。"), LoadLocaleStr(53550), MB_OK | MB_ICONINFORMATION);
  });
  connect(Button4, &QToolButton::clicked, this, &QDialog::accept);
}

bool TvrOleForm::InsertFile(const AnsiString& path) {
  bool ok = false;
  const std::string bytes = ReadWholeFile(path, ok);
  if (!ok) return false;
  Container = TvrOLEView::PackageContainer(path, bytes);
  ShowObject();
  return true;
}

void TvrOleForm::ShowObject() {
  TvrOLEView probe;
  probe.SetBounds(0, 0, OleContainer1->minimumWidth(), OleContainer1->minimumHeight());
  if (!Container.empty()) probe.SetOleData(Container);
  AnsiString name;
  std::string contents;
  if (TvrOLEView::PackageContents(Container, name, contents)) OleContainer1->setToolTip(ToQString(name));
  if (!CanDrawIntoBitmaps()) return;
  TBitmap bitmap(probe.Width, probe.Height, clWhite);
  probe.Draw(bitmap.Canvas());
  const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                     QImage::Format_ARGB32);
  OleContainer1->setPixmap(QPixmap::fromImage(image.copy()));
}

bool ShowOleEditor(TvrOLEView& view) {
  TvrOleForm form;
  form.Container = view.OleData();
  form.ShowObject();
  if (form.exec() != QDialog::Accepted) return false;
  TvrReportDesigner* designer = DesignerHooks().CurDesigner;
  if (designer) designer->BeforeChange();
  if (form.Container.empty()) view.ClearOle();
  else view.SetOleData(form.Container);
  if (designer) designer->AfterChange();
  return true;
}

}  // namespace vr
