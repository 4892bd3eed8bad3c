// Fuzz target of opening a protected secret as a project file stores it
// (the publishing password's attribute), over a fixed key.
//
// The first byte: bit 0 puts the protected form's marker in front of the
// rest, bit 1 opens it for another purpose. Opening either raises
// ESecretError or gives a secret; a secret that opens, protected again and
// opened again, gives the same bytes; nothing else may escape.
//
// The key is the 32 bytes 0x00, 0x01, ... 0x1F, read once per process from a
// private file that is removed at once; corpus/secret_text/valid was
// protected with it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/secret/TSecretStore.h"

using namespace vr;

namespace {

// One store over the fixed key: the key is read once, then its file goes.
TSecretStore& Store() {
  static TSecretStore* store = [] {
    char name[] = "/tmp/vessa-fuzz-key-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    unsigned char key[kSecretKeyBytes];
    for (size_t i = 0; i < sizeof key; ++i) key[i] = static_cast<unsigned char>(i);
    if (write(fd, key, sizeof key) != static_cast<ssize_t>(sizeof key)) abort();
    close(fd);
    auto* s = new TSecretStore(name);
    s->Protect("x", "load the key");
    unlink(name);
    return s;
  }();
  return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) text = kProtectedSecretPrefix + text;
  const char* purpose = (data[0] & 2) ? "ConnectionPassword" : "ServerUserPassword";
  TSecretStore& store = Store();
  AnsiString secret;
  try {
    secret = store.Open(text, purpose);
  } catch (const ESecretError&) {
    return 0;
  }
  if (text.empty() != secret.empty()) abort();
  if (secret.empty()) return 0;
  if (store.Open(store.Protect(secret, purpose), purpose) != secret) abort();
  return 0;
}
