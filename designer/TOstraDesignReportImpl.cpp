// The design-time bridge.
#include "designer/TOstraDesignReportImpl.h"

#include "engine/Registries.h"
#include "engine/TOstraLocalize.h"
#include "hosts/forms/TReportsFormBase.h"

namespace vr {

// Binds a report host to the main window's project and offers two of that window's operations as
// designer tools, which are registered and removed by their captions.
TOstraDesignReportImpl::TOstraDesignReportImpl(TReportsFormBase& mainWindow)
    : TOstraReportImplBase(&mainWindow.Project()), MainWindow_(mainWindow) {}

TOstraDesignReportImpl::~TOstraDesignReportImpl() = default;

void TOstraDesignReportImpl::RegisterDesignerTools() {
  // The handlers capture the window rather than this bridge, so they outlive the bridge but need
  // the window for as long as they are registered.
  TReportsFormBase* mainWindow = &MainWindow_;
  RegisterDesignerTool(LoadLocaleStr(kSelectSourcesToolText), nullptr,
                       [mainWindow](TObject*) { mainWindow->SelectReportDataSources(); });
  RegisterDesignerTool(LoadLocaleStr(kSqlBuilderToolText), nullptr,
                       [mainWindow](TObject*) { mainWindow->ShowReportSqlTool(); });
}

void TOstraDesignReportImpl::UnregisterDesignerTools() {
  // Entries are matched by caption, whichever bridge registered them.
  const AnsiString captions[2] = {LoadLocaleStr(kSelectSourcesToolText), LoadLocaleStr(kSqlBuilderToolText)};
  auto& tools = Registries().DesignerTools;
  std::erase_if(tools, [&](const TvrDesignerToolInfo& t) { return t.Caption == captions[0] || t.Caption == captions[1]; });
}

}  // namespace vr
