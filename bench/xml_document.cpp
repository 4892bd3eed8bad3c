// Parsing and writing a project-sized XML document: 10,000 data sources,
// about 5 MB of text. Target: each under 0.2 s.
#include <benchmark/benchmark.h>

#include "foundation/TOstraXMLParser2.h"
#include "platform/rtl/Streams.h"

using namespace vr;

namespace {

// A project document with 10,000 data sources, each with its SQL text (a
// CDATA section), a few attributes and six fields.
const std::string& ProjectText() {
  // Built on the first call and kept, so the three benchmarks share one text and none of them
  // times its making.
  static const std::string text = [] {
    TOstraXMLParser2 doc;
    doc.Declaration->SetAttribute("version", "1.0");
    doc.Declaration->SetAttribute("encoding", "GB2312");
    doc.SetName("OstraReports");
    doc.SetAttribute("Ostraversion", "36");
    doc.AddNode(std::make_unique<TOstraXMLNode2>("Reports"));
    // The document takes ownership of the node; the returned pointer is only borrowed for adding
    // children and stays usable while doc lives.
    TOstraXMLNode2* sets = doc.AddNode(std::make_unique<TOstraXMLNode2>("DataSourceSets"));
    for (int i = 0; i < 10000; ++i) {
      TOstraXMLNode2* ds = sets->AddNode(std::make_unique<TOstraXMLNode2>("DataSource"));
      ds->SetAttribute("Name", "DataSource" + IntToStr(i));
      // Byte escapes fix the name's non-ASCII bytes whatever encoding the source file is saved in.
      ds->SetAttribute("DisplayName", "\xCF\xFA\xCA\xDB\xCA\xFD\xBE\xDD" + IntToStr(i));
      ds->SetAttribute("Connection", "Main");
      ds->SetAttribute("Active", kXMLTrue);
      // The SQL holds both > and <, and a bare < cannot stand in ordinary XML text.
      ds->SetText("select id, name, amount, created from sales_" + IntToStr(i) +
                  " where amount > 100 and created < '2026-01-01' order by id");
      // Six fields for each of 10,000 sources make 60,000 Field nodes, with DataType running from
      // 1 to 6.
      for (int f = 0; f < 6; ++f) {
        TOstraXMLNode2* field = ds->AddNode(std::make_unique<TOstraXMLNode2>("Field"));
        field->SetAttribute("Name", "Field" + IntToStr(f));
        field->SetAttribute("DataType", IntToStr(f + 1));
        field->SetAttribute("Size", "40");
      }
    }
    return doc.GetXMLText();
  }();
  return text;
}

void BM_ParseProject(benchmark::State& state) {
  const std::string& text = ProjectText();
  for (auto _ : state) {
    // A new parser on each pass keeps nodes of the last parse out of this one; freeing its tree is
    // part of the time.
    TOstraXMLParser2 doc;
    doc.SetXMLText(text);
    benchmark::DoNotOptimize(doc.Children.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParseProject)->Unit(benchmark::kMillisecond);

void BM_WriteProject(benchmark::State& state) {
  TOstraXMLParser2 doc;
  // Parsed once before the loop, so the passes time only the writing of a tree that is already in
  // memory.
  doc.SetXMLText(ProjectText());
  for (auto _ : state) {
    std::string out = doc.GetXMLText();
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts the length of the text that was parsed, not that of each written string.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ProjectText().size()));
}
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond);

// The whole scrambled save and load of the project file's encoded form.
void BM_ScrambledSaveLoad(benchmark::State& state) {
  TOstraXMLParser2 doc;
  doc.SetXMLText(ProjectText());
  for (auto _ : state) {
    TMemoryStream s;
    // Save and load must pass the same flag, since the load reads back what this call wrote. The
    // second parser leaves doc as it was for the next pass.
    doc.SaveToStream(s, true);
    TOstraXMLParser2 back;
    back.LoadFromStream(s, true);
    benchmark::DoNotOptimize(back.Children.Count());
  }
}
BENCHMARK(BM_ScrambledSaveLoad)->Unit(benchmark::kMillisecond);

}  // namespace
