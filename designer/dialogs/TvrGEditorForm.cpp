// TvrGEditorForm: the picture editor.
#include "designer/dialogs/TvrGEditorForm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/DesignerHooks.h"
#include "engine/TvrPictureView.h"
#include "designer/host/DesignerTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/Streams.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53460, kLoad = 53462, kClear = 53463, kPictureFiles = 55216, kAllFiles = 55221;
// Where the "[无]" of an empty picture stands.
constexpr int kNoneTextY = 100;

// Lets the user load, clear or paste a picture on a working copy, Image1, which reaches the view
// on OK. A file's bytes go through LoadPictureBytes, which keeps the recognised kinds as stored
// and has Qt decode the rest; clipboard images go through QImageToBitmap. The paint box reads
// Image1 through its reference to the form, so a change to Image1 shows after a call of PB1's
// update().
QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

// Qt's file dialog takes filters as "Name (*.a *.b);;All (*)".
QString QtFilter(const AnsiString& filter) {
  // The incoming filter is a row of label|patterns pairs. Images|*.a;*.b becomes Images (*.a *.b),
  // while a label that already has a bracket is taken as it stands and its pattern part is
  // dropped.
  QStringList parts = ToQString(filter).split('|');
  QStringList out;
  // Steps over whole pairs; a last label without patterns is left out.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    if (!name.contains('(')) name += " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    out << name;
  }
  return out.join(";;");
}

}  // namespace

// The extensions stand twice, in the label and after the bar. QtFilter passes on the list in the
// label's brackets, so a new extension belongs in both places.
AnsiString PictureFileFilter() {
  return LoadLocaleStr(kPictureFiles) + " (*.bmp *.jpg *.ico *.wmf *.emf)|*.bmp;*.jpg;*.ico;*.wmf;*.emf|" +
         LoadLocaleStr(kAllFiles) + "|*.*";
}

// The conversion to ARGB32 makes each pixel one 32-bit value, which the row copy relies on. Bitmap
// rows lie end to end: at width 10, row 3 starts at pixel 30. The index is widened to size_t
// before multiplying so that a large picture does not overflow int.
void QImageToBitmap(const QImage& image, TBitmap& bitmap) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bitmap.SetSize(argb.width(), argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
    std::copy(row, row + argb.width(), bitmap.Bits() + static_cast<size_t>(y) * argb.width());
  }
}

QImage BitmapToQImage(const TBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
  // Row y covers pixels y * width up to, but not including, (y + 1) * width: 30 to 39 for row 3 at
  // width 10.
  for (int y = 0; y < bitmap.Height(); ++y)
    std::copy(bitmap.Bits() + static_cast<size_t>(y) * bitmap.Width(),
              bitmap.Bits() + static_cast<size_t>(y + 1) * bitmap.Width(),
              reinterpret_cast<uint32_t*>(image.scanLine(y)));
  return image;
}

void LoadPictureBytes(TPicture& picture, std::string bytes) {
  // Recognised kinds skip Qt, so their original bytes are kept instead of a decoded copy.
  if (DetectPictureKind(bytes) != TPictureKind::pkNone) {
    picture.LoadFromBytes(std::move(bytes));
    return;
  }
  // Guards the cast to int on the next line, which a larger size would not survive.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw EInvalidGraphic("Unknown picture file format");
  // fromRawData does not copy, so bytes must outlive data, buffer and reader; as a by-value
  // parameter it does.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // The size the file claims is checked before anything is decoded.
  const QSize claimed = reader.size();
  // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000, beyond a 32-bit int. An
  // invalid size means the reader could not tell it beforehand, and then the check after decoding
  // decides.
  if (claimed.isValid() && static_cast<int64_t>(claimed.width()) * claimed.height() > TBitmap::kMaxPixels)
    throw EInvalidGraphic("Picture too large");
  const QImage image = reader.read();
  if (image.isNull() || static_cast<int64_t>(image.width()) * image.height() > TBitmap::kMaxPixels)
    throw EInvalidGraphic("Unknown picture file format");
  TBitmap bitmap;
  QImageToBitmap(image, bitmap);
  // The picture is first touched here, so the checks above can throw and leave it as it was.
  picture.Assign(bitmap);
}

// ---- the paint box ---------------------------------------------------------

TvrPictureBox::TvrPictureBox(TvrGEditorForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("PB1");
}

void TvrPictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Base));  // clWindow
  const TGraphic* g = form_.Image1.Graphic();
  // A graphic with no area is treated like no picture at all.
  if (!g || g->Width() <= 0 || g->Height() <= 0) {
    const QString none = Text(kTextNone);
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::Text));
    // drawText takes the baseline, so the ascent is added to put the top of the text at
    // kNoneTextY.
    p.drawText((width() - fm.horizontalAdvance(none)) / 2, kNoneTextY + fm.ascent(), none);
    return;
  }
  const QRect r = TvrGEditorForm::PictureRect(g->Width(), g->Height(), width(), height());
  TQtCanvas canvas(&p);
  // QRect's right() is left + width - 1, while this rectangle's far edges are left + width and top
  // + height. At left 10 and width 100 that is 110, not 109.
  g->DrawOn(canvas, TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

// ---- the form --------------------------------------------------------------

TvrGEditorForm::TvrGEditorForm(QWidget* parent) : TvrObjEditorForm(parent) {
  setObjectName("TvrGEditorForm");
  setWindowTitle(Text(kCaption));
  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName("ScrollBox1");
  // Makes the paint box follow the size of the scroll box, so the size PictureRect works with is
  // the visible area.
  ScrollBox1->setWidgetResizable(true);
  PB1 = new TvrPictureBox(*this, ScrollBox1);
  ScrollBox1->setWidget(PB1);
  ScrollBox1->setMinimumSize(320, 240);
  Button3 = new QPushButton(Text(kLoad), this);
  Button4 = new QPushButton(Text(kClear), this);
  Button1 = new QPushButton(Text(kTextOk), this);
  Button1->setDefault(true);
  Button2 = new QPushButton(Text(kTextCancel), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button3);
  buttons->addWidget(Button4);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* main = new QVBoxLayout(this);
  main->addWidget(ScrollBox1, 1);
  main->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  ChooseFile = [this](AnsiString& fileName) {
    QFileDialog dialog(this, QString(), QString(), QtFilter(PictureFileFilter()));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancel returns before fileName is written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = FromQString(dialog.selectedFiles().front());
    return true;
  };
}

QRect TvrGEditorForm::PictureRect(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight) {
  // In a 320 x 240 box a 100 x 50 picture lands at (110, 95) in its own size. One of 400 x 50 is
  // too wide, so it takes the whole box and its proportions are not kept.
  if (pictureWidth <= boxWidth && pictureHeight <= boxHeight)
    return QRect((boxWidth - pictureWidth) / 2, (boxHeight - pictureHeight) / 2, pictureWidth, pictureHeight);
  return QRect(0, 0, boxWidth, boxHeight);
}

int TvrGEditorForm::ShowEditor(TvrView* view) {
  // The cast also gives null for a null view, which therefore raises the same error.
  auto* picture = dynamic_cast<TvrPictureView*>(view);
  if (!picture) throw EInvalidCast("Invalid class typecast");
  // Replaces whatever an earlier, cancelled run left in Image1.
  Image1 = picture->Picture;
  PB1->update();
  const int result = exec() == QDialog::Accepted ? mrOk : mrCancel;
  if (result == mrOk) {
    // BeforeChange has to run while the view still holds its old picture.
    if (TvrReportDesigner* designer = Engine().CurDesigner) designer->BeforeChange();
    picture->Picture = Image1;
  }
  return result;
}

void TvrGEditorForm::LoadPicture(const AnsiString& fileName) {
  // Loading goes into a local picture, so an error while reading or decoding leaves before Image1
  // is assigned.
  TPicture loaded;
  LoadPictureBytes(loaded, ReadFileBytes(fileName));
  Image1 = loaded;
  PB1->update();
}

void TvrGEditorForm::Button3Click() {
  AnsiString fileName;
  // ChooseFile may be unset, and calling an empty std::function throws.
  if (ChooseFile && ChooseFile(fileName)) LoadPicture(fileName);
}

void TvrGEditorForm::Button4Click() {
  Image1.Clear();
  PB1->update();
}

// Pasted pictures are stored as bitmaps, whatever their source. The repaint is left to
// keyPressEvent, so another caller has to update PB1 itself.
void TvrGEditorForm::PastePicture() {
  const QImage image = QApplication::clipboard()->image();
  if (image.isNull()) return;
  TBitmap bitmap;
  QImageToBitmap(image, bitmap);
  Image1.Assign(bitmap);
}

void TvrGEditorForm::keyPressEvent(QKeyEvent* e) {
  // Modifiers are compared for equality, so Ctrl+Shift+V is not a paste.
  const bool paste = (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier) ||
                     (e->key() == Qt::Key_V && e->modifiers() == Qt::ControlModifier);
  if (paste) PastePicture();
  PB1->update();
  // The two paste keys end here; other keys go on to the base form.
  if (!paste) TvrObjEditorForm::keyPressEvent(e);
}

}  // namespace vr
