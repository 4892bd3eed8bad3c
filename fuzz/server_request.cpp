// Fuzz target of vessa-server's readers of outside bytes: the body of a
// viewer's command request (split, joined and split again gives the same
// pieces; answered by the application, which never raises and always gives
// a reply, and one whose command text passes the door's control check
// gives a reply that passes it too), and the server's configuration file
// (parsed or refused with EServerConfigError, nothing else).
//
// The first byte picks the reader: even for a request body (posted to the
// submission page or, with bit 1, to the export service), odd for a
// configuration text.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "server/host/TCommandBody.h"
#include "server/host/TServerApplication.h"
#include "server/host/TServerConfig.h"

using namespace vr;

namespace {

const TServerApplication& Application() {
  static const std::string data =
      (std::filesystem::temp_directory_path() / ("vessa-fuzz-server-" + std::to_string(getpid()))).string();
  static TServerApplication app([&] {
    TServerApplicationConfig c;
    c.Name = "fuzz";
    c.ProjectFolder = data;
    c.ProjectName = "None";
    c.ConnectionFolder = data;
    c.DataFolder = data + "/data";
    return c;
  }());
  static const bool cleaned = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(data, ec);
    });
    return true;
  }();
  (void)cleaned;
  return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    try {
      TServerConfig::Parse(rest, "/base");
    } catch (const EServerConfigError&) {
    }
    return 0;
  }
  const TCommandBody body = TCommandBody::Split(rest);
  const TCommandBody again = TCommandBody::Split(body.Join());
  if (again.CommandText != body.CommandText || again.Blocks.size() != body.Blocks.size()) std::abort();
  for (size_t i = 0; i < body.Blocks.size(); ++i)
    if (again.Blocks[i].Name != body.Blocks[i].Name || again.Blocks[i].Payload != body.Blocks[i].Payload)
      std::abort();
  std::string reason;
  const bool refused = CommandTextHoldsControl(body.CommandText, reason);
  if (refused == reason.empty()) std::abort();
  const TServerAnswer answer =
      Application().RunCommand(data[0] & 2 ? "/VessaExportService" : kSubmitDataPage, rest);
  if (answer.Body.empty()) std::abort();
  if (!refused && CommandTextHoldsControl(TCommandBody::Split(answer.Body).CommandText, reason)) std::abort();
  return 0;
}
