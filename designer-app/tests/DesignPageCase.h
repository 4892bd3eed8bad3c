// The report designer embedded in the main window's design page, over a
// copy of the sample project, as a developer meets it: the design host's
// own data module CustomerData holds the report's data sets, the designer
// is the one the design library makes, and it is driven through its
// widgets, its tool windows and the mouse as Qt delivers a person's clicks.
// The designer's classes live in the loaded design library, so a test
// reaches them only as widgets (by their object names) and the report
// through the engine.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "designer-app/tests/CommandsCase.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/ui/QtText.h"

namespace vr::testing {

// Answers every modal window that comes up while it lives: the band
// chooser with OK (its first free type), anything else (the editor that
// opens after an insertion) with Cancel.
class TModalAnswers {
 public:
  TModalAnswers() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible()) return;
      Seen.insert(w->objectName().toStdString());
      auto* dialog = qobject_cast<QDialog*>(w);
      if (!dialog) w->close();
      else if (w->objectName() == "TvrBandTypesForm") dialog->accept();
      else dialog->reject();
    });
    timer_.start();
  }
  std::set<std::string> Seen;

 private:
  QTimer timer_;
};

class DesignPageCase : public CommandsCase {
 protected:
  void SetUp() override {
    DesignerInPage = true;
    CommandsCase::SetUp();
  }

  // The sample project in a shown main window with the report chosen in
  // the report list.
  TfOstraReportProForm& OpenWithReport(const char* report) {
    TfOstraReportProForm& w = OpenSample();
    w.resize(1280, 860);
    w.show();
    QApplication::processEvents();
    SelectReport(report);
    return w;
  }
  // Opens the design page as a click on its tab does; answers the designer.
  QWidget* OpenDesignPage(TfOstraReportProForm& w) {
    if (w.ReportPageControl->currentWidget() == w.DesignerTab) w.ReportPageControl->setCurrentWidget(w.VewReportTab);
    w.ReportPageControl->setCurrentWidget(w.DesignerTab);
    QApplication::processEvents();
    auto* designer = dynamic_cast<QWidget*>(Engine().CurDesigner);
    EXPECT_NE(designer, nullptr) << "no designer is open";
    if (designer) {
      EXPECT_EQ(designer->parentWidget(), w.DesignerTab) << "the designer is embedded in the design page";
    }
    return designer;
  }
  // Leaves the design page and chooses another report, which closes the
  // designer (and writes its settings); unsaved changes are dropped (No).
  void CloseDesigner(TfOstraReportProForm& w, const char* otherReport) {
    w.ReportPageControl->setCurrentWidget(w.VewReportTab);
    // The save button is enabled exactly while there are unsaved changes.
    if (auto* d = dynamic_cast<QWidget*>(Engine().CurDesigner)) {
      auto* save = d->findChild<TvrSpeedButton*>("FileBtn3");
      if (save && save->isEnabled()) Answer(IDNO);
    }
    SelectReport(otherReport);
    EXPECT_EQ(Engine().CurDesigner, nullptr) << "the designer closed with the other report";
    QApplication::processEvents();
  }
  static QWidget* Surface(QWidget& designer) {
    auto* s = designer.findChild<QWidget*>("PageView");
    EXPECT_NE(s, nullptr);
    return s;
  }
  static TvrSpeedButton* Button(QWidget& designer, const char* name) {
    auto* b = designer.findChild<TvrSpeedButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  // A click on a tool button, as the mouse gives it.
  static void Press(TvrSpeedButton* b) {
    if (!b) return;
    const QPointF at(b->width() / 2.0, b->height() / 2.0);
    QMouseEvent down(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &up);
    QApplication::processEvents();
  }
  static void Mouse(QWidget* s, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
                    Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(p), s->mapToGlobal(QPointF(p)), b, held, keys);
    QApplication::sendEvent(s, &e);
  }
  static void Click(QWidget* s, QPoint p, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    Mouse(s, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, keys);
    Mouse(s, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
    Mouse(s, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, keys);
    QApplication::processEvents();
  }
  static void Drag(QWidget* s, QPoint from, QPoint to) {
    Mouse(s, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    Mouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }

  static TvrPage& Page() { return *Engine().CurPage; }
  static int Count(TvrPage& page, int type) {
    int n = 0;
    for (int i = 0; i < page.ObjectList.Count(); ++i) n += page.ObjectList[i]->ObjectType == type;
    return n;
  }
  static TvrMemoView* FirstText(TvrPage& page) {
    for (int i = 0; i < page.ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(page.ObjectList[i]); m && m->GetWidth() > 16 && m->GetHeight() > 8)
        return m;
    return nullptr;
  }
  // The bands of a page of one type, in list order.
  static std::vector<TvrBandView*> Bands(TvrPage& page, int type) {
    std::vector<TvrBandView*> out;
    for (int i = 0; i < page.ObjectList.Count(); ++i)
      if (auto* b = dynamic_cast<TvrBandView*>(page.ObjectList[i]); b && b->GetBandType() == type) out.push_back(b);
    return out;
  }
  // A point of an object where a click finds it and no other object of
  // the page but bands lies (a band's room between its texts, a text's
  // inside).
  static QPoint Inside(TvrPage& page, TvrView& v) {
    for (int y = v.GetTop() + 1; y < v.GetTop() + v.GetHeight() - 1; ++y)
      for (int x = v.GetLeft() + 2; x < v.GetLeft() + v.GetWidth() - 2; x += 2) {
        bool other = false;
        for (int i = 0; i < page.ObjectList.Count() && !other; ++i) {
          TvrView* o = page.ObjectList[i];
          other = o != &v && o->ObjectType != gtBand && x >= o->GetLeft() && x < o->GetLeft() + o->GetWidth() &&
                  y >= o->GetTop() && y < o->GetTop() + o->GetHeight();
        }
        if (!other) return QPoint(x, y);
      }
    ADD_FAILURE() << "no free spot inside " << v.Name;
    return QPoint(v.GetLeft() + 1, v.GetTop() + 1);
  }
  // Selects one object with a click of the select tool.
  static void Select(QWidget& designer, TvrView& v) {
    Press(Button(designer, "OB1"));
    Click(Surface(designer), Inside(Page(), v));
    EXPECT_TRUE(v.Selected) << v.Name << " is selected by the click";
  }
  // The inspector's object list chooses an object, as picking it there does.
  static void Choose(const AnsiString& name) {
    QWidget* inspector = ToolWindow("InspForm");
    ASSERT_NE(inspector, nullptr) << "the inspector shows";
    auto* objects = inspector->findChild<QComboBox*>("CB1");
    ASSERT_NE(objects, nullptr);
    const int at = objects->findText(ToQString(name));
    ASSERT_GE(at, 0) << name << " is in the inspector's list";
    objects->setCurrentIndex(at);
    emit objects->activated(at);
    QApplication::processEvents();
  }
  // The edit menu's "edit" on the selection.
  static void EditSelection(QWidget& designer) {
    QAction* edit = designer.findChild<QAction*>("N36");
    ASSERT_NE(edit, nullptr);
    edit->trigger();
  }
  // A row of the page at or below y where no object but bands lies.
  static QPoint FreeSpot(TvrPage& page, int y) {
    for (; y < 1100; y += 8) {
      bool taken = false;
      for (int i = 0; i < page.ObjectList.Count(); ++i) {
        TvrView* v = page.ObjectList[i];
        if (v->ObjectType != gtBand && y >= v->GetTop() - 24 && y <= v->GetTop() + v->GetHeight() + 4) taken = true;
      }
      if (!taken) return QPoint(120, y);
    }
    ADD_FAILURE() << "no free place on the page";
    return QPoint(120, 1100);
  }
  int SaveQuestions() const {
    int n = 0;
    for (const TUiQuestion& q : Ui->Asked) n += q.Text.rfind(LoadLocaleStr(kSaveChangesText), 0) == 0;
    return n;
  }
  // The designer's tool windows are windows of their own.
  static QWidget* ToolWindow(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(name) && !w->isHidden()) return w;
    return nullptr;
  }

  // The question the designer asks before it closes with unsaved changes.
  static constexpr int kSaveChangesText = 55306;
};

}  // namespace vr::testing
