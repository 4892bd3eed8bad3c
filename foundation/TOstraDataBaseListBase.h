// TOstraDataBaseListBase: what the design libraries and the designer
// program know of the project's connection list (designer/TOstraDataBaseList
// is the list itself): its file, its live connections in creation order, the
// current one, the document, and the operations through which the others
// reach it. It sits below all of them, so each sees the one class.
//
// The list asks each connection for a free notification: a connection
// freed by anyone leaves Connections and Current at once.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TDataBaseXmlInfo.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/Variant.h"

namespace vr {

class TOstraDataBase;
class TOstraXMLNode2;
class TOstraXMLParser2;

// The list file's root and its attributes.
inline constexpr const char* kXmlDataBasesRoot = "OstraDataBases";
inline constexpr const char* kDataBaseListVersion = "36";
inline constexpr int kDataBaseListText = 2250;      // the root's display name
inline constexpr const char* kDataBaseListEncoding = "GB2312";

class TOstraDataBaseListBase : public TComponent {
 public:
  VR_CLASS_NAME(TOstraDataBaseListBase)
  TOstraDataBaseListBase();
  ~TOstraDataBaseListBase() override;

  AnsiString FileName;                          // set by the host before the list is opened
  std::vector<TOstraDataBase*> Connections;     // creation order; owned by the data module
  TOstraDataBase* Current = nullptr;            // none until one is selected
  std::unique_ptr<TOstraXMLParser2> XmlDocument;  // none while closed

  virtual TOstraDataBase* FindDataBase(const Variant& key) = 0;
  virtual AnsiString GetDataBaseName(int index) = 0;
  virtual TOstraXMLNode2* FindDataBaseNode(const Variant& key) = 0;
  virtual TOstraDataBase* GetCurrent() = 0;
  virtual int IndexOfDataBase(const AnsiString& name) = 0;
  virtual void SaveDataBaseInfo(const TDataBaseXmlInfo& info, bool encoded) = 0;
  virtual void OpenFile() = 0;
  virtual bool SelectDataBase(const AnsiString& name) = 0;
  virtual void LoadDataBases() = 0;
  virtual void SaveToFile() = 0;
  virtual void ConnectAll() = 0;
  virtual void DisconnectAll() = 0;
  virtual void DeleteDataBase(const Variant& key) = 0;
  virtual void Clear() = 0;

 protected:
  void Notification(TComponent* c, TOperation op) override;
};

}  // namespace vr
