// The sample report of the window tests.
#include "output/forms/tests/RowReport.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/tests/BuildTestSupport.h"
#include "platform/rtl/Files.h"

namespace vr::testing {

TRowReport::TRowReport(int rows) {
  static std::atomic<int> serial{0};
  // The process id separates test programs running at once and the serial separates reports within
  // one, so no object's destructor removes a file another still uses.
  TemplateFile = FromDiskPath("/tmp/vessa-rows-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".lrf");
  {
    TvrReport writer;
    TvrPage& p = writer.Pages.Add();
    TemplateBand(p, btPageHeader, Bounds(0, 10, 700, 20), "Band1");
    TemplateText(p, Bounds(10, 10, 300, 20), "Page [PAGE#]", "Memo1");
    TemplateBand(p, btMasterData, Bounds(0, 40, 700, 20), "Band2");
    TemplateText(p, Bounds(10, 40, 300, 20), "row [ROW]", "Memo2");
    writer.SaveToFile(TemplateFile);
  }
  Report.LoadFromFile(TemplateFile);
  Rows.RangeEnd = reCount;
  Rows.RangeEndCount = rows;
  Report.Dataset = &Rows;
  // The handler captures this object's address, so a copied object would go on reading the first
  // one's Rows.
  Report.OnGetValue = [this](const AnsiString& name, Variant& v) {
    // Record 0 prints as "row 1"; any other name leaves v as it came.
    if (name == "ROW") v = Variant(Rows.RecNo + 1);
  };
}

TRowReport::~TRowReport() { DeleteFile(TemplateFile); }

}  // namespace vr::testing
