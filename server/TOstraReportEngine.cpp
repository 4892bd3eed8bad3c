// The report server's project document.
#include "server/TOstraReportEngine.h"

#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"

namespace vr {

TOstraReportEngine::TOstraReportEngine() = default;
TOstraReportEngine::~TOstraReportEngine() = default;

void TOstraReportEngine::OpenProject() {
  TReportsBase::OpenProject();
  // Reading a data-source element writes "default" into an empty
  // UseDataBase; do it now, once, so that reading later writes nothing.
  if (!XmlDataSourcesRoot) return;
  for (const auto& child : XmlDataSourcesRoot->Children) {
    TXmlDataSourceRecord rec;
    ReadDataSourceNode(child.get(), rec);
  }
}

}  // namespace vr
