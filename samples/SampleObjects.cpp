// SampleObjects: see SampleObjects.h.
#include "samples/SampleObjects.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "engine/EngineState.h"
#include "engine/Registries.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Cp936.h"

namespace vr::samples {

namespace {
// Builds sample report pages from bands and texts placed on a 718-pixel grid. TitledPage starts a
// page, Band and Text fill it, and EndPage closes it by scaling the texts to the real page and
// ordering the objects. An object added after that would stay in grid coordinates. Bands and texts
// draw on this one counter, so a run that begins with TitledPage names them Band1 and Memo2.
int gNextNumber = 1;
}  // namespace

AnsiString NextName(const char* base) { return AnsiString(base) + IntToStr(gNextNumber++); }

// Call it once per page: a second call would take the fitted positions for grid positions and
// shrink them again.
void FitIntoMargins(TvrPage& page) {
  const int margin = int(std::lround(kSampleMarginMm * kDesignPixelsPerInch / 25.4));
  page.pgMargins = TRect{margin, margin, margin, margin};
  page.UseMargins = 0xFFFF;
  const double scale = double(page.PrnInfo.PageWidth - 2 * margin) / kSampleGridWidth;
  // Each edge is placed from its own grid position, so that objects side by
  // side on the grid stay side by side.
  auto at = [&](int x) { return margin + int(std::lround(x * scale)); };
  for (int i = 0; i < page.ObjectList.Count(); ++i) {
    TvrView* v = page.ObjectList[i];
    // Bands are not scaled; KeepAsTheDesigner sets the left and width of all but the cross bands,
    // which keep theirs.
    if (v->ObjectType == gtBand) continue;
    const int left = v->GetLeft(), right = left + v->GetWidth();
    v->SetLeft(at(left));
    // The width comes from two placed edges, not from scaling the width itself. With a margin of
    // 45 and a page width of 794, texts at 0 to 120 and 120 to 320 become 45 to 163 and 163 to
    // 359, with no gap or overlap.
    v->SetWidth(at(right) - at(left));
  }
  KeepAsTheDesigner(page);
}

void KeepAsTheDesigner(TvrPage& page) {
  TReportObjectList& objects = page.ObjectList;
  std::vector<TvrView*> bands, others;
  for (int i = 0; i < objects.Count(); ++i) {
    TvrView* v = objects[i];
    (v->ObjectType == gtBand ? bands : others).push_back(v);
    if (v->ObjectType == gtBand && !static_cast<TvrBandView*>(v)->IsCrossBand()) {
      v->SetLeft(0);
      v->SetWidth(page.PrnInfo.PageWidth);
    }
  }
  int at = 0;
  // Both lists are complete before the first write, since SetItem overwrites slots by position.
  for (TvrView* v : bands) objects.SetItem(at++, v);
  for (TvrView* v : others) objects.SetItem(at++, v);
  // Each object its own id, as the designer's undo needs them (it gives an
  // object whose id repeats an earlier one a new id).
  std::set<int32_t> ids;
  // The first object in the new order keeps a shared id. The loop repeats because the next number
  // may be taken too: with ids 5 and 5 and NextObjectID at 5, the second object tries 5 again and
  // then gets 6.
  for (int i = 0; i < objects.Count(); ++i)
    while (!ids.insert(objects[i]->ObjectID).second) objects[i]->ObjectID = Engine().NextObjectID++;
}

TvrBandView* Band(TvrPage& page, int type, int top, int height, const char* source) {
  auto b = std::make_unique<TvrBandView>();
  b->SetBandType(type);
  b->SetBounds(0, top, 718, height);
  b->FormatText = source;
  b->Name = NextName("Band");
  return page.AddObject(std::move(b));
}

TvrMemoView* Text(TvrPage& page, int left, int top, int width, int height, const char* utf8, bool bold,
                  uint16_t frame) {
  auto m = std::make_unique<TvrMemoView>();
  m->SetBounds(left, top, width, height);
  m->Memo.Add(Utf8ToCp936(utf8));
  m->Font.Name = Utf8ToCp936("宋体");
  m->Font.Size = 10;
  if (bold) m->Font.Style = fsBold;
  m->FrameTyp = frame;
  m->Name = NextName("Memo");
  return page.AddObject(std::move(m));
}

TvrPage& TitledPage(TvrReport& r, int headerHeight, const char* titleUtf8) {
  TvrPage& p = r.Pages.Add();
  // The height must take in whatever the caller adds to the header: 60 gives a band from 20 to 80,
  // around column headings at 56 to 76.
  Band(p, btPageHeader, 20, headerHeight);
  Text(p, 0, 24, 718, 24, titleUtf8, true);
  return p;
}

void EndPage(TvrPage& page, const char* footerUtf8) {
  Band(page, btPageFooter, 1000, 30);
  Text(page, 0, 1004, 718, 20, footerUtf8);
  FitIntoMargins(page);
}

void OrdersByCustomerPage(TvrReport& r, const std::string& dataSet) {
  // Each field of the orders data set, as a text object's expression.
  auto field = [&](const char* name) { return "[" + dataSet + ".\"" + name + "\"]"; };
  r.ReportName = Utf8ToCp936("按客户的订单");
  TvrPage& p = TitledPage(r, 60, "订单清单 Orders by customer");
  Text(p, 0, 56, 120, 20, "订单号 Order", true, 2);
  Text(p, 120, 56, 200, 20, "日期 Date", true, 2);
  Text(p, 520, 56, 198, 20, "金额 Amount", true, 2);
  Band(p, btGroupHeader, 100, 24, field("customer").c_str());
  Text(p, 0, 102, 718, 20, field("customer").c_str(), true);
  Band(p, btMasterData, 140, 20, dataSet.c_str());
  Text(p, 0, 140, 120, 20, field("id").c_str());
  Text(p, 120, 140, 200, 20, field("order_date").c_str());
  // The bracket stays open so that the number format can go inside it: for a data set named Orders
  // the text becomes [Orders."amount" #N#,##0.00].
  const std::string amount = "[" + dataSet + ".\"amount\"";
  Text(p, 520, 140, 198, 20, (amount + " #N#,##0.00]").c_str())->Alignment = 1;
  Band(p, btGroupFooter, 180, 24);
  Text(p, 320, 182, 398, 20, ("小计 Subtotal: [SUM(" + field("amount") + ") #N#,##0.00]").c_str(), true, 8)->Alignment = 1;
  Band(p, btReportSummary, 220, 30);
  Text(p, 320, 224, 398, 22, ("合计 Total: [SUM(" + field("amount") + ") #N#,##0.00]").c_str(), true, 8 | 2)->Alignment = 1;
  EndPage(p);
}

}  // namespace vr::samples
