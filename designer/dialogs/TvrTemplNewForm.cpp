// TvrTemplNewForm: the new template's description.
#include "designer/dialogs/TvrTemplNewForm.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "design-widgets/TOkCancelRow.h"
#include "designer/dialogs/TvrGEditorForm.h"
#include "engine/TOstraLocalize.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 53320, kComment = 53321, kPicture = 53322, kFile = 53323, kBitmapFiles = 55217;

QString Text(int id) { return ToQString(LoadLocaleStr(id)); }

}  // namespace

TvrTemplNewForm::TvrTemplNewForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrTemplNewForm");
  setWindowTitle(Text(kCaption));
  Label1 = new QLabel(Text(kComment), this);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setMinimumSize(240, 120);
  Label1->setBuddy(Memo1);
  GroupBox1 = new QGroupBox(Text(kPicture), this);
  PictureBox = new QLabel(GroupBox1);
  PictureBox->setObjectName("Image1");
  PictureBox->setAlignment(Qt::AlignCenter);
  PictureBox->setMinimumSize(80, 80);
  Button3 = new QPushButton(Text(kFile), GroupBox1);
  auto* group = new QVBoxLayout(GroupBox1);
  group->addWidget(PictureBox, 1);
  group->addWidget(Button3);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(Label1);
  left->addWidget(Memo1, 1);
  top->addLayout(left, 1);
  top->addWidget(GroupBox1);
  // The two pointers handed over here are the form's OK and Cancel buttons; the stretch of 1 gives
  // the added height to the memo and the picture rather than to the button row.
  LayOutAboveOkCancelRow(*this, {{top, 1}}, Button1, Button2);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  // An empty path means the dialog was cancelled, and fileName is then left untouched. Qt takes
  // the pattern inside the parentheses as the filter, so the localized text before it is only a
  // label.
  ChooseFile = [this](AnsiString& fileName) {
    const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), Text(kBitmapFiles) + " (*.bmp)");
    if (f.isEmpty()) return false;
    fileName = FromQString(f);
    return true;
  };
}

void TvrTemplNewForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Runs at each show, so a text or picture put in by a caller beforehand is lost. Image1 is emptied
// before ShowPicture because the label is drawn from it.
void TvrTemplNewForm::FormActivate() {
  Memo1->clear();
  Image1 = TBitmap();
  ShowPicture();
  Memo1->setFocus();
}

void TvrTemplNewForm::Button3Click() {
  AnsiString fileName;
  // Calling an empty std::function would throw, so a caller that clears ChooseFile merely turns
  // the button off.
  if (ChooseFile && ChooseFile(fileName)) LoadBitmap(fileName);
}

void TvrTemplNewForm::LoadBitmap(const AnsiString& fileName) {
  // Reading goes into a local bitmap first: if LoadFromFile throws, the assignment below is not
  // reached and Image1 still matches the shown picture.
  TBitmap loaded;
  loaded.LoadFromFile(fileName);
  Image1 = loaded;
  ShowPicture();
}

TStringList TvrTemplNewForm::Description() const {
  TStringList lines;
  for (const QString& q : Memo1->toPlainText().split('\n')) lines.Add(FromQString(q));
  // Splitting an empty text gives one empty string, not none, so an empty memo would otherwise
  // come back as a list of one blank line. Blank lines inside a text are kept: "a", blank, "b"
  // gives three lines.
  if (Memo1->toPlainText().isEmpty()) lines.Clear();
  return lines;
}

void TvrTemplNewForm::ShowPicture() {
  // A bitmap without area, as FormActivate leaves it, has nothing to convert, so the label is
  // emptied instead.
  if (Image1.Width() <= 0 || Image1.Height() <= 0)
    PictureBox->clear();
  else
    PictureBox->setPixmap(QPixmap::fromImage(BitmapToQImage(Image1)));
}

}  // namespace vr
