// The designer's small object and list editors through their real
// controls: the conditional highlight, the picture, the tag, the variable
// list and the template description.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "designer/dialogs/TvrAttrEditorForm.h"
#include "designer/dialogs/TvrExprForm.h"
#include "designer/dialogs/TvrGEditorForm.h"
#include "designer/dialogs/TvrHilightForm.h"
#include "designer/dialogs/TvrTemplNewForm.h"
#include "designer/dialogs/TvrVaredForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPictureView.h"
#include "engine/TvrVariables.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/graphics/tests/EmfBuilder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

using testing::Snapshot;
using testing::WhenShown;

// Variable names are held in the system code page, while the literals here are UTF-8.
AnsiString Sys(const char* utf8) { return Utf8ToCp936(utf8); }

// Adds a temporary folder to the designer fixture, which supplies the report, the Add helper and
// the designer whose Log the tests read. The folder is made after the base is set up and removed
// before the base is torn down.
class ObjectEditorDialogs : public testing::TDesignerFormsTest {
 protected:
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    folder_ = temp_.emplace("/tmp/vessa-objeditors-XXXXXX").Path();
  }
  void TearDown() override {
    temp_.reset();
    TDesignerFormsTest::TearDown();
  }
  // Optional, so that the folder can be created in SetUp and deleted in TearDown instead of living
  // as long as the fixture object.
  std::optional<testing::TTempFolder> temp_;
  // A file of this test's own folder holding the bytes.
  AnsiString File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    // Binary mode keeps the bytes untranslated, which the byte-for-byte picture checks need. The
    // temporary stream closes at the end of the statement, so the file is complete when its path
    // is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string BitmapBytes(int w, int h, TColor fill) {
    TBitmap b(w, h, fill);
    TMemoryStream s;
    b.SaveToStream(s);
    // Copies the bytes by length, since they contain zeros and the stream is gone once the
    // function returns.
    return std::string(static_cast<const char*>(s.Memory()), s.Size());
  }
  std::string folder_;
};

// ---- highlight --------------------------------------------------------------

TEST_F(ObjectEditorDialogs, HighlightTransparentClearsTheFillColourAtOnce) {
  TvrHilightForm form;
  form.FontColor = clRed;
  // The colours are set before show(), which picks the radio button from them: a real fill colour
  // selects RB2, clNone selects RB1.
  form.FillColor = clYellow;
  form.show();
  EXPECT_TRUE(form.RB2->isChecked());
  EXPECT_TRUE(form.SpeedButton2->isEnabled());
  QTest::mouseClick(form.RB1, Qt::LeftButton);
  EXPECT_EQ(form.FillColor, clNone);
  EXPECT_FALSE(form.SpeedButton2->isEnabled());
  form.reject();
  EXPECT_EQ(form.FillColor, clNone);  // the caller reads the fields only after OK
}

TEST_F(ObjectEditorDialogs, HighlightOpensOnTransparentAndTakesChosenColours) {
  TvrHilightForm form;
  form.FillColor = clNone;
  std::vector<TColor> presets;
  // Takes the place of the colour dialog and records the colour it is offered: the first call
  // answers blue, the second green.
  form.ChooseColor = [&](TColor preset) -> std::optional<TColor> {
    presets.push_back(preset);
    return presets.size() == 1 ? std::optional<TColor>(clBlue) : std::optional<TColor>(clGreen);
  };
  form.show();
  EXPECT_TRUE(form.RB1->isChecked());
  EXPECT_FALSE(form.SpeedButton2->isEnabled());
  form.SpeedButton1->Click();
  EXPECT_EQ(form.FontColor, clBlue);
  QTest::mouseClick(form.RB2, Qt::LeftButton);
  EXPECT_TRUE(form.SpeedButton2->isEnabled());
  form.SpeedButton2->Click();
  EXPECT_EQ(form.FillColor, clGreen);
  // The font starts black. The second preset is still clNone, so switching to RB2 enables the
  // colour button without choosing a fill colour itself.
  EXPECT_EQ(presets, (std::vector<TColor>{clBlack, clNone}));
  form.CB1->setChecked(true);
  form.Edit1->setText("[x] > 1");
  Snapshot(form, "highlight-editor");
}

TEST_F(ObjectEditorDialogs, HighlightConditionButtonTakesTheBuildersText) {
  TvrHilightForm form;
  form.Edit1->setText("a > 1");
  // The button opens the expression builder modally, so its answer is registered first. The
  // condition goes in as the starting text and the accepted text replaces it.
  WhenShown<TvrExprForm>([](TvrExprForm& f) {
    EXPECT_EQ(f.ExprText(), "a > 1");
    f.SetExprText("b < 2");
    f.accept();
  });
  form.Edit1ButtonClick();
  EXPECT_EQ(form.Edit1->text(), "b < 2");
}

// ---- picture ----------------------------------------------------------------

TEST_F(ObjectEditorDialogs, PictureIsCentredWhenItFitsAndStretchedWhenNot) {
  // Picture size, box size and the expected rectangle. 40x20 in 200x100 is centred at x = (200 -
  // 40) / 2 = 80, y = (100 - 20) / 2 = 40. An exact fit still starts at 0, 0. One pixel too many
  // in either direction fills the whole box, without keeping the proportions.
  struct Case {
    int pw, ph, bw, bh;
    QRect expected;
  } cases[] = {
      {40, 20, 200, 100, QRect(80, 40, 40, 20)},
      {200, 100, 200, 100, QRect(0, 0, 200, 100)},
      {201, 10, 200, 100, QRect(0, 0, 200, 100)},
      {10, 101, 200, 100, QRect(0, 0, 200, 100)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TvrGEditorForm::PictureRect(c.pw, c.ph, c.bw, c.bh), c.expected) << c.pw << "x" << c.ph;

  // Drawn: a small red picture stands in the middle of the white box, a
  // large one covers it.
  TvrGEditorForm form;
  form.resize(400, 320);
  form.show();
  // Lets the layout settle, so that the width and height of the paint box read below are the final
  // ones.
  QApplication::processEvents();
  form.LoadPicture(File("small.bmp", BitmapBytes(20, 10, clRed)));
  QImage shot = form.PB1->grab().toImage();
  const QPoint mid(form.PB1->width() / 2, form.PB1->height() / 2);
  EXPECT_EQ(QColor(shot.pixel(mid)), QColor(Qt::red));
  // The corner lies outside a centred 20x10 picture and turns red once the large one is stretched
  // over the box.
  EXPECT_NE(QColor(shot.pixel(2, 2)), QColor(Qt::red));
  Snapshot(form, "picture-editor-small");
  form.LoadPicture(File("large.bmp", BitmapBytes(2000, 1500, clRed)));
  shot = form.PB1->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::red));
  // Width - 3 is two pixels in from the last column, matching the 2, 2 probe at the opposite
  // corner.
  EXPECT_EQ(QColor(shot.pixel(form.PB1->width() - 3, form.PB1->height() - 3)), QColor(Qt::red));
  form.Button4Click();
  EXPECT_TRUE(form.Image1.Empty());
  shot = form.PB1->grab().toImage();
  EXPECT_NE(QColor(shot.pixel(2, 2)), QColor(Qt::red));
  Snapshot(form, "picture-editor-empty");
}

TEST_F(ObjectEditorDialogs, PictureFilesKeepTheirStoredBytes) {
  const std::string bmp = BitmapBytes(3, 2, clBlue);
  const std::string emf = fixtures::TEmfBuilder(0, 0, 2000, 1000).Brush(1, 0xFF).Select(1)
                              .Polygon16({{0, 0}, {50, 0}, {50, 20}}).Bytes();
  std::string jpeg;
  {
    TBitmap b(8, 8, clGreen);
    TMemoryStream s;
    b.SaveToJpeg(s);
    jpeg.assign(static_cast<const char*>(s.Memory()), s.Size());
  }
  struct Case {
    const char* name;
    std::string bytes;
    TPictureKind kind;
  } cases[] = {
      {"a.bmp", bmp, TPictureKind::pkBitmap},
      {"a.jpg", jpeg, TPictureKind::pkJpeg},
      {"a.emf", emf, TPictureKind::pkEmf},
  };
  TvrGEditorForm form;
  for (const Case& c : cases) {
    form.LoadPicture(File(c.name, c.bytes));
    EXPECT_EQ(form.Image1.Kind(), c.kind) << c.name;
    // The stored bytes are the file's own, not a new encoding of the image. For JPEG that also
    // means no further loss of quality.
    EXPECT_EQ(form.Image1.Bytes(), c.bytes) << c.name;
  }
  // An icon is decoded by Qt and kept as its bitmap.
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  QByteArray ico;
  QBuffer buffer(&ico);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(icon.save(&buffer, "ICO"));
  form.LoadPicture(File("a.ico", ico.toStdString()));
  EXPECT_EQ(form.Image1.Kind(), TPictureKind::pkBitmap);
  EXPECT_EQ(form.Image1.Width(), 16);
  // A file that does not read raises the loader's error; the picture stays.
  EXPECT_THROW(form.LoadPicture(File("bad.bmp", "not a picture")), EInvalidGraphic);
  // Still the 16-pixel icon, so a failed load does not clear the picture that was there.
  EXPECT_EQ(form.Image1.Width(), 16);
}

TEST_F(ObjectEditorDialogs, PictureEditorChangesTheViewOnlyOnOk) {
  TvrPage& page = report->Pages.Add();
  auto* view = Add<TvrPictureView>(page, "Picture1");
  view->Picture.LoadFromBytes(BitmapBytes(4, 4, clRed));
  const std::string newBytes = BitmapBytes(6, 6, clBlue);
  const AnsiString file = File("new.bmp", newBytes);

  TvrGEditorForm form;
  // Replaces the file dialog: the chosen name goes out through the reference, and true means that
  // a file was picked.
  form.ChooseFile = [&](AnsiString& name) {
    name = file;
    return true;
  };
  WhenShown<TvrGEditorForm>([](TvrGEditorForm& f) {
    f.Button3Click();
    f.reject();
  });
  EXPECT_EQ(form.ShowEditor(view), mrCancel);
  EXPECT_EQ(view->Picture.Width(), 4);
  // A cancelled edit must not announce a change to the designer, even though a file was loaded
  // into the form.
  EXPECT_TRUE(designer.Log.empty());

  WhenShown<TvrGEditorForm>([](TvrGEditorForm& f) {
    // The same form still held the 6-pixel picture from the cancelled run, so a width of 4 shows
    // that ShowEditor takes the view's picture afresh.
    EXPECT_EQ(f.Image1.Width(), 4);  // the view's picture, copied in
    f.Button3Click();
    f.accept();
  });
  EXPECT_EQ(form.ShowEditor(view), mrOk);
  EXPECT_EQ(view->Picture.Bytes(), newBytes);
  // One notice for the one confirmed edit.
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before"}));

  auto* memo = Add<TvrMemoView>(page, "Memo1");
  // The editor works on picture views; another kind of object raises a cast error instead of
  // opening the form.
  EXPECT_THROW(form.ShowEditor(memo), EInvalidCast);
}

TEST_F(ObjectEditorDialogs, PicturePastesFromTheClipboard) {
  QImage image(5, 7, QImage::Format_RGB32);
  image.fill(Qt::green);
  QApplication::clipboard()->setImage(image);
  // Some platforms have no usable clipboard, so the test reads the image back and skips itself
  // there.
  if (QApplication::clipboard()->image().isNull()) GTEST_SKIP() << "no clipboard on this platform";
  TvrGEditorForm form;
  form.show();
  QTest::keyClick(&form, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.Image1.Width(), 5);
  // Clears the first paste, so that the height checked at the end can come from Shift+Insert
  // alone.
  form.Button4Click();
  QTest::keyClick(&form, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(form.Image1.Height(), 7);
}

// ---- tag ---------------------------------------------------------------------

TEST_F(ObjectEditorDialogs, TagEditorStoresOnOkAndInsertsTheExpressionAtTheCaret) {
  TvrPage& page = report->Pages.Add();
  auto* memo = Add<TvrMemoView>(page, "Memo1");
  memo->Tag = "ab";
  TvrAttrEditorForm form;
  // Replaces the expression builder with one that yields "[x]" at once.
  form.BuildExpression = [](AnsiString& e) {
    e = "[x]";
    return true;
  };
  WhenShown<TvrAttrEditorForm>([](TvrAttrEditorForm& f) {
    EXPECT_EQ(f.Edit1->text(), "ab");
    f.Edit1->setCursorPosition(1);
    f.Edit1ButtonClick();
    f.reject();
  });
  form.ShowEditor(memo);
  EXPECT_EQ(memo->Tag, "ab");
  EXPECT_TRUE(designer.Log.empty());

  WhenShown<TvrAttrEditorForm>([](TvrAttrEditorForm& f) {
    // With the caret at 1, "ab" becomes "a[x]b". Then the selected "a" is replaced, which gives
    // "[x][x]b". Starting from "ab" again also shows that the text of the cancelled run was not
    // kept.
    f.Edit1->setCursorPosition(1);
    f.Edit1ButtonClick();
    EXPECT_EQ(f.Edit1->text(), "a[x]b");
    f.Edit1->setSelection(0, 1);
    f.Edit1ButtonClick();
    f.accept();
  });
  form.ShowEditor(memo);
  EXPECT_EQ(memo->Tag, "[x][x]b");
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before"}));
}

// ---- variable list -------------------------------------------------------------

TEST_F(ObjectEditorDialogs, VariableListShowsCategoriesFlushAndVariablesIndented) {
  TvrVariables vars;
  // In the list a leading space marks a category. The memo turns this round: categories stand
  // flush and the variables below them are indented.
  vars.SetVariable(" " + Sys("销售"), Variant(AnsiString()));
  vars.SetVariable("Total", Variant(AnsiString("[Sum]")));
  vars.SetVariable("Count", Variant(AnsiString("[Cnt]")));
  TvrVaredForm form;
  form.Variables = &vars;
  form.show();
  EXPECT_EQ(form.Memo1->toPlainText(), QString::fromUtf8("销售\n Total\n Count"));
  Snapshot(form, "variable-list");
}

TEST_F(ObjectEditorDialogs, VariableListRewritesTheListFromTheMemo) {
  TvrVariables vars;
  vars.SetVariable(" Old", Variant(AnsiString()));
  vars.SetVariable("Total", Variant(AnsiString("[Sum]")));
  vars.SetVariable("Gone", Variant(AnsiString("[G]")));
  const std::string longName(300, 'n');
  TvrVaredForm form;
  form.Variables = &vars;
  form.show();
  // "Sales" becomes a category and " total" a variable that keeps the value of Total. The line of
  // blanks is skipped, New starts with an empty value, and the 300-character name is cut to 255.
  // Total takes the spelling typed in the memo, and Gone disappears because no line names it. Five
  // entries remain.
  form.Memo1->setPlainText(ToQString("Sales\n total\n   \n New\n" + Sys("类别") + "\n " + longName));
  form.accept();
  ASSERT_EQ(vars.Count(), 5);
  EXPECT_EQ(vars.GetName(0), " Sales");
  EXPECT_EQ(vars.GetName(1), "total");
  EXPECT_EQ(vars.GetValue(1).AsString(), "[Sum]");  // the value of the same name, case aside
  EXPECT_EQ(vars.GetName(2), "New");
  EXPECT_EQ(vars.GetValue(2).AsString(), "");
  EXPECT_EQ(vars.GetName(3), " " + Sys("类别"));
  EXPECT_EQ(vars.GetName(4), std::string(255, 'n'));
  EXPECT_EQ(vars.IndexOf("Gone"), -1);
}

TEST_F(ObjectEditorDialogs, VariableListRoundTripsAndCancelLeavesIt) {
  TvrVariables vars;
  vars.SetVariable(" A", Variant(AnsiString()));
  vars.SetVariable("x", Variant(AnsiString("1")));
  vars.SetVariable(" B", Variant(AnsiString()));
  vars.SetVariable("y", Variant(AnsiString("2")));
  // Taken before the form opens, because accepting rewrites vars through the pointer.
  const TvrVariables before = vars;
  TvrVaredForm form;
  form.Variables = &vars;
  form.show();
  form.accept();  // unchanged lines give the same list
  ASSERT_EQ(vars.Count(), before.Count());
  for (int i = 0; i < vars.Count(); ++i) {
    EXPECT_EQ(vars.GetName(i), before.GetName(i));
    EXPECT_EQ(vars.GetValue(i).AsString(), before.GetValue(i).AsString());
  }
  TvrVaredForm cancelled;
  cancelled.Variables = &vars;
  cancelled.show();
  // Accepted, this text would leave a single category, so the unchanged count shows that
  // cancelling did not write the list.
  cancelled.Memo1->setPlainText("Z");
  cancelled.reject();
  EXPECT_EQ(vars.Count(), before.Count());
}

// ---- template description ------------------------------------------------------

TEST_F(ObjectEditorDialogs, TemplateDescriptionStartsEmptyAndLoadsABitmap) {
  TvrTemplNewForm form;
  const AnsiString file = File("icon.bmp", BitmapBytes(24, 24, clRed));
  form.ChooseFile = [&](AnsiString& name) {
    name = file;
    return true;
  };
  form.show();
  form.Memo1->setPlainText("one\ntwo");
  form.Button3Click();
  EXPECT_EQ(form.Image1.Width(), 24);
  // One entry for each line of the memo.
  EXPECT_EQ(form.Description().Count(), 2);
  Snapshot(form, "template-description");
  form.hide();
  form.show();  // every activation starts empty
  EXPECT_TRUE(form.Memo1->toPlainText().isEmpty());
  EXPECT_EQ(form.Image1.Width(), 0);
  EXPECT_EQ(form.Description().Count(), 0);
  // The bytes begin with the bitmap signature but stop after four, far short of a header, so the
  // load has to fail with an exception.
  EXPECT_THROW(form.LoadBitmap(File("bad.bmp", "BMxx")), Exception);
}

}  // namespace
}  // namespace vr
