// The host under load: the real THttpHost on a loopback port over a copy of
// the sample server project, eight clients at once asking for pages,
// packages, report links and commands, while the project and connection
// files are touched again and again so the holder reloads them under the
// running pages. Every answer must be the one the request gives alone.
//
// The run is short in the normal build; scripts/host-load-sanitized builds
// this program with ThreadSanitizer or AddressSanitizer and runs it with
// more requests (VESSA_LOAD_REQUESTS).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/TOstraXMLParser2.h"
#include "foundation/TVessaPluginCommand.h"
#include "server/TVessaReportsGlobal.h"
#include "server/host/TCommandBody.h"
#include "server/host/THttpHost.h"
#include "server/host/TServerApplication.h"
#include "server/host/TServerConfig.h"
#include "server/host/tests/HostLoadClients.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using namespace host_load;

// The sample server project: the build's own, or the one an environment
// variable names (the sanitizer builds take the normal build's).
fs::path SampleProject() {
  if (const char* p = std::getenv("VESSA_SAMPLE_SERVER_PROJECT"); p && *p) return p;
  return VESSA_SAMPLE_SERVER_PROJECT;
}

int RequestsOfRun(int normal) {
  const char* p = std::getenv("VESSA_LOAD_REQUESTS");
  const int n = p ? std::atoi(p) : 0;
  return n > 0 ? n : normal;
}

// A temporary folder with a copy of the sample project and the host
// serving it on a thread of the test.
class TLoadedHost {
 public:
  explicit TLoadedHost(const std::string& name, int threads) {
    dir_ = fs::temp_directory_path() / ("vessa-load-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy(SampleProject(), dir_ / "project", fs::copy_options::recursive);
    fs::remove_all(dir_ / "project" / "data");
    const std::string conf =
        "[server]\nport = 0\nthreads = " + std::to_string(threads) +
        "\nper_address = 64\nlog = " + (dir_ / "host.log").string() +
        "\n[application sales]\ncontext = /sales\nproject = project/Sales.ldr\ndata = data\n"
        "viewer_version = 2,1,0,90\n"
        "[page orders]\nreports = OrdersByCustomer\ntitle = Orders\n"
        "[page city]\nreports = CityOrders\nparam = City=\xE4\xB8\x8A\xE6\xB5\xB7\n"
        "[page both]\nreports = OrdersByCustomer, CityOrders\nanswer = package\n";
    host_ = std::make_unique<THttpHost>(TServerConfig::Parse(conf, dir_.string()));
    std::string error;
    if (!host_->CheckApplications(error) || !host_->Bind(error)) {
      error_ = error;
      return;
    }
    thread_ = std::thread([this] { host_->Run(); });
  }
  ~TLoadedHost() {
    if (thread_.joinable()) {
      host_->Stop();
      thread_.join();
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  bool Serving() const { return thread_.joinable(); }
  const std::string& Error() const { return error_; }
  THttpHost& Host() { return *host_; }
  fs::path Project() const { return dir_ / "project"; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(host_->Port()) + path;
  }
  std::string Log() const {
    std::ifstream in(dir_ / "host.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every kind of request the sample application answers.
  std::vector<TLoadRequest> Requests() const {
    TVessaPluginCommand check;
    check.NewCommand();
    check.Document()->SetAttribute("Command", kCheckSnapshotCommand);
    check.SetParam("ProjectName", "Sales");
    check.SetParam("ReportName", "NeverStored.pdf");
    TCommandBody body;
    body.CommandText = check.SaveToText(false);
    return {
        {Url("/sales/both?City=%E4%B8%8A%E6%B5%B7"), TAnswerKind::Package, {}, {}},
        {Url("/sales/orders"), TAnswerKind::Page, {}, {}},
        {Url("/sales/city"), TAnswerKind::Page, {}, {}},
        {Url("/sales/ostrareport/ReportEngine.asp?ProjectName=Sales&ReportName=CityOrders&City=X%20Y"),
         TAnswerKind::Package, {}, {}},
        {Url("/sales/VessaExportService"), TAnswerKind::Command, body.Join(), {}},
    };
  }

 private:
  fs::path dir_;
  std::unique_ptr<THttpHost> host_;
  std::thread thread_;
  std::string error_;
};

// Gives a file a last-write time it never had, so the holder reads it again.
void Touch(const fs::path& file, int turn) {
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_nsec = (times[1].tv_nsec + 1000 + turn) % 1'000'000'000;
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST(HostLoad, EightClientsGetWholeAnswersWhileTheHolderReloads) {
  ASSERT_TRUE(fs::exists(SampleProject() / "Sales.ldr")) << SampleProject();
  TLoadedHost site("reload", 8);
  ASSERT_TRUE(site.Serving()) << site.Error();
  std::vector<TLoadRequest> requests = site.Requests();
  std::string problem;
  ASSERT_TRUE(Expect(requests, problem)) << problem;
  TVessaReportsGlobal* holder = site.Host().Holder("sales");
  ASSERT_NE(holder, nullptr);
  const int projectLoads = holder->ProjectLoads(), connectionLoads = holder->ConnectionLoads();

  const int total = RequestsOfRun(400);
  int touched = 0;
  const TLoadResult run = RunClients(8, total, requests, [&](int answered) {
    // About every twentieth answer the files change under the other
    // clients' pages: those keep what they took, the next ones take the
    // reloaded document and connection data.
    if (answered / 20 > touched) {
      ++touched;
      Touch(site.Project() / "Sales.ldr", touched);
      Touch(site.Project() / "VessaDataBaseConnectioin.xml", touched);
    }
  });
  EXPECT_EQ(run.Broken, 0) << run.FirstProblem << "\nthe host's log ends:\n"
                           << site.Log().substr(site.Log().size() > 3000 ? site.Log().size() - 3000 : 0);
  EXPECT_EQ(run.Whole, total);
  EXPECT_GT(touched, 0);
  // Each touch was seen by a later page start (one read per change at most).
  EXPECT_GT(holder->ProjectLoads(), projectLoads);
  EXPECT_LE(holder->ProjectLoads(), projectLoads + touched);
  EXPECT_GT(holder->ConnectionLoads(), connectionLoads);
  EXPECT_LE(holder->ConnectionLoads(), connectionLoads + touched);
  std::printf("%d requests from 8 clients in %.2f s (%.0f a second), %d reloads\n", total, run.Seconds,
              total / run.Seconds, holder->ProjectLoads() - projectLoads);
}

// More clients than threads: the ones that find every thread busy wait for
// one and are answered whole.
TEST(HostLoad, ClientsBeyondTheThreadsWaitAndGetWholeAnswers) {
  ASSERT_TRUE(fs::exists(SampleProject() / "Sales.ldr")) << SampleProject();
  TLoadedHost site("queue", 2);
  ASSERT_TRUE(site.Serving()) << site.Error();
  std::vector<TLoadRequest> requests = site.Requests();
  std::string problem;
  ASSERT_TRUE(Expect(requests, problem)) << problem;
  const int total = RequestsOfRun(60);
  const TLoadResult run = RunClients(6, total, requests);
  EXPECT_EQ(run.Broken, 0) << run.FirstProblem;
  EXPECT_EQ(run.Whole, total);
}

// Without a threads key the host runs one thread per core it may use, and
// never fewer than two.
TEST(HostLoad, DefaultThreadsFollowTheCoresThisProcessMayUse) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int cores = CPU_COUNT(&saved);
  EXPECT_EQ(TServerConfig::Parse("[server]\n[application a]\nproject = /p/A.ldr\n", "/").Threads, std::max(cores, kMinDefaultServerThreads));
  // This thread narrowed to one core, then to three (where there are three).
  std::vector<int> allowed;
  for (int c = 0; c < CPU_SETSIZE && allowed.size() < 3; ++c)
    if (CPU_ISSET(c, &saved)) allowed.push_back(c);
  for (size_t n : {size_t(1), size_t(3)}) {
    if (allowed.size() < n) continue;
    cpu_set_t narrow;
    CPU_ZERO(&narrow);
    for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &narrow);
    ASSERT_EQ(sched_setaffinity(0, sizeof narrow, &narrow), 0);
    EXPECT_EQ(DefaultServerThreads(), std::max(static_cast<int>(n), kMinDefaultServerThreads)) << n << " cores";
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace vr
