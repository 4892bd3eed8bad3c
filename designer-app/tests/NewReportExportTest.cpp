// The new-report dialog through the design library's export, as the
// designer program calls it: the real library loaded beside the real main
// window over a project on disk; the dialog answered through its widgets'
// names (its classes stay inside the library). A new report's template is
// written and read back by the engine; editing writes none; Cancel answers
// false.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "designer-app/tests/DesignerCase.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"

using namespace vr;
using vr::testing::TDesignerCase;
namespace fs = std::filesystem;

namespace {

class NewReportExport : public ::testing::Test {
 protected:
  void SetUp() override { Case.EnterProcess(false); }
  void TearDown() override { TDesignerCase::LeaveProcess(); }
  TDesignerCase Case;
};

// Fills the library's dialog once it is up and presses the named button.
void Answer(const char* name, const char* description, const char* button, QString* caption = nullptr,
            bool* nameReadOnly = nullptr) {
  QTimer::singleShot(0, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != "fNewReport") {
      ADD_FAILURE() << "the new-report dialog is not up";
      return;
    }
    if (caption) *caption = dialog->windowTitle();
    auto* reportname = dialog->findChild<QLineEdit*>("reportname");
    if (nameReadOnly) *nameReadOnly = reportname->isReadOnly();
    if (name) reportname->setText(name);
    if (description) dialog->findChild<QLineEdit*>("reportdesc")->setText(QString::fromUtf8(description));
    dialog->findChild<QPushButton*>(button)->click();
  });
}

TEST_F(NewReportExport, TheExportCreatesAndEditsAReportOfTheOpenProject) {
  TVessaFormVarGlobals globals;
  TVessaDllLoader loader(Case.Folder.string());
  auto form = std::make_unique<TfOstraReportProForm>(loader, globals);
  ASSERT_TRUE(form->LibrariesLoaded);
  const AnsiString project = TProjectDocument::CreateProjectFiles((Case.Root / "work").string(), "demo", "demo");
  form->Project().CurrProjectName = project;
  form->Project().OpenProject();
  const fs::path reports = Case.Root / "work" / "demo" / "reports";

  TXmlReportInfo info;
  InitReportInfo(info);
  QString caption;
  Answer("Monthly", "月报", "BitBtn1", &caption);
  ASSERT_TRUE(loader.ShowNewReportForm(&info));
  EXPECT_EQ(caption, QString::fromUtf8("新建报表"));
  EXPECT_EQ(info.Name, "Monthly");
  TvrReport back;
  ASSERT_TRUE(back.LoadFromFile((reports / "Monthly.lrf").string()));
  EXPECT_EQ(back.Pages.Count(), 1);
  EXPECT_EQ(back.ReportName, "Monthly");
  EXPECT_EQ(Cp936ToUtf8(back.ReportComment), "月报");

  // Editing: the caller has written the record; no template is written.
  form->Project().AddReportNode(info);
  fs::remove(reports / "Monthly.lrf");
  bool readOnly = false;
  Answer(nullptr, "月报（修改）", "BitBtn1", &caption, &readOnly);
  ASSERT_TRUE(loader.ShowNewReportForm(&info));
  EXPECT_EQ(caption, QString::fromUtf8("修改报表"));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(Cp936ToUtf8(info.DisplayName), "月报（修改）");
  EXPECT_FALSE(fs::exists(reports / "Monthly.lrf"));

  TXmlReportInfo other;
  InitReportInfo(other);
  Answer("Other", "x", "BitBtn2");
  EXPECT_FALSE(loader.ShowNewReportForm(&other));
  EXPECT_TRUE(other.Name.empty());
  EXPECT_FALSE(fs::exists(reports / "Other.lrf"));
  form.reset();
  loader.FreeAll();
}

}  // namespace
