// The command document of plug-ins and server requests.
#include "foundation/TVessaPluginCommand.h"

#include "platform/rtl/Base64.h"

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

namespace {
// Keeps a command as an XML tree and turns it into encoded text and back. NewCommand or
// LoadFromText must come first, because without a document the setters store nothing and the
// getters give defaults. Both end in LocateElements, which caches pointers to the parameter and
// message elements inside the tree. The SetParam overloads turn their value into text for
// StoreParam, and GetParam uses the stored type number to turn it back.
constexpr const char* kParamName = "ParamName";
constexpr const char* kParamType = "ParamType";
constexpr const char* kOutOfRange = "Command parameter %.*s: %lld does not fit in 32 bits";
}  // namespace

TVessaPluginCommand::TVessaPluginCommand() = default;
TVessaPluginCommand::~TVessaPluginCommand() = default;

void TVessaPluginCommand::NewCommand() {
  // Built aside and moved in only when complete, so an exception on the way leaves the old
  // document and its cached pointers intact.
  auto doc = std::make_unique<TOstraXMLParser2>();
  doc->Declaration->SetAttribute("version", kXMLDefaultVersion);
  doc->Declaration->SetAttribute("encoding", kXMLEncodingGB2312);
  doc->SetName(kCommandRoot);
  doc->SetAttribute("Command", "");
  doc->SetAttribute("CommandResult", kXMLFalse);
  doc->AddNode(std::make_unique<TOstraXMLNode2>(kCommandParams));
  doc->AddNode(std::make_unique<TOstraXMLNode2>(kCommandMessage))->SetAttribute("NeedShow", kXMLFalse);
  Document_ = std::move(doc);
  LocateElements();
}

AnsiString TVessaPluginCommand::SaveToText(bool scrambled) const {
  if (!Document_) return AnsiString();
  try {
    return TOstraXMLParser2::EncodeText(Document_->GetXMLText(), scrambled);
  } catch (const std::exception&) {
    return AnsiString();
  }
}

bool TVessaPluginCommand::LoadFromText(std::string_view text, bool scrambled) {
  Document_ = std::make_unique<TOstraXMLParser2>();
  bool ok = true;
  try {
    Document_->SetXMLText(TOstraXMLParser2::DecodeText(text, scrambled));
  } catch (const std::exception&) {
    ok = false;
  }
  // Needed after a failed read too: the cached pointers still refer to the document destroyed
  // above.
  LocateElements();
  return ok;
}

void TVessaPluginCommand::LocateElements() {
  CommandParams_ = Document_ ? Document_->FindNode(kCommandParams, false) : nullptr;
  CommandMessage_ = Document_ ? Document_->FindNode(kCommandMessage, false) : nullptr;
}

void TVessaPluginCommand::SetCommand(std::string_view name) {
  if (Document_) Document_->SetAttribute("Command", name);
}

bool TVessaPluginCommand::GetCommandResult() const {
  return Document_ && XMLTextIsTrue(Document_->GetAttribute("CommandResult"));
}

bool TVessaPluginCommand::GetNeedShow() const {
  return CommandMessage_ && XMLTextIsTrue(CommandMessage_->GetAttribute("NeedShow"));
}

AnsiString TVessaPluginCommand::GetMessageText() const {
  return CommandMessage_ ? AnsiString(DecodeBase64(CommandMessage_->Text)) : AnsiString();
}

TOstraXMLNode2* TVessaPluginCommand::FindParam(std::string_view name) const {
  if (!CommandParams_) return nullptr;
  // Searches in document order, so of several parameters with one name only the first is read or
  // changed.
  for (const auto& child : CommandParams_->Children)
    if (SameText(child->Name, kCommandParam) && SameText(child->GetAttribute(kParamName), name)) return child.get();
  return nullptr;
}

void TVessaPluginCommand::StoreParam(std::string_view name, std::string_view text, int type) {
  if (!CommandParams_) return;
  TOstraXMLNode2* param = FindParam(name);
  if (!param) param = CommandParams_->AddNode(std::make_unique<TOstraXMLNode2>(kCommandParam));
  param->SetAttribute(kParamName, name);
  // Rewritten for an existing parameter as well, so storing integer 5 over text "abc" changes its
  // type from 1 to 2 along with its value.
  param->SetAttribute(kParamType, IntToStr(type));
  param->SetText(text);
}

void TVessaPluginCommand::SetParam(std::string_view name, std::string_view value) {
  StoreParam(name, value, kCommandParamText);
}

void TVessaPluginCommand::SetParam(std::string_view name, int32_t value) {
  StoreParam(name, IntToStr(value), kCommandParamInteger);
}

void TVessaPluginCommand::SetParam(std::string_view name, int64_t value) {
  // Checked before anything is stored: 2147483647 passes, while 2147483648 throws and leaves an
  // earlier value as it was.
  if (value < INT32_MIN || value > INT32_MAX)
    throw EConvertError(Format(kOutOfRange, static_cast<int>(name.size()), name.data(), static_cast<long long>(value)));
  SetParam(name, static_cast<int32_t>(value));
}

void TVessaPluginCommand::SetParam(std::string_view name, bool value) {
  StoreParam(name, XMLBoolText(value), kCommandParamBoolean);
}

Variant TVessaPluginCommand::GetParam(std::string_view name) const {
  const TOstraXMLNode2* param = FindParam(name);
  // Reads the same as a stored integer 0; FindParam tells the two apart.
  if (!param) return Variant(0);
  int type = StrToIntDef(param->GetAttribute(kParamType), kCommandParamText);
  // Type 2 with text "12" gives integer 12, and with "abc" gives -1, just like a stored -1. An
  // unknown type such as 7 falls to the default and gives the text unchanged.
  switch (type) {
    case kCommandParamInteger: return Variant(StrToIntDef(param->Text, -1));
    case kCommandParamBoolean: return Variant(ReadXmlBoolean(param->Text, false));
    default: return Variant(param->Text);
  }
}

}  // namespace vr
