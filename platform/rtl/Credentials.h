// Credentials in texts that reach a user or a log: the one rule of which
// keys carry a secret, and the one routine that masks them, for every
// program (connection strings, error messages, log lines).
//
// A text is never shown or logged with a secret in it: anything that may
// hold a connection string, an address or a configuration value goes
// through MaskCredentials first.
#pragma once

#include <string_view>

#include "platform/rtl/AnsiString.h"

namespace vr {

// What a secret's value shows as.
inline constexpr const char* kMaskedSecret = "***";

// True for keys that carry a secret, without regard to case, blanks, "_"
// or "-": PWD, PASSWD, PASSWORD and anything ending in PASSWORD or
// PASSPHRASE, SECRET, TOKEN (AuthToken, Access_Token), APIKEY, AUTH,
// CREDENTIAL(S) and PRIVATEKEY.
bool IsCredentialKey(std::string_view key);

// The text with every credential masked: the value of each "key=value" or
// "key: value" whose key IsCredentialKey (up to the next ";", "&", blank,
// or the closing quote or brace of a quoted or braced value), and the
// password of every "scheme://user:password@host" address.
AnsiString MaskCredentials(std::string_view text);

}  // namespace vr
