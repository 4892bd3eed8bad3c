// The options dialog over the settings: each control shows its own setting
// as it is (no inversion) and stores it back, the case choice by its
// index, and a row limit that is not a number stores 0.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>

#include "designer-app/TOstraVessaDesignerGlobals.h"
#include "designer-app/TOstra_OptionsForm.h"
#include "platform/ui/tests/TestApplication.h"

using namespace vr;

namespace {

void EnsureApp() {
  vr::testing::EnsureTestApplication("options-form-tests");
}

// Pairs a check box's object name with a pointer to the bool member it should edit, so one loop
// can read or write any of the settings as s.*Setting.
struct TBoxCase {
  const char* Control;
  bool TOstraVessaDesignerGlobals::*Setting;
};

}  // namespace

TEST(OptionsForm, EachCheckBoxShowsAndStoresItsOwnSetting) {
  EnsureApp();
  const TBoxCase cases[] = {
      {"CB3", &TOstraVessaDesignerGlobals::MainFormParams},
      {"CB4", &TOstraVessaDesignerGlobals::CanEditAfterNew},
      {"CB5", &TOstraVessaDesignerGlobals::LinkDataBase},
      {"CB7", &TOstraVessaDesignerGlobals::LoadProjectFile},
      {"CB8", &TOstraVessaDesignerGlobals::SQL_DesignFormParams},
      {"Cb9", &TOstraVessaDesignerGlobals::SQL_Use_AS},
      {"CB10", &TOstraVessaDesignerGlobals::SQL_CanUseBCD},
      {"CB15", &TOstraVessaDesignerGlobals::SQL_NoneDataBaseName},
      {"CB11", &TOstraVessaDesignerGlobals::SQL_ParentForm},
      {"CB12", &TOstraVessaDesignerGlobals::Designer_ParentForm},
  };
  for (const TBoxCase& c : cases) {
    SCOPED_TRACE(c.Control);
    for (bool value : {false, true}) {
      // Every other setting the opposite way, so a crossed wire shows.
      TOstraVessaDesignerGlobals s;
      for (const TBoxCase& other : cases) s.*other.Setting = !value;
      s.*c.Setting = value;
      TOstra_OptionsForm form;
      form.FillOptions(s);
      auto* box = form.findChild<QCheckBox*>(c.Control);
      ASSERT_TRUE(box);
      EXPECT_EQ(box->isChecked(), value);
      // Flipping the box brings the tested setting to the value the others already hold, so after
      // the store the whole table reads !value. With value true, the others start false, the box
      // shows true, and unticking it must store false here and leave the others false.
      box->setChecked(!value);
      TOstraVessaDesignerGlobals stored = s;
      form.StoreOptions(stored);
      EXPECT_EQ(stored.*c.Setting, !value);
      for (const TBoxCase& other : cases)
        if (other.Setting != c.Setting) EXPECT_EQ(stored.*other.Setting, !value) << other.Control;
    }
  }
}

TEST(OptionsForm, RowLimitAndCaseChoice) {
  EnsureApp();
  struct {
    // The whole text has to be a number once the outer blanks are gone: " 25 " stores 25, but
    // "12x" stores 0 rather than 12. A negative limit is stored as typed.
    const char* Text;
    int Stored;
  } rows[] = {{"abc", 0}, {"250", 250}, {" 25 ", 25}, {"", 0}, {"12x", 0}, {"-3", -3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Text);
    TOstraVessaDesignerGlobals s;
    // 99 differs from every expected result, so a StoreOptions that left the limit untouched would
    // fail in each row, including those that expect 0.
    s.SQL_Data_MaxLine = 99;
    TOstra_OptionsForm form;
    form.FillOptions(s);
    EXPECT_EQ(form.Ed1->text(), "99");
    form.Ed1->setText(r.Text);
    form.StoreOptions(s);
    EXPECT_EQ(s.SQL_Data_MaxLine, r.Stored);
  }
  TOstraVessaDesignerGlobals s;
  TOstra_OptionsForm form;
  EXPECT_EQ(form.PageControl1->count(), 3);
  EXPECT_EQ(form.Com1->count(), 3);
  EXPECT_EQ(form.Com1->currentIndex(), 0);
  // The setting is the list index itself: 2 selects the third entry, and choosing index 1
  // afterwards must store 1. Starting from 0, both directions have to move the value for the
  // checks to pass.
  s.SQL_Case_Type = 2;
  form.FillOptions(s);
  EXPECT_EQ(form.Com1->currentText(), QString::fromUtf8("全部小写"));
  form.Com1->setCurrentIndex(1);
  form.StoreOptions(s);
  EXPECT_EQ(s.SQL_Case_Type, 1);
  // A picture of each page for whoever looks (VESSA_DESIGNER_SNAPSHOTS).
  if (const char* folder = std::getenv("VESSA_DESIGNER_SNAPSHOTS"))
    for (int i = 0; i < form.PageControl1->count(); ++i) {
      form.PageControl1->setCurrentIndex(i);
      form.adjustSize();
      form.grab().save(QString("%1/options-%2.png").arg(folder).arg(i));
    }
}
