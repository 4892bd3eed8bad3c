// A design run from the main window's report list, end to end in the
// offscreen program: the sample project's report designed in the designer's
// own window, the grid and the units set in its options dialog, three
// objects distributed and three aligned left with the mouse and the
// palette, a word replaced on the page with All at the first question, the
// window closed with its save; then a second run shows the settings and the
// changes kept. The designer's controls are found by their names and driven
// as the user drives them; pictures of the window, its edit menu and its
// status box go under the build's shots folder.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <map>
#include <string>

#include "designer-app/tests/CommandsCase.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "engine/TvrView.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;
using namespace vr::testing;

namespace {

// The options dialog's texts of grid 8 and millimetres.
constexpr int kTextGrid8 = 53290, kTextMillimetres = 53295;

class ArrangeAndReplaceEndToEnd : public CommandsCase {
 protected:
  // The designer's own window while its run is modal.
  static bool IsDesigner(QWidget& w) {
    return w.findChild<QWidget*>("PageView") && w.findChild<QWidget*>("ScrollBox1");
  }

  // The current report's page 0 object whose text starts with the words.
  static TvrView* Object(const char* utf8Start) {
    TvrReport* r = Engine().CurReport;
    if (!r || r->Pages.Count() == 0) return nullptr;
    TvrPage& p = r->Pages[0];
    const AnsiString start = Utf8ToCp936(utf8Start);
    for (int i = 0; i < p.ObjectList.Count(); ++i) {
      TvrView* v = p.ObjectList[i];
      if (v->Memo.Count() > 0 && v->Memo[0].compare(0, start.size(), start) == 0) return v;
    }
    ADD_FAILURE() << "no object " << utf8Start;
    return nullptr;
  }

  static void Mouse(QWidget* page, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(at), page->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(page, &e);
  }
  // A click in the middle of an object, with Shift to add it.
  static void ClickObject(QWidget* page, TvrView* v, bool add) {
    const QPoint at(v->GetLeft() + v->GetWidth() / 2, v->GetTop() + v->GetHeight() / 2);
    const Qt::KeyboardModifiers mods = add ? Qt::ShiftModifier : Qt::NoModifier;
    Mouse(page, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, mods);
    Mouse(page, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(page, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
  }
  static void Press(QWidget& designer, const char* button) {
    auto* b = dynamic_cast<TvrSpeedButton*>(designer.findChild<QWidget*>(button));
    ASSERT_NE(b, nullptr) << button;
    b->Click();
  }
  static QRadioButton* Radio(QWidget& dialog, int textId) {
    const QString text = ToQString(LoadLocaleStr(textId));
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
      if (r->text() == text) return r;
    ADD_FAILURE() << "no radio button " << textId;
    return nullptr;
  }

  // Designs the sample report; `inRun` acts in the designer while its run
  // is modal and closes it.
  void Design(std::function<void(QWidget&)> inRun) {
    bool ran = false;
    WhenModal(IsDesigner,
              [&](QWidget& d) {
                ran = true;
                d.resize(1000, 700);
                QApplication::processEvents();
                inRun(d);
              },
              "the designer");
    SelectReport("OrdersByCustomer");
    Form->DesignReportActionExecute();
    EXPECT_TRUE(ran);
  }

  static int StoredDesignerInt(const char* name) {
    TRegistry reg;
    if (!reg.OpenKey("Software\\VessaReports\\Form\\DesignerForm", false) || !reg.ValueExists(name)) return -1;
    return reg.ReadInteger(name);
  }
};

TEST_F(ArrangeAndReplaceEndToEnd, SettingsAndChangesOutliveTheRun) {
  TfOstraReportProForm& w = OpenSample();
  Globals->Settings().Designer_ParentForm = false;  // the designer in a window of its own
  w.resize(900, 560);
  w.show();

  std::map<std::string, int> left;  // where the run left the objects
  Design([&](QWidget& d) {
    // Grid 8 and millimetres in the options dialog.
    WhenNamed("TvrDesOptionsForm", [](QWidget& o) {
      Radio(o, kTextGrid8)->click();
      Radio(o, kTextMillimetres)->click();
      Shot(o, "arrange-options");
      static_cast<QDialog&>(o).accept();
    });
    QAction* options = d.findChild<QAction*>("N14");
    ASSERT_NE(options, nullptr);
    options->trigger();

    // The data row's three objects distributed: the middle one moves half
    // way between the outer two.
    QWidget* page = d.findChild<QWidget*>("PageView");
    TvrView *id = Object("[CustomerData.vessa_Orders.\"id\"]"),
            *date = Object("[CustomerData.vessa_Orders.\"order_date\"]"),
            *amount = Object("[CustomerData.vessa_Orders.\"amount\"");
    ASSERT_TRUE(id && date && amount);
    ClickObject(page, id, false);
    ClickObject(page, date, true);
    ClickObject(page, amount, true);
    ASSERT_TRUE(id->Selected && date->Selected && amount->Selected);
    const int first = id->GetLeft(), last = amount->GetLeft();
    Press(d, "Align4");
    EXPECT_EQ(date->GetLeft(), first + (last - first) / 2);
    EXPECT_EQ(id->GetLeft(), first);
    EXPECT_EQ(amount->GetLeft(), last);

    // The date header lined up with the subtotal, the first one clicked.
    TvrView *sub = Object("小计"), *total = Object("合计"), *header = Object("日期");
    ASSERT_TRUE(sub && total && header);
    ClickObject(page, sub, false);
    ClickObject(page, header, true);
    ClickObject(page, total, true);
    Press(d, "Align1");
    EXPECT_EQ(header->GetLeft(), sub->GetLeft());
    EXPECT_EQ(total->GetLeft(), sub->GetLeft());
    left = {{"date", date->GetLeft()}, {"header", header->GetLeft()}};
    Shot(d, "arrange-designer");
    if (QWidget* box = d.findChild<QWidget*>("PBox1")) Shot(*box, "arrange-status-box-millimetres");

    // "total" in both totals' texts replaced: a search, both rows chosen,
    // All at the first question.
    QAction* search = d.findChild<QAction*>("Search1");
    ASSERT_NE(search, nullptr);
    search->trigger();
    QWidget* snr = d.findChild<QWidget*>("SnrForm");
    ASSERT_NE(snr, nullptr);
    ASSERT_TRUE(snr->isVisible());
    Child<QComboBox>(*snr, "SearchCombo")->setCurrentText("total");
    Child<QComboBox>(*snr, "ReplaceCombo")->setCurrentText("Sum");
    Child<QPushButton>(*snr, "SearchBtn")->click();
    auto* replace = Child<QPushButton>(*snr, "ReplaceBtn");
    auto* results = Child<QTreeWidget>(*snr, "ListView1");
    for (int step = 0; step < 10000 && !replace->isEnabled(); ++step) QApplication::processEvents();
    ASSERT_EQ(results->topLevelItemCount(), 2);
    results->selectAll();
    Shot(*snr, "arrange-search-results");
    Answer(IDALL);
    const size_t asked = Ui->Asked.size();
    replace->click();
    EXPECT_EQ(Ui->Asked.size(), asked + 1) << "one question for both";
    Child<QPushButton>(*snr, "CloseBtn")->click();
    EXPECT_EQ(Cp936ToUtf8(sub->Memo[0]).rfind("小计 SubSum: ", 0), 0u) << Cp936ToUtf8(sub->Memo[0]);
    EXPECT_EQ(Cp936ToUtf8(total->Memo[0]).rfind("合计 Sum: ", 0), 0u) << Cp936ToUtf8(total->Memo[0]);

    // The edit menu with its glyphs.
    if (auto* edit = d.findChild<QMenu*>("EditMenu")) {
      edit->popup(d.mapToGlobal(QPoint(40, 20)));
      QApplication::processEvents();
      Shot(*edit, "arrange-edit-menu");
      edit->hide();
    }
    // Closed; the changes saved.
    Answer(IDYES);
    Press(d, "ExitB");
  });
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(StoredDesignerInt("GridSize"), 8);
  EXPECT_EQ(StoredDesignerInt("Units"), 1);
  {
    TvrReport saved(nullptr);
    ASSERT_TRUE(saved.LoadFromFile(Template("OrdersByCustomer").string()));
    bool subSum = false;
    for (int i = 0; i < saved.Pages[0].ObjectList.Count(); ++i)
      if (Cp936ToUtf8(saved.Pages[0].ObjectList[i]->Memo.Text()).find("SubSum") != std::string::npos) subSum = true;
    EXPECT_TRUE(subSum) << "the template holds the replacement";
  }

  // Designed again: the options show grid 8 and millimetres, the objects
  // stay where they were put and the texts as they were replaced.
  Design([&](QWidget& d) {
    bool grid8 = false, millimetres = false;
    WhenNamed("TvrDesOptionsForm", [&](QWidget& o) {
      grid8 = Radio(o, kTextGrid8)->isChecked();
      millimetres = Radio(o, kTextMillimetres)->isChecked();
      static_cast<QDialog&>(o).reject();
    });
    d.findChild<QAction*>("N14")->trigger();
    EXPECT_TRUE(grid8);
    EXPECT_TRUE(millimetres);
    EXPECT_EQ(Object("[CustomerData.vessa_Orders.\"order_date\"]")->GetLeft(), left["date"]);
    EXPECT_EQ(Object("日期")->GetLeft(), left["header"]);
    EXPECT_NE(Object("合计 Sum"), nullptr);
    QWidget* page = d.findChild<QWidget*>("PageView");
    ClickObject(page, Object("日期"), false);
    if (QWidget* box = d.findChild<QWidget*>("PBox1")) Shot(*box, "arrange-status-box-second-run");
    Press(d, "ExitB");
  });
  EXPECT_TRUE(Errors.empty());
}

}  // namespace
