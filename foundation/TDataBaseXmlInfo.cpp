// The reader and writer of a connection list element and the password rules.
#include "foundation/TDataBaseXmlInfo.h"

#include "engine/TOstraLocalize.h"
#include "foundation/TOstraDataBaseListBase.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TOstraXMLParser2.h"
#include "platform/data/ConnectionString.h"
#include "platform/rtl/Base64.h"
#include "platform/secret/TSecretStore.h"

namespace vr {

// Assigning a fresh record also resets the nested server record and both kept stored values, so
// nothing of an earlier connection survives.
void ClearDataBaseXmlInfo(TDataBaseXmlInfo& info) { info = TDataBaseXmlInfo{}; }

// The cut at 28 falls on a whole base64 group: 7 groups of 4 characters give up to 21 bytes, one
// more than the 20-byte header.
bool IsWindowsProtectedPassword(std::string_view stored) {
  // Only the header's worth of text is decoded: 20 bytes are 28 characters.
  const std::string head = DecodeBase64(stored.substr(0, 28));
  // The 21st byte already belongs to the blob's body, so it is cut off before comparing.
  return head.size() >= kWindowsProtectedBlobHeader.size() &&
         std::string_view(head).substr(0, kWindowsProtectedBlobHeader.size()) == kWindowsProtectedBlobHeader;
}

// At most one of password and keep is filled on return. The two recognised forms must be tested
// before the base64 fallback, which accepts whatever is left as an old plain password.
void ReadStoredPassword(std::string_view stored, AnsiString& password, AnsiString& keep) {
  password.clear();
  keep.clear();
  if (stored.empty()) return;
  if (TSecretStore::IsProtected(stored)) {
    try {
      // When Open raises, the assignment never happens and password stays empty from the clear
      // above.
      password = TSecretStore().Open(stored, kDataBasePasswordPurpose);
    } catch (const ESecretError&) {
      // Another user's or machine's key, or damaged: unknown here, and kept.
      keep = AnsiString(stored);
    }
    return;
  }
  if (IsWindowsProtectedPassword(stored)) {
    keep = AnsiString(stored);
    return;
  }
  password = DecodeBase64(stored);
}

AnsiString StoredPasswordValue(const AnsiString& password, const AnsiString& keep) {
  // A new password wins over the kept value. An empty password alone does not erase a kept one: to
  // store no password, a caller must empty both.
  if (password.empty()) return keep;
  return TSecretStore().Protect(password, kDataBasePasswordPurpose);
}

std::unique_ptr<TOstraXMLNode2> ConnectionStrElement(const AnsiString& connectionStr, bool encoded,
                                                     const AnsiString& keptSecrets) {
  AnsiString open;
  std::string secrets;
  // The split needs plain text, so a base64 string is decoded first. From "Server=a;PWD=b", open
  // gets "Server=a;PWD=" and the value b goes to secrets.
  SplitConnectionSecrets(encoded ? DecodeBase64(connectionStr) : connectionStr, open, secrets);
  auto cs = std::make_unique<TOstraXMLNode2>(kXmlConnectionStr);
  // A string without secrets keeps the text it was given (base64 included).
  if (secrets.empty() && encoded)
    cs->SetText(connectionStr);
  else
    cs->SetText(EncodeBase64(open, 0));
  // Secrets found in the string replace the kept ones; the kept value is used only when the split
  // found none.
  const AnsiString sealed = secrets.empty() ? keptSecrets : TSecretStore().Protect(secrets, kConnectionSecretsPurpose);
  if (!sealed.empty()) cs->SetAttribute(kXmlDataBasePassword, sealed);
  return cs;
}

void ReadDataBaseXmlInfo(const TOstraXMLNode2* node, TDataBaseXmlInfo& info) {
  // Needed before any reading: StoredConnectionSecrets is set only when opening fails, so a reused
  // record could otherwise carry one connection's sealed value into another's element.
  ClearDataBaseXmlInfo(info);
  if (!node) return;
  info.DefDataBase = node->GetAttribute("DefDataBase");
  info.DataBaseName = node->GetAttribute("DataBaseName");
  info.DisplayName = node->GetAttribute("DisplayName");
  info.CataLogNames = DecodeBase64(node->GetAttribute("CataLogNames"));
  if (const TOstraXMLNode2* cs = node->FindNode(kXmlConnectionStr, false)) {
    info.ConnectionStr = DecodeBase64(cs->Text);
    const AnsiString sealed = cs->GetAttribute(kXmlDataBasePassword);
    if (!sealed.empty()) {
      try {
        // If Open raises, ConnectionStr keeps the text decoded above, without its secrets.
        info.ConnectionStr = JoinConnectionSecrets(info.ConnectionStr,
                                                   TSecretStore().Open(sealed, kConnectionSecretsPurpose));
      } catch (const ESecretError&) {
        info.StoredConnectionSecrets = sealed;  // another key's, or damaged: kept as it is
      }
    }
  }
  if (const TOstraXMLNode2* server = node->FindNode(kXmlDataBaseServer, false)) {
    info.DataBaseServer.UserName = DecodeBase64(server->GetAttribute("UserName"));
    ReadStoredPassword(server->GetAttribute(kXmlDataBasePassword), info.DataBaseServer.Password,
                       info.DataBaseServer.StoredPassword);
    info.DataBaseServer.ServerURL = DecodeBase64(server->Text);
  }
}

// The encoded flag covers the catalog names and the connection string only; the server's user name
// and URL are taken as plain text and encoded here either way.
std::unique_ptr<TOstraXMLNode2> NewDataBaseXmlNode(const TDataBaseXmlInfo& info, bool encoded) {
  auto node = std::make_unique<TOstraXMLNode2>(kXmlDataBaseConnection);
  node->SetAttribute("DataBaseName", info.DataBaseName);
  node->SetAttribute("DisplayName", info.DisplayName);
  node->SetAttribute("CataLogNames", encoded ? info.CataLogNames : AnsiString(EncodeBase64(info.CataLogNames, 0)));
  node->SetAttribute("DefDataBase", info.DefDataBase);
  // The string without its secrets; they go to the protected store.
  node->AddNode(ConnectionStrElement(info.ConnectionStr, encoded, info.StoredConnectionSecrets));
  auto server = std::make_unique<TOstraXMLNode2>(kXmlDataBaseServer);
  server->SetAttribute("UserName", EncodeBase64(info.DataBaseServer.UserName, 0));
  server->SetAttribute(kXmlDataBasePassword,
                       StoredPasswordValue(info.DataBaseServer.Password, info.DataBaseServer.StoredPassword));
  server->SetText(EncodeBase64(info.DataBaseServer.ServerURL, 0));
  // The move empties server, so its attributes and text must be set before this.
  node->AddNode(std::move(server));
  return node;
}

void InitDataBaseListDocument(TOstraXMLParser2& doc) {
  doc.Declaration->SetAttribute("version", kXMLDefaultVersion);
  doc.Declaration->SetAttribute("encoding", kDataBaseListEncoding);
  doc.SetName(kXmlDataBasesRoot);
  // The display name is looked up once and stored as text in the document.
  doc.SetAttribute("DisplayName", LoadLocaleStr(kDataBaseListText));
  doc.SetAttribute("Ostraversion", kDataBaseListVersion);
}

}  // namespace vr
