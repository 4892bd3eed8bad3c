// Writing a report-sized PDF through the writer: 200 pages of 60 text
// items each (Latin and Chinese, embedded subsets), plain and with 128-bit
// encryption; Chinese names in a Latin face (drawn with the face that has
// them); and the cipher primitives on a 1 MB content stream.
// Target: a 200-page document under 1 s; MD5 and RC4 over 100 MB/s.
#include <benchmark/benchmark.h>

#include "output/QPDFSecurity.h"
#include "output/pdf/TMD5.h"
#include "output/pdf/TPdfContext.h"
#include "output/pdf/TPdfPage.h"
#include "output/pdf/TRC4.h"
#include "platform/rtl/Cp936.h"

using namespace vr;

namespace {

void WriteReport(benchmark::State& state, int keyBits) {
  const std::u16string latin = u"Invoice 2026-0042 total 1,234.50";
  const std::u16string chinese = Cp936ToUtf16(Utf8ToCp936("销售报表合计金额"));
  const AnsiString song = Utf8ToCp936("宋体");
  size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TPdfContext ctx(out, 595, 842, keyBits, -4, "owner", "user");
    for (int p = 0; p < 200; ++p) {
      TPdfPage* page = ctx.NewPage();
      for (int i = 0; i < 60; ++i) {
        if (i % 2 == 0)
          ctx.SelectFont("Arial", 10, i % 4 == 0, false);
        else
          ctx.SelectFont(song, 10, false, false);
        page->AddWord(i % 2 == 0 ? latin : chinese, 5000, 3000 + i * 1300);
      }
    }
    ctx.Finish(true);
    bytes = size_t(out.Size());
  }
  state.counters["file_bytes"] = double(bytes);
}

// A list whose report font is chosen for its Latin text: Chinese names in
// Arial, each character drawn with the face that has it (the Song face),
// beside Latin amounts. 200 pages of 60 rows.
void BM_ChineseNamesInALatinFace(benchmark::State& state) {
  const std::u16string amount = u"1,639.00";
  const std::u16string names[] = {Cp936ToUtf16(Utf8ToCp936("上海华兴贸易有限公司")),
                                  Cp936ToUtf16(Utf8ToCp936("北京长江物流")),
                                  Cp936ToUtf16(Utf8ToCp936("深圳新世纪文具 Ltd"))};
  size_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream out;
    TPdfContext ctx(out, 595, 842);
    for (int p = 0; p < 200; ++p) {
      TPdfPage* page = ctx.NewPage();
      for (int i = 0; i < 60; ++i) {
        ctx.SelectFont("Arial", 10, false, false);
        page->AddWord(names[(p + i) % 3], 5000, 3000 + i * 1300);
        page->AddWord(amount, 45000, 3000 + i * 1300);
      }
    }
    ctx.Finish(true);
    bytes = size_t(out.Size());
  }
  state.counters["file_bytes"] = double(bytes);
}

void BM_Report200Pages(benchmark::State& state) { WriteReport(state, 0); }
void BM_Report200PagesEncrypted128(benchmark::State& state) { WriteReport(state, 128); }

void BM_MD5(benchmark::State& state) {
  std::string data(1 << 20, 'x');
  for (auto _ : state) {
    TMD5 md5;
    md5.UpdateText(data);
    benchmark::DoNotOptimize(md5.Final());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_RC4ObjectEncryption(benchmark::State& state) {
  std::string data(1 << 20, 'x');
  const std::string key(16, '\x5A');
  for (auto _ : state) benchmark::DoNotOptimize(EncryptObjectText(data, 7, key));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

BENCHMARK(BM_Report200Pages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChineseNamesInALatinFace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report200PagesEncrypted128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MD5);
BENCHMARK(BM_RC4ObjectEncryption);
