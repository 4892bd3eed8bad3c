// The editors of the rich text and OLE objects, offscreen: the document
// shown and taken back with its formats, the tool buttons, OK and Cancel
// through the objects' ShowEditor, and embedding a file as a package.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>

#include "engine/DesignerHooks.h"
#include "engine/tests/LoggingDesigner.h"
#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TvrRichForm.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "output/forms/TvrComboBox.h"
#include "output/forms/TvrFontComboBox.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/UiService.h"
#include "objects/forms/tests/FormsTestStart.h"
#include <QLabel>
#include <QMouseEvent>
#include <QTextList>
#include <QTextTable>
#include <filesystem>

namespace vr {
namespace {

// The tests reach an editor in two ways. Some build the form themselves and call SetDocument and
// Document on it; the others register an answer and call the object's ShowEditor, where the
// logging designer shows whether the change notices were sent.
class RichForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vr::testing::StartObjectFormsTests();
    InstallQtGraphics();
  }
  void SetUp() override {
    designer.Expression = "[Orders.\"amount\"]";
    Engine().CurDesigner = &designer;
  }
  // The designer is a member of the fixture and dies with it, so the engine's pointer has to be
  // cleared before that.
  void TearDown() override { Engine().CurDesigner = nullptr; }
  template <class Form>
  static void Answer(std::function<void(Form&)> answer) {
    // Register the answer before calling ShowEditor: the test is held inside that call while the
    // dialog is open and cannot act on it from outside.
    vr::testing::AnswerModal(std::move(answer));
  }
  testing::TLoggingDesigner designer;
};

TRichDocument Sample() {
  TFont song;
  song.Name = Utf8ToCp936("宋体");
  song.Charset = GB2312_CHARSET;
  song.Size = 12;
  TRichDocument doc = TRichDocument::FromText(Utf8ToCp936("报表 title\r\nsecond line"), song);
  // The bold format starts as a copy of the first run's, so the font name and charset carry over
  // and the style, size and colour alone differ. The size counts half points: 28 is 14 points.
  TRichCharFormat bold = doc.FormatAt(0);
  bold.Style = fsBold | fsItalic;
  bold.SizeHalfPoints = 28;
  // A run stores an index that belongs to its document, not the colour itself. 0x0000FF is red, as
  // the low byte of a TColor is the red part.
  bold.ColorIndex = doc.ColorIndexOf(0x0000FF);
  doc.Paragraphs[1].Runs.push_back({" red", bold, -1});
  doc.Paragraphs[1].Alignment = raCenter;
  doc.Paragraphs[1].LeftIndent = 300;
  // A negative first indent hangs the first line to the left of the others: it starts at 300 - 150
  // = 150 twips.
  doc.Paragraphs[1].FirstIndent = -150;
  return doc;
}

TEST_F(RichForm, ShowsTheDocumentAndGivesItBackWithItsFormats) {
  TvrRichForm form;
  const TRichDocument doc = Sample();
  form.SetDocument(doc);
  // Qt joins blocks with a single line feed, so the CR LF of the source text does not appear here.
  EXPECT_EQ(form.RichEdit1->toPlainText().toStdString(), "报表 title\nsecond line red");
  const TRichDocument back = form.Document();
  EXPECT_EQ(back.Text("|"), doc.Text("|"));
  ASSERT_EQ(back.Paragraphs.size(), 2u);
  EXPECT_EQ(back.Paragraphs[1].Alignment, raCenter);
  EXPECT_EQ(back.Paragraphs[1].LeftIndent, 300);
  EXPECT_EQ(back.Paragraphs[1].FirstIndent, -150);
  const TRichRun& red = back.Paragraphs[1].Runs.back();
  EXPECT_EQ(red.Text, " red");
  EXPECT_EQ(red.Format.Style, fsBold | fsItalic);
  EXPECT_EQ(red.Format.SizeHalfPoints, 28);
  // The colour is compared through FontOf because the index may differ between the two documents.
  EXPECT_EQ(back.FontOf(red.Format).Color, 0x0000FF);
  EXPECT_EQ(back.FontOf(back.Paragraphs[0].Runs[0].Format).Name, Utf8ToCp936("宋体"));

  // Underline on a selection of the first line.
  QTextCursor c = form.RichEdit1->textCursor();
  c.setPosition(0);
  // The first call sets the anchor and this one moves the position alone, which selects two
  // characters. They are four bytes in code page 936, so Qt positions must not be used as offsets
  // into the document's strings.
  c.setPosition(2, QTextCursor::KeepAnchor);
  // textCursor() hands out a copy; the editor's selection changes when the cursor is set back.
  form.RichEdit1->setTextCursor(c);
  form.UnderlineButton->click();
  const TRichDocument changed = form.Document();
  // Underlining part of a run splits it: the two selected characters become a run of their own,
  // ahead of the rest of the line.
  EXPECT_EQ(changed.Paragraphs[0].Runs[0].Text, Utf8ToCp936("报表"));
  EXPECT_EQ(changed.Paragraphs[0].Runs[0].Format.Style, fsUnderline);
  // The expression button inserts the designer's answer.
  form.InsertExpression = [] { return AnsiString("[X]"); };
  form.SpeedButton2->click();
  EXPECT_NE(form.Document().Text().find("[X]"), AnsiString::npos);
}

TEST_F(RichForm, OkChangesTheObjectAndCancelLeavesIt) {
  TvrRichView view;
  view.Rich = Sample();
  const TRichDocument before = view.Rich;
  Answer<TvrRichForm>([](TvrRichForm& f) {
    f.RichEdit1->moveCursor(QTextCursor::End);
    f.RichEdit1->insertPlainText("!");
    // The edit is made before the dialog is rejected, so the test would notice an editor that
    // writes into the object while typing.
    f.reject();
  });
  view.ShowEditor();
  EXPECT_EQ(view.Rich, before);
  EXPECT_TRUE(designer.Log.empty());
  Answer<TvrRichForm>([](TvrRichForm& f) {
    f.RichEdit1->moveCursor(QTextCursor::End);
    f.RichEdit1->insertPlainText("!");
    f.OkBtn->click();
  });
  view.ShowEditor();
  EXPECT_EQ(view.Rich.Text("|"), before.Text("|") + "!");
  // The cancelled round left the log empty, so both entries come from this OK, in this order.
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "after"}));
}

// A document with bullets, a numbered list and a table row, as RTF.
const char kListsAndTable[] =
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fcharset2 Symbol;}"
    "{\\f2 Arial;}}\\f0\\fs20 "
    "\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-360\\li360 \\'b1\\'a8\\'b1\\'ed\\par two\\par "
    "\\pard{\\*\\pn\\pnlvlbody\\pnstart3\\pnlcrm{\\pntxta )}}\\fi-360\\li720 third\\par fourth\\par "
    "\\trowd\\trgaph60\\clbrdrb\\brdrs\\cellx1500\\cellx4000\\pard\\intbl A1\\cell B1\\par B1b\\cell\\row "
    "\\trowd\\trgaph60\\clbrdrb\\brdrs\\cellx1500\\cellx4000\\pard\\intbl A2\\cell\\cell\\row "
    "\\pard end\\par}";

TEST_F(RichForm, ListsAndTablesGoThroughTheEditorWhole) {
  const TRichDocument doc = ReadRtf(kListsAndTable);
  TvrRichForm form;
  form.SetDocument(doc);
  // Qt shows the numbered paragraphs as lists and the rows as a table.
  QTextCursor c(form.RichEdit1->document());
  // A new cursor stands at position 0, in the first bulleted paragraph. The check must stop the
  // test, since the next line uses the pointer.
  ASSERT_NE(c.currentList(), nullptr);
  EXPECT_EQ(c.currentList()->format().style(), QTextListFormat::ListDisc);
  const TRichDocument back = form.Document();
  EXPECT_EQ(back.Text("|"), doc.Text("|"));
  // The loop indexes both documents with one counter, so unequal sizes must end the test here.
  ASSERT_EQ(back.Paragraphs.size(), doc.Paragraphs.size());
  for (size_t k = 0; k < doc.Paragraphs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(back.Paragraphs[k].Numbering, doc.Paragraphs[k].Numbering);
    EXPECT_EQ(back.Paragraphs[k].Row, doc.Paragraphs[k].Row);
    EXPECT_EQ(back.Paragraphs[k].Cell, doc.Paragraphs[k].Cell);
    EXPECT_EQ(back.Paragraphs[k].LeftIndent, doc.Paragraphs[k].LeftIndent);
    EXPECT_EQ(back.Paragraphs[k].FirstIndent, doc.Paragraphs[k].FirstIndent);
  }
  EXPECT_EQ(back.Rows, doc.Rows);
  // The numbered list starts at 3 in lower-case roman with a closing bracket, so a start value or
  // style lost in the editor would change the markers.
  EXPECT_EQ(back.Markers(), doc.Markers());
  // Text typed into a cell stays in it.
  QTextCursor cell(form.RichEdit1->document());
  // Qt's plain text has one character for each document position, block and table boundaries
  // included, so the index found serves as a cursor position. Adding 2 lands just behind "A2".
  cell.setPosition(form.RichEdit1->document()->toPlainText().indexOf("A2") + 2);
  cell.insertText("!");
  const TRichDocument typed = form.Document();
  // The separator right after "!" shows that the typed text still ends its own paragraph and did
  // not run into the next cell.
  EXPECT_NE(typed.Text("|").find("A2!|"), AnsiString::npos) << typed.Text("|");
  EXPECT_EQ(typed.Rows.size(), 2u);
}

TEST_F(RichForm, OkWithoutAnEditKeepsTheStoredBytes) {
  TvrRichView view;
  view.LoadFromBlob(Variant(AnsiString(kListsAndTable)));
  const std::string stored = view.StoredRtf();
  // Two empty strings would compare equal below and prove nothing.
  ASSERT_FALSE(stored.empty());
  Answer<TvrRichForm>([](TvrRichForm& f) { f.OkBtn->click(); });
  view.ShowEditor();
  // The bytes are compared, not the documents: writing the same document out afresh could give
  // different RTF.
  EXPECT_EQ(view.RtfOf(view.Rich), stored);
  EXPECT_TRUE(designer.Log.empty());
}

TEST_F(RichForm, TheBulletsButtonTurnsBulletsOnAndOff) {
  TvrRichForm form;
  TFont arial;
  arial.Name = "Arial";
  form.SetDocument(TRichDocument::FromText("one\r\ntwo\r\nthree", arial));
  EXPECT_EQ(form.BulletsButton->toolTip().toStdString(), "列表");
  QTextCursor c = form.RichEdit1->textCursor();
  c.setPosition(0);
  // The selection runs from 0 to 4, the start of "two", and holds none of its letters. The
  // paragraph in which a selection ends still counts as selected.
  c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);  // "one" and "two"
  form.RichEdit1->setTextCursor(c);
  form.BulletsButton->click();
  EXPECT_TRUE(form.BulletsButton->isChecked());
  TRichDocument on = form.Document();
  ASSERT_EQ(on.Paragraphs.size(), 3u);
  for (int k : {0, 1}) {
    EXPECT_EQ(on.Paragraphs[k].Numbering.Style, rnBullet);
    EXPECT_EQ(on.Paragraphs[k].LeftIndent, kBulletHang);
    // The two indents cancel out, so the bullet stands at 0 and the text begins at kBulletHang.
    EXPECT_EQ(on.Paragraphs[k].FirstIndent, -kBulletHang);
  }
  EXPECT_EQ(on.Paragraphs[2].Numbering.Style, rnNone);
  EXPECT_EQ(Cp936ToUtf8Lossy(on.Markers()[1]), "\u2022");
  // The bullets survive the object's RTF.
  EXPECT_EQ(ReadRtf(WriteRtf(on)).Markers(), on.Markers());
  // Off again: the paragraphs as they were.
  form.RichEdit1->setTextCursor(c);
  form.BulletsButton->click();
  EXPECT_FALSE(form.BulletsButton->isChecked());
  const TRichDocument off = form.Document();
  for (int k : {0, 1}) {
    EXPECT_EQ(off.Paragraphs[k].Numbering.Style, rnNone);
    EXPECT_EQ(off.Paragraphs[k].LeftIndent, 0);
    EXPECT_EQ(off.Paragraphs[k].FirstIndent, 0);
  }
}

// Drags a ruler marker by `dx` pixels with the mouse.
void Drag(TvrIndentMarker* m, int dx) {
  const QPointF at(m->width() / 2.0, m->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, m->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers at once and does not take ownership, so the events can live on the stack
  // and the marker has moved before the next one is built.
  QApplication::sendEvent(m, &press);
  const QPointF to = at + QPointF(dx, 0);
  // A move event names no button as its cause; the held left button goes into the button state,
  // which is what marks it as a drag.
  QMouseEvent move(QEvent::MouseMove, to, m->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m, &move);
  // The release comes where the marker now is.
  QMouseEvent release(QEvent::MouseButtonRelease, at, m->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(m, &release);
}

TEST_F(RichForm, TheRulersMarkersShowAndSetTheIndents) {
  TvrRichForm form;
  form.show();
  // The ruler gets its real width from the layout of a shown window, and the right marker's
  // expected place depends on that width.
  QApplication::processEvents();
  TRichDocument doc = Sample();
  // Second paragraph: left 720, first line 360 (hanging 360), right 300 twips.
  doc.Paragraphs[1].LeftIndent = 720;
  doc.Paragraphs[1].FirstIndent = -360;
  doc.Paragraphs[1].RightIndent = 300;
  form.SetDocument(doc);
  QTextCursor c = form.RichEdit1->textCursor();
  c.movePosition(QTextCursor::NextBlock);
  form.RichEdit1->setTextCursor(c);
  const int width = form.Ruler->width();
  // indent (points) x 4/3 + 2; the right one from the right edge with its gutter.
  EXPECT_EQ(form.FirstInd->Position(), 18 * 4 / 3 + 2);
  EXPECT_EQ(form.LeftInd->Position(), 36 * 4 / 3 + 2);
  // 300 twips are 15 points; with the 12 of the gutter that makes 36 + 2 = 38 pixels from the
  // right edge.
  EXPECT_EQ(form.RightInd->Position(), width - ((15 + 12) * 4 / 3 + 2));
  // The left marker 20 pixels on: the other lines at 51 points, the first
  // line where it was.
  Drag(form.LeftInd, 20);
  TRichParagraph p = form.Document().Paragraphs[1];
  // 20 pixels are 15 points or 300 twips, so 720 becomes 1020.
  EXPECT_EQ(p.LeftIndent, 1020);
  // The first indent is relative to the left one, so it must go from -360 to -660 for the first
  // line to stay at 360.
  EXPECT_EQ(p.LeftIndent + p.FirstIndent, 360);
  EXPECT_EQ(form.LeftInd->Position(), 36 * 4 / 3 + 2 + 20);
  // The first-line marker 8 pixels back: the first line at 12 points.
  Drag(form.FirstInd, -8);
  p = form.Document().Paragraphs[1];
  // 8 pixels are 6 points or 120 twips: 360 - 120 = 240.
  EXPECT_EQ(p.LeftIndent + p.FirstIndent, 240);
  EXPECT_EQ(p.LeftIndent, 1020);
  // The right marker 8 pixels to the left: 6 points more.
  Drag(form.RightInd, -8);
  p = form.Document().Paragraphs[1];
  EXPECT_EQ(p.RightIndent, 420);
  // The first paragraph was not touched.
  EXPECT_EQ(form.Document().Paragraphs[0].LeftIndent, 0);
  // A look at the window.
  const auto png = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "rich-editor.png";
  // Saving a picture does not create missing directories.
  std::filesystem::create_directories(png.parent_path());
  form.SetDocument(ReadRtf(kListsAndTable));
  QApplication::processEvents();
  form.grab().save(QString::fromStdString(png.string()));
}

TEST_F(RichForm, TheFontBoxesShowAndSetTheFont) {
  TvrRichForm form;
  static_assert(std::is_base_of_v<TvrCustomComboBox, TvrFontComboBox>);
  form.SetDocument(Sample());
  EXPECT_EQ(form.FontName->currentText().toStdString(), "宋体");
  EXPECT_EQ(form.FontSize->currentText().toStdString(), "12");
  EXPECT_GT(form.FontName->count(), 3);
  QTextCursor c = form.RichEdit1->textCursor();
  c.setPosition(0);
  c.setPosition(2, QTextCursor::KeepAnchor);
  form.RichEdit1->setTextCursor(c);
  const int arial = form.FontName->findText("Arial");
  // findText gives -1 for a missing entry, and setting that index would clear the choice instead
  // of picking a font.
  ASSERT_GE(arial, 0);
  form.FontName->setCurrentIndex(arial);
  form.FontSize->setCurrentText("20");
  TRichDocument changed = form.Document();
  const TRichRun& run = changed.Paragraphs[0].Runs[0];
  EXPECT_EQ(run.Text, Utf8ToCp936("报表"));
  EXPECT_EQ(changed.FontOf(run.Format).Name, "Arial");
  // 20 points are 40 half points.
  EXPECT_EQ(run.Format.SizeHalfPoints, 40);
  // A size that is no whole number: the conversion error, nothing changed.
  auto previous = InstallUiService(std::make_unique<TScriptedUiService>());
  auto* ui = dynamic_cast<TScriptedUiService*>(&UiService());
  form.FontSize->setCurrentText("big");
  ASSERT_EQ(ui->Asked.size(), 1u);
  EXPECT_NE(Cp936ToUtf8Lossy(ui->Asked[0].Text).find("big"), std::string::npos);
  // This drops the scripted service, so `ui` must not be used after it.
  InstallUiService(std::move(previous));
  EXPECT_EQ(form.Document().Paragraphs[0].Runs[0].Format.SizeHalfPoints, 40);
  // The boxes follow the cursor.
  c.setPosition(form.RichEdit1->document()->toPlainText().indexOf("second") + 1);
  form.RichEdit1->setTextCursor(c);
  EXPECT_EQ(form.FontName->currentText().toStdString(), "宋体");
  EXPECT_EQ(form.FontSize->currentText().toStdString(), "12");
}

TEST_F(RichForm, TheOleDialogEmbedsAFileAsAPackage) {
  char path[] = "/tmp/vessa-ole-file-XXXXXX";
  // mkstemp writes the final name into the array, which is why it is no constant string. It also
  // creates the file, and the stream below opens it again by name.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream f(path, std::ios::binary);
    f << "embedded bytes";
  }
  TvrOLEView view;
  view.SetBounds(0, 0, 120, 80);
  const std::string file = path;
  Answer<TvrOleForm>([file](TvrOleForm& f) {
    EXPECT_TRUE(f.InsertFile(file));
    f.Button4->click();
  });
  view.ShowEditor();
  // The file is deleted before the package is read, so the bytes must come from the object itself
  // and not from a link to the path.
  std::remove(path);
  AnsiString name;
  std::string contents;
  ASSERT_TRUE(TvrOLEView::PackageContents(view.OleData(), name, contents));
  EXPECT_EQ(name, file);
  EXPECT_EQ(contents, "embedded bytes");
  // Closed through the window's close box: nothing changes.
  const std::string kept = view.OleData();
  Answer<TvrOleForm>([](TvrOleForm& f) {
    // Emptying the dialog's container before the reject shows that the dialog works on its own
    // copy of the data.
    f.Container.clear();
    f.reject();
  });
  view.ShowEditor();
  EXPECT_EQ(view.OleData(), kept);
}

}  // namespace
}  // namespace vr
