// Formatting a text object of the sample in the designer: the font dialog
// opens on the object's own face (宋体 and Arial as the installed families
// that stand for them) and writes only what the user changed, so an
// untouched face keeps its stored name in the template and the prepared
// pages; a size typed in the inspector keeps its fraction where the
// property is a number (a frame width of 2,5 pixels, or of 0,5 mm), and a
// whole-pixel size is converted from the display unit.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <functional>
#include <string>

#include "designer-app/tests/DesignPageCase.h"
#include "engine/TvrEMFPages.h"
#include "engine/tests/BuildTestSupport.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/graphics/FontSubstitution.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TRegistry.h"

using namespace vr;
using namespace vr::testing;

namespace {

class FontAndInspector : public DesignPageCase {
 protected:
  // The font command as a double click on the font name box gives it.
  static void FontCommand(QWidget& designer) {
    auto* names = designer.findChild<QComboBox*>("C2");
    ASSERT_NE(names, nullptr);
    QWidget* target = names->lineEdit() ? static_cast<QWidget*>(names->lineEdit()) : names;
    const QPointF at(4, 4);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &dbl);
  }
  // The printed objects of the preview whose text starts with `text`.
  std::vector<TFont> PrintedFonts(QWidget& designer, const AnsiString& text) {
    std::vector<TFont> fonts;
    WhenModal([](QWidget& w) { return dynamic_cast<TQtPreviewForm*>(&w) != nullptr; },
              [&](QWidget& w) {
                if (TvrEMFPages* pages = dynamic_cast<TQtPreviewForm&>(w).Pages())
                  VisitPrintedObjects(*pages, [&](int, TvrView& v) {
                    if (auto* m = dynamic_cast<TvrMemoView*>(&v); m && PrintedText(v) == text) fonts.push_back(m->Font);
                  });
                w.close();
              },
              "the preview");
    Press(Button(designer, "FileBtn4"));
    return fonts;
  }
  // The inspector's row of a property made current from the keyboard, as
  // a person steps to it: a click on the first row, then Down.
  static QLineEdit* InspectorRow(const char* property) {
    QWidget* inspector = ToolWindow("InspForm");
    EXPECT_NE(inspector, nullptr);
    if (!inspector) return nullptr;
    auto* rows = inspector->findChild<QWidget*>("PaintBox1");
    auto* edit = inspector->findChild<QLineEdit*>("Edit1");
    auto* name = inspector->findChild<QLabel*>("DescName");
    EXPECT_TRUE(rows && edit && name);
    if (!rows || !edit || !name) return nullptr;
    Click(rows, QPoint(8, 4));
    for (int i = 0; i < 200 && name->text() != QLatin1String(property); ++i) Key(edit, Qt::Key_Down);
    EXPECT_EQ(name->text(), QLatin1String(property)) << "the inspector has a row " << property;
    return name->text() == QLatin1String(property) ? edit : nullptr;
  }
  static void Key(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
    QApplication::processEvents();
  }
  // Types a value into the current row and commits it with Enter.
  static void Type(QLineEdit* edit, const char* text) {
    edit->setText(QString::fromUtf8(text));
    edit->setModified(true);
    Key(edit, Qt::Key_Return);
  }
  // The unit the next designer starts with, as its settings keep it.
  static void StoredUnits(int units) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\VessaReports\\Form\\DesignerForm", true));
    reg.WriteString("Units", IntToStr(units));
  }
};

// The dialog's first face is the object's; OK keeps every attribute the
// user left alone, and writes the ones changed.
struct TFontCase {
  const char* What;
  bool NewText;                              // an object made with the text tool (Arial) instead of the sample's
  std::function<void(QFontDialog&)> Change;  // what the user does in the dialog
  const char* Name;                          // the stored face afterwards (UTF-8)
  int Size;                                  // 0: as before
  int StyleToggled;                          // the style bits that flipped
};
// Another face takes the style the dialog finds for it among its own.
constexpr int kStyleAsTheFaceHasIt = -1;

TEST_F(FontAndInspector, TheFontDialogStartsOnTheObjectsFaceAndWritesOnlyWhatChanged) {
  const TFontCase cases[] = {
      {"nothing changed", false, [](QFontDialog&) {}, "宋体", 0, 0},
      {"a new size", false,
       [](QFontDialog& d) {
         QFont f = d.currentFont();
         f.setPointSize(14);
         d.setCurrentFont(f);
       },
       "宋体", 14, 0},
      {"underlined", false,
       [](QFontDialog& d) {
         QFont f = d.currentFont();
         f.setUnderline(true);
         d.setCurrentFont(f);
       },
       "宋体", 0, fsUnderline},
      {"another face", false,
       [](QFontDialog& d) {
         QFont f = d.currentFont();
         f.setFamily("Liberation Serif");
         f.setStyleName(QString());
         d.setCurrentFont(f);
       },
       "Liberation Serif", 0, kStyleAsTheFaceHasIt},
      {"an Arial text, nothing changed", true, [](QFontDialog&) {}, "Arial", 0, 0},
  };
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  for (const TFontCase& c : cases) {
    SCOPED_TRACE(c.What);
    TvrMemoView* text = FirstText(Page());
    if (c.NewText) {
      TModalAnswers answers;  // the editor that opens after the insertion
      Press(Button(*designer, "OB2"));
      Click(Surface(*designer), FreeSpot(Page(), 300));
      text = dynamic_cast<TvrMemoView*>(Page().ObjectList[Page().ObjectList.Count() - 1]);
    }
    ASSERT_NE(text, nullptr);
    const TFont before = text->Font;
    Choose(text->Name);
    QString first;
    WhenShown<QFontDialog>(
        [&](QFontDialog& d) {
          first = d.currentFont().family();
          if (!c.NewText && c.Size == 0 && c.StyleToggled == 0 && std::string(c.Name) == "宋体")
            Shot(d, "font-dialog-on-song-text");
          c.Change(d);
          d.accept();
        },
        "the font dialog");
    FontCommand(*designer);
    EXPECT_EQ(first.toStdString(), SubstituteFontFamily(before.Name))
        << "the dialog opens on the family that stands for " << Cp936ToUtf8Lossy(before.Name);
    EXPECT_EQ(text->Font.Name, Utf8ToCp936(c.Name));
    EXPECT_EQ(text->Font.Size, c.Size ? c.Size : before.Size);
    if (c.StyleToggled != kStyleAsTheFaceHasIt) EXPECT_EQ(text->Font.Style, before.Style ^ c.StyleToggled);
    EXPECT_EQ(text->Font.Color, before.Color);
    EXPECT_EQ(text->Font.Charset, before.Charset);
  }

  // An untouched face is the stored one in the prepared pages as well.
  TvrMemoView* song = nullptr;
  for (int i = 0; i < Page().ObjectList.Count() && !song; ++i)
    if (auto* m = dynamic_cast<TvrMemoView*>(Page().ObjectList[i]); m && m != FirstText(Page()) && m->GetWidth() > 16 &&
                                                                     m->Font.Name == Utf8ToCp936("宋体"))
      song = m;
  ASSERT_NE(song, nullptr);
  Choose(song->Name);
  WhenShown<QFontDialog>([](QFontDialog& d) { d.accept(); }, "the font dialog");
  FontCommand(*designer);
  const std::vector<TFont> printed = PrintedFonts(*designer, PrintedText(*song));
  ASSERT_FALSE(printed.empty()) << Cp936ToUtf8Lossy(PrintedText(*song)) << " is printed";
  for (const TFont& f : printed) EXPECT_EQ(f.Name, Utf8ToCp936("宋体"));
}

// Sizes typed into the inspector, in the unit the designer shows.
struct TSizeCase {
  int Units;  // 0 pixels, 1 millimetres
  const char* Property;
  const char* Typed;
  double Pixels;      // what the object keeps
  const char* Shown;  // what the row shows afterwards
};
const TSizeCase kSizeCases[] = {
    {0, "FrameWidth", "2,5", 2.5, "2.50"},
    {0, "FrameWidth", "0.5", 0.5, "0.50"},
    {0, "Left", "40", 40, "40"},
    {1, "FrameWidth", "0,5", 1.8, "0.50"},
    {1, "Width", "10", 36, "10.00"},
};

TEST_F(FontAndInspector, ASizeTypedInTheInspectorKeepsItsFractionWhereThePropertyIsANumber) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  for (int units : {0, 1}) {
    SCOPED_TRACE(units ? "millimetres" : "pixels");
    StoredUnits(units);
    QWidget* designer = OpenDesignPage(w);
    ASSERT_TRUE(designer);
    for (const TSizeCase& c : kSizeCases) {
      if (c.Units != units) continue;
      SCOPED_TRACE(std::string(c.Property) + " " + c.Typed);
      TvrMemoView* text = FirstText(Page());
      ASSERT_NE(text, nullptr);
      Choose(text->Name);
      QLineEdit* row = InspectorRow(c.Property);
      ASSERT_NE(row, nullptr);
      Type(row, c.Typed);
      const double kept = std::string(c.Property) == "FrameWidth" ? text->FrameWidth
                          : std::string(c.Property) == "Left"     ? text->GetLeft()
                                                                  : text->GetWidth();
      EXPECT_NEAR(kept, c.Pixels, 1e-4);
      EXPECT_EQ(row->text().toStdString(), c.Shown);
    }
    // The fraction survives the template.
    const AnsiString name = FirstText(Page())->Name;
    const float width = FirstText(Page())->FrameWidth;
    Press(Button(*designer, "FileBtn3"));
    TvrReport saved;
    ASSERT_TRUE(saved.LoadFromFile(Template("CustomerAmounts").string()));
    TvrView* again = saved.Pages[0].FindObject(name);
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->FrameWidth, width, 1e-3);
    CloseDesigner(w, "OrdersByCustomer");
    SelectReport("CustomerAmounts");
  }
}

}  // namespace
