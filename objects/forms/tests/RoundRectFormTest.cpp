// The rounded rectangle's editor, offscreen: opened through the designer's
// editor hook by the object's ShowEditor, filled from the object, its
// gradient switch and colour swatches, OK refused with a message while a
// number field is wrong (the object left whole), the designer told around
// the change, Cancel changing nothing, and a picture for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "engine/DesignerHooks.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrRoundRectView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TvrRoundRectForm.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

// A designer that logs the change notifications and answers the
// expression chooser.
class RoundRectForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::StartObjectFormsTests();
  }
  void SetUp() override {
    designer.Expression = "[Orders.\"amount\"]";
    Engine().CurDesigner = &designer;
    auto ui = std::make_unique<TScriptedUiService>();
    asked = ui.get();
    savedUi = InstallUiService(std::move(ui));
    view.SetBounds(0, 0, 200, 60);
    view.Memo.Add("old text");
  }
  void TearDown() override {
    Engine().CurDesigner = nullptr;
    InstallUiService(std::move(savedUi));
  }
  // Runs `answer` on the editor as soon as it is up; an editor still open
  // after a few seconds is closed so that no test can hang.
  static void Answer(std::function<void(TvrRoundRectForm&)> answer) {
    vr::testing::AnswerModal(std::move(answer));
  }

  testing::TLoggingDesigner designer;
  TvrRoundRectView view;
  TScriptedUiService* asked = nullptr;
  std::unique_ptr<TUiService> savedUi;
};

TEST_F(RoundRectForm, FillsFromTheObjectAndSwitchesToGradient) {
  TvrRoundRectForm form;
  form.FillFrom(view);
  EXPECT_EQ(form.M1->toPlainText(), "old text");
  EXPECT_EQ(form.ShWidth->text(), "6");
  EXPECT_EQ(form.sCurve->text(), "10");
  EXPECT_TRUE(form.cmShadow->isChecked());
  EXPECT_FALSE(form.cbGradian->isChecked());
  EXPECT_EQ(form.ShadowColor, clGray);
  EXPECT_EQ(form.StartColor, clWhite);  // the object's no-colour fill
  // The style list: the item index is the style value.
  ASSERT_EQ(form.cbStyle->count(), kGradientStyleCount);
  EXPECT_EQ(FromQString(form.cbStyle->itemText(gsVertCenter)), Utf8ToCp936("水平 中心"));
  form.cbGradian->setChecked(true);
  EXPECT_EQ(form.ShWidth->text(), "-99");
  EXPECT_EQ(form.sCurve->text(), "0");
  EXPECT_EQ(form.cbStyle->currentIndex(), 0);
  EXPECT_FALSE(form.panGrad->isHidden());
  EXPECT_TRUE(form.panCurve->isHidden());
  form.cbGradian->setChecked(false);
  EXPECT_EQ(form.ShWidth->text(), "10");
  EXPECT_EQ(form.sCurve->text(), "10");
  // A gradient object whose style the list does not hold shows the first,
  // and filling changes nothing in the object.
  view.ShadowWidth = kRoundRectGradientMode;
  view.RoundSize = 9;
  form.FillFrom(view);
  EXPECT_TRUE(form.cbGradian->isChecked());
  EXPECT_EQ(form.cbStyle->currentIndex(), 0);
  EXPECT_EQ(view.RoundSize, 9);
}

TEST_F(RoundRectForm, SwatchesTakeTheChosenColour) {
  TvrRoundRectForm form;
  form.FillFrom(view);
  std::vector<TColor> presets;
  TColor next = clRed;
  form.ChooseColor = [&](TColor preset) -> std::optional<TColor> {
    presets.push_back(preset);
    return next;
  };
  form.bColor2->OnClick(*form.bColor2);  // tag 1: the start colour
  EXPECT_EQ(form.StartColor, clRed);
  next = clBlue;
  form.bcolor->OnClick(*form.bcolor);
  EXPECT_EQ(form.ShadowColor, clBlue);
  EXPECT_EQ(form.bcolor3->Color, clBlue);  // the end colour's swatch shows the same colour
  EXPECT_EQ(presets, (std::vector<TColor>{clGray, clGray}));  // preset with the shadow colour
  form.ChooseColor = [](TColor) -> std::optional<TColor> { return std::nullopt; };  // cancelled
  form.bcolor->OnClick(*form.bcolor);
  EXPECT_EQ(form.ShadowColor, clBlue);
}

// OK goes through the designer's undo step and change notice, and every
// field lands in the object; the expression button inserts the chooser's
// text at the cursor.
TEST_F(RoundRectForm, OkChangesTheObjectBetweenTheDesignersNotices) {
  Answer([](TvrRoundRectForm& f) {
    f.M1->setPlainText("total ");
    f.M1->moveCursor(QTextCursor::End);
    f.Button5->click();
    f.ShWidth->setText("4");
    f.sCurve->setText("12");
    f.cmShadow->setChecked(false);
    f.bOk->click();
  });
  view.ShowEditor();
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(view.Memo.Text(), "total [Orders.\"amount\"]\r\n");
  EXPECT_EQ(view.ShadowWidth, 4);
  EXPECT_EQ(view.RoundSize, 12);
  EXPECT_FALSE(view.RoundRect);
  EXPECT_EQ(view.FillColor, clWhite);
  // Gradient mode puts the style into RoundSize.
  Answer([](TvrRoundRectForm& f) {
    f.cbGradian->setChecked(true);
    f.cbStyle->setCurrentIndex(gsRectangle);
    f.bOk->click();
  });
  view.ShowEditor();
  EXPECT_TRUE(view.IsGradient());
  EXPECT_EQ(view.RoundSize, gsRectangle);
}

// A field that holds no whole number refuses OK with a message, and the
// object stays as it was until the field is put right.
TEST_F(RoundRectForm, AWrongNumberRefusesOkAndLeavesTheObjectWhole) {
  bool stillOpen = false;
  Answer([&stillOpen](TvrRoundRectForm& f) {
    f.M1->setPlainText("new text");
    f.sCurve->setText("ten");
    f.bOk->click();
    stillOpen = f.isVisible() && f.result() != QDialog::Accepted;
    f.reject();
  });
  view.ShowEditor();
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(designer.Log.empty());
  EXPECT_EQ(view.Memo.Text(), "old text\r\n");
  EXPECT_EQ(view.RoundSize, 10);
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_NE(asked->Asked[0].Text.find("ten"), AnsiString::npos);
  // The shadow width is checked as well; after the fix OK goes through.
  Answer([](TvrRoundRectForm& f) {
    f.ShWidth->setText("");
    f.accept();
    f.ShWidth->setText("3");
    f.accept();
  });
  view.ShowEditor();
  EXPECT_EQ(asked->Asked.size(), 2u);
  EXPECT_EQ(view.ShadowWidth, 3);
}

TEST_F(RoundRectForm, CancelAndProtectedObjectsChangeNothing) {
  Answer([](TvrRoundRectForm& f) {
    f.M1->setPlainText("changed");
    f.bCancel->click();
  });
  view.ShowEditor();
  view.Restrictions = vrNoModify;
  view.ShowEditor();  // not even shown (the answer below never runs)
  EXPECT_TRUE(designer.Log.empty());
  EXPECT_EQ(view.Memo.Text(), "old text\r\n");
}

// A picture of the editor in both modes.
TEST_F(RoundRectForm, PictureOfTheEditor) {
  TvrRoundRectForm form;
  view.FillColor = 0xE0FFFF;
  form.FillFrom(view);
  form.adjustSize();
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(form.grab().save(QString::fromStdString((dir / "round-rect-editor.png").string())));
  form.cbGradian->setChecked(true);
  form.cbStyle->setCurrentIndex(gsElliptic);
  EXPECT_TRUE(form.grab().save(QString::fromStdString((dir / "round-rect-editor-gradient.png").string())));
  EXPECT_FALSE(form.imgSample->pixmap().isNull());
}

}  // namespace
}  // namespace vr
