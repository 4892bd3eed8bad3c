// TOstraDataBaseList: the database connections of the open project, kept in
// the file <project name>.localdb beside the project file and as one live
// connection component (TOstraDataBase) per entry.
//
// The file is the XML document class's scrambled form (see
// foundation/TOstraXMLParser2.h) of:
//   <?xml version="1.0" encoding="GB2312"?>
//   <OstraDataBases DisplayName="数据库集合" Ostraversion="36">
//     one BaseDataConnection element per connection, in list order
//     (see foundation/TDataBaseXmlInfo.h)
//   </OstraDataBases>
//
// Who owns what: the document (XmlDocument) owns the elements; the host's
// data module (TProjectDocument::CustomerData) owns the connection
// components; Connections holds them by plain pointer in creation order, and
// the list asks each for a free notification, so a connection freed by
// anyone else (the data module going first at shutdown included) leaves
// Connections and Current at once and is never freed twice. Clear frees the
// components the list still holds, then the document.
//
// Keys: an integer key is a position (from 0; outside 0 .. count - 1 finds
// nothing); a text key a connection name, compared without regard to case.
// Positions in Connections (creation order) and in the document (element
// order) differ once a connection has been replaced: the replaced element
// moves to the end of the document, its component keeps its place.
//
// A failed save never changes the document: SaveDataBaseInfo builds and
// binds first and puts the new element in place of the old one only when
// every step (the password's protection, the component's name, the
// reconnect) has succeeded; a failed reconnect leaves the connection bound
// to the new element, closed, and raises.
//
// Main thread only; connecting runs under the host's progress window (see
// foundation/TOstraDataBase.h).
#pragma once

#include <memory>
#include <vector>

#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TfProgressForm;
class TReportsFormBase;
class TOstraDataBase;
class TOstraXMLNode2;
class TOstraXMLParser2;
class TProjectDocument;

// The report error of an unknown or missing current connection.
inline constexpr const char* kActiveConnectionErrorTitle = "\xBB\xEE\xB6\xAF\xC1\xAC\xBD\xD3\xB4\xED\xCE\xF3";  // 活动连接错误
inline constexpr const char* kActiveConnectionErrorText =
    "\xC9\xE8\xD6\xC3\xBB\xF2\xD5\xDF\xBB\xF1\xC8\xA1\xBB\xEE\xB6\xAF\xC1\xAC\xBD\xD3\xB4\xED\xCE\xF3\xA3\xAC\xC7\xEB"
    "\xBC\xEC\xB2\xE9\xCA\xFD\xBE\xDD\xBF\xE2\xBC\xAF\xBA\xCF\xC4\xDA\xCA\xC7\xB7\xF1\xBE\xDF\xD3\xD0\xC1\xAC\xBD\xD3"
    "\xC3\xFB\xB3\xC6\xA3\xBA";  // 设置或者获取活动连接错误，请检查数据库集合内是否具有连接名称：


class TOstraDataBaseList : public TOstraDataBaseListBase {
 public:
  VR_CLASS_NAME(TOstraDataBaseList)
  // host: the project document whose CustomerData owns the connections and
  // whose ShowReportError reports; not owned, outlives the list's entries.
  explicit TOstraDataBaseList(TProjectDocument* host);
  ~TOstraDataBaseList() override;

  // The host's progress window that connections open under (none: directly);
  // not owned. Given to every connection, present and future.
  void SetProgressForm(TfProgressForm* form);
  TfProgressForm* ProgressForm() const { return progressForm_; }

  TOstraDataBase* FindDataBase(const Variant& key) override;
  AnsiString GetDataBaseName(int index) override;
  TOstraXMLNode2* FindDataBaseNode(const Variant& key) override;
  TOstraDataBase* GetCurrent() override;
  int IndexOfDataBase(const AnsiString& name) override;
  void SaveDataBaseInfo(const TDataBaseXmlInfo& info, bool encoded) override;
  // A file that does not read leaves the list closed (no document).
  void OpenFile() override;
  bool SelectDataBase(const AnsiString& name) override;
  // Raises EFOpenError (naming the file) when FileName does not exist. On
  // a list that still has connections, clears it first. A file that does
  // not read, or an element whose name is refused, leaves no connection.
  void LoadDataBases() override;
  void SaveToFile() override;
  void ConnectAll() override;
  void DisconnectAll() override;
  void DeleteDataBase(const Variant& key) override;
  void Clear() override;

 private:
  TOstraXMLNode2* Root() const;
  TOstraDataBase* NewConnection();
  void ShowActiveConnectionError();

  TProjectDocument* host_;
  TfProgressForm* progressForm_ = nullptr;
};

// The design library's list for the main window's project: a new, empty
// one (made when the library is bound).
std::unique_ptr<TObject> NewDataBaseList(TReportsFormBase& mainWindow);
// Drops the list's entries without touching the connections they refer to,
// which the data module owns and frees.
void ClearDataBaseList(TObject& list);

}  // namespace vr

// The library's entry points for the host: the list that InitDesignerDll
// stores in the host's main window, and its release for
// Exp_UnInstDesignerForm, which must run before the host's CustomerData is
// freed (it disconnects and frees the connections the list holds, then the
// document); a list released after the data module is safe as well.
extern "C" vr::TOstraDataBaseListBase* VessaCreateDataBaseList(vr::TProjectDocument* host);
extern "C" void VessaFreeDataBaseList(vr::TOstraDataBaseListBase* list);
