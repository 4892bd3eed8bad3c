// The main window driven as a developer drives it, through its menus, its
// real dialogs and drops on its tree: a new project from the new-project
// dialog, the sample project opened from the File menu's file dialog, a
// folder made and a report dragged into it, the project saved and closed,
// then reopened from the recent projects with the report in its folder.
// Pictures of each step go to <build>/designer-app/snapshots.
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDropEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <filesystem>

#include "designer-app/TfNewProject.h"
#include "designer-app/tests/MainWindowCase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

using namespace vr;
using namespace vr::testing;
namespace fs = std::filesystem;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class MainWindowEndToEnd : public MainWindowCase {
 protected:
  void SetUp() override {
    MainWindowCase::SetUp();
    Ui = new TScriptedUiService;
    Previous = InstallUiService(std::unique_ptr<TUiService>(Ui));
    Shots = fs::path(VESSA_BINARY_DIR) / "designer-app" / "snapshots";
    fs::create_directories(Shots);
  }
  void TearDown() override {
    MainWindowCase::TearDown();
    InstallUiService(std::move(Previous));
  }
  void Shot(QWidget& w, const char* name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QString::fromStdString((Shots / name).string())));
  }
  QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
      if (node->child(i)->text(0) == text) return node->child(i);
    return nullptr;
  }
  void DropOnTree(QTreeWidget* list, int row, QTreeWidgetItem* target) {
    TfOstraReportProForm& w = Window();
    QMimeData data;
    data.setData(kListItemMimeType, QByteArray::number(reinterpret_cast<quintptr>(&w), 16) + ' ' +
                                        QByteArray::number(list->property("Tag").toInt()) + ' ' +
                                        QByteArray::number(row));
    const QPoint at = w.TreeView->visualItemRect(target).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.TreeView->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.TreeView->viewport(), &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.TreeView->viewport(), &drop);
    ASSERT_TRUE(drop.isAccepted());
  }

  TScriptedUiService* Ui = nullptr;
  std::unique_ptr<TUiService> Previous;
  fs::path Shots;
};

}  // namespace

TEST_F(MainWindowEndToEnd, NewProjectThenSampleFolderDragSaveCloseAndReopenFromRecent) {
  // The sample project, copied where this test may change it.
  const fs::path sampleFolder = fs::path(Work()) / "sales";
  fs::create_directories(sampleFolder / "reports");
  fs::copy_file(VESSA_SAMPLE_PROJECT, sampleFolder / "Sales.ldr");
  for (const auto& e : fs::directory_iterator(fs::path(VESSA_SAMPLE_PROJECT).parent_path() / "reports"))
    fs::copy_file(e.path(), sampleFolder / "reports" / e.path().filename());
  const std::string sample = (sampleFolder / "Sales.ldr").string();

  TfOstraReportProForm& w = Window();
  w.show();
  Shot(w, "main-no-project.png");
  EXPECT_EQ(w.windowTitle(), ToQString("[" + w.CaptionTitle() + "]"));

  // 1. A new project through the dialog; the folder from its browser.
  // A folder browser gives the folder without a trailing delimiter.
  Ui->Answers.push_back({IDOK, (Case.Root / "work").string()});
  QTimer::singleShot(0, &w, [this] {
    auto* dialog = dynamic_cast<TfNewProject*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialog->Edit1->setText("demo");
    dialog->Button1->click();
    dialog->Edit3->setText(U("演示项目"));
    Shot(*dialog, "new-project-dialog.png");
    dialog->OkButton->click();
  });
  w.NewProjectAction->trigger();
  ASSERT_TRUE(fs::is_regular_file(Work() + "demo/demo.ldr"));
  EXPECT_TRUE(fs::is_regular_file(Work() + "demo/demo.localdb"));
  EXPECT_TRUE(fs::is_directory(Work() + "demo/reports/datastructure"));
  EXPECT_TRUE(w.GetModified());
  Shot(w, "main-new-project.png");

  // 2. The sample from the File menu: the new project is saved first.
  Ui->Answers.push_back({IDYES, {}});
  bool dialogSeen = false;
  QTimer::singleShot(0, &w, [&] {
    auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_TRUE(dialog);
    dialogSeen = true;
    EXPECT_EQ(dialog->nameFilters().front(), "RewportPro Files (*.ldr)");
    dialog->setDirectory(QString::fromStdString(sampleFolder.string()));
    dialog->selectFile(QString::fromStdString(sample));
    Shot(*dialog, "open-project-dialog.png");
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept
  });
  w.OpenProjectAction->trigger();
  ASSERT_TRUE(dialogSeen);
  ASSERT_EQ(w.Project().CurrProjectName, sample);
  EXPECT_EQ(w.RecentProjects().front(), sample);
  ASSERT_FALSE(Ui->Asked.empty());
  EXPECT_EQ(Ui->Asked.back().Text, LoadLocaleStr(kSaveProjectQuestionText));
  EXPECT_FALSE(w.GetModified());

  // 3. A folder in the report section, and a report dragged into it.
  QTreeWidgetItem* reports = w.SectionNode(kReportsNodeCode);
  ASSERT_TRUE(reports);
  w.TreeView->setCurrentItem(reports);
  Ui->Answers.push_back({IDOK, Utf8ToCp936("月报")});
  w.NewTreeDirAction->trigger();
  QTreeWidgetItem* folder = Child(reports, U("月报"));
  ASSERT_TRUE(folder);
  w.TreeView->setCurrentItem(reports);
  int row = -1;
  for (int i = 0; i < w.RepListView->topLevelItemCount(); ++i)
    if (w.RepListView->topLevelItem(i)->text(1) == "OrdersByCustomer") row = i;
  ASSERT_GE(row, 0);
  w.RepListView->setCurrentItem(w.RepListView->topLevelItem(row));
  Shot(w, "main-before-drag.png");
  DropOnTree(w.RepListView, row, folder);
  EXPECT_EQ(w.RepListView->topLevelItemCount(), 2);
  EXPECT_TRUE(w.GetModified());
  w.TreeView->setCurrentItem(folder);
  Shot(w, "main-report-in-folder.png");

  // 4. Saved and closed.
  w.SaveProjectAction->trigger();
  EXPECT_FALSE(w.GetModified());
  w.CloseProjectAction->trigger();
  EXPECT_FALSE(w.Project().XmlParser);
  EXPECT_EQ(w.TreeView->topLevelItemCount(), 0);
  EXPECT_EQ(w.CurrentPage(), "ProjectNote");
  Shot(w, "main-closed.png");

  // 5. Reopened from the recent projects: the report is in its folder.
  QMenu* recent = w.ReOpenProjectAction->menu();
  ASSERT_FALSE(recent->actions().isEmpty());
  EXPECT_EQ(recent->actions().front()->text(), "&1 " + QString::fromStdString(sample));
  recent->actions().front()->trigger();
  QCoreApplication::processEvents();
  ASSERT_EQ(w.Project().CurrProjectName, sample);
  folder = Child(w.SectionNode(kReportsNodeCode), U("月报"));
  ASSERT_TRUE(folder);
  w.TreeView->setCurrentItem(folder);
  ASSERT_EQ(w.RepListView->topLevelItemCount(), 1);
  EXPECT_EQ(w.RepListView->topLevelItem(0)->text(1), "OrdersByCustomer");
  EXPECT_EQ(w.windowTitle(), ToQString("[" + w.CaptionTitle() + "]" + sample));
  Shot(w, "main-reopened.png");
}
