// The sample report of the window tests.
#include "output/forms/tests/RowReport.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "platform/rtl/Files.h"

namespace vr::testing {
namespace {

void AddText(TvrPage& page, const char* name, int top, const char* text) {
  auto* memo = new TvrMemoView;
  memo->SetBounds(10, top, 300, 20);
  memo->Memo.Add(text);
  memo->Name = name;
  page.AddObject(memo);
}

void AddBand(TvrPage& page, const char* name, int type, int top) {
  auto* band = new TvrBandView;
  band->SetBandType(type);
  band->SetBounds(0, top, 700, 20);
  band->Name = name;
  page.AddObject(band);
}

}  // namespace

TRowReport::TRowReport(int rows) {
  static std::atomic<int> serial{0};
  TemplateFile = FromDiskPath("/tmp/vessa-rows-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".lrf");
  {
    TvrReport writer;
    TvrPage& p = writer.Pages.Add();
    AddBand(p, "Band1", btPageHeader, 10);
    AddText(p, "Memo1", 10, "Page [PAGE#]");
    AddBand(p, "Band2", btMasterData, 40);
    AddText(p, "Memo2", 40, "row [ROW]");
    writer.SaveToFile(TemplateFile);
  }
  Report.LoadFromFile(TemplateFile);
  Rows.RangeEnd = reCount;
  Rows.RangeEndCount = rows;
  Report.Dataset = &Rows;
  Report.OnGetValue = [this](const AnsiString& name, Variant& v) {
    if (name == "ROW") v = Variant(Rows.RecNo + 1);
  };
}

TRowReport::~TRowReport() { DeleteFile(TemplateFile); }

}  // namespace vr::testing
