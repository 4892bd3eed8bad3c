// Fuzz target of the viewer control's reading of a package's control
// parameters: each input line "name=value" becomes a project parameter of a
// package with one automatic table report over a small data packet, and the
// control (a Qt widget under the offscreen platform) loads it, applies the
// parameters to its window (colour, border, bars, buttons, printing at
// load) and shows the report. Whatever the text: no crash, the colour is
// always one the text allows, and the window is either the viewer area or
// the print bar.
#include <stdlib.h>

#include <QApplication>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/TvrPrinter.h"
#include "foundation/TfOstraReportErrorForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtDisplay.h"
#include "platform/zip/TReportPackageText.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "viewer/control/TVessaReportMain.h"
#include "viewer/control/VessaReportViewerTypeLib.h"

using namespace vr;

namespace {

const char kPacket[] =
    "<?xml version=\"1.0\" encoding=\"GB2312\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
    "<FIELDS><FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"name\" fieldtype=\"string\" width=\"20\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW id=\"1\" name=\"pen\"/><ROW id=\"2\" name=\"lamp\"/>"
    "</ROWDATA></DATAPACKET>";

TVessaReportMain& Control() {
  static TVessaReportMain* control = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ProcessApplication("fuzz_viewer_control");
    // The virtual printer only: printing at load must never reach a system
    // printer, whose print dialog would wait for a click.
    InitEnginePrinter(nullptr);
    auto* c = new TVessaReportMain;
    // Errors go to the headless service: no dialog waits.
    SetTfOstraReportErrorFormFactory(nullptr);
    c->InitApplication(nullptr, nullptr);
    return c;
  }();
  return *control;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVessaReportMain& control = Control();
  const std::string text(reinterpret_cast<const char*>(data), size);
  AnsiString params;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0)
      params += CommandsParam(line.substr(0, eq), "", "2", line.substr(eq + 1));
    start = end + 1;
  }
  const AnsiString commands =
      CommandsRootStart("7000001", "127.0.0.1", 8081, "") + CommandsNormalStart() +
      "<DataSourceSets><DataSource SourceName=\"items\" SourceInstanceName=\"Items\" Type=\"2\"></DataSource>"
      "</DataSourceSets><Reports><Report Name=\"Items\" DisplayName=\"Items\" Type=\"1\"><UseSources>"
      "<UseSource Name=\"Items\"/></UseSources></Report></Reports><Params>" +
      params + "</Params><Functions></Functions>" + CommandsRootEnd();
  TZipWriter zip;
  zip.Add("items.xml", kPacket);
  zip.Add(kReportCommandsEntry, commands);
  if (control.ReportInit(PackageTextOfArchive(zip.Bytes())) != kHrOk) abort();
  // The colour is the text's reading or the button face.
  AnsiString colorText;
  if (control.GetParamValue(kParamMainColor, colorText) != kHrOk) abort();
  TDispValue color;
  if (control.GetProperty(formx::kDispColor, color) != kHrOk) abort();
  if (static_cast<uint32_t>(color.Int) != static_cast<uint32_t>(ParseMainColor(colorText))) abort();
  if (control.OnlyPrint == control.Panel3->isHidden()) abort();
  return 0;
}
