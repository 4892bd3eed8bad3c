// vessa-preview: shows a report's prepared pages (.lhp) in the preview
// window. The main job starts it for --preview, so that the main job itself
// links no windows; it can be run on any saved prepared-pages file:
//
//   vessa-preview [--set NAME=VALUE]... FILE.lhp
//
// --set takes the report properties of vessa-run --set (InitialZoom,
// PreviewButtons, Title, ...; not Dataset), which hands its own on when it
// starts this program.
//
// The window's Save button exports through the export dialog and the
// registered export filters (PDF, text, CSV); Print prints through the print
// dialog to the system's printers. With VESSA_PREVIEW_SNAPSHOT=FILE.png set, the window is
// drawn into that picture once it shows and closed again (how the tests and
// the screenshots of the README look at it).
#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrRTFExport.h"
#include "output/TvrTextExport.h"
#include "output/forms/EngineWindows.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/TQtUiService.h"
#include "tool/run/ReportSettings.h"

using namespace vr;

namespace {

// The file and the filter to export to, from the export dialog.
bool ChooseExport(TvrReport& report, const AnsiString& proposed, int& index, AnsiString& fileName) {
  auto& filters = Registries().ExportFilters;
  TvrExportFilter* chosen = nullptr;
  fileName = proposed;
  if (!CreateExportForm()->Execute(&report, chosen, fileName)) return false;
  for (size_t i = 0; i < filters.size(); ++i)
    if (filters[i].Filter == chosen) index = static_cast<int>(i);
  return index >= 0;
}

constexpr const char* kUsage =
    "usage: vessa-preview [--set NAME=VALUE]... FILE.lhp\n"
    "Shows saved prepared pages in the preview window, to page through, search, print and export.\n"
    "  --set NAME=VALUE: a report property, as vessa-run --set takes it (repeatable)\n";

int Run(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::vector<Setting> settings;
  int first = 1;
  while (first + 1 < argc && std::string(argv[first]) == "--set") {
    Setting s;
    if (!ParseSetting(Utf8ToCp936(argv[first + 1]), s)) break;
    settings.push_back(s);
    first += 2;
  }
  if (argc != first + 1 || std::string(argv[first]).rfind("--", 0) == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::unique_ptr<QApplication> app = StartWindowProgram(argc, argv, "vessa-preview", "; nothing is shown");
  if (!app) return 1;
  InstallQtGraphics();
  InstallQtUiServiceWhenScreen();
  InstallQtEngineWindows();
  InstallObjectKinds();
  StartEngine();
  const AnsiString file = Utf8ToCp936(argv[first]);
  TvrReport report;
  try {
    report.LoadPreparedReport(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-preview: cannot read the prepared pages %s: %s\n", argv[first], Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
  if (report.EMFPages->Count() == 0) {
    std::fprintf(stderr, "vessa-preview: %s holds no page\n", argv[first]);
    return 1;
  }
  TOstraFrPDFExport pdf;
  TvrTextExport text;
  TvrCSVExport csv;
  TvrRTFExport rtf;
  TvrOLEExcelExport xlsx;
  TvrHTMLTableExport html;
  TvrJPEGExport jpeg;
  report.Title = ChangeFileExt(ExtractFileName(file), "");
  for (const Setting& s : settings) {
    std::string error;
    if (!ApplySetting(report, s, {}, error)) {
      std::fprintf(stderr, "vessa-preview: --set %s: %s\n", Cp936ToUtf8Lossy(s.Name).c_str(), error.c_str());
      return 2;
    }
  }
  report.ModalPreview = true;  // the program lives as long as its window
  report.OnBeforeExportPreparedReport = [&](const AnsiString&, bool& canExport, AnsiString& fileName, int& index,
                                            bool&, AnsiString&) {
    canExport = ChooseExport(report, ChangeFileExt(file, ""), index, fileName);
  };
  report.OnAfterExportPreparedReport = [](const AnsiString& fileName, bool ok) {
    if (ok) std::printf("vessa-preview: exported to %s\n", Cp936ToUtf8Lossy(fileName).c_str());
  };
  if (const char* snapshot = std::getenv("VESSA_PREVIEW_SNAPSHOT")) {
    const QString target = QString::fromUtf8(snapshot);
    QTimer::singleShot(0, [target] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = dynamic_cast<TQtPreviewForm*>(w); form && form->isVisible()) {
          if (!form->grab().save(target, "PNG")) std::fprintf(stderr, "vessa-preview: cannot write the snapshot\n");
          form->close();
        }
    });
  }
  report.ShowPreparedReport();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-preview: %s\n", Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
}
