// The two chart editors, offscreen, opened through the designer's editor
// hooks by the objects' ShowEditor: each edits a copy, so Cancel keeps
// nothing; OK records the designer's undo step while the object is still as
// it was, then changes it. The batch chart's editor refuses a top-N count
// that is no number with nothing applied; the data-bound chart's editor
// offers no "3D" page while its filter is installed and shows its texts from
// the string table. A picture of each for a person to look at.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>

#include "engine/DesignerHooks.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineStart.h"
#include "engine/TOstraHackGlobals.h"
#include "engine/TOstraLocalize.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraChartView.h"
#include "objects/TvrChartView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TfOstraChartForm.h"
#include "objects/forms/TvrChartForm.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "objects/forms/tests/FormsTestStart.h"

namespace vr {
namespace {

// A designer that notes, at each notice, what the object looked like.
class ChartForms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::StartObjectFormsTests();
  }
  void SetUp() override {
    Engine().CurDesigner = &designer;
    auto ui = std::make_unique<TScriptedUiService>();
    asked = ui.get();
    savedUi = InstallUiService(std::move(ui));
  }
  void TearDown() override {
    Engine().CurDesigner = nullptr;
    InstallUiService(std::move(savedUi));
  }
  // Runs `answer` on the editor of type F as soon as it is up; an editor
  // still open after a few seconds is closed so that no test can hang.
  template <class F>
  static void Answer(std::function<void(F&)> answer) {
    vr::testing::AnswerModal(std::move(answer));
  }
  static void Snapshot(QWidget& w, const char* name) {
    const auto dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects";
    std::filesystem::create_directories(dir);
    w.grab().save(QString::fromStdString((dir / name).string()));
  }

  testing::TLoggingDesigner designer;
  TScriptedUiService* asked = nullptr;
  std::unique_ptr<TUiService> savedUi;
};

TEST_F(ChartForms, BatchChartEditorChangesTheObjectOnlyOnOk) {
  TvrChartView view;
  view.LegendObjectName = "Memo1";
  view.Options.TopCount = 5;
  designer.State = [&view] { return std::string(view.LegendObjectName) + "/" + std::to_string(view.Options.TopCount); };
  // Cancel keeps nothing.
  Answer<TvrChartForm>([](TvrChartForm& f) {
    f.E1->setText("Other");
    f.E3->setText("9");
    f.Button2->click();
  });
  view.ShowEditor();
  EXPECT_TRUE(designer.Log.empty());
  EXPECT_EQ(view.LegendObjectName, "Memo1");
  // A top-N count that is no number refuses OK; nothing is applied.
  bool stillOpen = false;
  Answer<TvrChartForm>([&stillOpen](TvrChartForm& f) {
    f.SB[cstPie]->click();
    f.E1->setText("Other");
    f.E3->setText("five");
    f.Button1->click();
    stillOpen = f.isVisible() && f.result() != QDialog::Accepted;
    f.Button2->click();
  });
  view.ShowEditor();
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(asked->Asked.size(), 1u);
  EXPECT_NE(asked->Asked[0].Text.find("five"), AnsiString::npos);
  EXPECT_EQ(view.Options.ChartType, cstLine);
  EXPECT_EQ(view.LegendObjectName, "Memo1");
  EXPECT_TRUE(designer.Log.empty());
  // OK: the undo step sees the object as it was, then every field lands.
  Answer<TvrChartForm>([](TvrChartForm& f) {
    EXPECT_TRUE(f.SB[cstLine]->isChecked());
    EXPECT_TRUE(f.RB[smsValue]->isChecked());
    EXPECT_EQ(f.E3->text(), "5");
    f.SB[cstHorizBar]->click();
    f.RB[smsLabelPercent]->click();
    f.CB[0]->setChecked(false);  // 3D
    f.CB[3]->setChecked(true);   // axes
    f.E1->setText("Customer");
    f.E2->setText("Amount");
    f.E3->setText(" 3 ");
    f.E4->setText(ToQString(Utf8ToCp936("其他")));
    Snapshot(f, "chart-view-form.png");
    f.Button1->click();
  });
  view.ShowEditor();
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before:Memo1/5", "after:Customer/3"}));
  EXPECT_EQ(view.Options.ChartType, cstHorizBar);
  EXPECT_EQ(view.Options.MarksStyle, smsLabelPercent);
  EXPECT_FALSE(view.Options.Show3D);
  EXPECT_TRUE(view.Options.ShowAxes);
  EXPECT_EQ(view.ValueObjectName, "Amount");
  EXPECT_EQ(Cp936ToUtf8(view.OthersCaption), "其他");
}

TEST_F(ChartForms, DataBoundChartEditorWorksOnACopy) {
  TOstraChartView view;
  view.SetBounds(0, 0, 300, 200);
  TChartSeries& bar = view.Chart->AddSeries(cstBar);
  bar.Title = "amount";
  for (int i = 0; i < 4; ++i) bar.Add(10 + i * 7, AnsiString("C") + IntToStr(i));
  view.SeriesSourceNames.Add("CustomerData.Amounts");
  const AnsiString before = view.Chart->SettingsText();
  designer.State = [&view] {
    return std::to_string(view.Chart->SeriesCount()) + (view.Chart->View3D ? " 3D" : " flat");
  };
  // The filter is the form's while it exists.
  Answer<TfOstraChartForm>([](TfOstraChartForm& f) {
    ASSERT_TRUE(OstraHackGlobals().ChartEditorFilterHook);
    EXPECT_FALSE(OstraHackGlobals().ChartEditorFilterHook("3D"));
    EXPECT_TRUE(OstraHackGlobals().ChartEditorFilterHook("Series"));
    EXPECT_EQ(f.Pages->count(), 2);
    for (int i = 0; i < f.Pages->count(); ++i) EXPECT_NE(f.Pages->tabText(i), "3D");
    EXPECT_EQ(FromQString(f.windowTitle()), LoadLocaleStr(4190));
    EXPECT_EQ(Cp936ToUtf8(FromQString(f.OkButton->text())), "确定");
    EXPECT_EQ(Cp936ToUtf8(FromQString(f.AddButton->text())), "添加(&A)");
    EXPECT_EQ(f.DataSourceEdit->text(), "Amounts");
    f.View3DButton->setChecked(false);
    f.NewSeriesType->setCurrentIndex(cstLine);
    f.AddButton->click();
    f.CancelButton->click();
  });
  view.ShowEditor();
  EXPECT_FALSE(OstraHackGlobals().ChartEditorFilterHook);
  EXPECT_TRUE(designer.Log.empty());
  EXPECT_EQ(view.Chart->SettingsText(), before);
  EXPECT_EQ(view.Chart->SeriesCount(), 1);

  Answer<TfOstraChartForm>([](TfOstraChartForm& f) {
    f.View3DButton->setChecked(false);
    f.NewSeriesType->setCurrentIndex(cstLine);
    f.AddButton->click();
    f.SeriesTitle->setText("trend");
    f.SeriesTitle->textEdited("trend");
    f.DataSourceEdit->setText("Totals");
    f.DataSourceEdit->textEdited("Totals");
    f.resize(720, 360);
    Snapshot(f, "chart-editor-form.png");
    f.OkButton->click();
  });
  view.ShowEditor();
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before:1 3D", "after:2 flat"}));
  ASSERT_EQ(view.Chart->SeriesCount(), 2);
  EXPECT_EQ(view.Chart->Series[1]->Title, "trend");
  EXPECT_EQ(view.SeriesSourceName(0), "CustomerData.Amounts");
  EXPECT_EQ(view.SeriesSourceName(1), "CustomerData.Totals");
}

// The commander bar: the mouse modes, 3D and Edit, and nothing to copy,
// print or save. Dragging in Depth and Rotate mode changes the edited copy's
// depth and view angles (Cancel keeps none of it); Move and Zoom move the
// panel's view only, also of a chart whose own zooming and panning are off
// (as in a chart read from a template), and change nothing of the chart;
// Normal brings the whole chart back.
TEST_F(ChartForms, CommanderBarModesEditTheCopy) {
  TOstraChartView view;
  view.SetBounds(0, 0, 300, 200);
  TChartSeries& bar = view.Chart->AddSeries(cstBar);
  for (int i = 0; i < 3; ++i) bar.Add(5 + i, AnsiString("C") + IntToStr(i));
  const AnsiString before = view.Chart->SettingsText();
  designer.State = [&view] { return std::to_string(view.Chart->Chart3DPercent); };
  Answer<TfOstraChartForm>([](TfOstraChartForm& f) {
    QStringList names;
    for (QAction* a : f.CommanderBar->actions()) names << a->objectName();
    EXPECT_EQ(names, (QStringList{"NormalButton", "RotateButton", "MoveButton", "ZoomButton", "DepthButton",
                                  "View3DButton", "EditButton"}));
    EXPECT_EQ(Cp936ToUtf8(FromQString(f.RotateButton->text())), "旋转");
    EXPECT_EQ(Cp936ToUtf8(FromQString(f.EditButton->text())), "编辑...");
    const int depth = f.Chart.Chart3DPercent;
    f.DepthButton->trigger();
    f.ChartPanel->DragBy(0, -10);  // up: deeper
    EXPECT_EQ(f.Chart.Chart3DPercent, depth + 10);
    f.ChartPanel->DragBy(0, 500);
    EXPECT_EQ(f.Chart.Chart3DPercent, 0);
    f.RotateButton->trigger();
    const int rotation = f.Chart.Rotation, elevation = f.Chart.Elevation;
    f.ChartPanel->DragBy(20, 5);
    EXPECT_EQ(f.Chart.Rotation, (rotation + 20) % 360);
    EXPECT_EQ(f.Chart.Elevation, (elevation - 5 + 360) % 360);
    f.Chart.AllowZoom = f.Chart.AllowPanning = false;
    const AnsiString settings = f.Chart.SettingsText();
    f.ZoomButton->trigger();
    f.ChartPanel->DragBy(0, -30);
    EXPECT_GT(f.ChartPanel->ViewZoom(), 1.2);
    f.MoveButton->trigger();
    f.ChartPanel->DragBy(15, 7);
    EXPECT_EQ(f.ChartPanel->ViewOffset(), QPoint(15, 7));
    EXPECT_EQ(f.Chart.SettingsText(), settings);
    f.NormalButton->trigger();
    EXPECT_EQ(f.ChartPanel->ViewZoom(), 1.0);
    EXPECT_EQ(f.ChartPanel->ViewOffset(), QPoint());
    f.ChartPanel->DragBy(50, 50);  // Normal: dragging does nothing
    EXPECT_EQ(f.Chart.Chart3DPercent, 0);
    const bool shown = !f.Pages->isHidden();
    f.EditButton->trigger();
    EXPECT_EQ(!f.Pages->isHidden(), !shown);
    f.EditButton->trigger();
    f.CancelButton->click();
  });
  view.ShowEditor();
  EXPECT_EQ(view.Chart->SettingsText(), before);

  Answer<TfOstraChartForm>([](TfOstraChartForm& f) {
    f.DepthButton->trigger();
    f.ChartPanel->DragBy(0, 100);
    f.OkButton->click();
  });
  view.ShowEditor();
  EXPECT_EQ(view.Chart->Chart3DPercent, 0);
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before:" + std::to_string(TChart().Chart3DPercent), "after:0"}));
}

}  // namespace
}  // namespace vr
