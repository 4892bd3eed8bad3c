// A report developer's round: a sample template is loaded, the script
// editor opened on one of its text objects, a script with Chinese text and
// a syntax error typed; OK shows the error with the caret on it; the error
// is mended, OK accepted, the template saved and loaded again: the script
// is there byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "designer/dialogs/DesignerEditors.h"
#include "foundation/forms/TSyntaxMemo.h"
#include "designer/tools/TvrEditorForm.h"
#include "designer/tests/CodeEditorsTestStart.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrMemoView.h"
#include "output/forms/FormPlacement.h"
#include "output/forms/TvrSpeedButton.h"

namespace vr::testing {
namespace {

class ScriptEditEndToEnd : public TDesignerFormsTest {
 protected:
  static void SetUpTestSuite() { StartCodeEditorTests(); }
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    ScratchConfig().Clear();
    Engine().CurDesigner = nullptr;  // as far as a template edited outside a designer
    file = std::filesystem::temp_directory_path() / ("vessa-script-edit-" + std::to_string(getpid()) + ".lrf");
    std::filesystem::copy_file(std::filesystem::path(VESSA_SAMPLE_REPORTS) / "orders-by-customer.lrf", file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    std::filesystem::remove(file);
    TDesignerFormsTest::TearDown();
  }
  static TvrMemoView* FirstTextObject(TvrReport& r) {
    for (int p = 0; p < r.Pages.Count(); ++p)
      for (int i = 0; i < r.Pages[p].Count(); ++i)
        if (auto* m = dynamic_cast<TvrMemoView*>(r.Pages[p].Objects()[i])) return m;
    return nullptr;
  }
  std::filesystem::path file;
};

TEST_F(ScriptEditEndToEnd, TypedScriptSurvivesSaveAndLoad) {
  ASSERT_TRUE(report->LoadFromFile(file.string()));
  TvrMemoView* memo = FirstTextObject(*report);
  ASSERT_TRUE(memo);
  const AnsiString name = memo->Name;
  const AnsiString text = memo->Memo.Text();
  ASSERT_TRUE(memo->Script.Empty());
  const AnsiString assignment = name + Sys(".Memo.Text := '客户：' + '中文文本';");

  bool errorShown = false;
  WhenShown<TvrEditorForm>([&](TvrEditorForm& f) {
    Activate(f);
    TSyntaxMemo* script = f.ScriptEditor;
    script->setFocus();
    // Over the default script: select all of it and type anew.
    Key(script, Qt::Key_Home, Qt::ControlModifier);
    Key(script, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    Type(script, "begin");
    Key(script, Qt::Key_Return);
    Type(script, "  ");
    Type(script, name.c_str());
    Type(script, ".Memo.Text := '");
    Commit(script, "客户：");
    Type(script, "' + '");
    Commit(script, "中文文本");
    Type(script, "';");
    Key(script, Qt::Key_Return);  // keeps the indentation
    Type(script, "y :=;");
    Key(script, Qt::Key_Return);
    Key(script, Qt::Key_Backspace);  // back to the indentation of "begin"
    Type(script, "end");
    EXPECT_EQ(script->GetLines().Text(), "begin\r\n  " + assignment + "\r\n  y :=;\r\nend\r\n");

    Press(f.OkBtn);
    errorShown = f.isVisible();
    EXPECT_EQ(script->MessageText(), "Line 3/7: Need an expression here");
    EXPECT_EQ(script->CaretY(), 3);
    EXPECT_EQ(script->CaretX(), 7);
    Snapshot(f, "end-to-end-error");

    Type(script, "1");  // at the caret: "y :=1;"
    EXPECT_TRUE(script->MessageText().empty());
    Key(script, Qt::Key_Return, Qt::ControlModifier);
  });
  Editor<TvrEditorId::Memo>()(memo);
  EXPECT_TRUE(errorShown);

  const TStringList expected = [&] {
    TStringList l;
    l.Add("begin");
    l.Add("  " + assignment);
    l.Add("  y :=1;");
    l.Add("end");
    return l;
  }();
  EXPECT_EQ(memo->Script, expected);
  EXPECT_EQ(memo->Memo.Text(), text);  // the untouched text keeps its bytes

  report->SaveToFile(file.string());
  TvrReport again(&root);
  TRestore<TvrReport*> current(Engine().CurReport, &again);
  ASSERT_TRUE(again.LoadFromFile(file.string()));
  auto* loaded = dynamic_cast<TvrMemoView*>(again.FindObject(name));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Script.Text(), expected.Text());
  EXPECT_EQ(loaded->Memo.Text(), text);
}

}  // namespace
}  // namespace vr::testing
