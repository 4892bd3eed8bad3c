// The custom data-structure editor over the project's structure folder:
// the file it writes (read back by the foundation's XML document, and by
// base64, iconv and xmllint), what OK, the drop box and Cancel do, the
// width check, and the names and folders it refuses.
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <fstream>

#include "design-forms/sources/TfCustData.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"

using namespace vr;
using namespace vr::testing;

namespace {

// Works the structure editor through EditStructure and then looks at what is on disk for the name
// given. A handler registered with WhenShown before the call adds or changes lines and closes the
// dialog with OK or Cancel. Edit writes into the editors of the selected line, so a line must be
// selected first, which a click on AddButton sees to. Fields turns the saved FIELD elements into
// strings for comparison. The last two tests cover calls that end before a dialog comes up.
class StructureEditor : public DialogCase {
 protected:
  fs::path File(const char* name) { return fs::path(Project().GetDataStructureFileName(name)); }
  // The FIELD elements of a structure file: attribute name=value pairs.
  std::vector<std::string> Fields(const char* name) {
    TOstraXMLParser2 doc;
    doc.LoadFromFile(File(name).string(), false);
    std::vector<std::string> out;
    // Needs a file that has METADATA with FIELDS inside it, which the editor writes even when
    // there are no fields.
    const TOstraXMLNode2* fields = doc.FindNode("METADATA", false)->FindNode("FIELDS", false);
    for (const auto& f : fields->Children) {
      std::string line;
      // Attributes keep their order in the file and are parted by one blank, so comparing the
      // strings also checks the order and shows an attribute that was left out.
      for (const auto& a : f->Attributes) line += (line.empty() ? "" : " ") + a->Name + "=" + U8(a->Value);
      out.push_back(line);
    }
    return out;
  }
};

// Sets the four editors of the selected line and leaves each.
void Edit(TfCustData& f, const char* name, const char* type, const char* width, const char* display) {
  // Setting text from code does not move the focus, so the exit handler of each editor is called
  // by hand to carry its value into the line.
  f.NameEditor->setText(name);
  f.NameEditorExit();
  f.TypeEditor->setCurrentText(type);
  f.TypeEditorExit();
  f.WidthEditor->setText(width);
  f.WidthEditorExit();
  f.DisplayNameEditor->setText(QString::fromUtf8(display));
  f.DisplayNameEditorExit();
}

TEST_F(StructureEditor, ANewNameOpensEmptyAndOkWritesEmptyFields) {
  WhenShown<TfCustData>([](TfCustData& f) {
    EXPECT_EQ(f.FieldList->topLevelItemCount(), 0);
    f.OkButton->click();
  });
  EditStructure(*Window, "cust");
  ASSERT_TRUE(fs::exists(File("cust")));
  EXPECT_TRUE(Fields("cust").empty());
  TOstraXMLParser2 doc;
  doc.LoadFromFile(File("cust").string(), false);
  EXPECT_EQ(doc.Name, "DATAPACKET");
  EXPECT_EQ(doc.GetAttribute("Version"), "2.0");
  // The frame of the file is complete even without fields: PARAMS and ROWDATA are written as well.
  EXPECT_NE(doc.FindNode("METADATA", false)->FindNode("PARAMS", false), nullptr);
  EXPECT_NE(doc.FindNode("ROWDATA", false), nullptr);
}

TEST_F(StructureEditor, FieldsAreWrittenWithAWidthForStringsOnly) {
  WhenShown<TfCustData>([](TfCustData& f) {
    f.AddButton->click();
    // A new line starts with a placeholder for the name and with -1 for no width.
    EXPECT_EQ(f.FieldList->topLevelItem(0)->text(TfCustData::ColName).toStdString(), "填写字段");
    EXPECT_EQ(f.FieldList->topLevelItem(0)->text(TfCustData::ColWidth).toStdString(), "-1");
    // The width 8 is typed on purpose: for an i4 field it must not get into the file, as the
    // comparison below shows.
    Edit(f, "id", "i4", "8", "编号");
    f.AddButton->click();
    Edit(f, "name", "string", "30", "名称");
    SavePicture(f, "structure-editor-editing");
    f.AddButton->click();
    Edit(f, "gone", "r8", "-1", "");
    // Removes the selected line, which is "gone", the last one added. The editors lay over that
    // line and are hidden with it, although two lines remain.
    f.DeleteButton->click();
    EXPECT_TRUE(f.NameEditor->isHidden());
    SavePicture(f, "structure-editor");
    f.OkButton->click();
  });
  EditStructure(*Window, "cust");
  EXPECT_EQ(Fields("cust"), (std::vector<std::string>{"attrname=id fieldtype=i4 displayname=编号",
                                                      "attrname=name fieldtype=string width=30 displayname=名称"}));
  // The file as outside tools read it: base64 (lines end in CR LF, which
  // base64 -d takes only with -i) of GBK text, well-formed XML under its own
  // declaration.
  const std::string decoded = "base64 -di '" + File("cust").string() + "'";
  // The exit status of a pipe is that of its last command, so these two checks rest on iconv
  // accepting the bytes as GBK and on xmllint finding the XML well-formed.
  EXPECT_EQ(std::system((decoded + " | iconv -f GBK -t UTF-8 >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system((decoded + " | xmllint --noout -").c_str()), 0);
  std::ifstream in(File("cust"));
  std::string firstLine;
  std::getline(in, firstLine);
  // getline takes off only the LF; the CR has to go too, or the line would count 77 characters.
  if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
  EXPECT_EQ(firstLine.size(), 76u);  // lines of 76 characters
}

// The editors lie over the selected line's cells and follow a widened
// column; a double click on a line deletes nothing here (lines go by the
// delete button).
TEST_F(StructureEditor, TheEditorsFollowTheSelectedLineAndADoubleClickDeletesNothing) {
  WhenShown<TfCustData>([](TfCustData& f) {
    f.AddButton->click();
    f.AddButton->click();
    QTreeWidget* list = f.FieldList;
    ASSERT_EQ(list->currentItem(), list->topLevelItem(1));
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    // The left edge of column 1 and the top of the row, taken from the viewport into the form's
    // coordinates so that they can be compared with the editor's geometry.
    const QPoint cell = list->viewport()->mapTo(&f, QPoint(list->header()->sectionViewportPosition(1), row.top()));
    EXPECT_FALSE(f.TypeEditor->isHidden());
    // The editor starts one pixel inside the cell and is two narrower than the column, the
    // measures PlaceEditor uses for a combo box.
    EXPECT_EQ(f.TypeEditor->geometry().topLeft(), cell + QPoint(1, 0));
    EXPECT_EQ(f.TypeEditor->width(), list->columnWidth(1) - 2);
    list->setColumnWidth(0, list->columnWidth(0) + 40);
    // Column 0 grew by 40, so column 1 moved right by 40; with the one-pixel inset that makes 41
    // from the old cell edge. The editor has to move without a new selection.
    EXPECT_EQ(f.TypeEditor->x(), cell.x() + 41);
    const QPoint first = list->visualItemRect(list->topLevelItem(0)).center();
    // Item views receive their mouse events on the viewport, so the click is sent there step by
    // step. During the release no button is held any more, hence NoButton for that event alone.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
      QMouseEvent e(type, first, list->viewport()->mapToGlobal(first), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(list->viewport(), &e);
    }
    // TOstraQBListView itself deletes the current row on a double click. Here both lines must
    // survive, and the first, having been clicked, becomes the current one.
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
    EXPECT_EQ(f.NameEditor->y(), list->viewport()->mapTo(&f, list->visualItemRect(list->topLevelItem(0)).topLeft()).y());
    f.CancelButton->click();
  });
  EditStructure(*Window, "cust");
  // Cancel on a name that has no file yet must not create one, even with two lines added.
  EXPECT_FALSE(fs::exists(File("cust")));
}

TEST_F(StructureEditor, ReopeningShowsTheFieldsAndAMissingWidthAsMinusOne) {
  // The file is put there without the editor, so the test makes its folder itself.
  fs::create_directories(File("cust").parent_path());
  TOstraXMLParser2 doc;
  // The first field has no width attribute and must show -1, the second has 12 and must show it
  // unchanged.
  doc.SetXMLText(G("<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
                   "<FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\" displayname=\"编号\"/><FIELD attrname=\"n\" "
                   "fieldtype=\"string\" width=\"12\" displayname=\"\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
                   "</ROWDATA></DATAPACKET>"));
  doc.SaveToFile(File("cust").string(), false);
  WhenShown<TfCustData>([](TfCustData& f) {
    ASSERT_EQ(f.FieldList->topLevelItemCount(), 2);
    const QTreeWidgetItem* a = f.FieldList->topLevelItem(0);
    EXPECT_EQ(a->text(TfCustData::ColName).toStdString(), "id");
    EXPECT_EQ(a->text(TfCustData::ColType).toStdString(), "i4");
    EXPECT_EQ(a->text(TfCustData::ColWidth).toStdString(), "-1");
    EXPECT_EQ(a->text(TfCustData::ColDisplayName).toStdString(), "编号");
    EXPECT_EQ(f.FieldList->topLevelItem(1)->text(TfCustData::ColWidth).toStdString(), "12");
    f.CancelButton->click();
  });
  EditStructure(*Window, "cust");
}

TEST_F(StructureEditor, TheDropBoxDeletesTheFileAndCancelLeavesIt) {
  WhenShown<TfCustData>([](TfCustData& f) { f.OkButton->click(); });
  EditStructure(*Window, "cust");
  ASSERT_TRUE(fs::exists(File("cust")));
  WhenShown<TfCustData>([](TfCustData& f) {
    // Ticking the box deletes nothing by itself; the file checked after this Cancel must still be
    // there.
    f.DropStructureBox->setChecked(true);
    f.CancelButton->click();
  });
  EditStructure(*Window, "cust");
  EXPECT_TRUE(fs::exists(File("cust")));
  WhenShown<TfCustData>([](TfCustData& f) {
    // The same tick confirmed with OK deletes the file instead of writing it again.
    f.DropStructureBox->setChecked(true);
    f.OkButton->click();
  });
  EditStructure(*Window, "cust");
  EXPECT_FALSE(fs::exists(File("cust")));
}

TEST_F(StructureEditor, AWidthThatIsNoNumberIsRefusedAndTheOldOneKept) {
  WhenShown<TfCustData>([this](TfCustData& f) {
    f.AddButton->click();
    Edit(f, "name", "string", "20", "");
    f.WidthEditor->setText("12a");
    f.WidthEditorExit();
    // The refused text is replaced in both places: the line keeps 20 and the editor goes back to
    // it, so the OK below saves 20.
    EXPECT_EQ(f.FieldList->topLevelItem(0)->text(TfCustData::ColWidth).toStdString(), "20");
    EXPECT_EQ(f.WidthEditor->text().toStdString(), "20");
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "请注意输入错误：\n\n必须输入数字！");
    EXPECT_EQ(U8(Ui->Asked[0].Caption), "错误：");
    f.OkButton->click();
  });
  EditStructure(*Window, "cust");
  EXPECT_EQ(Fields("cust"), (std::vector<std::string>{"attrname=name fieldtype=string width=20 displayname="}));
}

TEST_F(StructureEditor, ANameThatIsNoIdentifierIsRefusedBeforeAnyPath) {
  // Two levels up from a structure file, the folder in which "../escape" would end up if the name
  // were joined to the path unchecked.
  const fs::path reports = File("x").parent_path().parent_path();
  // A leading digit, a path, a blank inside and non-Latin characters: four ways of not being an
  // identifier.
  for (const char* name : {"12a", "../escape", "a b", "订单"}) {
    SCOPED_TRACE(name);
    Ui->Asked.clear();
    EditStructure(*Window, G(name));  // no dialog comes up
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_EQ(Asked()[0], "输入的名称不合法，请输入合法英文名称！");
  }
  EXPECT_FALSE(fs::exists(reports / "escape.lxd"));
  // Not one of the four names left a file in the structure folder either.
  EXPECT_TRUE(fs::is_empty(File("x").parent_path()));
}

TEST_F(StructureEditor, AFolderThatCannotBeMadeRaisesTheFolderError) {
  const fs::path folder = File("cust").parent_path();
  fs::remove_all(folder);
  // A plain file now has the folder's name, so the folder cannot be created. The stream is a
  // temporary and closes at the end of this statement, before EditStructure runs.
  std::ofstream(folder) << "a file where the folder belongs";
  // The guard goes with the test: its timer never fires into a later one.
  QObject guard;
  // Should the editor come up after all, its modal loop would block the test. After three seconds
  // the timer records a failure and rejects the dialog so that the run goes on.
  QTimer::singleShot(3000, &guard, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ADD_FAILURE() << "the editor came up";
      d->reject();
    }
  });
  try {
    EditStructure(*Window, "cust");
    // Reached only when EditStructure returns without throwing.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U8(e.Message()), "无法创建报表目录！");
  }
}

}  // namespace
