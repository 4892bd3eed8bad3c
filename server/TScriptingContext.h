// TScriptingContext: what the web host gives a page engine for one page:
// the request's server variables, the application's static objects, the
// mapping of a virtual path to a folder, and the response to write into.
// The host (the vessa-server program, or a caller of the C interface)
// implements it; the page engine keeps it from OnStartPage to OnEndPage.
#pragma once

#include <memory>
#include <string_view>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Credentials.h"

namespace vr {

class TVessaReportsGlobal;

// Server variables the page engine reads.
inline constexpr const char* kServerNameVariable = "SERVER_NAME";
inline constexpr const char* kServerPortVariable = "SERVER_PORT";
// "on" when the client reached the page over https.
inline constexpr const char* kHttpsVariable = "HTTPS";
// The path a reverse proxy puts before the application's context path.
inline constexpr const char* kPathPrefixVariable = "HTTP_X_FORWARDED_PREFIX";

class TScriptingContext {
 public:
  virtual ~TScriptingContext() = default;
  // A server variable of the request ("SERVER_NAME": the host the client
  // asked for, "SERVER_PORT": its port); empty when unknown.
  virtual AnsiString ServerVariable(const AnsiString& name) = 0;
  // The application's static object of that name when it is a project
  // holder; null when there is none.
  virtual std::shared_ptr<TVessaReportsGlobal> StaticObject(const AnsiString& name) = 0;
  // The folder of a virtual path of the application (the server's path
  // mapping); empty when it has none.
  virtual AnsiString MapPath(const AnsiString& virtualPath) = 0;
  // Appends bytes to the response. The bytes are the system's 8-bit text;
  // the host converts them to the character set it answers in.
  virtual void Write(std::string_view bytes) = 0;
  // What the client is told of an error whose detail is this (the package's
  // error form carries it). A host that serves clients it does not know
  // keeps the detail in its log and gives a short reason with an id; by
  // default the detail with its credentials masked.
  virtual AnsiString ClientError(const AnsiString& detail) { return MaskCredentials(detail); }
};

}  // namespace vr
