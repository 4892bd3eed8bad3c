// The one masking of credentials: connection strings inside messages,
// key-value texts, quoted and braced values, addresses with a password.
#include <gtest/gtest.h>

#include "platform/rtl/Credentials.h"

namespace vr {
namespace {

// A key is judged by its name alone, whatever its letter case and whether its words are joined or
// parted by a blank, '_' or '-'.
TEST(Credentials, KeysThatCarryASecret) {
  for (const char* key : {"PWD", "pwd", "Password", "PASSWD", "Database Password", "Jet OLEDB:Database Password",
                          "AuthToken", "auth_token", "Access-Token", "ApiKey", "API_KEY", "client_secret", "Secret",
                          "Passphrase", "Credentials", "PrivateKey"})
    EXPECT_TRUE(IsCredentialKey(key)) << key;
  // "Token Count x" holds a secret's word but does not end with it, so finding the word anywhere
  // in the key is not enough to mask it.
  for (const char* key : {"UID", "User ID", "Server", "Database", "Driver", "Token Count x", "", "Path"})
    EXPECT_FALSE(IsCredentialKey(key)) << key;
}

// Whole texts are compared, so quotes, braces and neighbouring pairs must survive; the mask is
// three asterisks whatever the value's length.
TEST(Credentials, MaskedWhereverTheyStandAndNothingElseChanges) {
  struct TCase {
    const char* In;
    const char* Out;
  };
  // In "{a}}b;c}" the doubled brace and the ';' belong to the value, which ends at the last brace,
  // so UID=a stays. A port such as ":8080" has no '@' after it and is no password; an empty value
  // gets no mask.
  for (const TCase& c : std::vector<TCase>{
           {"Driver=X;UID=u;PWD=s3;Database=/a/b.db", "Driver=X;UID=u;PWD=***;Database=/a/b.db"},
           {"cannot connect: Server=h;PASSWD=p;AuthToken=t1 (timeout)",
            "cannot connect: Server=h;PASSWD=***;AuthToken=*** (timeout)"},
           {"Password='x;y';UID=a", "Password='***';UID=a"},
           {"PWD={a}}b;c};UID=a", "PWD={***};UID=a"},
           {"<Connection Password=\"top\" User=\"u\"/>", "<Connection Password=\"***\" User=\"u\"/>"},
           {"Jet OLEDB:Database Password=pw;Mode=1", "Jet OLEDB:Database Password=***;Mode=1"},
           {"token: abc123 rest", "token: *** rest"},
           {"postgresql://admin:hunter2@db:5432/sales", "postgresql://admin:***@db:5432/sales"},
           {"see http://h/path?a=1&api_key=K9&b=2", "see http://h/path?a=1&api_key=***&b=2"},
           {"http://user@host/ and http://host:8080/x", "http://user@host/ and http://host:8080/x"},
           {"no secrets here: a=1, b:2", "no secrets here: a=1, b:2"},
           {"PWD=", "PWD="},
           {"", ""},
       })
    EXPECT_EQ(MaskCredentials(c.In), c.Out) << c.In;
}

}  // namespace
}  // namespace vr
