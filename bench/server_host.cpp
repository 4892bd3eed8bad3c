// Benchmark of vessa-server's host under load: the real host (THttpHost)
// with the sample configuration as shipped (samples/vessa-server.conf: its
// threads, one per core, its per-address bound and its timeouts), but on a
// free loopback port and with the request log sent to /dev/null, over the
// sample server project. 1, 4, 8 and 32 clients ask at once, each on a
// kept-alive connection of its own, all from the one address 127.0.0.1 (as
// behind a proxy), for a fixed number of requests:
//   packages  the bare package page of both sample reports and the viewer's
//             report link (templates and data packets over SQLite);
//   pages     the HTML pages holding the viewer's fragment and package.
// Every answer is checked against the one its request gives alone: a
// refused (503), failed, cut or mixed answer stops the benchmark with an
// error, so a figure given is one of no refused answer.
// Counters: pages_per_s (answers a second, wall clock); p50_ms and p99_ms
// (a request's time from asking to the whole answer); cpu_ms_per_page and
// cores_used (the process's processor time, clients' included, per answer
// and per second of wall clock); eight_faults_per_page (pages of fresh
// memory faulted in per answer at eight clients), eight_switches_per_page
// (threads giving up their core, per answer) and eight_over_one_cpu (the
// processor time per answer at eight clients over that at one: at most 1
// when the clients cost each other nothing); and the load the figure
// was taken under: machine_busy_cores (all the machine's processes, this
// one included, in cores over the run) and load_1m (the one-minute load
// average at the start). On a machine that other work keeps busy the rate
// follows the cores the process gets; an unchanged time per answer shows
// the clients did not wait for each other.
// BM_EightClientsOverOne runs one client and then eight back to back and
// reports their ratio (on an 8-core machine at least 6, with a p99 of at
// most 50 ms at eight); BM_HostUnderLoad at 32 clients is to keep p99 at
// most 200 ms; BM_HostMemoryOver40000Requests gives the resident memory
// after a warm-up and after each 10,000 of 40,000 requests (flat: the
// server keeps what it needs per request and hands nothing back each time).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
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
constexpr int kMemoryRequests = 40000;
constexpr int kMemoryStep = 10000;

// The shipped configuration's text, on port 0 and logging to /dev/null.
std::string ShippedConfiguration() {
  std::ifstream in(VESSA_SOURCE_DIR "/samples/vessa-server.conf", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = std::regex_replace(s.str(), std::regex("\nport = [0-9]+\n"), "\nport = 0\n");
  return std::regex_replace(text, std::regex("\\[server\\]\n"), "[server]\nlog = /dev/null\n");
}

struct THost {
  std::unique_ptr<vr::THttpHost> host;
  std::thread thread;
  std::vector<TLoadRequest> packages, pages;
  std::string error;

  THost() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    try {
      host = std::make_unique<vr::THttpHost>(vr::TServerConfig::Parse(ShippedConfiguration(), VESSA_SAMPLES));
    } catch (const std::exception& e) {
      error = e.what();
      return;
    }
    if (!host->CheckApplications(error) || !host->Bind(error)) return;
    thread = std::thread([this] { host->Run(); });
    const std::string base = "http://127.0.0.1:" + std::to_string(host->Port()) + "/sales";
    packages = {{base + "/package", TAnswerKind::Package, {}, {}},
                {base + "/ostrareport/ReportEngine.jsp?ProjectName=Sales&ReportName=CityOrders&City=Singapore",
                 TAnswerKind::Package, {}, {}}};
    pages = {{base + "/orders", TAnswerKind::Page, {}, {}},
             {base + "/city", TAnswerKind::Page, {}, {}},
             {base + "/reports", TAnswerKind::Page, {}, {}}};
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

std::vector<TLoadRequest> RequestsOf(THost& h, int kind) {
  if (kind == 0) return h.packages;
  if (kind == 1) return h.pages;
  std::vector<TLoadRequest> mixed = h.packages;
  mixed.insert(mixed.end(), h.pages.begin(), h.pages.end());
  return mixed;
}

// The processor time this process has used, in seconds.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Pages of memory this process has faulted in so far (minor faults): fresh
// memory taken and handed back for each request shows here.
double ProcessMinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_minflt);
}

// The times this process's threads gave up their core so far, waiting
// (for a lock held elsewhere, a reply) or preempted.
double ProcessContextSwitches() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_nvcsw + u.ru_nivcsw);
}

// The machine's busy and total processor time (all cores), in clock ticks.
std::pair<double, double> MachineTicks() {
  std::ifstream in("/proc/stat");
  std::string cpu;
  double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  const double busy = user + nice + system + irq + softirq + steal;
  return {busy, busy + idle + iowait};
}

double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// The load of the machine over a stretch of a benchmark.
class TMachineLoad {
 public:
  TMachineLoad() : start_(MachineTicks()), load_(LoadAverage()) {}
  void Report(benchmark::State& state) const {
    const auto [busy, total] = MachineTicks();
    const double cores = static_cast<double>(std::thread::hardware_concurrency());
    state.counters["machine_busy_cores"] =
        total > start_.second ? cores * (busy - start_.first) / (total - start_.second) : 0;
    state.counters["load_1m"] = load_;
  }

 private:
  std::pair<double, double> start_;
  double load_;
};

// One bounded run; false (the state told why) when an answer was not whole.
bool Run(benchmark::State& state, int clients, int requests, const std::vector<TLoadRequest>& list,
         TLoadResult& result, const std::function<void(int)>& onProgress = {}) {
  result = RunClients(clients, requests, list, onProgress);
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
  const auto list = RequestsOf(h, static_cast<int>(state.range(1)));
  const TMachineLoad load;
  for (auto _ : state) {
    TLoadResult r;
    const double cpuBefore = ProcessCpuSeconds();
    if (!Run(state, clients, kRequestsPerRun, list, r)) return;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    state.SetIterationTime(r.Seconds);
    state.counters["pages_per_s"] = r.Whole / r.Seconds;
    state.counters["cpu_ms_per_page"] = r.Whole > 0 ? 1000 * cpu / r.Whole : 0;
    state.counters["cores_used"] = cpu / r.Seconds;
    state.counters["p50_ms"] = r.Percentile(0.50);
    state.counters["p99_ms"] = r.Percentile(0.99);
    state.SetItemsProcessed(r.Whole);
  }
  load.Report(state);
  state.counters["clients"] = clients;
  state.SetLabel(state.range(1) == 0 ? "packages" : "pages");
}
BENCHMARK(BM_HostUnderLoad)
    ->ArgNames({"clients", "pages"})
    ->ArgsProduct({{1, 4, 8, 32}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 8 clients against 1, packages and pages mixed, measured back to back.
void BM_EightClientsOverOne(benchmark::State& state) {
  THost& h = Host();
  if (!h.Serving()) return state.SkipWithError(("the host did not start: " + h.error).c_str());
  const auto mixed = RequestsOf(h, 2);
  const TMachineLoad load;
  for (auto _ : state) {
    TLoadResult one, eight;
    const double cpu0 = ProcessCpuSeconds();
    if (!Run(state, 1, kRequestsPerRun / 2, mixed, one)) return;
    const double cpu1 = ProcessCpuSeconds(), faults1 = ProcessMinorFaults(), switches1 = ProcessContextSwitches();
    if (!Run(state, 8, kRequestsPerRun * 2, mixed, eight)) return;
    const double cpu2 = ProcessCpuSeconds(), faults2 = ProcessMinorFaults(), switches2 = ProcessContextSwitches();
    state.SetIterationTime(one.Seconds + eight.Seconds);
    const double rateOne = one.Whole / one.Seconds, rateEight = eight.Whole / eight.Seconds;
    state.counters["one_client_per_s"] = rateOne;
    state.counters["eight_clients_per_s"] = rateEight;
    state.counters["ratio"] = rateEight / rateOne;
    const double cpuOne = 1000 * (cpu1 - cpu0) / one.Whole, cpuEight = 1000 * (cpu2 - cpu1) / eight.Whole;
    state.counters["one_cpu_ms_per_page"] = cpuOne;
    state.counters["eight_cpu_ms_per_page"] = cpuEight;
    // At most 1 when the clients cost each other nothing: the figure of
    // scaling that a busy machine does not blur.
    state.counters["eight_over_one_cpu"] = cpuEight / cpuOne;
    state.counters["eight_switches_per_page"] = (switches2 - switches1) / eight.Whole;
    state.counters["eight_p50_ms"] = eight.Percentile(0.50);
    state.counters["eight_p99_ms"] = eight.Percentile(0.99);
    state.counters["eight_faults_per_page"] = (faults2 - faults1) / eight.Whole;
  }
  load.Report(state);
}
BENCHMARK(BM_EightClientsOverOne)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 40,000 requests of 8 clients, packages and pages mixed: memory stays flat.
void BM_HostMemoryOver40000Requests(benchmark::State& state) {
  THost& h = Host();
  if (!h.Serving()) return state.SkipWithError(("the host did not start: " + h.error).c_str());
  const auto mixed = RequestsOf(h, 2);
  const TMachineLoad load;
  for (auto _ : state) {
    TLoadResult warm, measured;
    if (!Run(state, 8, kWarmUpRequests, mixed, warm)) return;
    // The first measure once the run is under way (its own records made).
    long before = 0;
    std::vector<long> steps;
    const bool whole = Run(state, 8, kMemoryRequests, mixed, measured, [&](int done) {
      if (done == 1) before = ResidentKb();
      if (done % kMemoryStep == 0) steps.push_back(ResidentKb());
    });
    if (!whole) return;
    const long after = ResidentKb();
    state.SetIterationTime(measured.Seconds);
    state.counters["rss_before_kB"] = static_cast<double>(before);
    for (size_t i = 0; i < steps.size(); ++i)
      state.counters["rss_at_" + std::to_string((i + 1) * kMemoryStep / 1000) + "k_kB"] =
          static_cast<double>(steps[i]);
    state.counters["rss_growth_kB"] = static_cast<double>(after - before);
    state.counters["pages_per_s"] = measured.Whole / measured.Seconds;
    state.counters["p99_ms"] = measured.Percentile(0.99);
  }
  load.Report(state);
}
BENCHMARK(BM_HostMemoryOver40000Requests)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
