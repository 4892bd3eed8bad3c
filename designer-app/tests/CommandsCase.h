// The main window's item and connection commands on a copy of the sample
// project: the real window and libraries (MainWindowCase), the project's
// one connection ("default", the sample SQLite database) in its list, the
// questions of the commands answered from a script, and the modal dialogs
// of the libraries answered through their widgets' names once they are up.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "designer-app/tests/MainWindowCase.h"
#include "engine/TOstraLocalize.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "foundation/TOstraXMLNode2.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "foundation/tests/DrawnSourceRecord.h"

namespace vr::testing {

namespace fs = std::filesystem;

inline QString U8(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs answer on the first modal window that test accepts, looking every
// few milliseconds while the caller's modal loop runs; a window that never
// comes is a failure, and a window left open is closed, so no test waits
// on a window.
inline void WhenModal(std::function<bool(QWidget&)> test, std::function<void(QWidget&)> answer,
                      const char* what) {
  auto timer = std::make_shared<QTimer>();
  auto left = std::make_shared<int>(1000);
  const std::string name = what;
  QObject::connect(timer.get(), &QTimer::timeout, [timer, left, test, answer, name] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && test(*w)) {
      timer->stop();
      QPointer<QWidget> shown(w);
      answer(*w);
      // Whatever the answer found (a failed check returns early), the window
      // goes, so that its modal loop never holds the test.
      if (shown && shown->isVisible()) {
        if (auto* d = qobject_cast<QDialog*>(shown.data())) d->reject();
        else shown->close();
      }
      timer->disconnect();
      return;
    }
    if (--*left > 0) return;
    timer->stop();
    ADD_FAILURE() << name << " did not come up";
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else if (w) w->close();
    timer->disconnect();
  });
  timer->start(20);
}

// The modal window of that object name.
inline void WhenNamed(const char* objectName, std::function<void(QWidget&)> answer) {
  const QString wanted = QString::fromUtf8(objectName);
  WhenModal([wanted](QWidget& w) { return w.objectName() == wanted; }, std::move(answer), objectName);
}

// Answers the parameter-value dialog with the values it shows, each time it
// comes up while the object lives (opening a source that refers to a
// project parameter asks for its value).
class TParamValueAnswers {
 public:
  TParamValueAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || w->objectName() != "fWriteParamValue") return;
      if (auto* ok = w->findChild<QAbstractButton*>("Button1")) {
        ++Count;
        ok->click();
      }
    });
    timer_.start(20);
  }
  int Count = 0;

 private:
  QTimer timer_;
};

// The modal window of class F.
template <class F>
void WhenShown(std::function<void(F&)> answer, const char* what = "the dialog") {
  WhenModal([](QWidget& w) { return dynamic_cast<F*>(&w) != nullptr; },
            [answer](QWidget& w) { answer(dynamic_cast<F&>(w)); }, what);
}

template <class W>
W* Child(QWidget& parent, const char* name) {
  W* w = parent.findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// A picture of a window in the build's shots folder.
inline void Shot(QWidget& w, const std::string& name) {
  const fs::path folder = fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots";
  fs::create_directories(folder);
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString((folder / (name + ".png")).string()), "PNG")) << name;
}

inline const std::string& SampleDbString() {
  static const std::string s = std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB;
  return s;
}

class CommandsCase : public MainWindowCase {
 protected:
  void SetUp() override {
    MainWindowCase::SetUp();
    Ui = new TScriptedUiService;
    InstallUiService(std::unique_ptr<TUiService>(Ui));
  }
  void TearDown() override {
    MainWindowCase::TearDown();
    InstallUiService(std::make_unique<THeadlessUiService>());
  }

  // Copies the sample project as it is built (its file, its connection
  // list, its templates) into the work folder and opens it in the window:
  // its connection comes from the list it ships. The editor does not open
  // after a new item unless a test asks.
  TfOstraReportProForm& OpenSample() {
    const fs::path from = fs::path(VESSA_SAMPLE_PROJECT).parent_path();
    Folder = fs::path(Work()) / "Sales";
    fs::create_directories(Folder / "reports");
    fs::copy_file(VESSA_SAMPLE_PROJECT, Folder / "Sales.ldr");
    fs::copy_file(from / "Sales.localdb", Folder / "Sales.localdb");
    for (const auto& e : fs::directory_iterator(from / "reports"))
      if (e.is_regular_file()) fs::copy_file(e.path(), Folder / "reports" / e.path().filename());
    TfOstraReportProForm& w = Window();
    Globals->Settings().CanEditAfterNew = false;
    EXPECT_TRUE(w.OpenProjectFile((Folder / "Sales.ldr").string()));
    EXPECT_TRUE(List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName))))
        << "the sample's connection list lacks its connection";
    EXPECT_FALSE(w.GetModified());
    return w;
  }
  fs::path Template(const std::string& report) const { return Folder / "reports" / (report + ".lrf"); }

  // The list item of a node, selected as a click selects it: the tree node
  // of its section and folder first when the list does not show it.
  QTreeWidgetItem* Select(QTreeWidget* list, const TOstraXMLNode2* node) {
    if (QTreeWidgetItem* item = ListItem(list, node)) {
      list->setCurrentItem(item);
      return item;
    }
    const bool foldered = list == Form->DatsSourceListView || list == Form->RepListView;
    const int section = list == Form->DatsSourceListView ? kDataSourcesNodeCode
                        : list == Form->RepListView      ? kReportsNodeCode
                        : list == Form->ParamsListView   ? kParamsNodeCode
                        : list == Form->FunListView      ? kFunctionsNodeCode
                                                         : kConnectionsNodeCode;
    if (foldered && node) {
      SelectFolder(section, section == kReportsNodeCode ? kReportFolderCode : kDataSourceFolderCode,
                   node->GetAttribute("Path"));
    } else {
      Form->TreeView->setCurrentItem(Section(section));
    }
    // The list as the selected node shows it now.
    Form->TreeViewChange(Form->TreeView->currentItem());
    if (QTreeWidgetItem* item = ListItem(list, node)) {
      list->setCurrentItem(item);
      return item;
    }
    ADD_FAILURE() << "no item for the node";
    return nullptr;
  }
  static QTreeWidgetItem* ListItem(QTreeWidget* list, const TOstraXMLNode2* node) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (TfOstraReportProForm::ItemNode(list->topLevelItem(i)) == node) return list->topLevelItem(i);
    return nullptr;
  }
  QTreeWidgetItem* SelectReport(const char* name) { return Select(Form->RepListView, Form->Project().FindReportNode(name)); }
  QTreeWidgetItem* SelectSource(const char* name) {
    return Select(Form->DatsSourceListView, Form->Project().FindDataSourceNode(name));
  }
  // A new SQL source with an empty statement, designed visually.
  void AddDrawnSource(const char* name) {
    Form->Project().AddDataSourceNode(DrawnSourceRecord(name));
  }

  // The section node of a tree code, and a folder path below it made as
  // the project tree makes folders (the deepest one selected).
  QTreeWidgetItem* Section(int code) {
    QTreeWidgetItem* n = Form->SectionNode(code);
    if (!n) ADD_FAILURE() << "no section " << code;
    return n;
  }
  QTreeWidgetItem* SelectFolder(int sectionCode, int folderCode, const std::string& path) {
    QTreeWidgetItem* node = Section(sectionCode);
    size_t from = 0;
    while (!path.empty() && from <= path.size()) {
      size_t dot = path.find('.', from);
      if (dot == std::string::npos) dot = path.size();
      const QString part = QString::fromStdString(path.substr(from, dot - from));
      from = dot + 1;
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == part) next = node->child(i);
      if (!next) {
        next = new QTreeWidgetItem(node, QStringList(part));
        next->setData(0, kTreeNodeCodeRole, folderCode);
      }
      node = next;
    }
    Form->TreeView->setCurrentItem(node);
    return node;
  }

  void Answer(int button) { Ui->Answers.push_back({button, {}}); }
  bool Asked(int textId) const {
    for (const TUiQuestion& q : Ui->Asked)
      if (q.Text == LoadLocaleStr(textId)) return true;
    return false;
  }

  TScriptedUiService* Ui = nullptr;  // owned by the context
  fs::path Folder;
};

}  // namespace vr::testing
