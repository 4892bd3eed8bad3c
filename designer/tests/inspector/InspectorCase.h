// What the inspector's tests share: a real report with a page of two text
// objects, and an inspector filled from their property records as the
// designer window fills it (one row per listed record, the value the
// object reads, sizes shown as whole pixels), whose OnModify writes the
// typed value back into the object and refills, as the designer does.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "designer/tools/TInspForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/tests/ScopedScriptedUi.h"

namespace vr::testing {

class TInspectorCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }

  void SetUp() override {
    asked = ui_.emplace().Asked();
    report = std::make_unique<TvrReport>(&root);
    Engine().CurReport = report.get();
    page = &report->Pages.Add();
    memo1 = AddMemo("Memo1");
    memo2 = AddMemo("Memo2");
    insp = std::make_unique<TInspForm>();
    insp->OnModify = [this](int index) {
      ++modifies;
      const AnsiString name = insp->Props[index];
      const Variant value = insp->GetPropValue(index);  // may raise: nothing is applied then
      seen.push_back(name + "=" + value.AsString());
      current->SetPropertyValue(name, value);
      Fill(*current);
    };
    insp->resize(220, 400);
    insp->show();
    QApplication::processEvents();
  }

  void TearDown() override {
    insp.reset();
    report.reset();
    ui_.reset();
  }

  TvrMemoView* AddMemo(const char* name) {
    auto* m = page->AddObject(std::make_unique<TvrMemoView>());
    m->SetPropertyValue("Name", Variant(name));
    return m;
  }

  // The designer's refill for one selected object.
  void Fill(TvrView& view) {
    current = &view;
    insp->ClearProperties();
    view.ClearProperties();
    view.ListProperties();
    for (const auto& rec : view.PropList) {
      if (rec->PropType == ptNone) continue;
      uint16_t type = rec->PropType;
      if ((type & ptPixels) && !(type & (ptInteger | ptFloat))) type |= ptInteger;
      Variant value = view.GetPropertyValue(rec->Name);
      if ((type & ptEditor) && value.IsNullOrEmpty()) value = Variant("(" + rec->Name + ")");
      insp->AddProperty(rec->Name, value, rec->ReadOnly, rec->Editor, rec->EnumValues, rec->EnumNames.get(), type);
    }
    insp->CurrentObject = &view;
    insp->ObjectName = view.Name;
    insp->ItemsChanged();
  }

  int Row(const char* name) const { return insp->Props.IndexOf(name); }
  AnsiString Shown(const char* name) const { return insp->Prop(Row(name)).Text; }
  void Select(const char* name) {
    ASSERT_GE(Row(name), 0) << name;
    insp->SetItemIndex(Row(name));
  }

  TDataModule root;
  std::unique_ptr<TvrReport> report;
  TvrPage* page = nullptr;
  TvrMemoView* memo1 = nullptr;
  TvrMemoView* memo2 = nullptr;
  TvrView* current = nullptr;
  std::unique_ptr<TInspForm> insp;
  int modifies = 0;
  std::vector<AnsiString> seen;  // "Name=value" of each OnModify, as the designer read it
  TScriptedUiService* asked = nullptr;  // the error display's messages

 private:
  std::optional<TScopedScriptedUi> ui_;
};

}  // namespace vr::testing
