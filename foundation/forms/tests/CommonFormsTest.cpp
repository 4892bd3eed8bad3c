// The common dialogs' windows, offscreen, driven by scripted user actions:
// the work running inside the progress window's modal loop, the error
// dialog's countdown, the input dialog's name check, and Esc.
//
// With VESSA_SCREENSHOT_DIR set, each test saves the windows it shows there
// as PNG files.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "engine/TOstraLocalize.h"
#include "foundation/OstraInputString.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "foundation/forms/QtCommonForms.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/QtText.h"

using namespace vr;

namespace {

class CommonForms : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ProcessApplication("forms");
    InstallQtCommonForms();
  }
  void SetUp() override {
    auto scripted = std::make_unique<TScriptedUiService>();
    ui = scripted.get();
    previous = InstallUiService(std::move(scripted));
  }
  void TearDown() override { InstallUiService(std::move(previous)); }

  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TUiService> previous;
};

QWidget* Modal() { return QApplication::activeModalWidget(); }

template <class T = QWidget>
T* Child(const char* name) {
  QWidget* modal = Modal();
  return modal ? modal->findChild<T*>(name) : nullptr;
}

AnsiString TextOf(const char* label) {
  auto* l = Child<QLabel>(label);
  return l ? FromQString(l->text()) : AnsiString("<none>");
}

void Later(int ms, std::function<void()> action) { QTimer::singleShot(ms, action); }

// Runs action every 20 ms while it gives true, and no longer than parent
// lives. The tests act on windows through it, so no step depends on how fast
// a window comes up.
void Poll(std::function<bool()> action, QObject* parent = nullptr) {
  auto* timer = new QTimer(parent);
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (!action()) timer->deleteLater();
  });
  timer->start();
}

// Runs action once the modal window named form shows.
void WhenShown(const char* form, std::function<void()> action) {
  Poll([form, action] {
    QWidget* modal = Modal();
    if (!modal || modal->objectName() != form || !modal->isVisible()) return true;
    action();
    return false;
  });
}

void Click(const char* button) {
  if (auto* b = Child<QPushButton>(button)) b->click();
}

void Shot(const char* name) {
  const char* dir = std::getenv("VESSA_SCREENSHOT_DIR");
  if (dir && Modal()) Modal()->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

}  // namespace

TEST_F(CommonForms, ProgressRunsTheWorkInsideItsModalLoop) {
  auto form = CreateTfProgressForm();
  form->Label1 = LoadLocaleStr(2216);
  form->Button1 = LoadLocaleStr(2217);
  bool insideWindow = false, replaced = false;
  AnsiString label1, caption;
  form->SetWorkProc([&](TfProgressForm& sender) {
    QWidget* modal = Modal();
    insideWindow = modal && modal->objectName() == "TfProgressForm" && modal->isVisible() && sender.Running;
    label1 = TextOf("Label1");
    caption = modal ? FromQString(modal->windowTitle()) : "";
    Shot("progress");
    sender.SetWorkProc([&](TfProgressForm&) { replaced = true; });  // ignored while running
    sender.SetModalResult(mrOk);
  });
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_TRUE(insideWindow);
  EXPECT_EQ(label1, LoadLocaleStr(2216));
  EXPECT_EQ(caption, LoadLocaleStr(4270));
  EXPECT_FALSE(form->Running);
  EXPECT_EQ(Modal(), nullptr);
  // The same form runs its work again; the second procedure was never stored.
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_FALSE(replaced);
}

TEST_F(CommonForms, ProgressButtonStopsAWorkThatReadsTheFlag) {
  auto form = CreateTfProgressForm();
  int rounds = 0;
  form->SetWorkProc([&](TfProgressForm& sender) {
    // A long work that lets messages run and stops when asked.
    while (!sender.Terminated && rounds < 100000) {
      sender.ProcessMessages();
      ++rounds;
    }
    sender.Failed = true;
    sender.ErrorText = "stopped";
  });
  WhenShown("TfProgressForm", [] { Click("Button1"); });
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_TRUE(form->Terminated);
  EXPECT_LT(rounds, 100000);
  EXPECT_TRUE(form->Failed);
  EXPECT_EQ(form->ErrorText, "stopped");

  // A work that sets no result leaves the window open until the button.
  form->SetWorkProc([](TfProgressForm&) {});
  bool open = false;
  WhenShown("TfProgressForm", [&] {
    open = true;
    Later(100, [] { Click("Button1"); });
  });
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_TRUE(open);
  EXPECT_FALSE(form->Failed);  // cleared by Execute
}

// A work that must not be stopped keeps the hide button disabled while it
// runs (a click does nothing) and enables it when it is done; a hidden
// button does not show.
TEST_F(CommonForms, ProgressButtonFollowsItsStateWhileTheWorkRuns) {
  auto form = CreateTfProgressForm();
  form->Button1Enabled = false;
  bool shownDisabled = false, enabledLive = false;
  form->SetWorkProc([&](TfProgressForm& sender) {
    auto* button = Child<QPushButton>("Button1");
    shownDisabled = button && button->isVisible() && !button->isEnabled();
    if (button) button->click();
    Shot("progress-busy");
    sender.SetButton1Enabled(true);
    enabledLive = button && button->isEnabled();
    sender.SetModalResult(mrOk);
  });
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_TRUE(shownDisabled);
  EXPECT_TRUE(enabledLive);
  EXPECT_FALSE(form->Terminated);

  form->Button1Visible = false;
  bool hidden = false;
  form->SetWorkProc([&](TfProgressForm& sender) {
    auto* button = Child<QPushButton>("Button1");
    hidden = button && !button->isVisible();
    sender.SetModalResult(mrOk);
  });
  EXPECT_EQ(form->Execute(), mrOk);
  EXPECT_TRUE(hidden);
}

TEST_F(CommonForms, ProgressCarriesTheWorksExceptionPastTheLoop) {
  auto form = CreateTfProgressForm();
  form->SetWorkProc([](TfProgressForm&) { throw std::runtime_error("work failed"); });
  EXPECT_THROW(form->Execute(), std::runtime_error);
  EXPECT_FALSE(form->Running);
  EXPECT_EQ(Modal(), nullptr);
}

TEST_F(CommonForms, ErrorDialogCountsDownAndCloses) {
  auto form = CreateTfOstraReportErrorForm();
  EXPECT_EQ(form->AutoCloseSeconds, 10);
  form->AutoCloseSeconds = 2;
  // The seconds shown, each time they change, while the dialog is open.
  std::vector<AnsiString> shown;
  AnsiString title;
  WhenShown("TfOstraReportErrorForm", [&] {
    title = TextOf("DetailTitlePanel");
    Shot("error");
    Poll(
        [&] {
          if (!Modal()) return true;
          AnsiString now = TextOf("Label2");
          if (shown.empty() || shown.back() != now) shown.push_back(now);
          return true;
        },
        Modal());
  });
  form->ShowError(LoadLocaleStr(1560), "Connection failed:\r\nno such table: orders");
  EXPECT_EQ(shown, (std::vector<AnsiString>{"2", "1"}));
  EXPECT_EQ(title, LoadLocaleStr(1561));  // an empty title gets the table's text
  EXPECT_EQ(form->ElapsedSeconds, 2);
  EXPECT_EQ(Modal(), nullptr);

  // One second or less: closed by the first tick. A caller's title is kept.
  for (int seconds : {1, 0}) {
    auto quick = CreateTfOstraReportErrorForm();
    quick->AutoCloseSeconds = seconds;
    quick->DetailTitle = "custom";
    WhenShown("TfOstraReportErrorForm", [&] { title = TextOf("DetailTitlePanel"); });
    quick->ShowError("c", "m");
    EXPECT_EQ(quick->ElapsedSeconds, 1);
    EXPECT_EQ(title, "custom");
  }
}

TEST_F(CommonForms, ClickIntoTheMemoStopsTheCountdown) {
  auto form = CreateTfOstraReportErrorForm();
  form->AutoCloseSeconds = 1;
  bool stillOpen = false;
  AnsiString shown;
  WhenShown("TfOstraReportErrorForm", [&] {
    auto* memo = Child<QPlainTextEdit>("Memo1");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(memo->viewport(), &press);
    // Longer than the countdown had left.
    Later(1600, [&] {
      stillOpen = Modal() && Modal()->objectName() == "TfOstraReportErrorForm";
      shown = TextOf("Label2");
      Click("BitBtn2");
    });
  });
  form->ShowError("c", "m");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(shown, "1");
  EXPECT_EQ(form->ElapsedSeconds, 0);
}

TEST_F(CommonForms, InputDialogChecksTheName) {
  AnsiString value = "start";
  bool refusedStayedOpen = false;
  AnsiString prompt, edit;
  WhenShown("TfOstraInputfrm", [&] {
    prompt = TextOf("Label3");
    edit = FromQString(Child<QLineEdit>("Edit1")->text());
    Child<QLineEdit>("Edit1")->setText("1abc");
    Click("BitBtn1");  // refused: the dialog stays
    refusedStayedOpen = Modal() && Modal()->objectName() == "TfOstraInputfrm";
    Shot("input");
    Child<QLineEdit>("Edit1")->setText("_a1");
    Click("BitBtn1");
  });
  EXPECT_TRUE(OstraInputString("Name", "Report name", value, true));
  EXPECT_EQ(value, "_a1");
  EXPECT_EQ(prompt, "Report name");
  EXPECT_EQ(edit, "start");
  EXPECT_TRUE(refusedStayedOpen);
  ASSERT_EQ(ui->Asked.size(), 1u);
  EXPECT_EQ(ui->Asked[0].Text, LoadLocaleStr(2210));
  EXPECT_EQ(ui->Asked[0].Flags, MB_OK | MB_ICONERROR);

  // Leaving the edit with an invalid name shows the message and keeps the focus there.
  bool focusBack = false;
  WhenShown("TfOstraInputfrm", [&] {
    QWidget* modal = Modal();
    modal->activateWindow();
    QApplication::setActiveWindow(modal);
    auto* e = Child<QLineEdit>("Edit1");
    e->setFocus();
    e->setText("9x");
    Child<QPushButton>("BitBtn2")->setFocus();
    QApplication::processEvents();
    focusBack = e->hasFocus();
    e->setText("");
    Click("BitBtn1");  // an empty name is accepted
  });
  EXPECT_TRUE(OstraInputString("Name", "p", value, true));
  EXPECT_EQ(value, "");
  EXPECT_EQ(ui->Asked.size(), 2u);
  EXPECT_TRUE(focusBack);

  // Without the check any text is taken; Cancel leaves the value alone.
  WhenShown("TfOstraInputfrm", [] {
    Child<QLineEdit>("Edit1")->setText("1abc");
    Click("BitBtn1");
  });
  EXPECT_TRUE(OstraInputString("c", "p", value, false));
  EXPECT_EQ(value, "1abc");
  WhenShown("TfOstraInputfrm", [] {
    Child<QLineEdit>("Edit1")->setText("other");
    Click("BitBtn2");
  });
  EXPECT_FALSE(OstraInputString("c", "p", value, false));
  EXPECT_EQ(value, "1abc");
}

TEST_F(CommonForms, EscClosesTheBaseFormFromAnyControl) {
  AnsiString value = "v";
  WhenShown("TfOstraInputfrm", [] { PressKey(Child<QLineEdit>("Edit1"), Qt::Key_Escape); });
  EXPECT_FALSE(OstraInputString("c", "p", value, true));
  WhenShown("TfOstraInputfrm", [] { PressKey(Child<QPushButton>("BitBtn1"), Qt::Key_Escape); });
  EXPECT_FALSE(OstraInputString("c", "p", value, false));
  EXPECT_EQ(value, "v");
  EXPECT_EQ(Modal(), nullptr);
}
