// TDataBaseXmlInfo: one database connection as the project's connection list
// file stores it, and the reader and writer of its `BaseDataConnection`
// element.
//
// The element, attributes in this order (the file never holds more):
//   <BaseDataConnection DataBaseName="plain" DisplayName="plain"
//                       CataLogNames="base64" DefDataBase="plain">
//     <ConnectionStr Password="protected">base64 of the connection
//       string without its secrets</ConnectionStr>
//     <DataBaseServer UserName="base64" Password="see below">base64 of the
//       server URL</DataBaseServer>
//   </BaseDataConnection>
// Base64 is the standard alphabet without line breaks. Nothing here logs a
// connection string or puts it into a message.
//
// The connection string is stored without its secrets: the value of every
// item that holds one (PWD, Password, ... also inside Extended Properties)
// is cut out (SplitConnectionSecrets, platform/data/ConnectionString.h), the
// key and its '=' stay, and the cut values are in the element's `Password`
// attribute in our protected form (purpose kConnectionSecretsPurpose).
// Reading puts them back, so the record holds the string as it was given,
// byte for byte. A list written by the Windows program holds its string
// whole, password included, and no attribute: it reads as it stands, and
// keeps its bytes until that connection is saved again (then its password
// moves into the protected attribute). An attribute that does not open here
// (another user's or machine's key) reads as no password, and is written
// back unchanged while the string to store holds no secret of its own.
//
// The `Password` attribute, as read:
//   empty                              an empty password;
//   "vsec1:..." (our protected form)   opened with this user's key (see
//                                      platform/secret/TSecretStore.h);
//   base64 of a blob of the Windows per-user protection (recognised by its
//   version and provider header)       a password we cannot open;
//   anything else                      the base64 text of the password itself
//                                      (lists from before protection).
// A password we cannot open (a Windows blob, or our form made under another
// key) reads as empty, and its stored value is kept in StoredPassword: a save
// with an empty Password writes that value back byte for byte, so the value
// is never turned into garbage and then protected for good. A save with a
// Password writes it in our protected form.
#pragma once

#include <memory>
#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

class TOstraXMLNode2;
class TOstraXMLParser2;

// Element and attribute names of the connection list file.
inline constexpr const char* kXmlDataBaseConnection = "BaseDataConnection";
inline constexpr const char* kXmlConnectionStr = "ConnectionStr";
inline constexpr const char* kXmlDataBaseServer = "DataBaseServer";
inline constexpr const char* kXmlDataBasePassword = "Password";
// What a connection password is sealed for (see TSecretStore::Protect): a
// value copied into another field does not open there.
inline constexpr const char* kDataBasePasswordPurpose = "DataBaseServer.Password";
// What the secrets cut out of a connection string are sealed for.
inline constexpr const char* kConnectionSecretsPurpose = "ConnectionStr.Password";
// The first 20 bytes of a blob of the Windows per-user protection of
// secrets: the blob version (1, little-endian) and the provider's GUID.
inline constexpr std::string_view kWindowsProtectedBlobHeader{
    "\x01\x00\x00\x00\xD0\x8C\x9D\xDF\x01\x15\xD1\x11\x8C\x7A\x00\xC0\x4F\xC2\x97\xEB", 20};

struct TDataBaseServerInfo {
  AnsiString UserName;
  AnsiString Password;
  AnsiString ServerURL;
  // Not one of the record's texts: the stored value of a password that
  // cannot be opened here, written back unchanged while Password is empty.
  AnsiString StoredPassword;
};

struct TDataBaseXmlInfo {
  AnsiString DefDataBase;
  AnsiString CataLogNames;
  AnsiString DataBaseName;
  AnsiString DisplayName;
  AnsiString ConnectionStr;
  TDataBaseServerInfo DataBaseServer;
  // Not one of the record's texts: the stored secrets of the connection
  // string when they cannot be opened here (see above).
  AnsiString StoredConnectionSecrets;
};

// Empties the eight texts (and the kept password).
void ClearDataBaseXmlInfo(TDataBaseXmlInfo& info);
// Clears info and, when node is given, fills it from the element (missing
// attributes and children read as empty). A protected password that does
// not open reads as empty (and is kept, see above); it never raises for one.
void ReadDataBaseXmlInfo(const TOstraXMLNode2* node, TDataBaseXmlInfo& info);
// The element of one connection, whole. encoded: CataLogNames and
// ConnectionStr already hold base64 text (values taken over from an older
// project file) and are written as they are. ESecretError when the
// password's protection fails.
std::unique_ptr<TOstraXMLNode2> NewDataBaseXmlNode(const TDataBaseXmlInfo& info, bool encoded);
// Makes doc the empty connection list: the declaration, the root
// `OstraDataBases` and its two attributes.
void InitDataBaseListDocument(TOstraXMLParser2& doc);

// The Password attribute's password, and the value to keep when it cannot
// be opened here (empty otherwise).
void ReadStoredPassword(std::string_view stored, AnsiString& password, AnsiString& keep);
// The Password attribute for a password (our protected form; empty for an
// empty one), or keep when the password is empty and keep is not.
// ESecretError when the user's key cannot be made or used.
AnsiString StoredPasswordValue(const AnsiString& password, const AnsiString& keep);
// Whether a stored Password value is the base64 text of a Windows blob.
bool IsWindowsProtectedPassword(std::string_view stored);

// The `ConnectionStr` element for a connection string (plain, or already
// base64 when `encoded`, as an older project file holds it): its text
// without the secrets, and their protected attribute (or the kept one).
// ESecretError when the user's key cannot be made or used.
std::unique_ptr<TOstraXMLNode2> ConnectionStrElement(const AnsiString& connectionStr, bool encoded,
                                                     const AnsiString& keptSecrets);

}  // namespace vr
