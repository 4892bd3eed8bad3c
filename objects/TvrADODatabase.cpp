// TvrADODatabase.
#include "objects/TvrADODatabase.h"

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrGlobals.h"
#include "engine/TvrPropertyTable.h"
#include "objects/DialogHostParts.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
constexpr int kTextErrorCaption = 55206;  // "错误"
}  // namespace

// The connection belongs to parts_, and connection_ is a plain pointer into it, so it stays good
// only as long as parts_ holds the part. LoginPrompt starts off and changes only through its
// property or a loaded record.
TvrADODatabase::TvrADODatabase() {
  BaseName = "Database";
  Flags |= kFlagNoUndo;
  connection_ = parts_.Add(std::make_unique<TADOConnection>(&EngineGlobals().DialogHostForm()));
  connection_->LoginPrompt = false;
}

TvrADODatabase::~TvrADODatabase() = default;

TComponent* TvrADODatabase::WrappedComponent() { return connection_; }

// The data-link file chooser: "FILE NAME=" and the chosen file. A file
// that names an unreachable database leaves the connection closed with the
// new string, and says why.
void TvrADODatabase::ChooseDataLinkFile() {
  // The state is read before Close, which would otherwise hide that the connection has to be
  // reopened at the end.
  const bool wasOpen = connection_->Connected();
  connection_->Close();
  AnsiString path;
  // With no chooser installed, or when it returns false, the old string stays and a connection
  // that was open is reopened with it.
  if (auto& chooser = Editor<TvrEditorId::DataLinkFile>(); chooser && chooser(path))
    connection_->SetConnectionString("FILE NAME=" + path);
  if (!wasOpen) return;
  try {
    connection_->Open();
  } catch (const Exception& e) {
    ReportError(LoadLocaleStr(kTextErrorCaption), e.Message());
  }
}

const TvrPropertyDef TvrADODatabase::PropertyRows[] = {
    // The wrapped connection takes the object's name too.
    {.Name = "Name",
     .Set = [](TvrObject& o, const Variant&, int32_t) {
       auto& d = static_cast<TvrADODatabase&>(o);
       // The name comes from d.Name, not from the value passed in, so the object's name must
       // already be stored when this setter runs.
       NameDialogHostPart(*d.connection_, d.Name);
     },
     .Flags = pdUnlisted},
    {.Name = "Connected", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODatabase&>(o).connection_->Connected()); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       auto& d = static_cast<TvrADODatabase&>(o);
       // An explicit setting replaces the state stored in the record. The flag is cleared first,
       // so it is gone even if opening throws.
       d.connectAfterLoad_ = false;
       d.connection_->SetConnected(v.AsBoolean());
     }},
    // Shown in the inspector and read by scripts: never the password.
    {.Name = "DatabaseName", .PropType = ptString | ptEditor,
     .Get = [](TvrObject& o, int32_t) {
       return Variant(MaskConnectionString(static_cast<TvrADODatabase&>(o).connection_->ConnectionString()));
     },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       auto& d = static_cast<TvrADODatabase&>(o);
       d.connection_->SetConnectionString(d.UnmaskedConnectionString(v.AsString()));
     },
     .List = [](TvrObject& o, TvrPropListing& l) {
       auto* d = static_cast<TvrADODatabase*>(&o);
       // The lambda keeps a raw pointer to the object, so the listing must not be used after the
       // object is destroyed.
       l.Editor = [d] { d->ChooseDataLinkFile(); };
       return true;
     }},
    {.Name = "LoginPrompt", .PropType = ptBoolean,
     .Get = [](TvrObject& o, int32_t) { return Variant(static_cast<TvrADODatabase&>(o).connection_->LoginPrompt); },
     .Set = [](TvrObject& o, const Variant& v, int32_t) {
       static_cast<TvrADODatabase&>(o).connection_->LoginPrompt = v.AsBoolean();
     }},
};

const TvrPropertyTable TvrADODatabase::Properties =
    MakePropertyTable("TvrADODatabase", &TvrNonVisualControl::Properties, PropertyRows);

// With a stored string "A=1;S=x", where S counts as a secret key, the text "A=2;S=" plus the mask
// becomes A=2 and S=x. A secret that was really retyped differs from the mask and is taken as
// given.
AnsiString TvrADODatabase::UnmaskedConnectionString(const AnsiString& text) const {
  // The inspector shows the masked form; a string edited from it carries the
  // mask where the secret was, and the stored secret stays.
  std::vector<TConnectionItem> items = ParseConnectionString(text);
  const std::vector<TConnectionItem> stored = ParseConnectionString(connection_->ConnectionString());
  bool kept = false;
  for (TConnectionItem& item : items) {
    if (!IsSecretConnectionKey(item.Key) || item.Value != kMaskedSecret) continue;
    // The scan doesn't stop at a match, so if the stored string repeats a key, its last value is
    // used.
    for (const TConnectionItem& old : stored)
      if (SameText(old.Key, item.Key)) {
        item.Value = old.Value;
        kept = true;
      }
  }
  // Text in which nothing was restored goes back exactly as typed, without being rebuilt from its
  // items.
  return kept ? BuildConnectionString(items) : text;
}

// The order of string, login prompt and connected flag must match LoadFromStream, which reads them
// without any tags.
void TvrADODatabase::SaveToStream(TStream& s) {
  TvrNonVisualControl::SaveToStream(s);
  WriteString(s, connection_->ConnectionString());
  WriteBool(s, connection_->LoginPrompt);
  // The pending flag counts as connected. If the database could not be reached, Connected() is
  // false but the flag is still true, so saving the template keeps the wish to connect.
  WriteBool(s, connection_->Connected() || connectAfterLoad_);
}

void TvrADODatabase::LoadFromStream(TStream& s) {
  TvrNonVisualControl::LoadFromStream(s);
  connection_->Close();
  connection_->SetConnectionString(ReadString(s));
  connection_->LoginPrompt = ReadBool(s);
  // Only noted here; AfterLoad does the opening.
  connectAfterLoad_ = ReadBool(s);
}

void TvrADODatabase::AfterLoad() {
  TvrNonVisualControl::AfterLoad();
  if (!connectAfterLoad_) return;
  try {
    connection_->Open();
    // Reached only when Open succeeded. After a failure the flag stays set, for the next save and
    // for another AfterLoad.
    connectAfterLoad_ = false;
  } catch (const Exception& e) {
    // The connection's messages already mask the password.
    ReportError(LoadLocaleStr(kTextErrorCaption), e.Message());
  }
}

}  // namespace vr
