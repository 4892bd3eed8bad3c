// Fuzz target of the viewer's readers of server bytes: the command reply
// splitter and the package unpacker with its commands header.
//
// The first byte picks the reader: bit 0 clear, the rest is a command reply
// (document then data blocks); bit 0 set, the rest is an archive that is
// wrapped into package text, unpacked into a fresh folder and whose
// ReportCommands.xml, when there, is read as the engine reads it. Whatever
// the bytes: no crash, every block found has a name, and the unpacker
// writes only plain names inside its folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/TOstraXMLParser2.h"
#include "hosts/TPackageReader.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "server/TReportPackage.h"
#include "viewer/TViewerPackage.h"
#include "viewer/TVessaServerCommand.h"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    TVessaServerCommand cmd;
    cmd.SplitReply(rest);
    for (const auto& block : cmd.DataBlocks) {
      if (block.Name.empty()) abort();
      TMemoryStream out;
      cmd.GetDataBlock(block.Name, out);
    }
    (void)cmd.Command.GetCommandResult();
    (void)cmd.Command.GetMessageText();
    return 0;
  }
  char name[] = "/tmp/vessa-fuzz-pkg-XXXXXX";
  if (!mkdtemp(name)) return 0;
  const std::string folder = std::string(name) + "/";
  AnsiString why;
  if (UnpackPackage(PackageTextOfArchive(rest), folder, why)) {
    std::string commands;
    if (TakePackageFile(folder, kReportCommandsEntry, "", commands, true)) {
      TOstraXMLParser2 doc;
      try {
        LoadCommandsDocument(doc, commands);
        (void)ReadPackageHeader(doc);
      } catch (const std::exception&) {
      }
    }
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (!IsPlainFileName(e.path().filename().string())) abort();
  }
  std::filesystem::remove_all(name);
  return 0;
}
