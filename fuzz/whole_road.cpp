// Fuzz target over the whole road of the main job: a report template from
// the input bytes is loaded, built over a small in-memory data set (the
// sample database's names: Orders, Lines, Customers) within a page and time
// budget, and exported to text and CSV. Loading, building and exporting must
// each end with a result or an error, never a crash or a hang, and the
// exports stay bounded by the pages they lay out.
//
// The exports go to files in a private folder under /dev/shm (memory), so
// the filters' own safe saving is on the road too.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrTextExport.h"
#include "platform/data/TClientDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"

using namespace vr;

namespace {

// The budget of one input.
constexpr int kMaxPages = 8;
constexpr auto kMaxBuildTime = std::chrono::seconds(2);
// Bytes of export a page may give at most: above what the grid of the
// largest page a template may have holds (some 2,600 rows of 5,600
// columns), far below what an unbounded layout writes.
constexpr int64_t kMaxExportPerPage = 24 << 20;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string OutputFolder() {
  static const std::string folder = [] {
    std::string t = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/vessa-fuzz-XXXXXX");
    if (!::mkdtemp(t.data())) std::abort();
    return t + "/";
  }();
  return folder;
}

// A data set of the sample names with a few rows.
void AddData(TComponent* owner, const char* name, std::vector<TFieldDef> defs, int rows) {
  auto* data = new TClientDataSet(owner);
  data->SetName(AnsiString("Data_") + name);
  std::vector<std::vector<Variant>> values;
  for (int r = 0; r < rows; ++r) {
    std::vector<Variant> row;
    for (size_t c = 0; c < defs.size(); ++c) {
      if (defs[c].DataType == ftInteger) row.emplace_back(r + 1);
      else if (defs[c].DataType == ftFloat) row.emplace_back(r * 12.5);
      else row.emplace_back(AnsiString(defs[c].Name) + " " + IntToStr(r));
    }
    values.push_back(std::move(row));
  }
  data->SetData(std::move(defs), std::move(values));
  data->Open();
  auto* source = new TvrDBDataSet(owner);
  source->SetName(name);
  source->SetDataSet(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const bool ready = [] {
    InitEnginePrinter(nullptr);
    InstallUiService(std::make_unique<THeadlessUiService>());
    StartEngine();
    return true;
  }();
  (void)ready;
  TRestore<TvrEngineState> saved(Engine());  // each input starts from the same engine
  {
    auto owner = std::make_unique<TDataModule>();
    owner->SetName("ReportData");
    AddData(owner.get(), "Orders",
            {{"id", ftInteger}, {"customer", ftString, 20}, {"order_date", ftString, 10}, {"amount", ftFloat}}, 6);
    AddData(owner.get(), "Lines",
            {{"id", ftInteger}, {"order_id", ftInteger}, {"product", ftString, 20}, {"amount", ftFloat}}, 12);
    AddData(owner.get(), "Customers",
            {{"id", ftInteger}, {"name", ftString, 20}, {"contact", ftString, 20}, {"city", ftString, 20}}, 4);
    auto* report = new TvrReport(owner.get());
    report->SetName("Report");
    report->ShowProgress = false;
    TMemoryStream in(std::string(reinterpret_cast<const char*>(bytes), size));
    if (report->LoadFromStream(in)) {
      const auto start = std::chrono::steady_clock::now();
      auto overTime = [&] { return std::chrono::steady_clock::now() - start > kMaxBuildTime; };
      report->OnEndPage = [&](int n) {
        if (n >= kMaxPages || overTime()) report->Terminated = true;
      };
      // A page of many columns or bands takes long without ending a page:
      // the budget is looked at after every band too, as a cancel would be.
      report->OnEndBand = [&](TvrBand*) {
        if (overTime()) report->Terminated = true;
      };
      bool built = false;
      try {
        built = report->PrepareReport();
      } catch (const Exception&) {
      }
      if (built) {
        const int pages = report->EMFPages->Count();
        TvrTextExport text;
        text.ShowDialog = false;
        TvrCSVExport csv;
        csv.ShowDialog = false;
        for (TvrExportFilter* f : {static_cast<TvrExportFilter*>(&text), static_cast<TvrExportFilter*>(&csv)}) {
          AnsiString file = OutputFolder() + "out";
          try {
            if (report->ExportTo(*f, file) && FileSize(file) > (pages + 1) * kMaxExportPerPage) {
              const TvrEMFPage& p = report->EMFPages->Pages(0);
              std::fprintf(stderr, "export of %d pages: %lld bytes; page 0: %d x %d px, paper %d x %d\n", pages,
                           static_cast<long long>(FileSize(file)), p.PrnInfo.PageWidth, p.PrnInfo.PageHeight,
                           p.pgWidth, p.pgHeight);
              Check(false);
            }
          } catch (const Exception&) {
          }
          DeleteFile(file);
        }
      }
    }
  }
  return 0;
}
