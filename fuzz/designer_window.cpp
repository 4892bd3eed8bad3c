// Fuzz target of the report designer window over a template that was read
// from outside bytes: the template is loaded, opened for design as the
// design host opens it in the main window (embedded in a host control, the
// window offscreen), then every page is made current, everything on it is
// selected, and the page is drawn into the window's buffer and painted.
//
// The promise: loading ends with the report loaded or refused, and the
// window over a loaded one opens, selects and draws in a time bounded by
// what the page can show, whatever values the template holds (a changed
// byte that gives a band a billion columns, an object a huge size); nothing
// escapes but the engine's own errors, which the window reports.
#include <QApplication>
#include <QWidget>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "designer/dialogs/DesignerEditors.h"
#include "designer/window/TDesignerForm.h"
#include "designer/page/TvrDesignerPage.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPage.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "output/forms/TQtHostControl.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtDisplay.h"

using namespace vr;

namespace {

// Once per process: the application offscreen, a registry of the run's own
// (the window reads and writes its settings), the object kinds, the engine,
// the designer window's registration, and a user-interface service that
// answers every question at once.
QWidget& Host() {
  static QWidget* host = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char tmpl[] = "/dev/shm/vessa-fuzz-window-XXXXXX";
    if (!::mkdtemp(tmpl)) std::abort();
    ::setenv("XDG_CONFIG_HOME", tmpl, 1);
    ProcessApplication("fuzz_designer_window");
    InstallQtGraphics();
    InstallObjectKinds();
    StartEngine();
    InitEnginePrinter(nullptr);
    static TvrEditorRegistration editors;
    InstallQtDesignerEditors(editors);
    RegisterDesignerForm(editors);
    InstallUiService(std::make_unique<THeadlessUiService>());
    auto* w = new QWidget;
    w->resize(900, 700);
    return w;
  }();
  return *host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QWidget& host = Host();
  TRestore<TvrEngineState> saved(Engine());  // each input starts from the same engine
  TComponent root(nullptr);
  auto report = std::make_unique<TvrReport>(&root);
  {
    TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!report->LoadFromStream(in)) return 0;
  }
  {
    TQtHostControl control(&host);
    try {
      report->DesignReportInControl(control);
      if (auto* form = dynamic_cast<TDesignerForm*>(Engine().CurDesigner)) {
        const int pages = report->Pages.Count();
        for (int i = 0; i < pages; ++i) {
          form->SetCurPage(i);
          form->SelAllBClick();
          form->PageView->PaintObjects(INT32_MAX);
          form->PageView->repaint();
          QApplication::processEvents();
        }
      }
    } catch (const Exception&) {
      // What a damaged template makes the engine raise: an error, not a crash.
    }
    // Closed as the design host closes the embedded window (its question
    // about unsaved changes is answered at once), then freed by the host.
    if (TvrReportDesigner* designer = Engine().CurDesigner) {
      if (auto* form = dynamic_cast<TDesignerForm*>(designer)) {
        form->HostCloses = true;
        form->close();
      }
      control.Close(designer);
    }
    Engine().CurDesigner = nullptr;
  }
  QApplication::processEvents();
  return 0;
}
