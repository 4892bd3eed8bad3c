// Subsetting a CJK face (AR PL UMing, a TrueType collection) to 500
// characters, as an export with much Chinese text embeds it: one resource of
// 255 characters and one of 245. Target: under 50 ms for the 500.
// The PDF's font catalogue made and ended in an engine context of its own,
// as every export beside a build and every server worker makes one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineStart.h"
#include "output/TFontFile.h"
#include "output/TFontManager.h"
#include "output/pdf/TTrueTypeReader.h"
#include "output/pdf/TTrueTypeSubset.h"

namespace {

constexpr const char* kUMing = "/usr/share/fonts/truetype/arphic/uming.ttc";

// The CJK face the benchmarks read; none (the benchmark skipped) when it is
// not installed.
auto OpenUMing(benchmark::State& state) {
  auto face = vr::TFontFile::Open(kUMing, 0);
  if (!face) state.SkipWithError("AR PL UMing is not installed");
  return face;
}

void BM_SubsetCjk500(benchmark::State& state) {
  auto face = OpenUMing(state);
  if (!face) return;
  vr::TTrueTypeReader reader;
  reader.SelectFace(face.get());
  auto map = reader.ReadCharacterMap();
  std::vector<int> codes;  // 500 mapped ideographs spread over the block
  for (int c = 0x4E00; c < 0x9FA5 && codes.size() < 500; c += 37)
    if (map->GetValue(c)) codes.push_back(c);
  for (int c = 0x4E01; codes.size() < 500; ++c)
    if (map->GetValue(c) && std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  const std::vector<int> first(codes.begin(), codes.begin() + 255), second(codes.begin() + 255, codes.end());
  size_t bytes = 0;
  for (auto _ : state) {
    vr::TTrueTypeSubset::Build(reader, *map, first, "AAAAAA+UMingCN");
    bytes = reader.TableData().size();
    vr::TTrueTypeSubset::Build(reader, *map, second, "AAAAAB+UMingCN");
    bytes += reader.TableData().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["subset_bytes"] = double(bytes);
}
BENCHMARK(BM_SubsetCjk500)->Unit(benchmark::kMillisecond);

// Reading the character map of the same face, which the catalogue does once
// per installed face.
void BM_ReadCjkCharacterMap(benchmark::State& state) {
  auto face = OpenUMing(state);
  if (!face) return;
  vr::TTrueTypeReader reader;
  reader.SelectFace(face.get());
  for (auto _ : state) benchmark::DoNotOptimize(reader.ReadCharacterMap());
}
BENCHMARK(BM_ReadCjkCharacterMap)->Unit(benchmark::kMillisecond);

// The catalogue of every installed face that a PDF document selects its
// fonts from, made in a fresh engine context and ended with it: what a
// catalogue after the first costs in one process (the files opened, their
// names and maps read, the faces let go). faces: the faces it holds.
void BM_PdfFontCatalogue(benchmark::State& state) {
  vr::StartEngine();
  size_t faces = 0;
  for (auto _ : state) {
    vr::TEngineContextScope scope;
    faces = vr::PdfFontManager().PhysicalFonts().size();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = double(faces);
}
BENCHMARK(BM_PdfFontCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace
