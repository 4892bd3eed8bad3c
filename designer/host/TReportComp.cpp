// The design library's registrar: the export filters with their defaults.
#include "designer/host/TReportComp.h"

#include "designer/host/DesignLibraryState.h"
#include "designer/page/TvrDesigner.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/TReportsFormBase.h"
#include "output/TOstraFrPDFExport.h"
#include "output/TvrCSVExport.h"
#include "output/TvrHTMLTableExport.h"
#include "output/TvrImgFltExport.h"
#include "output/TvrOLEExcelExport.h"
#include "output/TvrRTFExport.h"
#include "output/TvrTextExport.h"

namespace vr {

namespace {
// Creates the export filters and the designer as named children of one component and sets the
// defaults of some filters. The registrar owns them, so they go when it goes and its destructor
// has nothing of its own to do. A save in the designer runs through OnSaveReport to
// vrDesigner1SaveReport, which passes it to the main window's report host.
template <class T>
T* Child(TComponent* owner, const char* name) {
  T* c = new T(owner);  // owned by the registrar
  c->SetName(name);
  return c;
}
}  // namespace

TReportComp::TReportComp(TComponent* owner) : TComponent(owner) {
  SetName("ReportComp");
  vrRTFExport1 = Child<TvrRTFExport>(this, "vrRTFExport1");
  vrRTFExport1->ScaleX = 1.0;
  vrRTFExport1->ScaleY = 1.0;
  vrRTFExport1->KillEmptyLines = false;
  vrRTFExport1->PageBreaks = false;
  vrCSVExport1 = Child<TvrCSVExport>(this, "vrCSVExport1");
  vrCSVExport1->ScaleX = 1.0;
  vrCSVExport1->ScaleY = 1.0;
  vrCSVExport1->Delimiter = ";";
  vrHTMLTableExport1 = Child<TvrHTMLTableExport>(this, "vrHTMLTableExport1");
  vrHTMLTableExport1->Navigator = true;
  vrHTMLTableExport1->Multipage = true;
  OstraFrPDFExport1 = Child<TOstraFrPDFExport>(this, "OstraFrPDFExport1");
  vrOLEExcelExport1 = Child<TvrOLEExcelExport>(this, "vrOLEExcelExport1");
  // The designer's workbooks: plain cells, none of the objects' alignment,
  // fill and font.
  vrOLEExcelExport1->CellsLook = {.Align = false, .FillColor = false, .FontColor = false, .FontName = false,
                                  .FontSize = false, .FontStyle = false};
  vrTextExport1 = Child<TvrTextExport>(this, "vrTextExport1");
  vrTextExport1->ScaleX = 1.0;
  vrTextExport1->ScaleY = 1.0;
  vrJPEGExport1 = Child<TvrJPEGExport>(this, "vrJPEGExport1");
  vrDesigner1 = Child<TvrDesigner>(this, "vrDesigner1");
  // Capturing this is sound because the designer belongs to this object. The name and the saved
  // flag are references, so what the host writes into them reaches the designer.
  vrDesigner1->OnSaveReport = [this](TvrReport*, AnsiString& reportName, bool saveAs, bool& saved) {
    vrDesigner1SaveReport(reportName, saveAs, saved);
  };
}

TReportComp::~TReportComp() = default;

void TReportComp::vrDesigner1SaveReport(AnsiString& reportName, bool saveAs, bool& saved) {
  // Looked up at each save and not kept, so the save goes to the window that is current then.
  TReportsFormBase* mainWindow = DesignLibrary().MainWindow;
  TOstraReportBase* host = mainWindow ? mainWindow->GetReportHost() : nullptr;
  // Without a window or host nothing is saved, and saved keeps the value the caller gave it.
  if (!host) return;
  host->SaveToFile(reportName, saveAs, saved);
}

}  // namespace vr
