// Qt dialogs behind the user-interface service.
#include "platform/ui/TQtUiService.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>

#include "platform/ui/QtText.h"

namespace vr {

// Turns the service's calls into modal Qt dialogs over the active window, converting text from the
// system's encoding on the way in and back on the way out. A message box's flags choose its icon,
// buttons and default, and the pressed Qt button is translated back to the service's id. Questions
// for a value or folder change the caller's variable only on acceptance. Installing needs an
// existing QApplication, so it comes after that is made.
static QString Q(const AnsiString& s) { return ToQString(s); }
static AnsiString A(const QString& s) { return FromQString(s); }

int TQtUiService::MessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  // The flags pack three choices: bits 4 to 7 the icon, bits 0 to 3 the button set, bits 8 to 11
  // the index of the default button.
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton qt;
    int id;
  };
  // The order matters: the default button is picked by its index in this list. Where each button
  // appears in the box is up to Qt.
  std::vector<B> buttons;
  switch (flags & 0x0F) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNOCANCELALL:
      buttons = {{QMessageBox::Yes, IDYES},
                 {QMessageBox::No, IDNO},
                 {QMessageBox::Cancel, IDCANCEL},
                 {QMessageBox::YesToAll, IDALL}};
      break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& b : buttons) set |= b.qt;
  box.setStandardButtons(set);
  // With MB_YESNOCANCEL, 0x100 gives index 1, so No is the default. An index past the list sets
  // none and leaves the choice to Qt.
  size_t def = static_cast<size_t>((flags & 0xF00) >> 8);
  if (def < buttons.size()) box.setDefaultButton(buttons[def].qt);
  int r = box.exec();
  for (const auto& b : buttons)
    if (r == b.qt) return b.id;
  return buttons.size() > 1 ? buttons.back().id : IDOK;
}

bool TQtUiService::InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  bool ok = false;
  QString r = QInputDialog::getText(QApplication::activeWindow(), Q(caption), Q(prompt), QLineEdit::Normal, Q(value),
                                    &ok);
  if (ok) value = A(r);
  return ok;
}

bool TQtUiService::SelectFolder(const AnsiString& title, AnsiString& path, const TFolderCheck& canAccept) {
  QFileDialog dlg(QApplication::activeWindow(), Q(title), Q(path));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  // The check below needs Qt's own dialog, since a native one has no button box to find among its
  // children.
  dlg.setOption(QFileDialog::DontUseNativeDialog, canAccept != nullptr);
  if (canAccept) {
    // The lambda holds references to locals and parameters, which is sound because the dialog, and
    // the connection with it, ends before this function does.
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&](const QString& p) {
      if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (auto* ok = box->button(QDialogButtonBox::Open)) ok->setEnabled(canAccept(A(p)));
    });
  }
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  AnsiString chosen = A(dlg.selectedFiles().first());
  // The button follows only the highlighted entry, so the folder finally chosen is checked once
  // more before path is changed.
  if (canAccept && !canAccept(chosen)) return false;
  path = chosen;
  return true;
}

void TQtUiService::ShowError(const AnsiString& caption, const AnsiString& message) {
  QMessageBox::critical(QApplication::activeWindow(), Q(caption), Q(message));
}

bool InstallQtUiServiceWhenScreen() {
  // The cast also fails for a plain QCoreApplication, which cannot show widgets.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return false;
  InstallUiService(std::make_unique<TQtUiService>());
  return true;
}

}  // namespace vr
