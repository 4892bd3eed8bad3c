// The tool buttons of the three windows a report developer works in, as
// the program makes them over the sample project: the designer program's
// main window, the report designer in its design page (every bar, the
// add-in kinds' buttons, the designer tools the bridge registers, the
// line-style and diagonal pop-ups) and the preview the designer opens.
// Every button shows a drawn picture of the set (a picture with its own
// transparency), never a stand-in label. Pictures of the windows and of
// each bar, twice enlarged, go to <build>/designer-app/shots.
#include <gtest/gtest.h>

#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <string>
#include <vector>

#include "designer-app/tests/DesignPageCase.h"
#include "engine/Registries.h"
#include "engine/TvrMemoView.h"
#include "foundation/TOstraDataBase.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrToolBar.h"

using namespace vr;
using namespace vr::testing;

namespace {

class ToolPictures : public DesignPageCase {
 protected:
  // A widget's picture, enlarged without smoothing so each pixel shows.
  static void CloseUp(QWidget& w, const std::string& name) {
    const fs::path folder = fs::path(VESSA_BINARY_DIR) / "designer-app" / "shots";
    fs::create_directories(folder);
    const QImage image = w.grab().toImage();
    EXPECT_TRUE(image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(QString::fromStdString((folder / (name + ".png")).string()), "PNG"))
        << name;
  }
  // The speed buttons of a window's tool bars and pop-up panels: not those
  // of its tool windows (the inspector's in-place editors), nor the colour
  // selector's swatches, which are colours. The buttons are no meta-object
  // classes of their own, so they are told by their type.
  static std::vector<TvrSpeedButton*> ToolButtons(QWidget& window) {
    std::vector<TvrSpeedButton*> out;
    QWidget* colours = window.findChild<QWidget*>("ColorSelector");
    for (QWidget* w : window.findChildren<QWidget*>())
      if (auto* b = dynamic_cast<TvrSpeedButton*>(w);
          b && b->window() == window.window() && (!colours || !colours->isAncestorOf(b)))
        out.push_back(b);
    return out;
  }
  // A pop-up panel of the designer: its child once it has been shown, a
  // window of its own until then.
  static QWidget* PopupPanel(QWidget& designer, const char* name) {
    if (auto* p = designer.findChild<QWidget*>(name)) return p;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == name) return w;
    return nullptr;
  }
  static std::string Describe(const TvrSpeedButton& b) {
    return b.objectName().toStdString() + " (" + b.toolTip().toStdString() + ")";
  }
  static void ExpectDrawn(const std::vector<TvrSpeedButton*>& buttons, const char* window) {
    for (TvrSpeedButton* b : buttons) {
      EXPECT_FALSE(b->Glyph().isNull()) << window << ": " << Describe(*b) << " has no picture";
      EXPECT_TRUE(b->Glyph().hasAlphaChannel()) << window << ": " << Describe(*b) << " shows a stand-in label";
    }
  }
};

TEST_F(ToolPictures, EveryToolButtonOfTheThreeWindowsShowsItsPicture) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)))->SetConnected(true);

  // The main window: each action's button, the tree button and the close
  // button.
  int mainButtons = 0;
  for (QAction* a : w.ToolBar1->actions()) {
    if (a->isSeparator()) continue;
    auto* b = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(a));
    ASSERT_NE(b, nullptr) << a->objectName().toStdString();
    ++mainButtons;
    EXPECT_FALSE(b->icon().isNull()) << "main window: " << a->objectName().toStdString() << " ("
                                     << b->toolTip().toStdString() << ") has no picture";
  }
  EXPECT_EQ(mainButtons, 24) << "22 commands, the tree button and the close button";
  Shot(w, "tool-pictures-main-window");
  CloseUp(*w.ToolBar1, "tool-pictures-main-window-bar");

  // The designer: every button of every bar, shown or not (the dialog
  // controls' buttons wait hidden for a dialog page).
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  std::vector<TvrSpeedButton*> buttons = ToolButtons(*designer);
  std::vector<QWidget*> panels;
  for (const char* name : {"LinePanel", "AngledLinePanel"}) {
    QWidget* panel = PopupPanel(*designer, name);
    ASSERT_NE(panel, nullptr) << name;
    panels.push_back(panel);
    if (panel->window() == panel)
      for (TvrSpeedButton* b : ToolButtons(*panel)) buttons.push_back(b);
  }
  ExpectDrawn(buttons, "designer");
  int tools = 0, kinds = 0;
  for (TvrSpeedButton* b : buttons) {
    const QWidget* bar = b->parentWidget();
    tools += bar && bar->objectName() == "Panel6";
    kinds += bar && bar->objectName() == "Panel4" && b->property("Tag").toInt() >= 10;
  }
  EXPECT_EQ(tools, 3) << "insert fields and the bridge's two tools";
  EXPECT_EQ(kinds, static_cast<int>(KindRegistry().AddInObjects.size())) << "a button per add-in kind";
  const int popupButtons = static_cast<int>(std::count_if(buttons.begin(), buttons.end(), [&](TvrSpeedButton* b) {
    return b->parentWidget() == panels[0] || b->parentWidget() == panels[1];
  }));
  EXPECT_EQ(popupButtons, 13) << "six line styles and seven diagonals";
  // With a text object selected the text and frame bars are in use.
  if (TvrMemoView* text = FirstText(Page())) Select(*designer, *text);
  Shot(w, "tool-pictures-designer");
  for (QWidget* w : designer->findChildren<QWidget*>())
    if (auto* bar = dynamic_cast<TvrToolBar*>(w)) CloseUp(*bar, "tool-pictures-designer-" + bar->objectName().toStdString());
  for (QWidget* p : panels) CloseUp(*p, "tool-pictures-designer-" + p->objectName().toStdString());

  // The preview the designer opens.
  bool previewed = false;
  WhenModal([](QWidget& m) { return dynamic_cast<TQtPreviewForm*>(&m) != nullptr; },
            [&](QWidget& m) {
              previewed = true;
              const std::vector<TvrSpeedButton*> previewButtons = ToolButtons(m);
              EXPECT_EQ(previewButtons.size(), 8u) << "zoom, save, print, page setup, find, close, page up and down";
              ExpectDrawn(previewButtons, "preview");
              m.resize(900, 640);
              Shot(m, "tool-pictures-preview");
              if (QWidget* bar = m.findChild<QWidget*>("TPanel")) CloseUp(*bar, "tool-pictures-preview-bar");
              m.close();
            },
            "the preview");
  Press(Button(*designer, "FileBtn4"));
  EXPECT_TRUE(previewed);
}

}  // namespace
