// TReportComp: the design library's registrar, a container that is never
// shown. Creating it creates the library's export filters with the settings
// that the export dialogs show as defaults; each filter enters the engine's
// list of export filters when created and leaves it when freed, so the
// filters that preview and export offer are exactly those of the one
// registrar that lives.
//
// The object kinds, dialog controls, data components and function library
// that the registrar also names carry no behaviour of their own: they are
// registered with the engine when the library binds (InitDesignerDll).
#pragma once

#include "platform/rtl/TComponent.h"

namespace vr {

class TvrRTFExport;
class TvrCSVExport;
class TvrHTMLTableExport;
class TOstraFrPDFExport;
class TvrOLEExcelExport;
class TvrTextExport;
class TvrJPEGExport;
class TvrDesigner;

class TReportComp : public TComponent {
 public:
  VR_CLASS_NAME(TReportComp)
  explicit TReportComp(TComponent* owner = nullptr);
  ~TReportComp() override;

  // Children, freed with the registrar (which unregisters them).
  TvrRTFExport* vrRTFExport1 = nullptr;
  TvrCSVExport* vrCSVExport1 = nullptr;
  TvrHTMLTableExport* vrHTMLTableExport1 = nullptr;
  TOstraFrPDFExport* OstraFrPDFExport1 = nullptr;
  TvrOLEExcelExport* vrOLEExcelExport1 = nullptr;
  TvrTextExport* vrTextExport1 = nullptr;
  TvrJPEGExport* vrJPEGExport1 = nullptr;
  // The process's designer component; its save event is vrDesigner1SaveReport.
  // A designer window made for a host's report saves through that host
  // (DesignerSaveTarget); a window of a report of no host, through this event.
  TvrDesigner* vrDesigner1 = nullptr;

  // The designer's save: hands the name and the save-as flag to the host's
  // bridge, whose SaveToFile writes the template into the project and sets
  // saved. Without a bridge nothing is written and saved stays false.
  void vrDesigner1SaveReport(AnsiString& reportName, bool saveAs, bool& saved);
};

}  // namespace vr
