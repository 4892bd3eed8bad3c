// The report designer's page surface on an A4 page of 1,000 objects (text
// objects with frames and text, some of it Chinese, on twenty bands): a full
// repaint into the surface's buffer, handles included, as the designer does
// when a page becomes current or an undo is replayed (target: under 40 ms on
// one core); and one mouse step of dragging 50 selected objects (target:
// under 8 ms). The surface keeps each object's last drawing and draws an object
// again only when it changed; the second benchmark changes every object
// before each repaint, so it measures the repaint that draws all of them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <memory>

#include "designer/window/TDesignerForm.h"
#include "designer/page/TvrDesignerPage.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TComponent.h"

using namespace vr;

namespace {

QApplication& App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_designer_surface";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

struct TBigPage {
  TComponent root;
  std::unique_ptr<TvrReport> report;
  std::unique_ptr<TDesignerForm> form;

  TBigPage() {
    App();
    InstallObjectKinds();
    StartEngine();
    report = std::make_unique<TvrReport>(&root);
    Engine().CurReport = report.get();
    TvrPage& page = report->Pages.Add();
    const AnsiString chinese = Utf8ToCp936("客户订单明细");
    int made = 0;
    for (int band = 0; band < 20; ++band) {
      auto b = std::make_unique<TvrBandView>();
      b->SetPropertyValue("Name", Variant(AnsiString("Band") + IntToStr(band + 1)));
      b->SetBandType(btMasterData);
      b->SetBounds(0, 40 + band * 52, 740, 50);
      page.AddObject(std::move(b));
      ++made;
    }
    for (int i = 0; made < 1000; ++i, ++made) {
      auto m = std::make_unique<TvrMemoView>();
      m->SetPropertyValue("Name", Variant(AnsiString("Memo") + IntToStr(i + 1)));
      const int row = i / 14, col = i % 14;
      m->SetBounds(40 + col * 50, 40 + row * 15, 48, 14);
      m->Memo.Add(i % 3 == 0 ? chinese : AnsiString("[Orders.\"Amount\"]"));
      m->FrameTyp = i % 2 ? frAll : 0;
      page.AddObject(std::move(m));
    }
    form = std::make_unique<TDesignerForm>(true);
    Engine().CurDesigner = form.get();
    form->show();
    QApplication::processEvents();
    // A multiple selection, so the repaint ends by showing its handles.
    for (int i = 100; i < 150; ++i) page.ObjectList[i]->SetSelected(true);
    form->FSelectedCount = 50;
  }
  ~TBigPage() {
    form.reset();
    Engine().CurDesigner = nullptr;
  }
};

void BM_FullRepaint(benchmark::State& state) {
  TBigPage big;
  for (auto _ : state) {
    big.form->PageView->PaintObjects(kPaintAllObjects);
    benchmark::DoNotOptimize(big.form->PageView->Buffer().constBits());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_FullRepaintAllChanged(benchmark::State& state) {
  TBigPage big;
  TReportObjectList& objects = big.form->Page->ObjectList;
  int step = 0;
  for (auto _ : state) {
    ++step;
    for (int i = 0; i < objects.Count(); ++i) objects[i]->SetLeft(objects[i]->GetLeft() + (step % 2 ? 1 : -1));
    big.form->PageView->PaintObjects(kPaintAllObjects);
    benchmark::DoNotOptimize(big.form->PageView->Buffer().constBits());
  }
}
BENCHMARK(BM_FullRepaintAllChanged)->Unit(benchmark::kMillisecond);

}  // namespace

// One step of a drag of the 50 selected objects: the exclusive-or frames
// hidden and shown again around the move.
void BM_DragStep(benchmark::State& state) {
  TBigPage big;
  TvrDesignerPage& surface = *big.form->PageView;
  big.form->GridAlign = false;
  big.form->RefreshSelectionFrame();
  TvrView* first = big.form->Page->ObjectList[100];
  const int x = first->GetLeft() + 5, y = first->GetTop() + 5;
  surface.MouseMove(Qt::NoButton, Qt::NoModifier, x, y);
  surface.MouseDown(Qt::LeftButton, Qt::NoModifier, x, y);
  int step = 0;
  for (auto _ : state) {
    ++step;
    surface.MouseMove(Qt::LeftButton, Qt::NoModifier, x + (step % 2), y);
    benchmark::DoNotOptimize(surface.Buffer().constBits());
  }
  surface.MouseUp(Qt::LeftButton, Qt::NoModifier, x, y);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
