// Benchmark of vessa-server's HTTP path: the real host (THttpHost) on a
// loopback port over the sample server project, answering the package page
// of both sample reports (templates and two data packets over SQLite), with
// one client and with eight at once. Each client keeps its connection.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>
#include <thread>

#include "server/host/THttpHost.h"
#include "server/host/TServerConfig.h"

namespace {

struct THost {
  std::unique_ptr<vr::THttpHost> host;
  std::thread thread;
  int port = 0;
  THost() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    vr::TServerConfig c = vr::TServerConfig::Parse(
        "[server]\nport = 0\nthreads = 8\nper_address = 32\nlog = /dev/null\n"
        "[application sales]\ncontext = /sales\nproject = " VESSA_SAMPLES "server/Sales.ldr\ndata = /tmp\n"
        "[page both]\nreports = OrdersByCustomer, CityOrders\nparam = City=Singapore\nanswer = package\n",
        "/");
    host = std::make_unique<vr::THttpHost>(c);
    std::string error;
    if (!host->Bind(error)) return;
    port = host->Port();
    thread = std::thread([this] { host->Run(); });
  }
  ~THost() {
    host->Stop();
    if (thread.joinable()) thread.join();
  }
};

THost& Host() {
  static THost h;
  return h;
}

size_t Collect(char* p, size_t s, size_t n, void* u) {
  static_cast<std::string*>(u)->append(p, s * n);
  return s * n;
}

void BM_PackagePageOverHttp(benchmark::State& state) {
  THost& h = Host();
  if (h.port == 0) {
    state.SkipWithError("the host did not start");
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(h.port) + "/sales/both";
  CURL* c = curl_easy_init();
  std::string body;
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  size_t bytes = 0;
  for (auto _ : state) {
    body.clear();
    long status = 0;
    if (curl_easy_perform(c) != CURLE_OK || (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status), status != 200)) {
      state.SkipWithError("a request failed");
      break;
    }
    bytes += body.size();
  }
  curl_easy_cleanup(c);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PackagePageOverHttp)->Threads(1)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
