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
#include "engine/EngineStart.h"
#include "objects/ObjectKinds.h"
#include "objects/TvrOLEView.h"
#include "objects/TvrRichView.h"
#include "objects/forms/ObjectEditors.h"
#include "objects/forms/TvrRichForm.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"

namespace vr {
namespace {

class TNotedDesigner : public TvrReportDesigner {
 public:
  std::vector<std::string> Log;
  void SetModalMode(bool) override {}
  int ShowModal() override { return 0; }
  void BeforeChange() override { Log.push_back("before"); }
  void AfterChange() override { Log.push_back("after"); }
  void RedrawPage() override {}
  void SetModified(bool) override {}
  int SelectedCount() override { return 1; }
  bool EditFormat(int32_t&, AnsiString&) override { return false; }
  AnsiString InsertExpression() override { return "[Orders.\"amount\"]"; }
};

class RichForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QApplication::instance()) {
      static int argc = 1;
      static char name[] = "vessa_objects_forms_tests";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);
    }
    InstallQtGraphics();
    InstallObjectKinds();
    StartEngine();
    InstallQtObjectEditors();
  }
  void SetUp() override { DesignerHooks().CurDesigner = &designer; }
  void TearDown() override { DesignerHooks().CurDesigner = nullptr; }
  template <class Form>
  static void Answer(std::function<void(Form&)> answer) {
    QTimer::singleShot(0, [answer] {
      if (auto* form = dynamic_cast<Form*>(QApplication::activeModalWidget())) answer(*form);
    });
    QTimer::singleShot(5000, [] {
      if (auto* w = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) w->reject();
    });
  }
  TNotedDesigner designer;
};

TRichDocument Sample() {
  TFont song;
  song.Name = Utf8ToCp936("宋体");
  song.Charset = GB2312_CHARSET;
  song.Size = 12;
  TRichDocument doc = TRichDocument::FromText(Utf8ToCp936("报表 title\r\nsecond line"), song);
  TRichCharFormat bold = doc.FormatAt(0);
  bold.Style = fsBold | fsItalic;
  bold.SizeHalfPoints = 28;
  bold.ColorIndex = doc.ColorIndexOf(0x0000FF);
  doc.Paragraphs[1].Runs.push_back({" red", bold, -1});
  doc.Paragraphs[1].Alignment = raCenter;
  doc.Paragraphs[1].LeftIndent = 300;
  doc.Paragraphs[1].FirstIndent = -150;
  return doc;
}

TEST_F(RichForm, ShowsTheDocumentAndGivesItBackWithItsFormats) {
  TvrRichForm form;
  const TRichDocument doc = Sample();
  form.SetDocument(doc);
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
  EXPECT_EQ(back.FontOf(red.Format).Color, 0x0000FF);
  EXPECT_EQ(back.FontOf(back.Paragraphs[0].Runs[0].Format).Name, Utf8ToCp936("宋体"));

  // Underline on a selection of the first line.
  QTextCursor c = form.RichEdit1->textCursor();
  c.setPosition(0);
  c.setPosition(2, QTextCursor::KeepAnchor);
  form.RichEdit1->setTextCursor(c);
  form.UnderlineButton->click();
  const TRichDocument changed = form.Document();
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
  EXPECT_EQ(designer.Log, (std::vector<std::string>{"before", "after"}));
}

TEST_F(RichForm, TheOleDialogEmbedsAFileAsAPackage) {
  char path[] = "/tmp/vessa-ole-file-XXXXXX";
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
  std::remove(path);
  AnsiString name;
  std::string contents;
  ASSERT_TRUE(TvrOLEView::PackageContents(view.OleData(), name, contents));
  EXPECT_EQ(name, file);
  EXPECT_EQ(contents, "embedded bytes");
  // Closed through the window's close box: nothing changes.
  const std::string kept = view.OleData();
  Answer<TvrOleForm>([](TvrOleForm& f) {
    f.Container.clear();
    f.reject();
  });
  view.ShowEditor();
  EXPECT_EQ(view.OleData(), kept);
}

}  // namespace
}  // namespace vr
