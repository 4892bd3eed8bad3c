// VessaDesigner: the report designer program.
//
//   VessaDesigner [project.ldr]
//
// Start: the globals object with its settings read, the loader, the splash,
// the main window (which loads and binds the two design libraries from the
// program's folder), the splash's progress lines, then the message loop.
// When the libraries do not load or bind, or their version is not the
// program's, the library and the reason are on stderr and the program ends
// with status 1 without entering its message loop. End: the main window is
// freed, the libraries unloaded, the settings written.
//
// Two settings of the environment serve tests and screenshots:
//   VESSA_DESIGNER_SNAPSHOTS=<folder>  writes splash.png and main.png there
//   VESSA_DESIGNER_CLOSE_WHEN_IDLE=1   closes the main window, as the user
//                                      would, at the first idle moment
// and VESSA_SCREEN_MAP=<file> writes where the windows and controls are
// when asked (platform/ui/QtScreenMap.h), for a test that drives the
// program from outside with real X input.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "designer-app/TVessaDllLoader.h"
#include "designer-app/TVessaFormVarGlobals.h"
#include "designer-app/TfOstraReportProForm.h"
#include "designer-app/TfSplashForm.h"
#include "engine/TOstraLocalize.h"
#include "foundation/forms/QtCommonForms.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Files.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/QtScreenMap.h"
#include "platform/ui/TQtUiService.h"

using namespace vr;

namespace {

// Splash texts.
constexpr int kLoadingMainText = 3170;
constexpr int kLoadingOthersText = 3174;
constexpr int kLoadingWizardText = 3175;
constexpr int kInitialisedText = 3176;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void Snapshot(QWidget& w, const char* name) {
  const std::string folder = Env("VESSA_DESIGNER_SNAPSHOTS");
  if (folder.empty()) return;
  w.grab().save(QString::fromStdString(folder + "/" + name));
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<QApplication> app = StartWindowProgram(argc, argv, "VessaDesigner", "");
  if (!app) return 1;
  InstallQtGraphics();
  if (InstallQtUiServiceWhenScreen()) InstallQtCommonForms();
  StartScreenMap();

  // Program initialisation: the globals with their settings, the loader.
  auto globals = std::make_unique<TVessaFormVarGlobals>();
  globals->LoadGlobals();
  SetVessaGlobals(globals.get());
  TVessaDllLoader loader(ProgramFolder());

  auto splash = std::make_unique<TfSplashForm>();
  QApplication::processEvents();
  splash->SetShowLabel(LoadLocaleStr(kLoadingMainText));
  splash->show();
  QApplication::processEvents();

  auto form = std::make_unique<TfOstraReportProForm>(loader, *globals);
  for (int i = 1; i < argc; ++i) form->Arguments.emplace_back(argv[i]);
  int status = 1;
  if (form->LibrariesLoaded && form->GetReportHost()) {
    for (int text : {kLoadingOthersText, kLoadingWizardText, kInitialisedText}) {
      splash->SetShowLabel(LoadLocaleStr(text));
      QApplication::processEvents();
    }
    Snapshot(*splash, "splash.png");
    splash.reset();
    form->show();
    QTimer::singleShot(0, form.get(), [&form] {
      Snapshot(*form, "main.png");
      if (Env("VESSA_DESIGNER_CLOSE_WHEN_IDLE") == "1") form->close();
    });
    status = app->exec();
  }
  splash.reset();
  form.reset();
  loader.FreeAll();
  globals->SaveGlobals();
  SetVessaGlobals(nullptr);
  globals.reset();
  return status;
}
