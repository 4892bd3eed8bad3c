// TvrLinesEditorForm: the lines editor.
#include "designer/editors/TvrLinesEditorForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "engine/CaptionTexts.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// Text ids of the form.
constexpr int kCaption = 57000, kCut = 53091, kCopy = 53092, kPaste = 53093;

// Builds the lines dialog in code and converts between the CR LF text its callers hold and the
// newline text of the memo. EditLines fills the form before exec and reads it back only after OK,
// so a cancelled run leaves the caller's string as it was. Ctrl+Enter is handled in two places
// that share one test: the event filter for keys going to the memo, keyPressEvent for keys that
// reach the dialog itself.
TvrSpeedButton* ToolButton(QWidget* owner, const char* name, int hint) {
  auto* b = new TvrSpeedButton(owner);
  b->setObjectName(name);
  b->SetFlat(true);
  b->SetCaption(LoadLocaleStr(hint));
  b->setToolTip(ToQString(LoadLocaleStr(hint)));
  b->setFixedSize(52, 24);
  return b;
}

// Qt reports the main and the keypad Enter as different keys. The modifiers are tested as a mask,
// because the keypad key carries a modifier of its own that an equality test would reject.
bool IsCtrlEnter(const QKeyEvent* k) {
  return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier);
}

}  // namespace

TvrLinesEditorForm::TvrLinesEditorForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrLinesEditorForm");
  setWindowTitle(ToQString(LoadLocaleStr(kCaption)));
  CutBtn = ToolButton(this, "CutBtn", kCut);
  CopyBtn = ToolButton(this, "CopyBtn", kCopy);
  PasteBtn = ToolButton(this, "PasteBtn", kPaste);
  OkBtn = ToolButton(this, "OkBtn", kTextOk);
  CancelBtn = ToolButton(this, "CancelBtn", kTextCancel);
  M1 = new QPlainTextEdit(this);
  M1->setObjectName("M1");
  M1->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The filter sees the memo's keys before the memo does, so Ctrl+Enter closes the form whatever
  // the memo would make of it.
  M1->installEventFilter(this);
  M1->setMinimumSize(360, 240);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(2);
  for (TvrSpeedButton* b : {CutBtn, CopyBtn, PasteBtn}) bar->addWidget(b);
  bar->addSpacing(12);
  bar->addWidget(OkBtn);
  bar->addWidget(CancelBtn);
  bar->addStretch(1);
  auto* main = new QVBoxLayout(this);
  main->addLayout(bar);
  main->addWidget(M1, 1);

  CutBtn->OnClick = [this](TvrSpeedButton*) { M1->cut(); };
  CopyBtn->OnClick = [this](TvrSpeedButton*) { M1->copy(); };
  PasteBtn->OnClick = [this](TvrSpeedButton*) { M1->paste(); };
  OkBtn->OnClick = [this](TvrSpeedButton*) { accept(); };
  CancelBtn->OnClick = [this](TvrSpeedButton*) { reject(); };
}

AnsiString TvrLinesEditorForm::Text() const {
  // The memo separates lines with a bare newline; the list takes them apart and ends each with CR
  // LF, so "one\ntwo" returns as "one\r\ntwo\r\n".
  TStringList lines;
  lines.SetText(FromQString(M1->toPlainText()));
  return lines.Text();
}

void TvrLinesEditorForm::SetText(const AnsiString& text) {
  TStringList lines;
  lines.SetText(text);
  QStringList q;
  // Joining the items puts no newline after the last one, so "one\r\ntwo\r\n" shows as two lines
  // without an empty third.
  for (int i = 0; i < lines.Count(); ++i) q << ToQString(lines[i]);
  M1->setPlainText(q.join('\n'));
}

bool TvrLinesEditorForm::eventFilter(QObject* watched, QEvent* event) {
  // The type test must come first: the cast is valid only for a key event.
  if (event->type() == QEvent::KeyPress && IsCtrlEnter(static_cast<QKeyEvent*>(event))) {
    accept();
    return true;  // the key is consumed
  }
  return QDialog::eventFilter(watched, event);
}

void TvrLinesEditorForm::keyPressEvent(QKeyEvent* e) {
  if (IsCtrlEnter(e)) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool EditLines(AnsiString& text, QWidget* parent) {
  TvrLinesEditorForm form(parent);
  form.SetText(text);
  if (form.exec() != QDialog::Accepted) return false;
  text = form.Text();
  return true;
}

}  // namespace vr
