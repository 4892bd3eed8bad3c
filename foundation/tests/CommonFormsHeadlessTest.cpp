// The common dialogs in a program without windows: the work runs at once,
// the error goes to the user-interface service, and the input box's answer
// passes the name check or counts as a cancel.
#include <gtest/gtest.h>

#include "foundation/OstraInputString.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "foundation/TfProgressForm.h"
#include "platform/rtl/UiService.h"

using namespace vr;

namespace {
// Checks the common dialogs where no window opens and calls return without a user. The error and
// input tests put a scripted service in place through Scripted, which records what is asked and
// replays queued answers; the progress test needs none. The destructor puts the former service
// back, so each test leaves the global state as it found it.
struct Scripted {
  Scripted() {
    auto s = std::make_unique<TScriptedUiService>();
    // Taken before the move, because s no longer holds the object afterwards.
    ui = s.get();
    previous = InstallUiService(std::move(s));
  }
  ~Scripted() { InstallUiService(std::move(previous)); }
  TScriptedUiService* ui;
  std::unique_ptr<TUiService> previous;
};
}  // namespace

TEST(CommonFormsHeadless, ProgressRunsTheWorkAtOnce) {
  auto form = CreateTfProgressForm();
  bool ran = false, replaced = false;
  form->SetWorkProc([&](TfProgressForm& sender) {
    ran = sender.Running;
    sender.SetWorkProc([&](TfProgressForm&) { replaced = true; });
    sender.Failed = true;
    sender.ErrorText = "no connection";
  });
  EXPECT_EQ(form->Execute(), mrOk);  // no result set: ends as the button would
  EXPECT_TRUE(ran);
  EXPECT_FALSE(form->Running);
  EXPECT_TRUE(form->Failed);
  EXPECT_EQ(form->ErrorText, "no connection");
  form->SetWorkProc([](TfProgressForm& sender) { sender.SetModalResult(mrCancel); });
  EXPECT_EQ(form->Execute(), mrCancel);
  // The first work set Failed and the second never touches it, so Execute has cleared it in
  // between.
  EXPECT_FALSE(form->Failed);
  EXPECT_FALSE(replaced);
}

TEST(CommonFormsHeadless, ErrorGoesToTheService) {
  Scripted s;
  auto form = CreateTfOstraReportErrorForm();
  form->ShowError("caption", "message");
  ASSERT_EQ(s.ui->Asked.size(), 1u);
  EXPECT_EQ(s.ui->Asked[0].Kind, "error");
  EXPECT_EQ(s.ui->Asked[0].Text, "message");
  EXPECT_EQ(form->Label2, "10");
  EXPECT_FALSE(form->TimerEnabled);
}

TEST(CommonFormsHeadless, InputAnswersAndTheNameCheck) {
  struct Case {
    const char* answer;
    int button;
    bool check;
    bool result;
    const char* value;
  } cases[] = {
      {"_a1", IDOK, true, true, "_a1"},   {"1abc", IDOK, true, false, "old"}, {"", IDOK, true, true, ""},
      {"a b", IDOK, true, false, "old"},  {"1abc", IDOK, false, true, "1abc"},
      {"x", IDCANCEL, true, false, "old"}, {"\xD6\xD0", IDOK, true, false, "old"},
  };
  for (const auto& c : cases) {
    // A new service for each case keeps an unused answer from reaching the next one.
    Scripted s;
    // With IDOK and "1abc", the checked call gives false and value stays "old"; the unchecked one
    // gives true and value becomes "1abc".
    s.ui->Answers.push_back({c.button, c.answer});
    AnsiString value = "old";
    EXPECT_EQ(OstraInputString("c", "p", value, c.check), c.result) << c.answer;
    EXPECT_EQ(value, c.value) << c.answer;
  }
  EXPECT_TRUE(IsValidComponentName("_"));
  EXPECT_TRUE(IsValidComponentName("Abc_9"));
  EXPECT_FALSE(IsValidComponentName("9"));
  EXPECT_FALSE(IsValidComponentName("a-b"));
}
