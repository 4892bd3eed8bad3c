// TSecretStore: the one store of protected secrets of every program. A
// secret (a password of the project's publishing settings, later the
// designer's connection passwords) is kept in a file only in its protected
// form, which opens again only with the key of the user who protected it.
//
// The key is 32 random bytes in a file of the user's own:
//   $VESSA_SECRET_KEY_FILE when that is set, else
//   <user config folder>/VessaReports/secret.key
// made on first use (folder 0700, file 0600, written under a temporary name
// and linked into place, so two programs starting at once agree on one key).
// A key file that other users may read or write, that is not a regular file
// (a link included), that is not 32 bytes long, or whose folder another user
// may change (not ours nor the administrator's, or writable by others
// without the sticky bit) is refused by name; the
// store never repairs or replaces a key, since every value protected with it
// would be lost.
//
// A protected value is one line of ASCII, safe in an XML attribute:
//   "vsec1:" base64( key id [8] | nonce [24] | ciphertext and tag [n + 16] )
// sealed with XChaCha20-Poly1305 (libsodium) over the secret's bytes as they
// are (CP936 text stays byte for byte), with the purpose ("ServerUserPassword")
// as additional data: a value moved to another field does not open there.
// The key id is the first 8 bytes of a keyed hash of the key; it tells "made
// with another key" (another user or machine) apart from "damaged".
//
// Opening never yields a partial or wrong secret: it gives the exact bytes
// that were protected, or raises ESecretError saying why, naming neither the
// secret nor the protected text. Nothing here logs.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Exceptions.h"

namespace vr {

VR_EXCEPTION(ESecretError, Exception)  // a key file that cannot be used, a value that does not open

// The marker that starts every protected value (and its format version).
inline constexpr const char* kProtectedSecretPrefix = "vsec1:";
// The setting that names another key file, and the default file's place
// under the user's configuration folder.
inline constexpr const char* kSecretKeyFileVariable = "VESSA_SECRET_KEY_FILE";
inline constexpr const char* kSecretKeyFolder = "VessaReports";
inline constexpr const char* kSecretKeyFileName = "secret.key";
// Sizes of the key file, the key id, and the longest secret and protected
// text the store takes (a protected value lives in one attribute).
inline constexpr size_t kSecretKeyBytes = 32;
inline constexpr size_t kSecretKeyIdBytes = 8;
inline constexpr size_t kMaxSecretBytes = 16 * 1024;
inline constexpr size_t kMaxProtectedSecretText = 32 * 1024;

class TSecretStore {
 public:
  // The store over that key file (made on the first Protect when missing).
  explicit TSecretStore(std::string keyFile);
  // The store over the user's key file (VESSA_SECRET_KEY_FILE or the default).
  TSecretStore();
  ~TSecretStore();
  TSecretStore(const TSecretStore&) = delete;
  TSecretStore& operator=(const TSecretStore&) = delete;

  // The default key file of this user (disk bytes).
  static std::string UserKeyFile();
  const std::string& KeyFile() const { return keyFile_; }

  // Whether a stored text is in the protected form (it starts with the
  // marker); it says nothing about whether it opens.
  static bool IsProtected(std::string_view text);

  // The protected form of a secret for one purpose; an empty secret stays
  // empty. Makes the key file when it is missing. ESecretError when the key
  // file cannot be made or used, or the secret is too long.
  AnsiString Protect(std::string_view secret, std::string_view purpose);
  // The secret back from its protected form; an empty text gives an empty
  // secret. ESecretError when the text is not in the protected form, is
  // damaged, was made with another key or for another purpose, or there is
  // no usable key file. Never makes a key file.
  AnsiString Open(std::string_view protectedText, std::string_view purpose);

 private:
  // Reads the key (making the file first when `create`); ESecretError
  // naming the file when it cannot.
  void LoadKey(bool create);
  void KeyId(unsigned char* out) const;

  std::string keyFile_;
  std::array<unsigned char, kSecretKeyBytes> key_{};
  bool haveKey_ = false;
};

}  // namespace vr
