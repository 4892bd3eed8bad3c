// TvrGlobals: construction order, texts and the lazily made windows.
#include "engine/TvrGlobals.h"

#include "engine/EngineContext.h"
#include "engine/EngineState.h"
#include "engine/TOstraLocalize.h"
#include "platform/graphics/Graphics.h"

namespace vr {

TvrGlobals::TvrGlobals() {
  LoadTexts();
  CheckerBitmap.SetSize(8, 8, clWhite);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) CheckerBitmap.SetPixel(x, y, (x + y) % 2 == 0 ? clWhite : clSilver);
}

TvrGlobals::~TvrGlobals() = default;

void TvrGlobals::LoadTexts() {
  // A language library with a bad number keeps the default.
  DefaultCharset = StrToIntDef(LoadLocaleStr(kDefaultCharsetText), 1);
  for (int i = 0; i < kBandNameCount; ++i) BandNames[i] = LoadLocaleStr(kBandNamesText + i);
  for (int i = 0; i < kFormatCount; ++i) {
    BooleanFormats[i] = LoadLocaleStr(kBooleanFormatsText + i);
    DateFormats[i] = LoadLocaleStr(kDateFormatsText + i);
    TimeFormats[i] = LoadLocaleStr(kTimeFormatsText + i);
  }
}

TvrProgressForm& TvrGlobals::BuildProgressForm() {
  if (!buildProgressForm_) {
    buildProgressForm_ = CreateProgressForm();
    buildProgressForm_->SetStayOnTop(true);
  }
  return *buildProgressForm_;
}

TvrDialogHostForm& TvrGlobals::DialogHostForm() {
  if (!dialogHostForm_) {
    dialogHostForm_ = std::make_unique<TvrDialogHostForm>(nullptr);
    dialogHostForm_->SetName("ReportForm");
  }
  return *dialogHostForm_;
}

namespace {
// Per context: the line buffer, the measuring surface, the hook views and
// the dialog host form are a build's and a drawing's. The engine state keeps
// where the object is, as nearly every object a build prints asks for it;
// the part, freed while its context is current, takes that back first.
struct TGlobalsPart {
  std::unique_ptr<TvrGlobals> Globals;
  ~TGlobalsPart() { Engine().Globals = nullptr; }
};
std::unique_ptr<TvrGlobals>& Instance() { return CurrentContextPart<TGlobalsPart>().Globals; }
}  // namespace

TvrGlobals& EngineGlobals() {
  TvrEngineState& state = Engine();
  if (state.Globals) return *state.Globals;
  std::unique_ptr<TvrGlobals>& instance = Instance();
  if (!instance) instance = std::make_unique<TvrGlobals>();
  state.Globals = instance.get();
  return *instance;
}

void FreeEngineGlobals() {
  Engine().Globals = nullptr;
  Instance().reset();
}

}  // namespace vr
