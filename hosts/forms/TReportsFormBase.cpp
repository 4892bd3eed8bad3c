// The base of the designer's main window.
#include "hosts/forms/TReportsFormBase.h"

#include "engine/TOstraLocalize.h"
#include "foundation/TVessaPluginCommand.h"
#include "foundation/TfProgressForm.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

namespace vr {

// The window's document: every service the designer program answers goes to
// the window's operation of the same name.
class TReportsFormBase::TProject : public TReportsBase {
 public:
  // The document keeps a reference to the window that owns it through Project_, so the reference
  // stays valid for the document's whole life. It is only stored here, because the window is still
  // being built at this point.
  explicit TProject(TReportsFormBase& form) : Form(form) {}
  TReportsFormBase& Form;

  TOstraReportBase* GetReportHost() override { return Form.GetReportHost(); }
  void OpenProject() override { Form.OpenProject(); }
  void CloseProject() override { Form.CloseProject(); }
  AnsiString GetCurrReportFileName() override { return Form.GetCurrReportFileName(); }
  void LinkMasterDataSource(const TXmlDataSourceRecord& rec) override { Form.LinkMasterDataSource(rec); }
  AnsiString GetAppPath() override { return Form.GetAppPath(); }
  void EditSqlParamValues(const AnsiString& sql) override { Form.EditSqlParamValues(sql); }
  void EditParamValues(TParameters& params, const AnsiString& title) override { Form.EditParamValues(params, title); }
  void SetSqlDesignerBusy(bool busy) override { Form.SetSqlDesignerBusy(busy); }
};

namespace {

// The name at index i is text firstText + i. The parameter types, with first id 2182 and count 2,
// give text 2182 at index 0 and text 2183 at index 1, so the ids of one list must be consecutive.
std::unique_ptr<TStringList> TypeNames(int firstText, int count) {
  auto list = std::make_unique<TStringList>();
  for (int i = 0; i < count; ++i) list->Add(LoadLocaleStr(firstText + i));
  return list;
}

}  // namespace

// No report host is made here. CreateReportHost is pure virtual and the derived part does not
// exist yet, so InitReportHost has to be called once the derived window is built.
TReportsFormBase::TReportsFormBase(QWidget* parent)
    : QMainWindow(parent),
      Project_(std::make_unique<TProject>(*this)),
      ProgressForm_(CreateTfProgressForm()),
      ParamTypeNames_(TypeNames(kParamTypeTexts, kParamTypeCount)),
      ValueTypeNames_(TypeNames(kValueTypeTexts, kValueTypeCount)),
      DataSourceKindNames_(TypeNames(kDataSourceKindTexts, kDataSourceKindCount)),
      ReportStyleNames_(TypeNames(kReportStyleTexts, kReportStyleCount)),
      PluginCommand_(std::make_unique<TVessaPluginCommand>()) {
  Project_->ProgressForm = ProgressForm_.get();
}

TReportsFormBase::~TReportsFormBase() {
  // The derived window has released its host (ReleaseReportHost); what is
  // left is only forgotten, never freed from here.
  ConnectionList = nullptr;
  // A host that is still set here outlives the document, so its link back is cut before the
  // document goes. After ReleaseReportHost the pointer is null and this step is skipped.
  if (Project_->ReportHost) Project_->ReportHost->OstraParent = nullptr;
  Project_->ReportHost = nullptr;
  Project_->ProgressForm = nullptr;
}

TReportsBase& TReportsFormBase::Project() const { return *Project_; }

void TReportsFormBase::ReleaseReportHost() {
  ConnectionList = nullptr;
  if (!Project_->ReportHost) return;
  // The report data is reset while the host still exists, and the pointer is cleared last. A
  // second call therefore finds null and returns early.
  ResetReportData();
  FreeReportHost();
  Project_->ReportHost = nullptr;
}

void TReportsFormBase::OpenProject() {
  // The qualified name is essential: a plain virtual call would reach TProject::OpenProject, which
  // forwards back to this window and would recurse without end.
  Project_->TProjectDocument::OpenProject();
  // The version can be checked only once the project is open, so a refused one is closed again
  // before the exception leaves.
  if (Project_->IsLaterVersion()) {
    Project_->TProjectDocument::CloseProject();
    throw Exception(LoadLocaleStr(kNewerProjectText));
  }
}

void TReportsFormBase::CloseProject() { Project_->TProjectDocument::CloseProject(); }

bool TReportsFormBase::WriteProjectHeader() { return Project_->SaveProject(); }

void TReportsFormBase::InitReportHost() {
  TOstraReportBase* host = CreateReportHost();
  // Stored before the null test, so when no host is made GetReportHost also answers null.
  Project_->ReportHost = host;
  if (!host) return;
  host->OstraParent = Project_.get();
  // The handlers capture the window itself and call its virtual operations, so the derived
  // window's overrides run. The value goes by reference, which lets an override write its answer
  // straight into the host's variable.
  host->OnHostGetValue = [this](const AnsiString& name, Variant& value, uint8_t reportType) {
    ReportGetValue(name, value, reportType);
  };
  host->OnHostBeginDoc = [this](uint8_t reportType) { ReportBeginDoc(reportType); };
  host->OnHostEndDoc = [this](uint8_t reportType) { ReportEndDoc(reportType); };
  host->OnHostUserFunction = [this](const AnsiString& name, const Variant& p1, const Variant& p2, const Variant& p3,
                                    Variant& value, uint8_t reportType) {
    ReportUserFunction(name, p1, p2, p3, value, reportType);
  };
  host->OnHostFunctionResult = [this](const TXmlFunctionsInfo& info, const Variant& value, uint8_t reportType) {
    ReportProjectFunction(info, value, reportType);
  };
}

}  // namespace vr
