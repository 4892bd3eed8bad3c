// The body of a command request as the viewer posts it to the server: the
// command document with its parameters, then the named data blocks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/TOstraXMLNode2.h"
#include "foundation/TVessaPluginCommand.h"
#include "server/host/TCommandBody.h"

namespace vr::testing_server {

inline std::string CommandRequest(const std::string& command,
                                  const std::vector<std::pair<const char*, std::string>>& params,
                                  const std::vector<std::pair<const char*, std::string>>& blocks) {
  TVessaPluginCommand c;
  c.NewCommand();
  c.Document()->SetAttribute("Command", command);
  for (const auto& [k, v] : params) c.SetParam(k, v);
  TCommandBody body;
  body.CommandText = c.SaveToText(false);
  for (const auto& [k, v] : blocks) body.Add(k, v);
  return body.Join();
}

}  // namespace vr::testing_server
