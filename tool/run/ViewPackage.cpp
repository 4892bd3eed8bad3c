// vessa-run --view-package. See ViewPackage.h.
#include "tool/run/ViewPackage.h"

#include <cstdio>

#include "engine/TvrEMFPages.h"
#include "engine/TvrReport.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Credentials.h"
#include "platform/rtl/Streams.h"
#include "hosts/TOstraReportBase.h"
#include "viewer/TViewerReports.h"
#include "viewer/TVessaViewerGlobals.h"

namespace vr {

namespace {

// Loads one report package, from a file or a server address, into a viewer engine and prints a
// summary of it to stdout. The package text goes through LoadPackage, then designed reports
// without pages are prepared, and last the rows of each data source are counted. Errors go to
// stderr and are gathered in one status, which the engine's error event also sets. Text from the
// engine is CP936 and is turned into UTF-8 by U for printing.
std::string U(const AnsiString& s) { return Cp936ToUtf8Lossy(s); }

bool IsAddress(const std::string& s) {
  return CommandUrl(s) == AnsiString(s);  // "http:" or "https:" in front
}

}  // namespace

int RunViewPackage(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "vessa-run: --view-package takes PACKAGE-FILE or a server address\n");
    // A wrong argument count gives 2, so a caller can tell it from a package that failed, which
    // gives 1.
    return 2;
  }
  const std::string source = argv[0];
  std::string text;
  if (IsAddress(source)) {
    AnsiString error;
    if (!TViewerReports::RequestPackage(Utf8ToCp936Lossy(source), text, error)) {
      // An address may carry credentials, so it is masked wherever it is printed.
      std::fprintf(stderr, "vessa-run: %s: %s\n", U(MaskCredentials(source)).c_str(), U(error).c_str());
      return 1;
    }
  } else {
    text = ReadFileBytes(Utf8ToCp936Lossy(source));
  }
  StartViewerEngineUnit();  // before the engine, which becomes its project library's project
  TViewerReports engine;
  int status = 0;
  engine.ShowErrorDialog = false;
  // The handler only records the failure: if LoadPackage still returns true after an error, the
  // listing is printed in full and the exit status is 1.
  engine.OnReportError = [&status](const AnsiString& caption, const AnsiString& message, const AnsiString&, bool) {
    std::fprintf(stderr, "vessa-run: %s: %s\n", U(caption).c_str(), U(message).c_str());
    status = 1;
  };
  if (!engine.LoadPackage(text)) return 1;
  std::printf("Package %s: instance %s, server %s\n", U(MaskCredentials(source)).c_str(), U(engine.InstanceID).c_str(),
              U(engine.ServerBaseUrl()).c_str());
  for (int i = 0; i < engine.ReportList.Count(); ++i) {
    auto* host = dynamic_cast<TOstraViewerReportImpl*>(engine.ReportList.Find(i));
    const TXmlReportInfo info = host->ReportXmlInfo();
    AnsiString pages;
    if (info.Type == kDesignedReport && host->BaseReport) {
      // Templates run over the package's data, as the viewer runs the report
      // of the tab chosen: its data sets are the package's under the
      // current report's instance; prepared pages come as they are.
      engine.CurrentIndex = i;
      engine.SetCurrentReport(host);
      // A failed preparation does not end the loop; the report is still listed with the pages it
      // has.
      if (host->BaseReport->EMFPages->Count() == 0 && !host->PrepareReport()) status = 1;
      const int count = host->PageCount();
      pages = ", " + IntToStr(count) + (count == 1 ? " page" : " pages") + " prepared";
    }
    std::printf("  report %s (%s), %s%s\n", U(info.Name).c_str(), U(host->TabCaption).c_str(),
                info.Type == kAutomaticReport ? "automatic table" : "designed", pages.c_str());
  }
  if (engine.XmlDataSourcesRoot) {
    for (const auto& node : engine.XmlDataSourcesRoot->Children) {
      TXmlDataSourceRecord rec;
      ReadDataSourceNode(node.get(), rec);
      // The lookup key is SourceName followed by the package's InstanceID, while the printed lines
      // show SourceInstanceName.
      auto* ds =
          dynamic_cast<TDataSet*>(engine.FindHiddenComponent(rec.SourceName + engine.InstanceID, hkClientDataSet));
      if (!ds) {
        // A source without a data set is listed but leaves the status as it was.
        std::printf("  data source %s: no data\n", U(rec.SourceInstanceName).c_str());
        continue;
      }
      int rows = 0;
      // Counting moves the data set's cursor to the end; the reports above have been prepared by
      // then.
      for (ds->First(); !ds->Eof(); ds->Next()) ++rows;
      std::printf("  data source %s: %d rows\n", U(rec.SourceInstanceName).c_str(), rows);
    }
  }
  return status;
}

}  // namespace vr
