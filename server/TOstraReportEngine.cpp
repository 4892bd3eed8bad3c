// The report server's project document.
#include "server/TOstraReportEngine.h"

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"

namespace vr {

TOstraReportEngine::TOstraReportEngine(TComponent* owner) : TReportsBase(owner) { ShowErrorDialog = false; }

TOstraReportEngine::~TOstraReportEngine() = default;

void TOstraReportEngine::OpenProject() {
  TReportsBase::OpenProject();
  // Reading a data source writes "default" into an element without a
  // connection name; do it now, while the document is still ours alone.
  if (!XmlDataSourcesRoot) return;
  for (const auto& child : XmlDataSourcesRoot->Children) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(child.get(), rec);
  }
}

void TOstraReportEngine::ShowReportError(const AnsiString& caption, const AnsiString& message,
                                         const AnsiString& detailTitle, bool flag) {
  if (OnReportError) OnReportError(caption, message, detailTitle, flag);
}

}  // namespace vr
