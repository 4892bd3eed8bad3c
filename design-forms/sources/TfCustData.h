// TfCustData: the editor of a custom data structure (a data source of type
// 2): the fields its data packet declares, kept in the project's structure
// file reports/datastructure/<SourceName>.lxd (an XML data packet without
// rows, base64 in lines of 76 characters, not scrambled):
//
//   DATAPACKET Version="2.0"
//     METADATA
//       FIELDS   one FIELD per declared field: attrname, fieldtype,
//                width (only for the type "string"), displayname
//       PARAMS   empty
//     ROWDATA    empty
//
// EditStructure refuses a name that is no identifier before any path is
// made of it, so a name such as "../x" never reaches the file system. The
// structure folder is made when missing (text 2199 raised when it cannot
// be). OK writes the file at once (or deletes it when "取消对结构的定义" is
// ticked); Cancel writes nothing.
//
// The list's four in-place editors sit over the selected line; leaving one
// writes its text into the line. The width editor takes integers only: any
// other text is refused with a message and the line keeps its width.
#pragma once

#include <functional>
#include <memory>

#include "design-widgets/TOstraListView.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraXMLParser2;
class TReportsFormBase;

// The first version of a new structure file.
inline constexpr const char* kEmptyDataPacketText =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA></ROWDATA></DATAPACKET>";
// The field types the type editor offers.
inline constexpr const char* kStructFieldTypes[] = {"string", "i4", "r8", "date"};
// The width of a line whose field has none.
inline constexpr const char* kNoWidthText = "-1";

// The field list (whole-row selection): selecting a line lays its editors
// over the line's cells (OnItemSelected loads them); scrolling hides them.
// A double click deletes no line here: lines go by the delete button only.
class TOstraCustStructListView : public TOstraQBListView {
 public:
  explicit TOstraCustStructListView(QWidget* parent);
  void ShowEditors(bool visible) override;
  void ItemSelected(QTreeWidgetItem* item, bool selected) override;

  // The editors by column (children of the view's parent); set by the form.
  QWidget* Editors[4] = {};
  // Loads the editors from a line that became the selected one; false
  // keeps them hidden (the form is between two states of the list).
  std::function<bool(QTreeWidgetItem& item)> OnItemSelected;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TfCustData : public TVessaBaseForm {
 public:
  explicit TfCustData(QWidget* parent);
  ~TfCustData() override;

  // Columns of the list: name, type, width, display name.
  enum { ColName, ColType, ColWidth, ColDisplayName };

  TOstraCustStructListView* FieldList = nullptr;
  QLineEdit* NameEditor = nullptr;
  QComboBox* TypeEditor = nullptr;
  QLineEdit* WidthEditor = nullptr;
  QLineEdit* DisplayNameEditor = nullptr;
  QPushButton* AddButton = nullptr;
  QPushButton* DeleteButton = nullptr;
  QCheckBox* DropStructureBox = nullptr;  // "取消对结构的定义"
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // The list from the document's METADATA/FIELDS.
  void LoadFields(const TOstraXMLParser2& doc);
  // The document's FIELDS and PARAMS made anew from the list.
  void StoreFields(TOstraXMLParser2& doc) const;

  void AddButtonClick();
  void DeleteButtonClick();
  // The editors over the selected line (hidden when none is selected).
  void PlaceEditors();
  // Each editor's exit: its text into the selected line.
  void NameEditorExit();
  void TypeEditorExit();
  void WidthEditorExit();
  void DisplayNameEditorExit();

 private:
  QTreeWidgetItem* Selected() const;
  bool LoadEditors(QTreeWidgetItem& item);
  bool placing_ = false;
};

// Runs the editor for one data source of the main window's project.
void EditStructure(TReportsFormBase& mainWindow, const AnsiString& sourceName);

}  // namespace vr
