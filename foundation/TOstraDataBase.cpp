// The connection component of the connection list: binding to its element
// and connecting under the progress window.
#include "foundation/TOstraDataBase.h"

#include <chrono>
#include <future>
#include <thread>

#include "engine/TOstraLocalize.h"
#include "engine/TVessaParser.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TfProgressForm.h"
#include "platform/data/OdbcDirectory.h"
#include "platform/rtl/ModalResult.h"

namespace vr {

namespace {
// How often the progress window's loop looks whether the connect has ended.
constexpr std::chrono::milliseconds kConnectPollInterval{10};
constexpr const char* kCatalogSeparator = ";";
}  // namespace

bool IsValidIdent(std::string_view text) {
  if (text.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(text[0])) return false;
  for (char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

TOstraDataBase::TOstraDataBase(TComponent* owner) : TADOConnection(owner) {}

TOstraDataBase::~TOstraDataBase() {
  TableCache.clear();
  ProcedureCache.clear();
}

void TOstraDataBase::SetCatalogNames(const AnsiString& text) {
  CatalogNames.Clear();
  TVessaParser parser;
  parser.DividingString = kCatalogSeparator;
  parser.CaseSensitive = false;
  parser.Parse(text);
  for (int i = 0; i < parser.Parts.Count(); ++i) CatalogNames.Add(parser.Parts[i]);
}

AnsiString TOstraDataBase::GetCatalogNames() const {
  AnsiString out;
  for (int i = 0; i < CatalogNames.Count(); ++i) {
    if (i > 0) out += kCatalogSeparator;
    out += CatalogNames[i];
  }
  return out;
}

void TOstraDataBase::SelectDefaultDatabase(const AnsiString& catalog) {
  DefaultDatabase = catalog;
  if (!Connected()) return;
  try {
    if (ownCatalog_.empty()) ownCatalog_ = CurrentCatalog(*this);
    const AnsiString& target = CurrentDefaultDatabase().empty() ? ownCatalog_ : CurrentDefaultDatabase();
    if (!target.empty()) SetCurrentCatalog(*this, target);
  } catch (const std::exception&) {
    // The driver keeps the catalogue it has; the lists still follow the choice.
  }
}

void TOstraDataBase::GetXmlInfo(TDataBaseXmlInfo& info) const { ReadDataBaseXmlInfo(XmlNode, info); }

void TOstraDataBase::BindNode(TOstraXMLNode2* node) {
  TDataBaseXmlInfo info;
  ReadDataBaseXmlInfo(node, info);
  if (!IsValidIdent(info.DataBaseName))
    throw EComponentError("The connection name \"" + info.DataBaseName + "\" is not a valid component name");
  SetName(kDataBaseComponentPrefix + info.DataBaseName);
  XmlNode = node;
  SetCatalogNames(info.CataLogNames);
  SetConnectionString(info.ConnectionStr);
}

AnsiString TOstraDataBase::ConnectFailure(const AnsiString& message) const {
  // The inherited setter names the connection by its masked string; the
  // list's messages name it by its component name only.
  const AnsiString prefix = "Cannot connect to " + DisplayName() + ": ";
  const AnsiString reason = message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
  return "Cannot connect to the database " + Name() + ": " + reason;
}

void TOstraDataBase::Open() {
  if (Connected()) return;
  if (connecting_) throw EDatabaseError("The database " + Name() + " is being connected already");
  if (!ProgressForm || ProgressForm->Running) {
    try {
      TADOConnection::Open();
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(ConnectFailure(e.Message()));
    }
    return;
  }
  ConnectUnderProgress(*ProgressForm);
}

void TOstraDataBase::ConnectUnderProgress(TfProgressForm& form) {
  // The hooks stay on this thread: the worker runs the driver's connect only.
  auto before = std::exchange(BeforeConnect, nullptr);
  auto after = std::exchange(AfterConnect, nullptr);
  struct TRestoreHooks {
    TOstraDataBase& self;
    decltype(before)& b;
    decltype(after)& a;
    ~TRestoreHooks() {
      self.BeforeConnect = std::move(b);
      self.AfterConnect = std::move(a);
      self.connecting_ = false;
    }
  } restore{*this, before, after};
  if (before) before(*this);

  connecting_ = true;
  std::promise<void> done;
  std::future<void> result = done.get_future();
  std::thread worker;
  auto join = [&] {
    if (worker.joinable()) worker.join();
  };

  form.Label1 = LoadLocaleStr(kConnectingText);
  form.Button1 = LoadLocaleStr(kHideButtonText);
  form.SetWorkProc([&](TfProgressForm& f) {
    f.ProcessMessages();
    worker = std::thread([this, &done] {
      try {
        TADOConnection::Open();
        done.set_value();
      } catch (...) {
        done.set_exception(std::current_exception());
      }
    });
    // The button ends this wait (and so the window); the connect goes on.
    while (result.wait_for(kConnectPollInterval) != std::future_status::ready && !f.Terminated) f.ProcessMessages();
    f.ProcessMessages();
    f.SetModalResult(mrOk);
  });
  try {
    form.Execute();
  } catch (...) {
    join();
    form.SetWorkProc({});
    throw;
  }
  form.SetWorkProc({});
  if (!worker.joinable()) {
    // A window that never ran its work: connect here.
    try {
      TADOConnection::Open();
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(ConnectFailure(e.Message()));
    }
  } else {
    join();  // at once, unless the window was hidden before the connect ended
    try {
      result.get();
    } catch (const Exception& e) {
      form.Failed = true;
      form.ErrorText = ConnectFailure(e.Message());
      throw EDatabaseError(form.ErrorText);
    }
  }
  if (after) after(*this);
}

}  // namespace vr
