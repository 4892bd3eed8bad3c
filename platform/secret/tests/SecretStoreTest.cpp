// The store of protected secrets: round trips of real secrets over a real
// key file, the key file made once and private, and every way a protected
// value may fail to open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Base64.h"
#include "platform/rtl/tests/BoundedRead.h"
#include "platform/secret/TSecretStore.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

// A private folder for the test's key files, removed at the end.
class SecretStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be an array of its own and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vessa-secret-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    folder_ = tmpl;
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The default name lies two folders deep, and neither exists at first, so the first Protect has
  // to make both.
  std::string Key(const std::string& name = "user/VessaReports/secret.key") const { return folder_ + "/" + name; }
  std::string folder_;
};

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as empty text, not as an error.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
  {
    // The inner block closes the file, and so flushes it, before its mode is changed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Sets the mode outright, since the mode of a newly made file depends on the umask.
  chmod(path.c_str(), mode);
}

}  // namespace

TEST_F(SecretStore, SecretsOpenAgainByteForByte) {
  TSecretStore store(Key());
  // The length given for the text with a zero byte keeps all its 10 bytes; without it the string
  // would end at "nul". The last case is exactly the longest secret allowed.
  const std::string cases[] = {
      "s",
      "correct horse battery staple",
      "\xC3\xDC\xC2\xEB" "123",            // 密码 in CP936
      "\x95\x32\x82\x36" "\x81\x30\x81\x30",  // four-byte characters
      std::string("nul\0inside", 10),
      "quote\"apos'lt<amp&",
      std::string(kMaxSecretBytes, 'x'),
  };
  for (const auto& secret : cases) {
    const AnsiString sealed = store.Protect(secret, "ServerUserPassword");
    EXPECT_TRUE(TSecretStore::IsProtected(sealed));
    // A shorter secret such as "s" may well turn up in base64 text by chance, so only longer ones
    // are looked for.
    if (secret.size() >= 4) {
      EXPECT_EQ(sealed.find(secret.substr(0, 4)), AnsiString::npos) << "the secret shows";
    }
    for (char c : sealed) EXPECT_TRUE(c > ' ' && c < 127) << "not one line of ASCII";
    // A second store over the same file (another program) opens it.
    TSecretStore other(Key());
    // The second store has no key in memory and must read it from the file.
    EXPECT_EQ(other.Open(sealed, "ServerUserPassword"), secret);
  }
}

TEST_F(SecretStore, TheSameSecretSealsDifferentlyEachTime) {
  TSecretStore store(Key());
  // Each call draws a new nonce, so equal secrets cannot be recognised by their stored forms.
  EXPECT_NE(store.Protect("pw", "p"), store.Protect("pw", "p"));
}

TEST_F(SecretStore, EmptyStaysEmptyAndMakesNoKey) {
  TSecretStore store(Key());
  EXPECT_EQ(store.Protect("", "p"), "");
  EXPECT_EQ(store.Open("", "p"), "");
  // Both calls return before the key is loaded, so nothing is made on disk.
  EXPECT_FALSE(fs::exists(Key()));
}

TEST_F(SecretStore, KeyFileIsMadeOnFirstUsePrivateAndKept) {
  TSecretStore store(Key());
  const AnsiString sealed = store.Protect("pw", "p");
  struct stat st {};
  ASSERT_EQ(stat(Key().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, static_cast<off_t>(kSecretKeyBytes));
  ASSERT_EQ(stat(fs::path(Key()).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::string key = ReadFile(Key());
  TSecretStore second(Key());
  // Protect may make a key, yet here it must find the first one and leave it.
  second.Protect("other", "p");
  EXPECT_EQ(ReadFile(Key()), key) << "a key once made is never replaced";
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(Key()).parent_path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Eight threads, each with its own store, race to make one key file. One link succeeds and the
// others read the winner's key; a value sealed with a losing key would carry another id and fail
// to open below.
TEST_F(SecretStore, ProgramsStartingTogetherAgreeOnOneKey) {
  std::vector<AnsiString> sealed(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < sealed.size(); ++i)
    threads.emplace_back([&, i] { sealed[i] = TSecretStore(Key()).Protect("pw" + std::to_string(i), "p"); });
  for (auto& t : threads) t.join();
  TSecretStore reader(Key());
  for (size_t i = 0; i < sealed.size(); ++i) EXPECT_EQ(reader.Open(sealed[i], "p"), "pw" + std::to_string(i));
}

TEST_F(SecretStore, TheSettingNamesTheUserKeyFile) {
  const char* old = getenv(kSecretKeyFileVariable);
  // Copied, because the pointer from getenv may no longer hold once the variable is changed.
  const std::string saved = old ? old : "";
  setenv(kSecretKeyFileVariable, Key("set.key").c_str(), 1);
  EXPECT_EQ(TSecretStore::UserKeyFile(), Key("set.key"));
  TSecretStore().Protect("pw", "p");
  EXPECT_TRUE(fs::exists(Key("set.key")));
  // The variable goes before the configuration folder, so it must be gone for the default path to
  // show.
  unsetenv(kSecretKeyFileVariable);
  const char* xdg = getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = xdg ? xdg : "";
  setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  EXPECT_EQ(TSecretStore::UserKeyFile(), folder_ + "/VessaReports/secret.key");
  if (xdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  // When it was not set before, the unsetenv above has already restored that state.
  if (old) setenv(kSecretKeyFileVariable, saved.c_str(), 1);
}

TEST_F(SecretStore, ValuesThatDoNotOpenSayWhy) {
  TSecretStore store(Key());
  const AnsiString sealed = store.Protect("the password", "ServerUserPassword");
  const std::string body = sealed.substr(strlen(kProtectedSecretPrefix));
  std::string flipped = DecodeBase64(body);
  // The third byte from the end lies in the 16-byte tag, so the key id still matches and the
  // decryption itself must refuse the value.
  flipped[flipped.size() - 3] ^= 1;
  std::string otherKey = DecodeBase64(body);
  // Byte 0 belongs to the key id, so this is refused by the id check before any decryption.
  otherKey[0] ^= 1;
  // "AAAA" decodes to 3 bytes, below the least 8 + 24 + 16 = 48. The 12-byte password seals to 60
  // bytes, or 80 characters; cutting 8 leaves 54 bytes, which pass the length checks and fail at
  // the tag. The last case is over the limit by the marker's length.
  struct Case {
    const char* what;
    std::string text;
    std::string purpose;
    const char* says;
  } cases[] = {
      {"plain text", "the password", "ServerUserPassword", "not in the protected form"},
      {"not base64", std::string(kProtectedSecretPrefix) + "@@@@", "ServerUserPassword", "not base64"},
      {"too short", std::string(kProtectedSecretPrefix) + "AAAA", "ServerUserPassword", "too short"},
      {"cut", sealed.substr(0, sealed.size() - 8), "ServerUserPassword", "damaged"},
      {"a bit flipped", kProtectedSecretPrefix + EncodeBase64(flipped, 0), "ServerUserPassword", "damaged"},
      {"another key's id", kProtectedSecretPrefix + EncodeBase64(otherKey, 0), "ServerUserPassword", "another key"},
      {"another purpose", sealed, "ConnectionPassword", "another setting"},
      {"too long", std::string(kProtectedSecretPrefix) + std::string(kMaxProtectedSecretText, 'A'),
       "ServerUserPassword", "too long"},
  };
  for (const auto& c : cases) {
    try {
      store.Open(c.text, c.purpose);
      ADD_FAILURE() << c.what << " opened";
    } catch (const ESecretError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
      // The secret and the stored text must stay out of the message, which may end up in a log or
      // on the screen.
      EXPECT_EQ(message.find("the password"), std::string::npos) << c.what << " names the secret";
      EXPECT_EQ(message.find(body.substr(0, 12)), std::string::npos) << c.what << " names the protected text";
    }
  }
}

TEST_F(SecretStore, AnotherUsersKeyDoesNotOpenIt) {
  const AnsiString sealed = TSecretStore(Key("a.key")).Protect("pw", "p");
  TSecretStore other(Key("b.key"));
  // Gives b.key a key of its own first; otherwise Open would fail for the missing file and not for
  // the differing id.
  other.Protect("x", "p");  // b's own key
  try {
    other.Open(sealed, "p");
    ADD_FAILURE() << "opened with another key";
  } catch (const ESecretError& e) {
    EXPECT_NE(std::string(e.what()).find("another key"), std::string::npos) << e.what();
  }
  // Opening never makes a key: with none, it says so.
  try {
    TSecretStore(Key("none.key")).Open(sealed, "p");
    ADD_FAILURE();
  } catch (const ESecretError& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(Key("none.key")));
}

TEST_F(SecretStore, UnsafeOrDamagedKeyFilesAreRefusedAndKept) {
  const std::string good(kSecretKeyBytes, 'k');
  struct Case {
    // Modes 0644 and 0620 leave 044 and 020 under the mask for others' rights. The last two hold
    // 31 and 33 bytes around the required 32.
    const char* what;
    std::string bytes;
    mode_t mode;
    const char* says;
  } cases[] = {
      {"readable by others", good, 0644, "other users"},
      {"writable by the group", good, 0620, "other users"},
      {"short", good.substr(0, 31), 0600, "damaged"},
      {"long", good + "\n", 0600, "damaged"},
  };
  for (const auto& c : cases) {
    // The case's place in the array gives each its own file, k-0 to k-3.
    const std::string path = Key(std::string("k-") + std::to_string(&c - cases));
    WriteFile(path, c.bytes, c.mode);
    try {
      TSecretStore(path).Protect("pw", "p");
      ADD_FAILURE() << c.what << " was used";
    } catch (const ESecretError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << "the file is not named";
    }
    // Refusing must not mend the file: its bytes stay as they were.
    EXPECT_EQ(ReadFile(path), c.bytes) << c.what << ": the key file was changed";
  }
  // A link in the key file's place is not followed.
  WriteFile(Key("target.key"), good, 0600);
  // The link's target is a valid private key, so only the link itself can be the reason for
  // refusing.
  ASSERT_EQ(symlink(Key("target.key").c_str(), Key("link.key").c_str()), 0);
  EXPECT_THROW(TSecretStore(Key("link.key")).Protect("pw", "p"), ESecretError);
  // Nor one in a folder that others may write into (without the sticky bit).
  fs::create_directories(Key("open"));
  // Set by chmod because the umask would likely have taken the write bits away when the folder was
  // made.
  chmod(Key("open").c_str(), 0777);
  try {
    TSecretStore(Key("open/secret.key")).Protect("pw", "p");
    ADD_FAILURE() << "a key was made where others may change it";
  } catch (const ESecretError& e) {
    EXPECT_NE(std::string(e.what()).find("other users may change"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs::exists(Key("open/secret.key")));
  chmod(Key("open").c_str(), 01777);  // sticky, as /tmp: others cannot take our file away
  EXPECT_NO_THROW(TSecretStore(Key("open/secret.key")).Protect("pw", "p"));
  // A folder in its place neither.
  fs::create_directories(Key("dir.key"));
  EXPECT_THROW(TSecretStore(Key("dir.key")).Protect("pw", "p"), ESecretError);
  // Nor a FIFO, which would hold the program until some writer came: it is
  // refused at once, with the reason, and left where it is.
  const std::string fifo = Key("fifo.key");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string said;
  // Run under a time limit because opening a FIFO to read normally waits for a writer.
  EXPECT_TRUE(vr::testing::FinishesWithin(
      [&] {
        try {
          TSecretStore(fifo).Protect("pw", "p");
        } catch (const ESecretError& e) {
          said = e.what();
        }
      },
      fifo, 20))
      << "the key file's reading waited more than 20 s";
  EXPECT_NE(said.find(fifo), std::string::npos) << said;
  EXPECT_NE(said.find("FIFO"), std::string::npos) << said;
  struct stat st {};
  // lstat shows that the FIFO itself is still there and was not replaced by a key file.
  EXPECT_TRUE(lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(SecretStore, TooLongASecretIsRefused) {
  // One byte over the limit; the longest allowed secret is among the round trips above.
  EXPECT_THROW(TSecretStore(Key()).Protect(std::string(kMaxSecretBytes + 1, 'x'), "p"), ESecretError);
}
