// TOstraDesignReportImpl: the design-time bridge, the report host through
// which the designer program designs, previews and saves the reports of its
// project. Exp_InitDesignerForm makes one bound to the project without a
// report and registers the designer's two host tools with it.
//
// So far the bridge is the working host over the engine: it builds no
// design-time data sets of its own yet (a report's data sources stay
// unopened while it is designed), and its two designer tools call the main
// window's operations behind them.
#pragma once

#include "hosts/TOstraReportBase.h"

namespace vr {

class TReportsFormBase;

// Captions of the two designer tools.
inline constexpr int kSelectSourcesToolText = 1228;
inline constexpr int kSqlBuilderToolText = 2181;

class TOstraDesignReportImpl : public TOstraReportImplBase {
 public:
  VR_CLASS_NAME(TOstraDesignReportImpl)
  // A bridge bound to the main window's project without a report.
  explicit TOstraDesignReportImpl(TReportsFormBase& mainWindow);
  ~TOstraDesignReportImpl() override;

  TDataSet* CreateSourceDataSet(const TXmlDataSourceRecord&) override { return nullptr; }
  void CreateReportDataSets(TOstraXMLNode2*) override {}
  void FreeDataSets() override {}

  // Registers the two designer tools; a caption registered again replaces
  // its entry, so a second bridge takes them over in place.
  void RegisterDesignerTools();
  // Removes both tools again (their handlers are the library's code).
  void UnregisterDesignerTools();

 private:
  TReportsFormBase& MainWindow_;
};

}  // namespace vr
