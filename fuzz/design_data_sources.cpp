// Fuzz target: what the design-time data sets read from a project: the SQL
// text of a data source through the project-parameter expansion, and the
// Base64 text of a custom data-structure file (reports/datastructure/
// <name>.lxd) through the packet loader.
//
// The expansion must keep every reference the project cannot resolve
// exactly as written, so over a project without parameters it gives the
// text back byte for byte; over a project with parameters it never raises.
// A structure file that does not load leaves the data set closed, and the
// loader never lets an error out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzReader.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "hosts/Ostra_CommUtil.h"
#include "platform/data/TXmlDataPacket.h"
#include "platform/rtl/Base64.h"

namespace {

class TDocument : public vr::TProjectDocument {
 public:
  vr::TProjectHostLink* GetReportHost() override { return nullptr; }
};

// A project with a string, an any-typed and a Chinese-named parameter.
TDocument& WithParams() {
  static TDocument* doc = [] {
    auto* d = new TDocument;
    d->XmlParser = std::make_unique<vr::TOstraXMLParser2>();
    d->XmlParser->SetXMLText("<OstraReports Ostraversion=\"36\"><Params/></OstraReports>");
    d->ReadProjectHeader();
    const struct {
      const char* name;
      uint8_t type;
      const char* value;
    } params[] = {{"p", vr::kParamTypeString, "it's"}, {"n", vr::kParamTypeAny, "1, 2"}, {"q_1", vr::kParamTypeString, ""}};
    for (const auto& p : params) {
      vr::TXmlParamInfo info;
      vr::InitParamInfo(info);
      info.Name = p.name;
      info.Type = p.type;
      info.Value = vr::Variant(std::string(p.value));
      d->AddParamNode(info);
    }
    return d;
  }();
  return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool budgeted = (vr::SetDataPacketBudget(int64_t{1} << 20), true);
  (void)budgeted;
  const std::string in(reinterpret_cast<const char*>(data), size);
  static TDocument empty;
  fuzzing::Check(empty.ExpandProjectParams(in) == in);
  try {
    WithParams().ExpandProjectParams(in);
  } catch (...) {
    fuzzing::Check(false);
  }
  vr::TOstraXmlDataSet set;
  if (!set.LoadFromEncodedText(in)) fuzzing::Check(!set.Active());
  vr::TOstraXmlDataSet packet;
  if (!packet.LoadFromEncodedText(vr::EncodeBase64(in))) fuzzing::Check(!packet.Active());
  return 0;
}
