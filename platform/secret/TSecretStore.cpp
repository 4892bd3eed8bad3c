// The store of protected secrets, over libsodium.
#include "platform/secret/TSecretStore.h"

#include <errno.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/rtl/Files.h"

namespace vr {

namespace {

// The hash key that turns a key into its id (a fixed text, not a secret).
constexpr char kKeyIdContext[] = "vessa secret key id v1";

// The outcome is kept in a static, so after a failed start later calls throw too, without another
// try. sodium_init gives 0 on the first start and 1 when the library was already started; both
// count as success.
void StartSodium() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = sodium_init() >= 0; });
  if (!ok) throw ESecretError("The cryptography library does not start");
}

// Reads errno as it stands, so it must be called before another system call can change it.
std::string SystemReason() { return std::strerror(errno); }

[[noreturn]] void Refuse(const std::string& keyFile, const std::string& why) {
  throw ESecretError("The secret key file " + keyFile + " " + why);
}

// Refuses a key file whose folder another user may change: one that belongs
// to someone else but the administrator, or that others may write into
// without the sticky bit (there they could take the key file away or put
// their own in its place). A missing folder is fine: it is made as ours.
void CheckFolder(const std::string& keyFile) {
  const size_t slash = keyFile.rfind('/');
  // "a.key" gives ".", "/a.key" gives "/", and "/x/a.key" gives "/x".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : keyFile.substr(0, slash);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) return;  // making the key file says why
  if (st.st_uid != ::geteuid() && st.st_uid != 0) Refuse(keyFile, "lies in a folder of another user: " + folder);
  // Mode 0775 leaves 020 under the mask and is refused; 01777 also has write bits for others but
  // passes by its sticky bit.
  if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)
    Refuse(keyFile, "lies in a folder that other users may change: " + folder);
}

// Makes each missing folder of the path (0700), as the user's own.
void MakeFolders(const std::string& folder, const std::string& keyFile) {
  if (folder.empty()) return;
  std::string path;
  size_t from = 0;
  // For "/a/b" the first slash gives an empty path, which is skipped, then "/a" and "/a/b" are
  // made. The last round sets `from` past the end, which stops the loop.
  while (from <= folder.size()) {
    size_t slash = folder.find('/', from);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    from = slash + 1;
    if (path.empty()) continue;
    // EEXIST covers both folders that were there before and one that another program makes at the
    // same moment.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
      Refuse(keyFile, "cannot be made: its folder " + path + " cannot be made (" + SystemReason() + ")");
  }
}

// Reads exactly the key from an open file, after checking whose it is.
void ReadKeyFile(int fd, const std::string& keyFile, unsigned char* key) {
  struct stat st {};
  // The checks ask the open descriptor, not the path, so they hold for the very file that is read
  // below, even if the name is given to another file meanwhile.
  if (::fstat(fd, &st) != 0) Refuse(keyFile, "cannot be read (" + SystemReason() + ")");
  if (!S_ISREG(st.st_mode)) Refuse(keyFile, "is not a plain file");
  if (st.st_uid != ::geteuid()) Refuse(keyFile, "belongs to another user");
  if ((st.st_mode & 077) != 0)
    Refuse(keyFile, "may be read or written by other users; make it private (chmod 600) or remove it");
  if (st.st_size != static_cast<off_t>(kSecretKeyBytes))
    Refuse(keyFile, "is damaged: it holds " + std::to_string(st.st_size) + " bytes, not " +
                        std::to_string(kSecretKeyBytes));
  size_t got = 0;
  // A read may return fewer bytes than asked or be interrupted by a signal, so it goes on until
  // the key is full. Zero bytes means that the file became shorter after its size was checked.
  while (got < kSecretKeyBytes) {
    const ssize_t n = ::read(fd, key + got, kSecretKeyBytes - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Refuse(keyFile, "cannot be read (" + (n < 0 ? SystemReason() : std::string("it ends early")) + ")");
    got += static_cast<size_t>(n);
  }
}

// Goes on after short writes and signals; on false, part of the data may already be in the file.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Makes a new key file: a private temporary file beside it, filled and
// flushed, then linked to the key file's name. False when another program
// made the key file first (then that one is used).
bool MakeKeyFile(const std::string& keyFile) {
  const size_t slash = keyFile.rfind('/');
  MakeFolders(slash == std::string::npos ? std::string() : keyFile.substr(0, slash), keyFile);
  // The temporary file lies in the key file's own folder because a hard link cannot cross file
  // systems.
  std::string temp = keyFile + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());  // mode 0600
  if (fd < 0) Refuse(keyFile, "cannot be made (" + SystemReason() + ")");
  temp = name.data();
  unsigned char key[kSecretKeyBytes];
  randombytes_buf(key, sizeof key);
  // The flush comes before the link below, so the key file's name is not given to bytes that have
  // not been flushed. The first step that fails skips the rest.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key, sizeof key) && ::fsync(fd) == 0;
  sodium_memzero(key, sizeof key);
  // Closing and unlinking may change errno, so the reason is kept for the message.
  const int savedErrno = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    errno = savedErrno;
    Refuse(keyFile, "cannot be written (" + SystemReason() + ")");
  }
  // link fails with EEXIST when the name is taken, where rename would replace the other program's
  // key and lose what was sealed with it.
  const bool linked = ::link(temp.c_str(), keyFile.c_str()) == 0;
  const int linkErrno = errno;
  ::unlink(temp.c_str());
  if (!linked && linkErrno != EEXIST) {
    errno = linkErrno;
    Refuse(keyFile, "cannot be made (" + SystemReason() + ")");
  }
  return linked;
}

}  // namespace

TSecretStore::TSecretStore(std::string keyFile) : keyFile_(std::move(keyFile)) {}

TSecretStore::TSecretStore() : TSecretStore(UserKeyFile()) {}

// Wipes the key with sodium_memzero, which the compiler may not drop as a plain memset before the
// object's end could be.
TSecretStore::~TSecretStore() { sodium_memzero(key_.data(), key_.size()); }

std::string TSecretStore::UserKeyFile() {
  const char* set = std::getenv(kSecretKeyFileVariable);
  // A variable that is set but empty counts as not set.
  if (set && *set) return set;
  return UserConfigFolder() + "/" + kSecretKeyFolder + "/" + kSecretKeyFileName;
}

bool TSecretStore::IsProtected(std::string_view text) {
  // A text shorter than the marker gives a shorter piece, which compares unequal, so no length
  // check is needed.
  return text.substr(0, std::strlen(kProtectedSecretPrefix)) == kProtectedSecretPrefix;
}

// Reads the key once and keeps it for the store's life; later calls return at once and do not look
// at the file again.
void TSecretStore::LoadKey(bool create) {
  if (haveKey_) return;
  StartSodium();
  if (keyFile_.empty()) throw ESecretError("No secret key file is named");
  CheckFolder(keyFile_);
  // When the file is missing, the first round makes it and the second opens it. The key is read
  // back from the file even when it was made here, so that programs that raced all end with the
  // one that was linked.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A FIFO or a device under the name is refused at once, never waited on.
    std::string why;
    const int fd = OpenPlainFile(keyFile_, why, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
      // With O_NOFOLLOW, opening a symbolic link fails with ELOOP.
      if (errno == ELOOP) Refuse(keyFile_, "is not a plain file");
      if (errno == EINVAL || errno == EISDIR) Refuse(keyFile_, "is not a plain file (" + why + ")");
      if (errno != ENOENT) Refuse(keyFile_, "cannot be read (" + SystemReason() + ")");
      if (!create)
        Refuse(keyFile_, "does not exist, so no protected value of this user can be opened here");
      MakeKeyFile(keyFile_);
      continue;  // read what is there now: ours, or the one another program made first
    }
    try {
      ReadKeyFile(fd, keyFile_, key_.data());
    } catch (...) {
      // A read that failed midway may have left part of a key. It is wiped and haveKey_ stays
      // false, so a later call starts afresh.
      sodium_memzero(key_.data(), key_.size());
      ::close(fd);
      throw;
    }
    ::close(fd);
    haveKey_ = true;
    return;
  }
  // Reached when the file was missing in both rounds, as when something removes it right after it
  // is made.
  Refuse(keyFile_, "cannot be made");
}

void TSecretStore::KeyId(unsigned char* out) const {
  // The context text serves as the hash's key, without its closing zero byte. Changing it or the
  // id's length would make values already stored look as if made with another key.
  crypto_generichash(out, kSecretKeyIdBytes, key_.data(), key_.size(),
                     reinterpret_cast<const unsigned char*>(kKeyIdContext), sizeof kKeyIdContext - 1);
}

// Checks the length before loading the key, so a secret that is refused makes no key file.
AnsiString TSecretStore::Protect(std::string_view secret, std::string_view purpose) {
  if (secret.empty()) return {};
  if (secret.size() > kMaxSecretBytes)
    throw ESecretError("A secret of more than " + std::to_string(kMaxSecretBytes) + " bytes cannot be protected");
  LoadKey(true);
  constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // A secret of 2 bytes takes 8 + 24 + 2 + 16 = 50 bytes, which become 68 base64 characters after
  // the marker.
  std::vector<unsigned char> sealed(kSecretKeyIdBytes + nonceBytes + secret.size() + tagBytes);
  KeyId(sealed.data());
  unsigned char* nonce = sealed.data() + kSecretKeyIdBytes;
  // A fresh nonce each time: using one twice with the same key would break the cipher's secrecy.
  randombytes_buf(nonce, nonceBytes);
  unsigned long long cipherLength = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      nonce + nonceBytes, &cipherLength, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
      reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(), nullptr, nonce, key_.data());
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  // The encoded length counts the closing zero byte, which is cut off here.
  text.resize(std::strlen(text.c_str()));
  return kProtectedSecretPrefix + text;
}

// Judges the text's form and length first, then loads the key, compares the id and only then
// decrypts, so a malformed text is reported as such even where no key file exists.
AnsiString TSecretStore::Open(std::string_view protectedText, std::string_view purpose) {
  if (protectedText.empty()) return {};
  if (!IsProtected(protectedText)) throw ESecretError("The stored secret is not in the protected form");
  if (protectedText.size() > kMaxProtectedSecretText)
    throw ESecretError("The protected secret is damaged: it is too long");
  StartSodium();
  const std::string_view body = protectedText.substr(std::strlen(kProtectedSecretPrefix));
  std::vector<unsigned char> sealed(body.size());
  size_t sealedLength = 0;
  // With no end pointer given, libsodium fails unless the whole body is base64, so trailing
  // characters are refused too.
  if (sodium_base642bin(sealed.data(), sealed.size(), body.data(), body.size(), nullptr, &sealedLength, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    throw ESecretError("The protected secret is damaged: it is not base64 text");
  constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // This must come before the next check: the sizes are unsigned, and the subtraction there would
  // wrap round for a shorter text.
  if (sealedLength < kSecretKeyIdBytes + nonceBytes + tagBytes)
    throw ESecretError("The protected secret is damaged: it is too short");
  if (sealedLength - kSecretKeyIdBytes - nonceBytes - tagBytes > kMaxSecretBytes)
    throw ESecretError("The protected secret is damaged: it is too long");
  LoadKey(false);
  unsigned char id[kSecretKeyIdBytes];
  KeyId(id);
  // Compared before decrypting, since a wrong key and a damaged text would fail the decryption
  // alike.
  if (sodium_memcmp(id, sealed.data(), kSecretKeyIdBytes) != 0)
    throw ESecretError("The protected secret was protected with another key (another user or computer) and does "
                       "not open here; enter the secret again");
  const unsigned char* nonce = sealed.data() + kSecretKeyIdBytes;
  const size_t cipherLength = sealedLength - kSecretKeyIdBytes - nonceBytes;
  std::string secret(cipherLength - tagBytes, '\0');
  unsigned long long secretLength = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(secret.data()), &secretLength, nullptr, nonce + nonceBytes, cipherLength,
          reinterpret_cast<const unsigned char*>(purpose.data()), purpose.size(), nonce, key_.data()) != 0) {
    sodium_memzero(secret.data(), secret.size());
    throw ESecretError("The protected secret is damaged or belongs to another setting, and does not open");
  }
  secret.resize(static_cast<size_t>(secretLength));
  return secret;
}

}  // namespace vr
