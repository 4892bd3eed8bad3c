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
  // The picture of a colour button's glyph, above the colour bar.
  static QImage Picture(const TvrSpeedButton& b) {
    return b.Glyph().copy(0, 0, 16, 12).convertToFormat(QImage::Format_ARGB32);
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
  // The pop-ups as a click opens them over the page.
  for (const char* opener : {"StB1", "ClB4", "ClB1"}) {
    Press(Button(*designer, opener));
    Shot(w, std::string("tool-pictures-designer-open-") + opener);
    Press(Button(*designer, opener));
  }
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

// The colour buttons of the designer and of the highlight editor share
// one strip: the editor's font and fill buttons show the pictures of the
// designer's font and fill buttons.
TEST_F(ToolPictures, TheHighlightEditorsColourButtonsShowTheDesignersPictures) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  TvrMemoView* text = FirstText(Page());
  ASSERT_NE(text, nullptr);
  Select(*designer, *text);
  const QImage font = Picture(*Button(*designer, "ClB2")), fill = Picture(*Button(*designer, "ClB1")),
               frame = Picture(*Button(*designer, "ClB3"));
  EXPECT_TRUE(font != fill && fill != frame && font != frame) << "three pictures";
  bool shown = false;
  WhenNamed("TvrHilightForm", [&](QWidget& editor) {
    shown = true;
    auto buttons = editor.findChildren<QWidget*>();
    TvrSpeedButton *fontButton = nullptr, *fillButton = nullptr;
    for (QWidget* b : buttons) {
      if (b->objectName() == "SpeedButton1") fontButton = dynamic_cast<TvrSpeedButton*>(b);
      if (b->objectName() == "SpeedButton2") fillButton = dynamic_cast<TvrSpeedButton*>(b);
    }
    ASSERT_TRUE(fontButton && fillButton);
    EXPECT_TRUE(Picture(*fontButton) == font) << "the font colour button shows the font picture";
    EXPECT_TRUE(Picture(*fillButton) == fill) << "the fill colour button shows the fill picture";
    Shot(editor, "tool-pictures-highlight-editor");
  });
  Press(Button(*designer, "HlB1"));
  EXPECT_TRUE(shown);
}

}  // namespace
