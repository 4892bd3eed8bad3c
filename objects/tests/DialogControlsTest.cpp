// The controls of dialog pages without a window: their records through a
// real template (the combo box's style gate by record format among them),
// their script names, the button's modal result, the label's sizing, the
// combo box's lookup style and keys, the XML report form, clicks at design
// and at build time, a click script that does not compile, and a build
// that reads the controls' stored values where no screen shows the page.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrDialogControls.h"
#include "platform/rtl/Streams.h"

namespace vr {
namespace {

class DialogControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InstallObjectKinds(); }
  void SetUp() override {
    testing::StartBuildEngine();
    Engine().ReportErrorHook = [this](const AnsiString&, const AnsiString& message, const AnsiString&, int) {
      errors.push_back(message);
    };
  }
  testing::TEngineGuard guard;
  std::vector<AnsiString> errors;
  TDataModule root;
};

template <class T>
T* Put(TvrPage& page, const AnsiString& name) {
  auto owned = std::make_unique<T>();
  owned->Name = name;
  return page.AddObject(std::move(owned));
}

// A report with a dialog page of one control of each kind and a report
// page that prints what the controls hold.
std::unique_ptr<TvrReport> DialogReport(TComponent* owner) {
  auto r = std::make_unique<TvrReport>(owner);
  r->ShowProgress = false;
  TvrPage& dialog = r->Pages.Add();
  dialog.PageType = ptDialogPage;
  Put<TvrLabelControl>(dialog, "Label1")->SetPropertyValue("Caption", Variant("Customer"));
  auto* edit = Put<TvrEditControl>(dialog, "Edit1");
  edit->SetPropertyValue("Text", Variant("stored"));
  edit->SetPropertyValue("Color", Variant(static_cast<int>(clYellow)));
  edit->SetPropertyValue("Font.Name", Variant("Arial"));
  edit->SetPropertyValue("Enabled", Variant(false));
  Put<TvrMemoControl>(dialog, "Memo1")->SetPropertyValue("Text", Variant("one\r\ntwo"));
  Put<TvrButtonControl>(dialog, "Button1")->SetPropertyValue("ModalResult", Variant(1));
  Put<TvrCheckBoxControl>(dialog, "CheckBox1")->SetPropertyValue("Checked", Variant(true));
  Put<TvrRadioButtonControl>(dialog, "RadioButton1")->SetPropertyValue("Alignment", Variant(1));
  auto* list = Put<TvrListBoxControl>(dialog, "ListBox1");
  list->Control().Items.SetText("a\r\nb\r\nc");
  list->SetPropertyValue("ItemIndex", Variant(2));
  auto* combo = Put<TvrComboBoxControl>(dialog, "ComboBox1");
  combo->Control().Items.SetText("Beijing;010\r\nShanghai;021");
  combo->SetPropertyValue("Style", Variant(static_cast<int>(csLookup)));
  combo->SetPropertyValue("ItemIndex", Variant(1));
  auto* date = Put<TvrDateEditControl>(dialog, "DateEdit1");
  date->SetPropertyValue("Date", Variant::FromDateTime(45000.75));
  date->SetPropertyValue("DateFormat", Variant(1));
  testing::AddTitleText(*r,
                        "[Edit1.Text] [ComboBox1.Text] [ListBox1.ItemIndex] [CheckBox1.Checked] [Memo1.Lines.Count]");
  return r;
}

template <class T>
T* Find(TvrReport& r, const AnsiString& name) {
  return dynamic_cast<T*>(r.FindObject(name));
}

TEST_F(DialogControlsTest, EveryKindKeepsItsSettingsThroughATemplate) {
  auto written = DialogReport(&root);
  TMemoryStream s;
  written->SaveToStream(s);
  TvrReport r(&root);
  s.SetPosition(0);
  ASSERT_TRUE(r.LoadFromStream(s));
  auto* edit = Find<TvrEditControl>(r, "Edit1");
  auto* memo = Find<TvrMemoControl>(r, "Memo1");
  auto* button = Find<TvrButtonControl>(r, "Button1");
  auto* check = Find<TvrCheckBoxControl>(r, "CheckBox1");
  auto* radio = Find<TvrRadioButtonControl>(r, "RadioButton1");
  auto* list = Find<TvrListBoxControl>(r, "ListBox1");
  auto* combo = Find<TvrComboBoxControl>(r, "ComboBox1");
  auto* date = Find<TvrDateEditControl>(r, "DateEdit1");
  auto* label = Find<TvrLabelControl>(r, "Label1");
  ASSERT_TRUE(edit && memo && button && check && radio && list && combo && date && label);
  EXPECT_EQ(label->GetPropertyValue("Caption").AsString(), "Customer");
  EXPECT_EQ(edit->GetPropertyValue("Text").AsString(), "stored");
  EXPECT_EQ(edit->GetPropertyValue("Color").AsInteger(), static_cast<int>(clYellow));
  EXPECT_EQ(edit->GetPropertyValue("Font.Name").AsString(), "Arial");
  EXPECT_FALSE(edit->GetPropertyValue("Enabled").AsBoolean());
  EXPECT_EQ(memo->GetPropertyValue("Lines.Count").AsInteger(), 2);
  EXPECT_EQ(button->GetPropertyValue("ModalResult").AsInteger(), 1);
  EXPECT_TRUE(button->GetPropertyValue("Default").AsBoolean());
  EXPECT_TRUE(check->GetPropertyValue("Checked").AsBoolean());
  EXPECT_EQ(radio->GetPropertyValue("Alignment").AsInteger(), 1);
  EXPECT_EQ(list->GetPropertyValue("Items.Count").AsInteger(), 3);
  EXPECT_EQ(combo->GetPropertyValue("Style").AsInteger(), csLookup);
  EXPECT_EQ(combo->GetPropertyValue("Items.Count").AsInteger(), 2);
  EXPECT_EQ(date->GetPropertyValue("DateFormat").AsInteger(), 1);
  // The combo box writes format value 21.
  EXPECT_EQ(combo->RecordFormat * 10 + combo->RecordSubFormat, 21);
}

// The combo box's style byte by the record's format value: from 21 the
// style itself, from 11 to 20 the old numbering (a byte above 0 is one
// more), up to 10 no byte and style 0.
TEST_F(DialogControlsTest, ComboBoxStyleByRecordFormat) {
  struct Case {
    int format;
    uint8_t stored;
    uint8_t style;
  } cases[] = {{21, 2, csDropDownList}, {21, 3, csLookup}, {21, 0, csDropDown}, {20, 1, csDropDownList},
               {20, 2, csLookup},       {11, 0, csDropDown}, {10, 2, csDropDown}, {0, 3, csDropDown}};
  for (const Case& c : cases)
    EXPECT_EQ(TvrComboBoxControl::StyleOfRecord(c.format, c.stored), c.style) << c.format << " " << int(c.stored);
  // A record of format 20 (written here by a list box, whose record is the
  // combo box's without the style byte) with style byte 2 loads as csLookup.
  Engine().StreamVersion = kCurrentStreamVersion;
  TvrListBoxControl old;
  old.Control().Items.SetText("x");
  TMemoryStream s;
  old.SaveToStream(s);
  WriteByte(s, 2);
  s.SetPosition(0);
  TvrComboBoxControl combo;
  combo.LoadFromStream(s);
  EXPECT_EQ(combo.RecordFormat * 10 + combo.RecordSubFormat, 20);
  EXPECT_EQ(combo.GetPropertyValue("Style").AsInteger(), csLookup);
  EXPECT_EQ(s.Position(), s.Size());
}

TEST_F(DialogControlsTest, ButtonModalResultMakesItDefaultOrCancel) {
  TvrButtonControl b;
  struct Case {
    int result;
    bool cancel, isDefault;
  } cases[] = {{2, true, false}, {1, false, true}, {0, false, false}};
  for (const Case& c : cases) {
    b.SetPropertyValue("ModalResult", Variant(c.result));
    EXPECT_EQ(b.GetPropertyValue("Cancel").AsBoolean(), c.cancel) << c.result;
    EXPECT_EQ(b.GetPropertyValue("Default").AsBoolean(), c.isDefault) << c.result;
  }
}

TEST_F(DialogControlsTest, AnAutoSizedLabelKeepsTheSizeOfItsCaption) {
  TvrLabelControl label;
  label.SetPropertyValue("Caption", Variant("A longer caption"));
  label.SetBounds(0, 0, 400, 90);
  testing::TRecordingCanvas canvas;
  label.Draw(canvas);
  EXPECT_LT(label.Width, 400);
  EXPECT_GT(label.Width, 20);
  EXPECT_LT(label.Height, 40);
  label.SetPropertyValue("AutoSize", Variant(false));
  label.SetBounds(0, 0, 400, 90);
  label.Draw(canvas);
  EXPECT_EQ(label.Width, 400);
  EXPECT_EQ(label.Control().Width, 400);
  EXPECT_EQ(label.Control().Height, 90);
}

TEST_F(DialogControlsTest, ComboBoxLookupStyleAndKeys) {
  TvrComboBoxControl combo;
  combo.Control().Items.SetText("Beijing;010\r\nPlain\r\nPadded; 0755 \t");
  combo.SetPropertyValue("Style", Variant(static_cast<int>(csLookup)));
  EXPECT_EQ(combo.Control().ItemDisplayText(0), "Beijing");
  EXPECT_EQ(combo.Control().ItemDisplayText(1), "Plain");
  const std::pair<int, const char*> values[] = {{0, "010"}, {1, "Plain"}, {2, "0755"}};
  for (const auto& [index, text] : values) {
    combo.SetPropertyValue("ItemIndex", Variant(index));
    EXPECT_EQ(combo.GetPropertyValue("Text").AsString(), text);
  }
  // Delete and Backspace clear a drop-down list's choice; in the other
  // styles the keys are the control's own.
  combo.SetPropertyValue("Style", Variant(static_cast<int>(csDropDownList)));
  EXPECT_TRUE(combo.Control().KeyDown(kKeyDelete));
  EXPECT_EQ(combo.GetPropertyValue("ItemIndex").AsInteger(), -1);
  combo.SetPropertyValue("ItemIndex", Variant(1));
  EXPECT_TRUE(combo.Control().KeyDown(kKeyBack));
  EXPECT_EQ(combo.GetPropertyValue("ItemIndex").AsInteger(), -1);
  combo.SetPropertyValue("Style", Variant(static_cast<int>(csDropDown)));
  combo.SetPropertyValue("ItemIndex", Variant(1));
  EXPECT_FALSE(combo.Control().KeyDown(kKeyDelete));
  EXPECT_EQ(combo.GetPropertyValue("ItemIndex").AsInteger(), 1);
  // The items' string-list methods.
  combo.CallMethod("ITEMS.ADD", Variant("More"), {}, {});
  EXPECT_EQ(combo.GetPropertyValue("Items.Count").AsInteger(), 4);
}

TEST_F(DialogControlsTest, XmlFormWritesEnabledOnlyForADisabledControl) {
  auto lr3 = [](TvrStdControl& c) {
    TMemoryStream s;
    c.SaveToLr3(s);
    AnsiString text(static_cast<size_t>(s.Size()), '\0');
    s.SetPosition(0);
    s.ReadBuffer(text.data(), text.size());
    return text;
  };
  TvrEditControl edit;
  edit.Name = "Edit1";
  EXPECT_EQ(lr3(edit).find("Enabled="), AnsiString::npos);
  edit.SetPropertyValue("Enabled", Variant(false));
  const AnsiString x = lr3(edit);
  EXPECT_NE(x.find(" Enabled=\"False\""), AnsiString::npos) << x;
  EXPECT_NE(x.find(" Text=\"Edit\""), AnsiString::npos) << x;
  EXPECT_NE(x.find(" Font.Height=\"-11\""), AnsiString::npos) << x;
}

// Clicks run the object's script only while a report is built, with the
// object as the current view; a script that does not compile runs nothing
// and its errors are reported.
TEST_F(DialogControlsTest, ClicksRunTheScriptOnlyDuringABuildAndNeverAFailedCompile) {
  TvrReport report(&root);
  Engine().CurReport = &report;
  TvrPage& dialog = report.Pages.Add();
  dialog.PageType = ptDialogPage;
  auto* edit = Put<TvrEditControl>(dialog, "Edit1");
  auto* button = Put<TvrButtonControl>(dialog, "Button1");
  button->Script.Add("begin Edit1.Text := 'clicked' end");
  Engine().DocMode = dmDesigning;
  button->Control().Click();
  EXPECT_EQ(edit->GetPropertyValue("Text").AsString(), "Edit");
  Engine().DocMode = dmPrinting;
  button->Control().Click();
  EXPECT_EQ(edit->GetPropertyValue("Text").AsString(), "clicked");
  EXPECT_EQ(Engine().CurView, button);
  // The first statement compiles, the second does not: nothing runs.
  button->Script.SetText("begin Edit1.Text := 'half'; Edit1.Text := end");
  button->Control().Click();
  EXPECT_EQ(edit->GetPropertyValue("Text").AsString(), "clicked");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Button1"), AnsiString::npos) << errors[0];
  // SETFOCUS on a label does nothing (it takes no focus).
  TvrLabelControl label;
  EXPECT_NO_THROW(label.CallMethod("SETFOCUS", {}, {}, {}));
}

// Without a screen the dialog page is never shown: the build reads the
// values the controls were stored with, after the page's script ran.
TEST_F(DialogControlsTest, AHeadlessBuildReadsTheStoredValues) {
  auto written = DialogReport(&root);
  TMemoryStream s;
  written->SaveToStream(s);
  written.reset();
  TvrReport r(&root);
  s.SetPosition(0);
  ASSERT_TRUE(r.LoadFromStream(s));
  r.ShowProgress = false;
  // The list's and the combo box's choices are not part of their records.
  r.Pages[0].Script.Add("begin CheckBox1.Checked := False; ComboBox1.ItemIndex := 1 end");
  TvrEMFPages pages;
  ASSERT_TRUE(PrepareReport(r, pages)) << Engine().LoadErrorText;
  std::vector<AnsiString> texts;
  testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
    if (dynamic_cast<TvrMemoView*>(&v)) texts.push_back(testing::PrintedText(v));
  });
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "stored 021 -1 False 2");
}

}  // namespace
}  // namespace vr
