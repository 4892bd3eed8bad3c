// A real print job through CUPS: a PDF queue (cups-pdf) is listed by the
// system printer device, and a two-page job comes out as a two-page PDF.
// Starts cupsd itself when none runs and stops what it started; skips only
// when CUPS or its PDF back end is not installed or cannot start.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/graphics/TPrinterDevice.h"

extern char** environ;

using namespace vr;
namespace fs = std::filesystem;

namespace {

constexpr const char* kQueue = "VessaTestPDF";
constexpr const char* kPpd = "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd";

int RunQuiet(const std::string& cmd) { return std::system(("timeout 20 " + cmd + " >/dev/null 2>&1").c_str()); }

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(("timeout 20 " + cmd + " 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool SchedulerRunning() { return Capture("lpstat -r").find("is running") != std::string::npos && Capture("lpstat -r").find("not") == std::string::npos; }

class CupsPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf"))
      GTEST_SKIP() << "CUPS or its PDF back end is not installed (scripts/install-deps installs them)";
    if (!SchedulerRunning()) {
      char arg0[] = "/usr/sbin/cupsd", arg1[] = "-f";
      char* argv[] = {arg0, arg1, nullptr};
      if (posix_spawn(&cupsd_, arg0, nullptr, nullptr, argv, environ) != 0) cupsd_ = 0;
      for (int i = 0; i < 100 && cupsd_ && !SchedulerRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!SchedulerRunning()) GTEST_SKIP() << "cupsd could not be started (not root?)";
    }
    if (Capture("lpstat -v").find(kQueue) == std::string::npos) {
      if (RunQuiet(std::string("lpadmin -p ") + kQueue + " -E -v cups-pdf:/ -m " + kPpd) != 0)
        GTEST_SKIP() << "the PDF queue could not be added";
      addedQueue_ = true;
    }
  }
  void TearDown() override {
    if (addedQueue_) RunQuiet(std::string("lpadmin -x ") + kQueue);
    if (cupsd_ > 0) {
      kill(cupsd_, SIGTERM);
      waitpid(cupsd_, nullptr, 0);
    }
  }
  pid_t cupsd_ = 0;
  bool addedQueue_ = false;
};

// The newest PDF that cups-pdf wrote whose name holds `title`.
fs::path FindOutput(const std::string& title) {
  for (const char* dir : std::initializer_list<const char*>{"/root/PDF", "/var/spool/cups-pdf", getenv("HOME")}) {
    if (!dir || !fs::exists(dir)) continue;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().extension() == ".pdf" && it->path().filename().string().find(title) != std::string::npos)
        return it->path();
    }
  }
  return {};
}

}  // namespace

TEST_F(CupsPrint, PdfQueueIsListedAndPrintsTwoPages) {
  std::unique_ptr<TPrinterDevice> dev = CreateSystemPrinterDevice();
  std::vector<AnsiString> names = dev->Printers();
  int index = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == kQueue) index = static_cast<int>(i);
  ASSERT_GE(index, 0) << "the CUPS queue is not listed";
  dev->SetPrinterIndex(index);
  TPrinterDeviceSettings s;
  ASSERT_TRUE(dev->ReadSettings(s));
  EXPECT_FALSE(dev->Papers().empty());
  TPrinterPageGeometry g = dev->PageGeometry();
  EXPECT_GT(g.DpiX, 0);
  EXPECT_GT(g.PhysicalWidth, g.PrintableWidth - 1);

  std::string title = "vessa-two-pages-" + std::to_string(getpid());
  std::unique_ptr<TPrintJob> job = dev->BeginDoc(title);
  ASSERT_TRUE(job);
  EXPECT_TRUE(dev->Printing());
  TCanvas& c = job->Canvas();
  c.Font.Size = 24;
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOut(g.DpiX, g.DpiY, "Page one");
  c.Rectangle(Bounds(g.DpiX, 2 * g.DpiY, g.DpiX * 2, g.DpiY));
  job->NewPage();
  c.TextOut(g.DpiX, g.DpiY, "Page two");
  ASSERT_TRUE(job->EndDoc());
  EXPECT_FALSE(dev->Printing());

  fs::path pdf;
  for (int i = 0; i < 300 && pdf.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pdf = FindOutput(title);
  }
  ASSERT_FALSE(pdf.empty()) << "cups-pdf wrote no file for the job";
  // Let cups-pdf finish writing before reading.
  std::string info;
  for (int i = 0; i < 50 && info.find("Pages:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    info = Capture("pdfinfo '" + pdf.string() + "'");
  }
  size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2) << info;
  std::error_code ec;
  fs::remove(pdf, ec);
}
