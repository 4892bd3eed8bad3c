// TOstraDataBase: one live connection of the project's connection list, a
// component of the design side's data module ("LUMO_DataBase_" plus the
// connection's name) bound to its element in the list's document.
//
// Connecting runs under the host's progress window when there is one and it
// is not already running: the window shows "正在试图连接数据库......" with
// the button "隐藏", and runs its modal loop while the driver connects on a
// worker thread, so the window stays live however long the server takes.
// The button only closes the window: the connect goes on, and SetConnected
// returns once it has ended either way. A failed connect raises
// EDatabaseError with the connection's name and the driver's message (the
// connection string never appears in it) after the window has closed. Every
// other case (disconnecting, no progress window, a window already running,
// so a connect started from the window's own messages) goes directly
// through the inherited setter on the calling thread. BeforeConnect and
// AfterConnect always run on the calling thread. Opening a connection
// whose connect is under way (from the window's messages) raises.
//
// Ownership: the data module owns the component; the list holds it by plain
// pointer and hears of its destruction (see TOstraDataBaseList.h). The
// progress window is the host's and outlives the connection.
#pragma once

#include <memory>
#include <vector>

#include "foundation/TDataBaseXmlInfo.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/TStringList.h"

namespace vr {

class TfProgressForm;
class TOstraXMLNode2;

// Prefix of a connection component's name, and the texts of the window.
inline constexpr const char* kDataBaseComponentPrefix = "LUMO_DataBase_";
inline constexpr int kConnectingText = 2216;   // the progress window's message
inline constexpr int kHideButtonText = 2217;   // its button

// What the SQL builder caches per connection (tables and views, stored
// procedures); an owning list: clearing it frees its items.
using TOstraTableCache = std::vector<std::unique_ptr<TObject>>;

class TOstraDataBase : public TADOConnection {
 public:
  VR_CLASS_NAME(TOstraDataBase)
  explicit TOstraDataBase(TComponent* owner = nullptr);
  ~TOstraDataBase() override;

  TOstraTableCache TableCache;
  TOstraTableCache ProcedureCache;
  AnsiString DefDataBase;  // the default catalog; the list neither sets nor reads it
  // The catalogue chosen in the catalogue menus of the SQL builder and the
  // procedure editor, whose tables and procedures the schema cache lists;
  // empty until one is chosen.
  AnsiString DefaultDatabase;
  // The catalogue listed now: the one chosen, else the configured default.
  const AnsiString& CurrentDefaultDatabase() const { return DefaultDatabase.empty() ? DefDataBase : DefaultDatabase; }
  // Chooses the catalogue (empty: back to the configured default). An open
  // connection is also told to work in it, so that names without a
  // catalogue resolve there; a driver with one catalogue only keeps its own.
  void SelectDefaultDatabase(const AnsiString& catalog);
  TStringList CatalogNames;
  TOstraXMLNode2* XmlNode = nullptr;  // its element in the list's document; not owned
  bool RefreshSchema = false;         // set: the SQL builder rebuilds the caches
  // The host's progress window to connect under; none: connect directly.
  TfProgressForm* ProgressForm = nullptr;

  // Replaces CatalogNames with the ";"-separated pieces of text, in order,
  // empty pieces dropped.
  void SetCatalogNames(const AnsiString& text);
  // The catalog names joined with ";".
  AnsiString GetCatalogNames() const;
  void GetXmlInfo(TDataBaseXmlInfo& info) const;
  // Binds to the element: reads its record, takes "LUMO_DataBase_" + the
  // name as component name (EComponentError for a name that is no
  // identifier, or one another connection has), the catalog names and the
  // connection string.
  void BindNode(TOstraXMLNode2* node);

  // Connecting (SetConnected(true) and every Open) as described above;
  // disconnecting is the inherited one.
  void Open() override;

 private:
  // Connects on a worker while the window runs its modal loop.
  void ConnectUnderProgress(TfProgressForm& form);
  // The driver's reason out of the inherited setter's message.
  AnsiString ConnectFailure(const AnsiString& message) const;
  bool connecting_ = false;
  AnsiString ownCatalog_;  // the driver's catalogue before the first choice
};

// Whether text is an identifier (a letter or "_", then letters, digits, "_").
bool IsValidIdent(std::string_view text);

}  // namespace vr
