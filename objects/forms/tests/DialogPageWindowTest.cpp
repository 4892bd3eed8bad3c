// A report's dialog page as its window, offscreen: the build shows it
// before the report pages, each control object's widget shows what the
// object holds, the user's choice reaches the object, a click on a button
// runs its script during the build and closes the window with its modal
// result, cancel builds nothing, and a picture of the window is saved for
// a person to look at (<build>/objects/forms/dialog-page.png).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrDialogControls.h"
#include "objects/forms/TvrDialogForm.h"
#include "platform/graphics/TBitmap.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/UiService.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

// A user-interface service that says it has a screen.
class TScreenUiService : public TScriptedUiService {
 public:
  bool HasScreen() const override { return true; }
};

class DialogPageWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) {
      static int argc = 1;
      static char name[] = "dialog-page-test";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);  // lives until the process ends
    }
    InstallObjectKinds();
    InstallQtGraphics();  // bitmaps draw through the Qt painter
  }
  void SetUp() override {
    testing::StartBuildEngine();
    InstallQtDialogPages();
    savedUi = InstallUiService(std::make_unique<TScreenUiService>());
    Engine().ReportErrorHook = [this](const AnsiString&, const AnsiString& m, const AnsiString&, int) {
      errors.push_back(m);
    };
    report = std::make_unique<TvrReport>(&root);
    report->ShowProgress = false;
    TvrPage& dialog = report->Pages.Add();
    dialog.PageType = ptDialogPage;
    dialog.Caption = "Choose";
    dialog.DialogWidth = 300;
    dialog.DialogHeight = 170;
    auto put = [&](auto owned, const char* name, int left, int top) {
      owned->Name = name;
      owned->SetBounds(left, top, owned->Width, owned->Height);
      return dialog.AddObject(std::move(owned));
    };
    put(std::make_unique<TvrLabelControl>(), "Label1", 10, 12)->SetPropertyValue("Caption", Variant("City"));
    combo = put(std::make_unique<TvrComboBoxControl>(), "ComboBox1", 80, 10);
    combo->Control().Items.SetText("Beijing;010\r\nShanghai;021");
    combo->SetPropertyValue("Style", Variant(static_cast<int>(csLookup)));
    put(std::make_unique<TvrEditControl>(), "Edit1", 80, 40)->SetPropertyValue("Text", Variant("typed"));
    put(std::make_unique<TvrCheckBoxControl>(), "CheckBox1", 80, 70)->SetPropertyValue("Caption", Variant("Paid"));
    put(std::make_unique<TvrDateEditControl>(), "DateEdit1", 80, 95);
    ok = put(std::make_unique<TvrButtonControl>(), "Button1", 60, 130);
    ok->SetPropertyValue("Caption", Variant("OK"));
    ok->SetPropertyValue("ModalResult", Variant(1));
    ok->Script.Add("begin Edit1.Text := 'clicked' end");
    cancel = put(std::make_unique<TvrButtonControl>(), "Button2", 150, 130);
    cancel->SetPropertyValue("Caption", Variant("Cancel"));
    cancel->SetPropertyValue("ModalResult", Variant(2));
    testing::AddTitleText(*report, "[Edit1.Text] [ComboBox1.Text] [CheckBox1.Checked]");
  }
  void TearDown() override {
    InstallUiService(std::move(savedUi));
    DialogWindowHook() = nullptr;
  }
  // Answers the window once it is shown; a window left open is closed.
  void WhenShown(std::function<void(TvrDialogForm&)> answer) { testing::AnswerModal(std::move(answer)); }
  std::vector<AnsiString> Printed() {
    std::vector<AnsiString> texts;
    testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
      if (dynamic_cast<TvrMemoView*>(&v)) texts.push_back(testing::PrintedText(v));
    });
    return texts;
  }

  testing::TEngineGuard guard;
  std::unique_ptr<TUiService> savedUi;
  std::vector<AnsiString> errors;
  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrComboBoxControl* combo = nullptr;
  TvrButtonControl* ok = nullptr;
  TvrButtonControl* cancel = nullptr;
  TvrEMFPages pages;
};

TEST_F(DialogPageWindowTest, TheUsersChoiceAndTheClickScriptReachTheReport) {
  bool shown = false;
  WhenShown([&](TvrDialogForm& form) {
    shown = true;
    auto* edit = dynamic_cast<QLineEdit*>(form.ControlWidget("Edit1"));
    auto* city = dynamic_cast<QComboBox*>(form.ControlWidget("ComboBox1"));
    auto* paid = dynamic_cast<QCheckBox*>(form.ControlWidget("CheckBox1"));
    auto* button = dynamic_cast<QPushButton*>(form.ControlWidget("Button1"));
    ASSERT_TRUE(edit && city && paid && button);
    EXPECT_EQ(edit->text(), "typed");
    EXPECT_EQ(city->itemText(0), "Beijing");  // the lookup style shows the part before ';'
    EXPECT_EQ(edit->geometry(), QRect(80, 40, 121, 21));
    city->setCurrentIndex(1);
    emit city->activated(1);
    paid->click();
    const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "forms";
    std::filesystem::create_directories(dir);
    form.grab().save(QString::fromStdString((dir / "dialog-page.png").string()));
    button->click();
  });
  ASSERT_TRUE(PrepareReport(*report, pages)) << Engine().LoadErrorText;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Printed(), (std::vector<AnsiString>{"clicked 021 True"}));
}

TEST_F(DialogPageWindowTest, CancelBuildsNothing) {
  WhenShown([](TvrDialogForm& form) {
    if (auto* b = dynamic_cast<QPushButton*>(form.ControlWidget("Button2"))) b->click();
  });
  EXPECT_FALSE(PrepareReport(*report, pages));
  EXPECT_EQ(pages.Count(), 0);
}

// The designer draws each control as its widget: a picture of the page
// (<build>/objects/forms/dialog-page-designer.png) for a person to look at.
TEST_F(DialogPageWindowTest, TheDesignerDrawsTheWidgets) {
  Engine().DocMode = dmDesigning;
  TvrPage& dialog = report->Pages[0];
  TBitmap page;
  page.SetSize(dialog.DialogWidth, dialog.DialogHeight, clBtnFace);
  for (int i = 0; i < dialog.ObjectList.Count(); ++i) dialog.ObjectList[i]->Draw(page.Canvas());
  // The edit box's white face, inside its frame.
  EXPECT_EQ(page.Pixel(150, 50), clWhite);
  QImage image(reinterpret_cast<const uchar*>(page.Bits()), page.Width(), page.Height(), QImage::Format_ARGB32);
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "forms";
  std::filesystem::create_directories(dir);
  image.save(QString::fromStdString((dir / "dialog-page-designer.png").string()));
}

// A script that sets the modal result closes a shown window; without a
// screen the page is never shown and the stored values print.
TEST_F(DialogPageWindowTest, WithoutAScreenNoWindowIsShown) {
  InstallUiService(std::make_unique<TScriptedUiService>());
  bool shown = false;
  WhenShown([&](TvrDialogForm& form) {
    shown = true;
    form.reject();
  });
  ASSERT_TRUE(PrepareReport(*report, pages));
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  EXPECT_EQ(Printed(), (std::vector<AnsiString>{"typed  False"}));
}

}  // namespace
}  // namespace vr
