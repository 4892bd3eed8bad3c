// vessa-viewer on a package whose data does not load: a value its field
// cannot hold, or a data packet beyond the budget. The program says why on
// its error stream and ends non-zero, where it used to show an empty report
// (or take gigabytes) and end well.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/tests/SamplePackage.h"
#include "platform/rtl/tests/ScratchFolder.h"

namespace vr {
namespace {

namespace fs = std::filesystem;

// The sample project's package of OrdersByCustomer (over orders.xml), with
// `change` applied to the orders packet, as the viewer reads packages.
std::string PackageWithOrders(const std::function<void(std::string&)>& change) {
  std::vector<TZipEntry> entries = testing_server::SampleServerPackage({"OrdersByCustomer"}, {});
  TZipWriter w;
  bool changed = false;
  for (auto& e : entries) {
    if (LowerCase(e.Name) == "orders.xml") {
      change(e.Data);
      changed = true;
    }
    w.Add(e.Name, e.Data);
  }
  EXPECT_TRUE(changed);
  return PackageTextOfArchive(w.Bytes());
}

struct TRun {
  int Status = -1;
  std::string Err;
};

// The program on a package file, no display, nothing on its input; it gets
// a minute.
TRun View(const fs::path& dir, const std::string& packageText, const std::string& env = {}) {
  const fs::path file = dir / "sales.vrpkg";
  WriteFileBytes(FromDiskPath(file.string()), packageText);
  fs::create_directories(dir / "home");
  const std::string line = "HOME='" + (dir / "home").string() + "' XDG_CONFIG_HOME='" + (dir / "home").string() +
                           "' XDG_RUNTIME_DIR='" + (dir / "home").string() + "' QT_QPA_PLATFORM=offscreen " + env +
                           " timeout 60 '" VESSA_VIEWER_PROGRAM "' '" + file.string() + "' </dev/null >/dev/null 2>'" +
                           (dir / "err").string() + "'";
  TRun r;
  const int status = std::system(line.c_str());
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Err = ReadFileBytes(FromDiskPath((dir / "err").string()));
  return r;
}

class ViewerBadPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vr::testing::MakeScratchFolder("viewer-bad");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ViewerBadPackage, ABadValueIsNamedAndTheProgramEndsNonZero) {
  const std::string text = PackageWithOrders([](std::string& packet) {
    const size_t first = packet.find("<ROW id=\"");
    const size_t second = packet.find("<ROW id=\"", first + 1);
    ASSERT_NE(second, std::string::npos);
    packet.replace(second, packet.find('"', second + 9) - second + 1, "<ROW id=\"abc\"");
  });
  const TRun r = View(dir_, text);
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("orders.xml: Data packet: row 2, field id: \"abc\" is no value of the type i4"),
            std::string::npos)
      << r.Err;
}

TEST_F(ViewerBadPackage, APacketBeyondTheBudgetIsRefused) {
  const std::string text = PackageWithOrders([](std::string& packet) {
    packet.insert(packet.find("<ROWDATA>") + 9, std::string(2u << 20, ' '));
  });
  const TRun r = View(dir_, text, "VESSA_DATA_PACKET_MB=1");
  EXPECT_EQ(r.Status, 1) << r.Err;
  EXPECT_NE(r.Err.find("more than the 1 MB a data packet may take"), std::string::npos) << r.Err;
}

}  // namespace
}  // namespace vr
