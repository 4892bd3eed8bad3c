// Reports built at the same time on several threads, each thread in an
// engine context of its own, give the very bytes they give built one after
// the other: the prepared pages and the PDF. The reports are the bundled
// samples over the sample database, read through the ODBC layer.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPrinter.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "output/TOstraFrPDFExport.h"
#include "platform/data/TADOConnection.h"
#include "platform/data/TADOQuery.h"
#include "platform/data/TDataSource.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TComponent.h"

using namespace vr;

namespace {

const std::string kSamples = std::string(VESSA_BINARY_DIR) + "/samples/";

struct TSampleQuery {
  std::string Name, Sql;
  std::string Master;  // the query whose field "id" answers this one's :id
};

struct TSample {
  std::string Template;
  std::vector<TSampleQuery> Queries;
};

// The samples' own query files, read as the main job reads them; a query
// with :id takes it from the query before it.
TSample Sample(const std::string& name) {
  TSample s{kSamples + "reports/" + name + ".lrf", {}};
  std::ifstream in(kSamples + "reports/" + name + ".queries");
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    TSampleQuery q{line.substr(0, eq), line.substr(eq + 1), {}};
    if (q.Sql.find(":id") != std::string::npos && !s.Queries.empty()) q.Master = s.Queries.back().Name;
    s.Queries.push_back(q);
  }
  return s;
}

// What one build gives: the prepared pages as saved, and the PDF without
// the two things that differ from run to run (its dates and its id).
struct TOutput {
  std::string Pages, Pdf;
  std::string Error;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string WithoutDatesAndId(std::string pdf) {
  pdf = std::regex_replace(pdf, std::regex("D:[0-9]{14}"), "D:date");
  return std::regex_replace(pdf, std::regex("\\{[0-9A-F-]{36}\\}"), "{id}");
}

// Builds and exports one sample in the context current on this thread.
TOutput Build(const TSample& sample, const std::string& tag) {
  TOutput out;
  try {
    InitEnginePrinter(nullptr);  // the engine's own printer: pages keep their paper
    auto owner = std::make_unique<TDataModule>();
    owner->SetName("ReportData");
    auto* conn = new TADOConnection(owner.get());
    conn->SetName("Connection");
    conn->SetConnectionString("Driver=SQLite3;Database=" + kSamples + "sales.db");
    conn->ExistingDatabaseOnly = true;
    conn->Open();
    std::vector<std::pair<std::string, TADOQuery*>> opened;
    for (const TSampleQuery& q : sample.Queries) {
      auto* query = new TADOQuery(owner.get());
      query->SetName("OstraHidden__Real_" + q.Name);
      query->SetConnection(conn);
      query->SetSQL(q.Sql);
      for (auto& [name, master] : opened)
        if (name == q.Master) {
          auto* src = new TDataSource(owner.get());
          src->SetName("OstraHidden__DataSource_" + q.Name);
          src->SetDataSet(master);
          query->SetDataSource(src);
        }
      auto* source = new TvrDBDataSet(owner.get());
      source->SetName(q.Name);
      source->SetDataSet(query);
      query->Open();
      opened.emplace_back(q.Name, query);
    }
    auto* report = new TvrReport(owner.get());
    report->SetName("Report");
    if (!report->LoadFromFile(sample.Template)) throw std::runtime_error("not loaded: " + Engine().LoadErrorText);
    if (!report->PrepareReport()) throw std::runtime_error("not built: " + Engine().LoadErrorText);
    const std::string stem = "/tmp/vessa-concurrent-" + std::to_string(getpid()) + "-" + tag;
    report->SavePreparedReport(FromDiskPath(stem + ".lhp"));
    TOstraFrPDFExport pdf;
    pdf.ShowDialog = false;
    AnsiString pdfName = FromDiskPath(stem + ".pdf");
    if (!report->ExportTo(pdf, pdfName)) throw std::runtime_error("the PDF export failed");
    out.Pages = ReadAll(stem + ".lhp");
    out.Pdf = WithoutDatesAndId(ReadAll(stem + ".pdf"));
    std::remove((stem + ".lhp").c_str());
    std::remove((stem + ".pdf").c_str());
  } catch (const std::exception& e) {
    out.Error = e.what();
  }
  return out;
}

class ConcurrentBuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InstallObjectKinds();
    StartEngine();
  }
};

void ExpectSame(const TOutput& alone, const TOutput& together, const std::string& what) {
  ASSERT_TRUE(alone.Error.empty()) << what << ": " << alone.Error;
  ASSERT_TRUE(together.Error.empty()) << what << ": " << together.Error;
  EXPECT_FALSE(alone.Pages.empty()) << what;
  EXPECT_GT(alone.Pdf.size(), 1000u) << what;
  EXPECT_TRUE(alone.Pages == together.Pages) << what << ": the prepared pages differ";
  EXPECT_TRUE(alone.Pdf == together.Pdf) << what << ": the PDF differs";

}

}  // namespace

// Two different reports, then the same report twice, on two threads at
// once, each run several times over so that their builds overlap.
TEST_F(ConcurrentBuild, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"orders-by-customer", "sales-by-month"}, {"customer-orders", "customer-orders"}};
  for (const auto& [first, second] : pairs) {
    const TSample a = Sample(first), b = Sample(second);
    ASSERT_FALSE(a.Queries.empty()) << first;
    ASSERT_FALSE(b.Queries.empty()) << second;
    TOutput aloneA, aloneB;
    {
      TEngineContextScope scope;
      aloneA = Build(a, "a");
    }
    {
      TEngineContextScope scope;
      aloneB = Build(b, "b");
    }
    constexpr int kRounds = 3;
    std::vector<TOutput> togetherA(kRounds), togetherB(kRounds);
    std::thread ta([&] {
      for (int i = 0; i < kRounds; ++i) {
        TEngineContextScope scope;
        togetherA[size_t(i)] = Build(a, "ta" + std::to_string(i));
      }
    });
    std::thread tb([&] {
      for (int i = 0; i < kRounds; ++i) {
        TEngineContextScope scope;
        togetherB[size_t(i)] = Build(b, "tb" + std::to_string(i));
      }
    });
    ta.join();
    tb.join();
    for (int i = 0; i < kRounds; ++i) {
      ExpectSame(aloneA, togetherA[size_t(i)], first + " round " + std::to_string(i));
      ExpectSame(aloneB, togetherB[size_t(i)], second + " round " + std::to_string(i));
    }
  }
}

// A report built on a thread of its own while the test's context holds a
// report of its own: neither sees the other's state.
TEST_F(ConcurrentBuild, ABuildOnAnotherThreadLeavesThisContextAsItWas) {
  TvrReport mine;
  Engine().CurReport = &mine;
  Engine().LoadErrorText = "kept";
  TOutput other;
  std::thread t([&] { other = Build(Sample("orders-by-customer"), "other"); });
  t.join();
  ASSERT_TRUE(other.Error.empty()) << other.Error;
  EXPECT_EQ(Engine().CurReport, &mine);
  EXPECT_EQ(Engine().LoadErrorText, "kept");
  Engine().CurReport = nullptr;
}
