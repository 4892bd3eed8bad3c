// The barcode editor, offscreen: it shows the object's settings, writes the
// edited ones back between the designer's before- and after-change steps,
// refuses OK with a message while a field is wrong (leaving the object as it
// was), steps the zoom, asks the designer for an expression, and leaves an
// object alone that may not be modified. The open dialog is kept as
// <build>/objects/forms/barcode-editor.png for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "engine/DesignerHooks.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrBarCodeView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TvrBarCodeForm.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

class BarCodeForm : public ::testing::Test {
 protected:
  void SetUp() override {
    vr::testing::StartObjectFormsTests();
    auto scripted = std::make_unique<TScriptedUiService>();
    ui = scripted.get();
    saved = InstallUiService(std::move(scripted));
    Engine().CurDesigner = &designer;
    view.Memo.Clear();
    view.Memo.Add("ORD-1");
    view.BarType = bcCode128B;
    view.Zoom = 1.5;
    view.Rotation = 180;
  }
  void TearDown() override {
    Engine().CurDesigner = nullptr;
    InstallUiService(std::move(saved));
  }
  // Runs the object's editor and lets `edit` work on the open dialog; the
  // dialog is closed with OK (and, if it stays open, with Cancel).
  void Edit(const std::function<void(TvrBarCodeForm&)>& edit) {
    QTimer::singleShot(0, [edit] {
      auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      auto* f = static_cast<TvrBarCodeForm*>(form);
      edit(*f);
      f->bOk->click();
      if (f->isVisible()) f->bCancel->click();
    });
    view.ShowEditor();
  }

  TvrBarCodeView view;
  testing::TLoggingDesigner designer;
  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TUiService> saved;
};

TEST_F(BarCodeForm, ShowsAndWritesBackTheSettings) {
  bool seen = false;
  Edit([&](TvrBarCodeForm& f) {
    seen = true;
    EXPECT_EQ(f.windowTitle(), ToQString(Utf8ToCp936("条码编辑器")));
    EXPECT_EQ(f.M1->text(), "ORD-1");
    EXPECT_EQ(f.cbType->count(), kBarcodeTypeCount);
    EXPECT_EQ(f.cbType->currentIndex(), bcCode128B);
    EXPECT_TRUE(f.ckCheckSum->isChecked());
    EXPECT_EQ(f.eZoom->text(), "1.5");
    EXPECT_TRUE(f.RB3->isChecked());
    // The dialog as a person sees it, for a look.
    f.grab().save(QString::fromStdString(std::string(VESSA_BINARY_DIR) + "/objects/forms/barcode-editor.png"));
    f.M1->setText("4006381333931");
    f.cbType->setCurrentIndex(bcCodeEAN13);
    f.ckViewText->setChecked(false);
    f.eZoom->setText("2");
    f.RB2->setChecked(true);
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(view.Memo.Text(), "4006381333931\r\n");
  EXPECT_EQ(view.BarType, bcCodeEAN13);
  EXPECT_FALSE(view.ShowText);
  EXPECT_EQ(view.Zoom, 2.0);
  EXPECT_EQ(view.Rotation, 90.0);
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "after"}));
  EXPECT_TRUE(ui->Asked.empty());
}

TEST_F(BarCodeForm, WrongFieldsRefuseOkAndChangeNothing) {
  struct Case {
    const char* text;
    uint8_t type;
    const char* zoom;
    const char* message;  // UTF-8
  } cases[] = {
      {"ORD-2", bcCode128B, "1,5x", "'1,5x' is not a valid floating point value"},
      {"ABC", bcCodeEAN13, "1", "条码错误"},  // the text does not encode
  };
  for (const auto& k : cases) {
    ui->Asked.clear();
    designer.Log.clear();
    bool stayedOpen = false;
    Edit([&](TvrBarCodeForm& f) {
      f.M1->setText(k.text);
      f.cbType->setCurrentIndex(k.type);
      f.eZoom->setText(k.zoom);
      f.bOk->click();
      stayedOpen = f.isVisible();
    });
    EXPECT_TRUE(stayedOpen) << k.text;
    ASSERT_FALSE(ui->Asked.empty()) << k.text;
    EXPECT_EQ(Cp936ToUtf8(ui->Asked[0].Text), k.message);
    EXPECT_EQ(Cp936ToUtf8(ui->Asked[0].Caption), "错误");
    EXPECT_EQ(view.Memo.Text(), "ORD-1\r\n") << k.text;
    EXPECT_EQ(view.Zoom, 1.5);
    EXPECT_TRUE(designer.Log.empty());
  }
  // An expression is not test-drawn: the data is known only in the build.
  Edit([](TvrBarCodeForm& f) {
    f.M1->setText("[Orders.\"id\"]");
    f.cbType->setCurrentIndex(bcCodeEAN13);
  });
  EXPECT_EQ(view.Memo.Text(), "[Orders.\"id\"]\r\n");
}

TEST_F(BarCodeForm, ZoomButtonsAndExpressionButton) {
  TvrBarCodeForm f;
  struct Step {
    const char* from;
    TvrSpeedButton* TvrBarCodeForm::*button;
    const char* to;
  } steps[] = {{"1", &TvrBarCodeForm::vrSpeedButton1, "2"},
               {"1", &TvrBarCodeForm::vrSpeedButton2, "1"},
               {"1.5", &TvrBarCodeForm::vrSpeedButton2, "0.5"},
               {"3", &TvrBarCodeForm::vrSpeedButton2, "2"}};
  for (const auto& s : steps) {
    f.eZoom->setText(s.from);
    (f.*s.button)->Click();
    EXPECT_EQ(f.eZoom->text(), s.to) << s.from;
  }
  f.eZoom->setText("abc");
  f.vrSpeedButton1->Click();
  EXPECT_EQ(f.eZoom->text(), "abc");
  EXPECT_EQ(ui->Asked.size(), 1u);
  designer.Expression = "[Orders.\"id\"]";
  f.M1->OnButtonClick(f.M1);
  EXPECT_EQ(f.M1->text(), "[Orders.\"id\"]");
  designer.Expression.clear();  // Cancel keeps the text
  f.M1->OnButtonClick(f.M1);
  EXPECT_EQ(f.M1->text(), "[Orders.\"id\"]");
}

TEST_F(BarCodeForm, CancelAndRestrictedObjectsStayAsTheyWere) {
  QTimer::singleShot(0, [] {
    auto* f = static_cast<TvrBarCodeForm*>(QApplication::activeModalWidget());
    f->M1->setText("CHANGED");
    f->bCancel->click();
  });
  view.ShowEditor();
  view.Restrictions = vrNoModify;
  Edit([](TvrBarCodeForm& f) { f.M1->setText("CHANGED"); });
  EXPECT_EQ(view.Memo.Text(), "ORD-1\r\n");
  EXPECT_TRUE(designer.Log.empty());
}

}  // namespace
}  // namespace vr
