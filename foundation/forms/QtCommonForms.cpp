// The common dialogs' Qt windows.
#include "foundation/forms/QtCommonForms.h"

#include <exception>
#include <functional>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {

namespace {

// String-table texts of the three windows.
enum : int {
  kTextProgressCaption = 4270,
  kTextProgressLabel2 = 4271,
  kTextProgressLabel3 = 4272,
  kTextErrorCaption = 1560,
  kTextErrorDetailTitle = 1561,
  kTextErrorOk = 1562,
  kTextErrorSave = 1563,
  kTextInputCaption = 1455,  // no entry: the caption stays empty until set
  kTextInputLabel1 = 1456,
  kTextInputLabel2 = 1457,
  kTextInputOk = 1458,
  kTextInputCancel = 1459,
  kTextInvalidName = 2210,
};

// Texts of the progress window's form resource that no table entry replaces.
constexpr const char* kProgressLabel1 = "\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xCA\xFD\xBE\xDD\xA3\xAC\xC7\xEB\xB5\xC8\xB4\xFD...";  // 正在处理数据，请等待...
constexpr const char* kProgressButton1 = "\xD2\xFE\xB2\xD8";  // 隐藏
constexpr const char* kErrorAutoCloseLabel = "Auto Close:";
constexpr int kTimerIntervalMs = 1000;

QLabel* NewLabel(QWidget* parent, const char* name, const AnsiString& text) {
  auto* l = new QLabel(ToQString(text), parent);
  l->setObjectName(name);
  return l;
}

QPushButton* NewButton(QWidget* parent, const char* name, const AnsiString& text) {
  auto* b = new QPushButton(ToQString(text), parent);
  b->setObjectName(name);
  return b;
}

void CentreOnScreen(QWidget* w) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) w->move(screen->geometry().center() - w->rect().center());
}

// ---- progress window ----

// The window has no close button, and neither Esc nor the window manager
// closes it: only the work or Button1 does.
class TProgressWindow : public QDialog {
 public:
  void reject() override {}
};

class TQtProgressForm : public TfProgressForm {
 public:
  TQtProgressForm() {
    Caption = LoadLocaleStr(kTextProgressCaption);
    Label1 = kProgressLabel1;
    Label2 = LoadLocaleStr(kTextProgressLabel2);
    Label3 = LoadLocaleStr(kTextProgressLabel3);
    Button1 = kProgressButton1;
  }

  void ProcessMessages() override { QCoreApplication::processEvents(); }

  void SetButton1Enabled(bool enabled) override {
    TfProgressForm::SetButton1Enabled(enabled);
    if (Button_) Button_->setEnabled(enabled);
  }

  void SetModalResult(int result) override {
    ModalResult_ = result;
    // Inside the work the loop ends only when the work returns.
    if (Window_ && !InWork_ && result != mrNone) Window_->done(result);
  }

 protected:
  int ShowModalAndRun() override {
    TProgressWindow window;
    window.setObjectName("TfProgressForm");
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    window.setWindowTitle(ToQString(Caption));
    window.setFixedSize(273, 90);
    auto* label1 = NewLabel(&window, "Label1", Label1);
    label1->setGeometry(8, 6, 257, 16);
    NewLabel(&window, "Label2", Label2)->setGeometry(8, 30, 160, 16);
    NewLabel(&window, "Label3", Label3)->setGeometry(8, 52, 160, 16);
    QPushButton* button = NewButton(&window, "Button1", Button1);
    button->setGeometry(188, 52, 75, 28);
    button->setVisible(Button1Visible);
    button->setEnabled(Button1Enabled);
    QObject::connect(button, &QPushButton::clicked, [this] { Button1Click(); });
    Button_ = button;
    CentreOnScreen(&window);

    Window_ = &window;
    // The work starts from inside the modal loop, once the window shows.
    QTimer::singleShot(0, &window, [this, &window] {
      QCoreApplication::processEvents();
      InWork_ = true;
      try {
        RunWork();
      } catch (...) {
        InWork_ = false;
        window.done(mrNone);
        Pending_ = std::current_exception();
        return;
      }
      InWork_ = false;
      if (ModalResult_ != mrNone) window.done(ModalResult_);
    });
    int result = window.exec();
    Window_ = nullptr;
    Button_ = nullptr;
    // An exception of the work does not unwind through Qt's event loop: it
    // is carried past it and raised here.
    if (Pending_) std::rethrow_exception(std::exchange(Pending_, nullptr));
    return result;
  }

 private:
  QDialog* Window_ = nullptr;
  QPushButton* Button_ = nullptr;  // Button1 while the window is open
  bool InWork_ = false;
  std::exception_ptr Pending_;
};

// ---- report error dialog ----

// The memo tells its owner about clicks into it.
class TClickWatcher : public QObject {
 public:
  explicit TClickWatcher(std::function<void()> onClick) : OnClick_(std::move(onClick)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) OnClick_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> OnClick_;
};

class TQtReportErrorForm : public TfOstraReportErrorForm {
 public:
  TQtReportErrorForm() { Caption = LoadLocaleStr(kTextErrorCaption); }

 protected:
  void ShowModal() override {
    if (DetailTitle.empty()) DetailTitle = LoadLocaleStr(kTextErrorDetailTitle);
    QDialog window;
    Window_ = &window;
    window.setObjectName("TfOstraReportErrorForm");
    window.setWindowTitle(ToQString(Caption));
    window.resize(423, 166);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    Title_ = NewLabel(&window, "DetailTitlePanel", DetailTitle);
    Title_->setFixedHeight(25);
    Title_->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(Title_);
    auto* memo = new QPlainTextEdit(ToQString(Memo1), &window);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TClickWatcher watcher([this] { Memo1Click(); });
    memo->viewport()->installEventFilter(&watcher);
    layout->addWidget(memo, 1);
    auto* panel = new QWidget(&window);
    panel->setObjectName("Panel2");
    panel->setFixedHeight(35);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(NewLabel(panel, "Label1", kErrorAutoCloseLabel));
    Seconds_ = NewLabel(panel, "Label2", Label2);
    row->addWidget(Seconds_);
    row->addStretch(1);
    QPushButton* save = NewButton(panel, "BitBtn3", LoadLocaleStr(kTextErrorSave));
    save->hide();
    row->addWidget(save);
    QPushButton* ok = NewButton(panel, "BitBtn2", LoadLocaleStr(kTextErrorOk));
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::reject);
    row->addWidget(ok);
    layout->addWidget(panel);

    QTimer timer;
    timer.setObjectName("Timer1");
    timer.setInterval(kTimerIntervalMs);
    Timer_ = &timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { Timer1Timer(); });
    if (TimerEnabled) timer.start();
    CentreOnScreen(&window);
    window.exec();
    Window_ = nullptr;
    Timer_ = nullptr;
  }

  void CloseForm() override {
    if (Window_) Window_->reject();
  }

  void Changed() override {
    if (Seconds_) Seconds_->setText(ToQString(Label2));
    if (Timer_ && !TimerEnabled) Timer_->stop();
  }

 private:
  QDialog* Window_ = nullptr;
  QTimer* Timer_ = nullptr;
  QLabel* Title_ = nullptr;
  QLabel* Seconds_ = nullptr;
};

// ---- input dialog ----

class TfOstraInputfrm : public TVessaBaseForm {
 public:
  TfOstraInputfrm(bool checkName) : CheckName_(checkName) {
    setObjectName("TfOstraInputfrm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(ToQString(LoadLocaleStr(kTextInputCaption)));
    setFixedSize(402, 92);
    NewLabel(this, "Label1", LoadLocaleStr(kTextInputLabel1))->setGeometry(12, 10, 50, 18);
    Label3 = NewLabel(this, "Label3", "");
    Label3->setGeometry(62, 10, 330, 18);
    NewLabel(this, "Label2", LoadLocaleStr(kTextInputLabel2))->setGeometry(12, 38, 70, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(84, 36, 306, 24);
    QPushButton* ok = NewButton(this, "BitBtn1", LoadLocaleStr(kTextInputOk));
    ok->setGeometry(230, 62, 75, 26);
    ok->setDefault(true);
    QPushButton* cancel = NewButton(this, "BitBtn2", LoadLocaleStr(kTextInputCancel));
    cancel->setGeometry(315, 62, 75, 26);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    CentreOnScreen(this);
  }

  void accept() override {
    // The name is checked on leaving the edit; OK (a click or Enter) leaves
    // it too, so an invalid name never closes the dialog.
    if (CheckName_ && !NameAccepted()) return;
    TVessaBaseForm::accept();
  }

  QLabel* Label3;
  QLineEdit* Edit1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The base form sees every event of the dialog's controls while shown.
    // Only the focus moving to another control leaves the edit; the window
    // losing the focus to another window does not.
    if (CheckName_ && watched == Edit1 && event->type() == QEvent::FocusOut && !Checking_) {
      Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) NameAccepted();
    }
    return TVessaBaseForm::eventFilter(watched, event);
  }

 private:
  // Shows the error and puts the focus back into the edit for a refused name.
  bool NameAccepted() {
    if (IsValidComponentName(FromQString(Edit1->text()))) return true;
    Checking_ = true;
    UiService().MessageBox(LoadLocaleStr(kTextInvalidName), "", MB_OK | MB_ICONERROR);
    Edit1->setFocus();
    Checking_ = false;
    return false;
  }

  bool CheckName_;
  bool Checking_ = false;
};

bool QtInputString(const AnsiString& caption, const AnsiString& prompt, AnsiString& value, bool checkName) {
  TfOstraInputfrm form(checkName);
  form.setWindowTitle(ToQString(caption));
  form.Label3->setText(ToQString(prompt));
  form.Edit1->setText(ToQString(value));
  if (form.exec() != QDialog::Accepted) return false;
  value = FromQString(form.Edit1->text());
  return true;
}

}  // namespace

void InstallQtCommonForms() {
  SetTfProgressFormFactory([] { return std::make_unique<TQtProgressForm>(); });
  SetTfOstraReportErrorFormFactory([] { return std::make_unique<TQtReportErrorForm>(); });
  SetOstraInputStringProc(QtInputString);
}

}  // namespace vr
