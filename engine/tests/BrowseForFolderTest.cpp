// The folder browser through the user-interface service.
#include <gtest/gtest.h>

#include "engine/TBrowseForFolder.h"
#include "platform/rtl/UiService.h"

using namespace vr;

TEST(TBrowseForFolder, ChoosesThroughTheUiService) {
  auto* ui = new TScriptedUiService;
  auto old = InstallUiService(std::unique_ptr<TUiService>(ui));
  TBrowseForFolder b;
  b.Path = "/start";
  b.Title = "Target";
  b.StatusText = "Choose";
  b.NewDialogStyle = true;
  ui->Answers.push_back({IDOK, "/tmp"});
  EXPECT_TRUE(b.Execute());
  EXPECT_EQ(b.Path, "/tmp");
  EXPECT_EQ(ui->Asked.back().Caption, "Target");  // the new style shows no status text

  // A folder that does not exist starts with OK disabled, unless the handler enables it.
  ui->Answers.push_back({IDOK, "/no/such/folder"});
  EXPECT_FALSE(b.Execute());
  EXPECT_EQ(b.Path, "/tmp");
  b.OnSelChanged = [](TObject*, const AnsiString&, bool& ok) { ok = true; };
  ui->Answers.push_back({IDOK, "/virtual"});
  EXPECT_TRUE(b.Execute());
  EXPECT_EQ(b.Path, "/virtual");

  ui->Answers.push_back({IDCANCEL, ""});
  EXPECT_FALSE(b.Execute());
  EXPECT_EQ(b.Path, "/virtual");
  InstallUiService(std::move(old));
  EXPECT_FALSE(b.Execute());  // headless: no dialog, no choice
}
