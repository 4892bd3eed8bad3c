// The project's connection list: its file, its elements and the connection
// components bound to them.
#include "designer/host/TOstraDataBaseList.h"

#include <algorithm>

#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

namespace vr {

// ---- TOstraDataBaseList ----

TOstraDataBaseList::TOstraDataBaseList(TProjectDocument* host) : host_(host) {}

TOstraDataBaseList::~TOstraDataBaseList() { Clear(); }

void TOstraDataBaseList::SetProgressForm(TfProgressForm* form) {
  progressForm_ = form;
  for (TOstraDataBase* c : Connections) c->ProgressForm = form;
}

TOstraXMLNode2* TOstraDataBaseList::Root() const { return XmlDocument.get(); }

TOstraDataBase* TOstraDataBaseList::FindDataBase(const Variant& key) {
  if (key.Type() == VarType::Integer) {
    const long long i = key.RawInt();
    return i >= 0 && i < static_cast<long long>(Connections.size()) ? Connections[static_cast<size_t>(i)] : nullptr;
  }
  if (!key.IsString()) return nullptr;
  const AnsiString name = kDataBaseComponentPrefix + key.AsString();
  for (TOstraDataBase* c : Connections)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

AnsiString TOstraDataBaseList::GetDataBaseName(int index) {
  TOstraXMLNode2* node = FindDataBaseNode(Variant(index));
  return node ? node->GetAttribute("DataBaseName") : AnsiString();
}

TOstraXMLNode2* TOstraDataBaseList::FindDataBaseNode(const Variant& key) {
  TOstraXMLNode2* root = Root();
  if (!root) return nullptr;
  if (key.Type() == VarType::Integer) {
    const long long i = key.RawInt();
    return i >= 0 && i < root->Children.Count() ? root->Children[static_cast<int>(i)] : nullptr;
  }
  if (!key.IsString()) return nullptr;
  // Only the connection elements the list loads: another element that
  // happens to carry the name is not replaced (the list would then hold two
  // connections of one name and no longer load).
  const AnsiString name = key.AsString();
  for (const auto& child : root->Children)
    if (SameText(child->Name, kXmlDataBaseConnection) && SameText(child->GetAttribute("DataBaseName"), name))
      return child.get();
  return nullptr;
}

void TOstraDataBaseList::ShowActiveConnectionError() {
  if (host_) host_->ShowReportError(kActiveConnectionErrorTitle, kActiveConnectionErrorText, AnsiString(), true);
}

TOstraDataBase* TOstraDataBaseList::GetCurrent() {
  if (!Current) ShowActiveConnectionError();
  return Current;
}

int TOstraDataBaseList::IndexOfDataBase(const AnsiString& name) {
  TOstraXMLNode2* node = FindDataBaseNode(Variant(name));
  return node ? Root()->Children.IndexOf(node) : -1;
}

TOstraDataBase* TOstraDataBaseList::NewConnection() {
  if (!host_ || !host_->CustomerData) throw Exception("The project has no data module for its connections");
  auto* c = new TOstraDataBase(host_->CustomerData);
  c->LoginPrompt = false;
  c->ProgressForm = progressForm_;
  FreeNotification(c);
  return c;
}

void TOstraDataBaseList::SaveDataBaseInfo(const TDataBaseXmlInfo& info, bool encoded) {
  TOstraXMLNode2* root = Root();
  if (!root) throw Exception("The connection list is not open");
  TOstraXMLNode2* oldNode = FindDataBaseNode(Variant(info.DataBaseName));
  TOstraDataBase* connection = oldNode ? FindDataBase(Variant(info.DataBaseName)) : nullptr;

  // The new element, whole, before anything changes (the password's
  // protection may fail).
  std::unique_ptr<TOstraXMLNode2> node = NewDataBaseXmlNode(info, encoded);

  // In the document from the start, so the connection is never bound to an
  // element outside it; taken out again when a later step fails.
  TOstraXMLNode2* added = root->AddNode(std::move(node));
  const bool created = connection == nullptr;
  if (created) {
    try {
      connection = NewConnection();
    } catch (...) {
      root->DeleteNode(added);
      throw;
    }
  }
  const bool wasConnected = connection->Connected();
  try {
    if (wasConnected) connection->SetConnected(false);
    connection->BindNode(added);
    if (wasConnected) connection->SetConnected(true);
  } catch (...) {
    if (created) {
      RemoveFreeNotification(connection);
      delete connection;
    } else {
      // Back on the element it had, with its old string, closed.
      connection->SetConnected(false);
      try {
        connection->BindNode(oldNode);
      } catch (...) {
        connection->XmlNode = oldNode;  // the old name was valid once; keep the binding sound
      }
    }
    root->DeleteNode(added);
    throw;
  }
  if (created) Connections.push_back(connection);
  // The replaced element goes; the new one is already last.
  if (oldNode) root->DeleteNode(oldNode);
}

void TOstraDataBaseList::OpenFile() {
  // Connections are not touched, but none may keep an element of the
  // document that goes.
  for (TOstraDataBase* c : Connections) c->XmlNode = nullptr;
  XmlDocument.reset();
  auto doc = std::make_unique<TOstraXMLParser2>();
  if (FileExists(FileName)) {
    doc->LoadFromFile(FileName, true);  // a file that does not read leaves the list closed
    XmlDocument = std::move(doc);
    return;
  }
  InitDataBaseListDocument(*doc);
  doc->SaveToFile(FileName, true);
  XmlDocument = std::move(doc);
}

bool TOstraDataBaseList::SelectDataBase(const AnsiString& name) {
  Current = FindDataBase(Variant(name));
  if (!Current) ShowActiveConnectionError();
  return Current != nullptr;
}

void TOstraDataBaseList::LoadDataBases() {
  // Meant for a cleared list; connections of a document that is replaced
  // would keep elements that no longer exist, so they go first.
  if (!Connections.empty()) Clear();
  if (!FileExists(FileName)) throw EFOpenError("Cannot open file \"" + FileName + "\": the connection list is missing");
  auto doc = std::make_unique<TOstraXMLParser2>();
  doc->LoadFromFile(FileName, true);
  XmlDocument = std::move(doc);
  std::vector<TOstraDataBase*> made;
  try {
    for (const auto& child : XmlDocument->Children) {
      if (!SameText(child->Name, kXmlDataBaseConnection)) continue;
      TOstraDataBase* c = NewConnection();
      made.push_back(c);
      c->BindNode(child.get());
    }
  } catch (...) {
    // All or nothing: the components made here go again.
    for (TOstraDataBase* c : made) {
      RemoveFreeNotification(c);
      delete c;
    }
    throw;
  }
  Connections.insert(Connections.end(), made.begin(), made.end());
}

void TOstraDataBaseList::SaveToFile() {
  if (!XmlDocument) throw Exception("The connection list is not open");
  XmlDocument->SaveToFile(FileName, true);
}

void TOstraDataBaseList::ConnectAll() {
  // A copy: a connect may let window messages run.
  const std::vector<TOstraDataBase*> list = Connections;
  for (TOstraDataBase* c : list)
    if (std::find(Connections.begin(), Connections.end(), c) != Connections.end()) c->SetConnected(true);
}

void TOstraDataBaseList::DisconnectAll() {
  const std::vector<TOstraDataBase*> list = Connections;
  for (TOstraDataBase* c : list) c->SetConnected(false);
}

void TOstraDataBaseList::DeleteDataBase(const Variant& key) {
  TOstraDataBase* c = FindDataBase(key);
  if (!c || !c->XmlNode) return;
  TOstraXMLNode2* node = c->XmlNode;
  c->SetConnected(false);
  delete c;  // leaves Connections (and Current) through the free notification
  if (TOstraXMLNode2* root = Root(); root && root->Children.IndexOf(node) >= 0) root->DeleteNode(node);
}

void TOstraDataBaseList::Clear() {
  DisconnectAll();
  std::vector<TOstraDataBase*> list = std::move(Connections);
  Connections.clear();
  Current = nullptr;
  for (TOstraDataBase* c : list) {
    RemoveFreeNotification(c);
    delete c;
  }
  XmlDocument.reset();
}

// The design library's list for the main window: its connections are owned
// by the project's data module, which must be set before.
std::unique_ptr<TObject> NewDataBaseList(TReportsFormBase& mainWindow) {
  return std::make_unique<TOstraDataBaseList>(&mainWindow.Project());
}

void ClearDataBaseList(TObject& list) {
  if (auto* l = dynamic_cast<TOstraDataBaseListBase*>(&list)) l->Clear();
}

}  // namespace vr

extern "C" vr::TOstraDataBaseListBase* VessaCreateDataBaseList(vr::TProjectDocument* host) {
  return new vr::TOstraDataBaseList(host);
}

extern "C" void VessaFreeDataBaseList(vr::TOstraDataBaseListBase* list) {
  if (!list) return;
  list->Clear();
  delete list;
}
