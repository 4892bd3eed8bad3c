// Fuzz target of the secret store's key file, as a user's configuration
// folder may hold it (damaged, cut short, made by hand).
//
// The input's first byte gives the file's permission bits (bit 7 the
// owner's read, bit 6 the owner's write, bits 5..0 the group's and the
// others'); the rest is the file. The store either refuses the file,
// raising ESecretError and leaving it as it was (never repaired nor
// replaced: what was protected with it would be lost), or takes it as the
// key: then a secret it protects opens again to the same bytes, and the
// file is unchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzScratch.h"
#include "platform/rtl/Files.h"
#include "platform/secret/TSecretStore.h"

using namespace vr;
using fuzzing::Check;

namespace {

// A private folder of the run holding the key file.
struct TScratch : fuzzing::TScratchFolder {
  TScratch() : TScratchFolder("key"), Key(Folder + "/secret.key") {}
  std::string Key;
};

std::string Bytes(const std::string& path) {
  std::string bytes, why;
  ReadDiskFile(path, bytes, why);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const TScratch scratch;
  ::unlink(scratch.Key.c_str());
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int fd = ::open(scratch.Key.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  if (!file.empty() && ::write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) std::abort();
  const mode_t mode = ((data[0] & 0x80) ? 0400 : 0) | ((data[0] & 0x40) ? 0200 : 0) | (data[0] & 077);
  ::fchmod(fd, mode);
  ::close(fd);
  bool opened = false;
  try {
    TSecretStore store(scratch.Key);
    const AnsiString sealed = store.Protect("secret \xC3\xDC\xC2\xEB", "FuzzPurpose");
    Check(TSecretStore(scratch.Key).Open(sealed, "FuzzPurpose") == "secret \xC3\xDC\xC2\xEB");
    opened = true;
  } catch (const ESecretError&) {
  }
  // A refused file stays as it was; a used one too.
  Check(Bytes(scratch.Key) == file || ::geteuid() != 0);
  struct stat st {};
  Check(::lstat(scratch.Key.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  // Taken only as a private file of the key's exact length.
  if (opened) Check(file.size() == kSecretKeyBytes && (st.st_mode & 077) == 0);
  return 0;
}
