// Fuzz target of merging an arriving package's project sections into the
// run-time project document, and of the SQL parameter text.
//
// The input is a plain XML text, taken as the project part of a package. Its
// four sections are merged into an empty document twice: the second merge
// must add nothing (every name is present by then). Each element text is
// then expanded as SQL with one string parameter per marker, whose value is
// the text itself, and the parameters must be used up.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Exceptions.h"
#include "hosts/TReportsBase.h"

using namespace vr;

namespace {

class TFuzzProject : public TReportsBase {
 public:
  TOstraReportBase* GetReportHost() override { return nullptr; }
};

void Check(bool ok) {
  if (!ok) abort();
}

int Count(const TOstraXMLNode2* section) { return section ? section->Children.Count() : 0; }

bool MergeAll(TFuzzProject& doc, const TOstraXMLNode2& source) {
  try {
    doc.MergeDataSources(source);
    doc.MergeReports(source);
    doc.MergeParams(source);
    doc.MergeFunctions(source);
    return true;
  } catch (const Exception&) {
    return false;  // a malformed Type stops a merge
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TOstraXMLParser2 source;
  try {
    source.SetXMLText(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const EOstraXMLError&) {
    return 0;
  }
  TFuzzProject doc;
  doc.XmlParser = std::make_unique<TOstraXMLParser2>();
  doc.XmlParser->SetXMLText("<OstraReports Ostraversion=\"21\"><DataSourceSets/><Reports/><Params/><Functions/>"
                            "</OstraReports>");
  doc.ReadProjectHeader();
  if (MergeAll(doc, source)) {
    const int counts[] = {Count(doc.XmlDataSourcesRoot), Count(doc.XmlReportsRoot), Count(doc.XmlParamsRoot),
                          Count(doc.XmlFunsRoot)};
    Check(MergeAll(doc, source));
    Check(counts[0] == Count(doc.XmlDataSourcesRoot) && counts[1] == Count(doc.XmlReportsRoot) &&
          counts[2] == Count(doc.XmlParamsRoot) && counts[3] == Count(doc.XmlFunsRoot));
  }
  std::vector<TOstraXMLNode2*> todo{&source};
  while (!todo.empty()) {
    TOstraXMLNode2* node = todo.back();
    todo.pop_back();
    for (const auto& c : node->Children) todo.push_back(c.get());
    std::vector<AnsiString> names;
    ParseSqlParameters(node->Text, names);
    TParameters params;
    for (const auto& n : names)
      if (!params.FindParam(n)) params.CreateParameter(n, ftString, pdInput, 0, Variant(node->Text));
    AnsiString text;
    doc.ExpandSqlParams(node->Text, params, text);
    Check(params.Count() == 0);
  }
  doc.CloseProject();
  return 0;
}
