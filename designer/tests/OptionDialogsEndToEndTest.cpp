// The option dialogs end to end in a designer window: a page added and set
// up through page options (A5 landscape, two columns), a report password
// set through report options, the template saved, the window closed and
// the report opened for design again through the registered designer class,
// which asks for the password first.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "designer/dialogs/TvrDocOptForm.h"
#include "designer/dialogs/TvrPasswForm.h"
#include "designer/dialogs/TvrPgoptForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPrinter.h"
#include "platform/rtl/TextHelpers.h"
#include "platform/rtl/tests/ScopedEnvironment.h"

namespace vr {
namespace {

using testing::Snapshot;
using testing::WhenShown;

constexpr int kPaperA5 = 11;

class OptionDialogsEndToEnd : public testing::TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    folder_ = temp_.emplace("/tmp/vessa-options-e2e-XXXXXX").Path();
  }
  void TearDown() override {
    TDesignerWindowTest::TearDown();
    temp_.reset();
  }
  std::optional<testing::TTempFolder> temp_;
  std::string folder_;
};

void AnswerPassword(const char* text, std::function<void()> then = nullptr) {
  WhenShown<TvrPasswForm>([text, then](TvrPasswForm& f) {
    f.E1->setText(text);
    if (then) then();
    f.accept();
  });
}

TEST_F(OptionDialogsEndToEnd, PageAndPasswordSurviveSaveAndDesignAgain) {
  Open();
  report->Pages.Add();
  form->FillPageTabs();
  form->SetCurPage(1);
  ASSERT_EQ(form->Page, &report->Pages[1]);

  WhenShown<TvrPgoptForm>([](TvrPgoptForm& f) {
    int a5 = -1;
    for (size_t i = 0; i < f.PaperIds.size(); ++i)
      if (f.PaperIds[i] == kPaperA5) a5 = static_cast<int>(i);
    ASSERT_GE(a5, 0);
    f.ComB1->setCurrentIndex(a5);
    f.ComB1Click();
    f.RB2->click();
    f.Edit1->setText("2");
    f.accept();
  });
  ASSERT_TRUE(ShowPageOptions(*form));

  WhenShown<TvrDocOptForm>([](TvrDocOptForm& f) {
    f.CB3->setChecked(true);
    AnswerPassword("open-sesame", [] { AnswerPassword("open-sesame"); });
    f.accept();
  });
  ASSERT_TRUE(ShowReportOptions(*form));
  ASSERT_EQ(report->ReportProtected, 1);
  Snapshot(*form, "options-end-to-end-designer");

  const std::string file = folder_ + "/protected.lrf";
  report->SaveToFile(file);
  form.reset();
  Engine().CurDesigner = nullptr;

  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The template holds the salted digest (as hexadecimal text) and the
  // password in no form.
  EXPECT_NE(bytes.str().find(StrToHex("pbkdf2-sha256$")), std::string::npos);
  EXPECT_EQ(bytes.str().find("open-sesame"), std::string::npos);
  EXPECT_EQ(bytes.str().find(StrToHex("open-sesame")), std::string::npos);

  // Opened again, for design: the password is asked before any window.
  report = std::make_unique<TvrReport>(&root);
  Engine().CurReport = report.get();
  ASSERT_TRUE(report->LoadFromFile(file));
  ASSERT_EQ(report->Pages.Count(), 2);
  const TvrPage& second = report->Pages[1];
  EXPECT_EQ(second.pgSize, kPaperA5);
  EXPECT_EQ(second.pgOr, 1);
  EXPECT_EQ(second.ColCount, 2);
  EXPECT_EQ(report->ReportProtected, 1);
  EXPECT_EQ(report->ReportPassword.rfind("pbkdf2-sha256$", 0), 0u);

  TvrEditorRegistration designerClass;
  RegisterDesignerForm(designerClass);
  const TvrDesignerClass& cls = DesignerClass();
  // Three wrong tries: no window.
  AnswerPassword("a", [] { AnswerPassword("b", [] { AnswerPassword("c"); }); });
  EXPECT_EQ(cls.CreateDesigner(true), nullptr);
  // The right one: the designer opens on the kept report.
  AnswerPassword("open-sesame");
  std::unique_ptr<TvrReportDesigner> designer = cls.CreateDesigner(true);
  ASSERT_NE(designer, nullptr);
  EXPECT_TRUE(report->CheckPassword("open-sesame"));
  designer.reset();
}

}  // namespace
}  // namespace vr
