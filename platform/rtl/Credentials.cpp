// Credentials: see Credentials.h.
#include "platform/rtl/Credentials.h"

namespace vr {

namespace {

bool IsKeyByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The key in capitals without blanks, "_", "-" or ".".
std::string NormalKey(std::string_view key) {
  std::string k;
  for (unsigned char c : key) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') continue;
    k.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  }
  return k;
}

// Where a value that starts at p ends: past its closing quote or brace,
// else at the first byte that ends a bare value.
size_t ValueEnd(std::string_view t, size_t p) {
  if (p >= t.size()) return p;
  const char open = t[p];
  if (open == '"' || open == '\'' || open == '{') {
    const char close = open == '{' ? '}' : open;
    size_t q = p + 1;
    while (q < t.size()) {
      if (t[q] == close) {
        if (q + 1 < t.size() && t[q + 1] == close) {
          q += 2;
          continue;
        }
        return q + 1;
      }
      ++q;
    }
    return t.size();
  }
  size_t q = p;
  while (q < t.size()) {
    const char c = t[q];
    if (c == ';' || c == '&' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\'' ||
        c == '<' || c == '>' || c == ',' || c == ')')
      break;
    ++q;
  }
  return q;
}

// Masks the password of every "scheme://user:password@host".
std::string MaskAddresses(std::string_view t) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t scheme = t.find("://", from);
    if (scheme == std::string_view::npos) break;
    const size_t start = scheme + 3;
    size_t end = start;
    while (end < t.size() && t[end] != '/' && t[end] != '?' && t[end] != '#' &&
           static_cast<unsigned char>(t[end]) > ' ' && t[end] != '"' && t[end] != '\'' && t[end] != ';')
      ++end;
    const std::string_view authority = t.substr(start, end - start);
    const size_t at = authority.rfind('@');
    const size_t colon = at == std::string_view::npos ? std::string_view::npos : authority.find(':');
    if (colon != std::string_view::npos && colon < at) {
      out.append(t.substr(from, start + colon + 1 - from));
      out += kMaskedSecret;
      from = start + at;
    } else {
      out.append(t.substr(from, end - from));
      from = end;
    }
  }
  out.append(t.substr(from));
  return out;
}

}  // namespace

bool IsCredentialKey(std::string_view key) {
  const std::string k = NormalKey(key);
  if (k.empty()) return false;
  if (k == "PWD" || k == "PASSWD" || k == "PASS" || k == "AUTH" || k == "AUTHORIZATION") return true;
  for (const char* tail : {"PASSWORD", "PASSPHRASE", "PWD", "SECRET", "TOKEN", "APIKEY", "CREDENTIAL",
                           "CREDENTIALS", "PRIVATEKEY", "SESSIONKEY"})
    if (EndsWith(k, tail)) return true;
  return false;
}

AnsiString MaskCredentials(std::string_view text) {
  const std::string t = MaskAddresses(text);
  AnsiString out;
  out.reserve(t.size());
  size_t copied = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const char sep = t[i];
    if (sep != '=' && sep != ':') continue;
    if (sep == ':' && i + 2 < t.size() && t[i + 1] == '/' && t[i + 2] == '/') continue;  // an address
    // The key: the word before the separator, and the words of a key of
    // several ("User Password") as far as the item goes.
    size_t k = i;
    while (k > copied && (t[k - 1] == ' ' || t[k - 1] == '\t')) --k;
    const size_t keyEnd = k;
    while (k > copied && IsKeyByte(static_cast<unsigned char>(t[k - 1]))) --k;
    const size_t lastWord = k;
    while (k > copied) {
      size_t w = k;
      if (t[w - 1] != ' ') break;
      --w;
      const size_t wordEnd = w;
      while (w > copied && IsKeyByte(static_cast<unsigned char>(t[w - 1]))) --w;
      if (w == wordEnd) break;
      k = w;
    }
    if (lastWord == keyEnd) continue;
    const bool secret = IsCredentialKey(std::string_view(t).substr(k, keyEnd - k)) ||
                        IsCredentialKey(std::string_view(t).substr(lastWord, keyEnd - lastWord));
    if (!secret) continue;
    size_t v = i + 1;
    while (v < t.size() && (t[v] == ' ' || t[v] == '\t')) ++v;
    const size_t end = ValueEnd(t, v);
    if (end == v) continue;
    out.append(t, copied, v - copied);
    const char open = t[v];
    if (open == '"' || open == '\'' || open == '{') {
      out += open;
      out += kMaskedSecret;
      out += open == '{' ? '}' : open;
    } else {
      out += kMaskedSecret;
    }
    copied = end;
    i = end - 1;
  }
  out.append(t, copied, std::string::npos);
  return out;
}

}  // namespace vr
