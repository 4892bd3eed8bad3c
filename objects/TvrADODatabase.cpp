// TvrADODatabase.
#include "objects/TvrADODatabase.h"

#include "engine/DesignerHooks.h"
#include "engine/EngineState.h"
#include "engine/StreamRecords.h"
#include "engine/TOstraLocalize.h"
#include "engine/TvrGlobals.h"
#include "objects/DialogHostParts.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
constexpr int kTextErrorCaption = 55206;  // "错误"
}  // namespace

TvrADODatabase::TvrADODatabase() {
  BaseName = "Database";
  Flags |= kFlagNoUndo;
  connection_ = parts_.Add(std::make_unique<TADOConnection>(&EngineGlobals().DialogHostForm()));
  connection_->LoginPrompt = false;
}

TvrADODatabase::~TvrADODatabase() = default;

TComponent* TvrADODatabase::WrappedComponent() { return connection_; }

void TvrADODatabase::SetPropertyValue(const AnsiString& name, const Variant& value) {
  TvrNonVisualControl::SetPropertyValue(name, value);
  const AnsiString n = UpperCase(name);
  if (n == "NAME") NameDialogHostPart(*connection_, Name);
  else if (n == "CONNECTED") {
    connectAfterLoad_ = false;
    connection_->SetConnected(value.AsBoolean());
  }
  else if (n == "LOGINPROMPT") connection_->LoginPrompt = value.AsBoolean();
  else if (n == "DATABASENAME") connection_->SetConnectionString(UnmaskedConnectionString(value.AsString()));
}

AnsiString TvrADODatabase::UnmaskedConnectionString(const AnsiString& text) const {
  // The inspector shows the masked form; a string edited from it carries the
  // mask where the secret was, and the stored secret stays.
  std::vector<TConnectionItem> items = ParseConnectionString(text);
  const std::vector<TConnectionItem> stored = ParseConnectionString(connection_->ConnectionString());
  bool kept = false;
  for (TConnectionItem& item : items) {
    if (!IsSecretConnectionKey(item.Key) || item.Value != kMaskedSecret) continue;
    for (const TConnectionItem& old : stored)
      if (SameText(old.Key, item.Key)) {
        item.Value = old.Value;
        kept = true;
      }
  }
  return kept ? BuildConnectionString(items) : text;
}

Variant TvrADODatabase::GetPropertyValue(const AnsiString& name) {
  Variant base = TvrNonVisualControl::GetPropertyValue(name);
  if (!base.IsNull()) return base;
  const AnsiString n = UpperCase(name);
  if (n == "CONNECTED") return Variant(connection_->Connected());
  if (n == "LOGINPROMPT") return Variant(connection_->LoginPrompt);
  // Shown in the inspector and read by scripts: never the password.
  if (n == "DATABASENAME") return Variant(MaskConnectionString(connection_->ConnectionString()));
  return base;
}

void TvrADODatabase::ListProperties() {
  TvrNonVisualControl::ListProperties();
  AddProperty("Connected", ptBoolean);
  AddProperty("DatabaseName", ptString | ptEditor, [this] {
    // The data-link file chooser: "FILE NAME=" and the chosen file.
    const bool wasOpen = connection_->Connected();
    connection_->Close();
    AnsiString path;
    if (auto& chooser = DesignerHooks().DataLinkFileChooser; chooser && chooser(path))
      connection_->SetConnectionString("FILE NAME=" + path);
    if (!wasOpen) return;
    // A file that names an unreachable database leaves the connection
    // closed with the new string, and says why.
    try {
      connection_->Open();
    } catch (const Exception& e) {
      ReportError(LoadLocaleStr(kTextErrorCaption), e.Message());
    }
  });
  AddProperty("LoginPrompt", ptBoolean);
}

void TvrADODatabase::SaveToStream(TStream& s) {
  TvrNonVisualControl::SaveToStream(s);
  WriteString(s, connection_->ConnectionString());
  WriteBool(s, connection_->LoginPrompt);
  WriteBool(s, connection_->Connected() || connectAfterLoad_);
}

void TvrADODatabase::LoadFromStream(TStream& s) {
  TvrNonVisualControl::LoadFromStream(s);
  connection_->Close();
  connection_->SetConnectionString(ReadString(s));
  connection_->LoginPrompt = ReadBool(s);
  connectAfterLoad_ = ReadBool(s);
}

void TvrADODatabase::AfterLoad() {
  TvrNonVisualControl::AfterLoad();
  if (!connectAfterLoad_) return;
  try {
    connection_->Open();
    connectAfterLoad_ = false;
  } catch (const Exception& e) {
    // The connection's messages already mask the password.
    ReportError(LoadLocaleStr(kTextErrorCaption), e.Message());
  }
}

}  // namespace vr
