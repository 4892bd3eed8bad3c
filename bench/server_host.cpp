// Benchmark of vessa-server's host under load: the real host (THttpHost,
// with its default threads: one per core) on a loopback port over the
// sample server project, asked by 1, 4 and 8 clients at once, each on a
// kept-alive connection of its own, for a fixed number of requests:
//   packages  the package page of both sample reports and the viewer's
//             report link (templates and data packets over SQLite);
//   pages     the HTML pages holding the viewer's fragment and package.
// Every answer is checked against the one its request gives alone (a failed,
// cut or mixed answer stops the benchmark with an error). Counters:
// pages_per_s (answers a second, wall clock); cpu_ms_per_page and
// cores_used (the process's processor time, clients' included, per answer
// and per second of wall clock: on a machine that other work keeps busy
// the rate follows the cores the process gets, and an unchanged time per
// answer shows the clients did not wait for each other); for the 20,000-request run
// the resident memory before and after it (after a warm-up), in kB.
// BM_EightClientsOverOne runs both ends back to back and reports their
// ratio: on an 8-core machine 8 clients are to give at least 5 times one
// client's rate.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <thread>

#include "server/host/THttpHost.h"
#include "server/host/TServerConfig.h"
#include "server/host/tests/HostLoadClients.h"

namespace {

using namespace vr::host_load;

// Requests of each run.
constexpr int kRequestsPerRun = 2000;
// The memory run: answers before the first measure (every thread of the
// host and every client has served), then the requests measured.
constexpr int kWarmUpRequests = 800;
constexpr int kMemoryRequests = 20000;

struct THost {
  std::unique_ptr<vr::THttpHost> host;
  std::thread thread;
  std::vector<TLoadRequest> packages, pages;
  std::string error;

  THost() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    vr::TServerConfig c = vr::TServerConfig::Parse(
        "[server]\nport = 0\nper_address = 64\nlog = /dev/null\n"
        "[application sales]\ncontext = /sales\nproject = " VESSA_SAMPLES "server/Sales.ldr\ndata = /tmp\n"
        "[page both]\nreports = OrdersByCustomer, CityOrders\nparam = City=Singapore\nanswer = package\n"
        "[page orders]\nreports = OrdersByCustomer\ntitle = Orders\n"
        "[page city]\nreports = CityOrders\nparam = City=\xE4\xB8\x8A\xE6\xB5\xB7\ntitle = City\n",
        "/");
    host = std::make_unique<vr::THttpHost>(c);
    if (!host->Bind(error)) return;
    thread = std::thread([this] { host->Run(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(host->Port()) + "/sales";
    packages = {{base + "/both", TAnswerKind::Package, {}, {}},
                {base + "/ostrareport/ReportEngine.asp?ProjectName=Sales&ReportName=CityOrders&City=Singapore",
                 TAnswerKind::Package, {}, {}}};
    pages = {{base + "/orders", TAnswerKind::Page, {}, {}}, {base + "/city", TAnswerKind::Page, {}, {}}};
    if (!Expect(packages, error) || !Expect(pages, error)) StopServing();
  }
  ~THost() { StopServing(); }
  void StopServing() {
    if (!thread.joinable()) return;
    host->Stop();
    thread.join();
  }
  bool Serving() const { return thread.joinable(); }
};

THost& Host() {
  static THost h;
  return h;
}

const std::vector<TLoadRequest>& RequestsOf(THost& h, int kind) { return kind == 0 ? h.packages : h.pages; }

// The processor time this process has used, in seconds.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One bounded run; false (the state told why) when an answer was not whole.
bool Run(benchmark::State& state, int clients, int requests, const std::vector<TLoadRequest>& list,
         TLoadResult& result) {
  result = RunClients(clients, requests, list);
  if (result.Broken > 0) {
    state.SkipWithError((std::to_string(result.Broken) + " answers were not whole; the first: " +
                         result.FirstProblem.substr(0, 400))
                            .c_str());
    return false;
  }
  return true;
}

void BM_HostUnderLoad(benchmark::State& state) {
  THost& h = Host();
  if (!h.Serving()) return state.SkipWithError(("the host did not start: " + h.error).c_str());
  const int clients = static_cast<int>(state.range(0));
  const auto& list = RequestsOf(h, static_cast<int>(state.range(1)));
  double seconds = 0, cpu = 0;
  int64_t answered = 0;
  for (auto _ : state) {
    TLoadResult r;
    const double cpuBefore = ProcessCpuSeconds();
    if (!Run(state, clients, kRequestsPerRun, list, r)) return;
    cpu += ProcessCpuSeconds() - cpuBefore;
    state.SetIterationTime(r.Seconds);
    seconds += r.Seconds;
    answered += r.Whole;
  }
  state.counters["clients"] = clients;
  state.counters["pages_per_s"] = seconds > 0 ? answered / seconds : 0;
  state.counters["cpu_ms_per_page"] = answered > 0 ? 1000 * cpu / answered : 0;
  state.counters["cores_used"] = seconds > 0 ? cpu / seconds : 0;
  state.SetItemsProcessed(answered);
  state.SetLabel(state.range(1) == 0 ? "packages" : "pages");
}
BENCHMARK(BM_HostUnderLoad)
    ->ArgNames({"clients", "pages"})
    ->ArgsProduct({{1, 4, 8}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 8 clients against 1, packages and pages mixed, measured back to back.
void BM_EightClientsOverOne(benchmark::State& state) {
  THost& h = Host();
  if (!h.Serving()) return state.SkipWithError(("the host did not start: " + h.error).c_str());
  std::vector<TLoadRequest> mixed = h.packages;
  mixed.insert(mixed.end(), h.pages.begin(), h.pages.end());
  for (auto _ : state) {
    TLoadResult one, eight;
    if (!Run(state, 1, kRequestsPerRun / 2, mixed, one) || !Run(state, 8, kRequestsPerRun, mixed, eight)) return;
    state.SetIterationTime(one.Seconds + eight.Seconds);
    const double rateOne = one.Whole / one.Seconds, rateEight = eight.Whole / eight.Seconds;
    state.counters["one_client_per_s"] = rateOne;
    state.counters["eight_clients_per_s"] = rateEight;
    state.counters["ratio"] = rateEight / rateOne;
  }
}
BENCHMARK(BM_EightClientsOverOne)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 20,000 requests of 8 clients, packages and pages mixed: memory stays flat.
void BM_HostMemoryOver20000Requests(benchmark::State& state) {
  THost& h = Host();
  if (!h.Serving()) return state.SkipWithError(("the host did not start: " + h.error).c_str());
  std::vector<TLoadRequest> mixed = h.packages;
  mixed.insert(mixed.end(), h.pages.begin(), h.pages.end());
  for (auto _ : state) {
    TLoadResult warm, measured;
    if (!Run(state, 8, kWarmUpRequests, mixed, warm)) return;
    const long before = ResidentKb();
    if (!Run(state, 8, kMemoryRequests, mixed, measured)) return;
    const long after = ResidentKb();
    state.SetIterationTime(measured.Seconds);
    state.counters["rss_before_kB"] = static_cast<double>(before);
    state.counters["rss_after_kB"] = static_cast<double>(after);
    state.counters["rss_growth_kB"] = static_cast<double>(after - before);
    state.counters["pages_per_s"] = measured.Whole / measured.Seconds;
  }
}
BENCHMARK(BM_HostMemoryOver20000Requests)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
