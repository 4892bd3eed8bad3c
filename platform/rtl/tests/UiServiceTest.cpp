// The headless and scripted user-interface services.
#include <gtest/gtest.h>

#include "platform/rtl/UiService.h"

using namespace vr;

// A message box without a screen answers from its flags alone: the MB_DEFBUTTON bits pick a
// position in the button set, so MB_YESNOCANCEL with the third button gives IDCANCEL, and icon
// bits change nothing.
TEST(UiService, HeadlessAnswersTheDefaultButton) {
  struct Case {
    int flags;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_YESNOCANCELALL, IDYES},
      {MB_YESNOCANCELALL | MB_DEFBUTTON2, IDNO},
  };
  THeadlessUiService ui;
  for (const auto& c : cases) EXPECT_EQ(ui.MessageBox("t", "c", c.flags), c.answer) << c.flags;
  AnsiString v = "default";
  EXPECT_TRUE(ui.InputQuery("c", "p", v));
  EXPECT_EQ(v, "default");
  AnsiString path = "/x";
  EXPECT_FALSE(ui.SelectFolder("t", path));
  EXPECT_EQ(path, "/x");
}

TEST(UiService, ScriptedAnswersAreQueuedAndQuestionsRecorded) {
  // The raw pointer reaches Answers and Asked after ownership has moved into the unique_ptr.
  auto* scripted = new TScriptedUiService;
  auto old = InstallUiService(std::unique_ptr<TUiService>(scripted));
  scripted->Answers.push_back({IDNO, ""});
  scripted->Answers.push_back({IDOK, "typed"});
  EXPECT_EQ(UiService().MessageBox("Save?", "Vessa", MB_YESNO), IDNO);
  AnsiString v = "d";
  EXPECT_TRUE(UiService().InputQuery("Input", "Name", v));
  EXPECT_EQ(v, "typed");
  EXPECT_EQ(UiService().MessageBox("Again?", "Vessa", MB_YESNO), IDYES);  // queue empty: default
  UiService().ShowError("Error", "boom");
  // ShowError is recorded too, making four entries; the assertion stops the test before indexes 1
  // and 3 could be out of range.
  ASSERT_EQ(scripted->Asked.size(), 4u);
  EXPECT_EQ(scripted->Asked[1].Kind, "input");
  EXPECT_EQ(scripted->Asked[3].Text, "boom");
  // Puts the earlier service back so that later tests in this process don't meet the scripted one.
  InstallUiService(std::move(old));
  EXPECT_FALSE(UiService().HasScreen());
}
