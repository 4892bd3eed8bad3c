// Bad input and wrong names as a user meets them, through the real programs:
// vessa-batch and the Java entry over packages the report server's page
// engine writes from the sample server project (damaged here), and vessa-run
// over the sample database and templates. Each failure says what and where,
// writes no output, and ends the program non-zero; what is good still runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/TZipArchive.h"
#include "server/TReportPackage.h"
#include "server/tests/SamplePackage.h"
#include "platform/rtl/tests/ShellRun.h"
#include "platform/rtl/tests/ScratchFolder.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(VESSA_BINARY_DIR) + "/samples/";

using TRun = vr::testing::TShellRun;
using vr::testing::Shell;
using vr::testing::FilesIn;

std::string Quoted(const std::string& s) { return vr::testing::ShellQuoted(s); }

TRun Program(const char* program, const std::vector<std::string>& args, const std::string& env = {}) {
  std::string line = env.empty() ? std::string() : env + " ";
  line += Quoted(program);
  for (const auto& a : args) line += " " + Quoted(a);
  return Shell(line);
}

// The sample project's package of both reports: OrdersByCustomer over the
// Orders packet (orders.xml), CityOrders over its own (cityorders.xml).
std::vector<TZipEntry> SamplePackage() { return testing_server::SampleServerPackage(); }

std::string& Entry(std::vector<TZipEntry>& entries, const char* name) {
  for (auto& e : entries)
    if (LowerCase(e.Name) == LowerCase(name)) return e.Data;
  throw std::runtime_error(std::string("no entry ") + name);
}

std::string Zip(const std::vector<TZipEntry>& entries) { return testing_server::ZipOfEntries(entries); }

class BadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vr::testing::MakeScratchFolder("bad-input");
    ASSERT_FALSE(dir_.empty());
    db_ = (dir_ / "sales.db").string();
    fs::copy_file(kSamples + "sales.db", db_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WritePackage(const std::vector<TZipEntry>& entries) {
    fs::create_directories(dir_ / "pkg");
    const std::string path = (dir_ / "pkg" / "sales.zip").string();
    WriteFileBytes(FromDiskPath(path), Zip(entries));
    return path;
  }
  TRun Batch(const std::string& package, const std::string& env = {}) { return Program(VESSA_BATCH, {package}, env); }
  TRun Java(const std::string& package) {
    const fs::path classes = dir_ / "classes";
    if (!fs::exists(classes)) {
      const TRun made = Shell("javac -d " + Quoted(classes.string()) + " " + Quoted(JAVA_SOURCE));
      EXPECT_EQ(made.Status, 0) << made.Out;
    }
    return Shell("java -Djava.library.path=" + Quoted(TOOL_LIBRARY_DIR) + " -cp " + Quoted(classes.string()) +
                 " com.Corvo.report.OstraReportTool " + Quoted(package));
  }
  std::string Connection() const { return "Driver=SQLite3;Database=" + db_; }

  fs::path dir_;
  std::string db_;
};

// ---- vessa-batch and the Java entry ----

// One bad value in one packet: the report over it fails naming the field and
// the row, the other report is prepared, and the exit is non-zero.
TEST_F(BadInput, ABadValueFailsItsReportOnlyAndNamesFieldAndRow) {
  auto entries = SamplePackage();
  std::string& orders = Entry(entries, "orders.xml");
  const size_t second = orders.find("<ROW id=\"", orders.find("<ROW id=\"") + 1);
  ASSERT_NE(second, std::string::npos);
  orders.replace(second, orders.find('"', second + 9) - second + 1, "<ROW id=\"abc\"");
  const std::string package = WritePackage(entries);
  const TRun r = Batch(package);
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("OrdersByCustomer: failed"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("row 2, field id: \"abc\" is no value of the type i4"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("orders.xml"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CityOrders: prepared"), std::string::npos) << r.Out;
  EXPECT_EQ(FilesIn(dir_ / "pkg"), (std::set<std::string>{"sales.zip", "CityOrders.lhp"}));

  fs::remove(dir_ / "pkg" / "CityOrders.lhp");
  const TRun j = Java(package);
  EXPECT_NE(j.Out.find("row 2, field id"), std::string::npos) << j.Out;
  EXPECT_NE(j.Out.find("OrdersByCustomer failed"), std::string::npos) << j.Out;
  EXPECT_EQ(FilesIn(dir_ / "pkg"), (std::set<std::string>{"sales.zip", "CityOrders.lhp"}));
}

// A packet that inflates beyond the budget is refused with the budget named;
// first under a budget the environment sets small, then under the default
// (a packet of a few hundred kilobytes in the zip that inflates past 256 MB).
TEST_F(BadInput, APacketBeyondTheBudgetIsRefused) {
  auto entries = SamplePackage();
  std::string& orders = Entry(entries, "orders.xml");
  const size_t rows = orders.find("<ROWDATA>") + 9;
  std::string padded = orders;
  padded.insert(rows, std::string(3u << 20, ' '));  // blanks between the tags
  std::swap(orders, padded);
  TRun r = Batch(WritePackage(entries), "VESSA_DATA_PACKET_MB=2");
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("more than the 2 MB a data packet may take"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("VESSA_DATA_PACKET_MB"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CityOrders: prepared"), std::string::npos) << r.Out;
  // Within the default the same packet reads.
  fs::remove(dir_ / "pkg" / "CityOrders.lhp");
  r = Batch(WritePackage(entries));
  EXPECT_EQ(r.Status, 0) << r.Out;

  orders = padded;
  orders.insert(rows, std::string((256u << 20) + 1, ' '));
  r = Batch(WritePackage(entries));
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("more than the 256 MB"), std::string::npos) << r.Out;
}

// vessa-run --view-package loads a package as the viewer does: a packet
// beyond the budget in bytes, or one whose rows would take more than it,
// ends the program non-zero with the budget named (it ended 0, and rows
// were refused only after the memory was spent, as "not a report package").
TEST_F(BadInput, ViewPackageRefusesAPacketBeyondTheBudget) {
  const std::string file = (dir_ / "sales.vrpkg").string();
  auto view = [&](const std::vector<TZipEntry>& entries, const std::string& env) {
    WriteFileBytes(FromDiskPath(file), PackageTextOfArchive(Zip(entries)));
    return Program(VESSA_RUN, {"--view-package", file}, env);
  };
  auto entries = SamplePackage();
  const TRun good = view(entries, "VESSA_DATA_PACKET_MB=2");
  EXPECT_EQ(good.Status, 0) << good.Out;
  std::string& orders = Entry(entries, "orders.xml");
  const std::string plain = orders;
  const size_t rows = orders.find("<ROWDATA>") + 9;
  orders.insert(rows, std::string(3u << 20, ' '));  // bytes beyond 2 MB
  TRun r = view(entries, "VESSA_DATA_PACKET_MB=2");
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("more than the 2 MB a data packet may take"), std::string::npos) << r.Out;
  // Under 2 MB of text, but rows that take more: the first row's text again
  // and again.
  orders = plain;
  const size_t first = orders.find("<ROW ", rows - 9), end = orders.find('>', first) + 1;
  const std::string row = orders.substr(first, end - first);
  std::string many;
  while (many.size() < (3u << 19)) many += row;
  orders.insert(first, many);
  ASSERT_LT(orders.size(), 2u << 20);
  r = view(entries, "VESSA_DATA_PACKET_MB=2");
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("its rows take more than the 2 MB a data packet may take"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("not a report package"), std::string::npos) << r.Out;
  // The batch tool says the same of it, and still prepares the other report.
  r = Batch(WritePackage(entries), "VESSA_DATA_PACKET_MB=2");
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("its rows take more than the 2 MB"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("CityOrders: prepared"), std::string::npos) << r.Out;
}

// A package that does not read says why: an archive that names one entry
// twice names it (it said "not a zip archive: File already exists"), and a
// text that is no base64 names the first byte that is none of its
// characters (it said "not a zip archive").
TEST_F(BadInput, APackageThatDoesNotReadSaysWhy) {
  auto entries = SamplePackage();
  // Two entries of one name: two names of one length, then the second made
  // the first in the archive's bytes (its headers and its directory).
  entries.insert(entries.begin(), {TZipEntry{"twin1.xml", "1"}, TZipEntry{"twin2.xml", "2"}});
  std::string twice = Zip(entries);
  for (size_t at = twice.find("twin2.xml"); at != std::string::npos; at = twice.find("twin2.xml", at))
    twice.replace(at, 9, "twin1.xml");
  const std::string text = PackageTextOfArchive(twice);
  // Two characters of the text replaced by two that are none of base64's
  // (which the reader skips): the bytes after them are no longer the archive's.
  std::string notBase64 = PackageTextOfArchive(Zip(SamplePackage()));
  notBase64.replace(100, 2, "*#");
  const struct {
    const char* What;
    std::string Text;
    const char* Said;
  } cases[] = {
      {"an entry twice", text, "the entry \"twin1.xml\" is there twice"},
      {"no base64", notBase64, "the text is no base64 (the byte 0x2A at offset 100 is none of its characters)"},
  };
  const std::string file = (dir_ / "bad.vrpkg").string();
  for (const auto& c : cases) {
    WriteFileBytes(FromDiskPath(file), c.Text);
    const TRun viewed = Program(VESSA_RUN, {"--view-package", file});
    EXPECT_EQ(viewed.Status, 1) << c.What << ": " << viewed.Out;
    EXPECT_NE(viewed.Out.find(c.Said), std::string::npos) << c.What << ": " << viewed.Out;
    const TRun batch = Batch(file);
    EXPECT_EQ(batch.Status, 1) << c.What << ": " << batch.Out;
    EXPECT_NE(batch.Out.find(c.Said), std::string::npos) << c.What << ": " << batch.Out;
    EXPECT_EQ(batch.Out.find("File already exists"), std::string::npos) << batch.Out;
  }
}

// A template that does not load fails its report, with the reason and no
// file (an older one is removed); the Java entry the same.
TEST_F(BadInput, ATemplateThatDoesNotLoadFailsItsReport) {
  for (const std::string& bytes : {std::string("\x15\x01 this is no template", 22), std::string()}) {
    auto entries = SamplePackage();
    Entry(entries, "OrdersByCustomer.lrf") = bytes;
    const std::string package = WritePackage(entries);
    WriteFileBytes(FromDiskPath((dir_ / "pkg" / "OrdersByCustomer.lhp").string()), "an old file");
    const TRun r = Batch(package);
    EXPECT_EQ(r.Status, 1) << r.Out;
    EXPECT_NE(r.Out.find("OrdersByCustomer: failed (the package's OrdersByCustomer.lrf does not load: "),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.find("OrdersByCustomer: prepared"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("CityOrders: prepared"), std::string::npos) << r.Out;
    EXPECT_EQ(FilesIn(dir_ / "pkg"), (std::set<std::string>{"sales.zip", "CityOrders.lhp"}));

    fs::remove(dir_ / "pkg" / "CityOrders.lhp");
    const TRun j = Java(package);
    EXPECT_NE(j.Out.find("OrdersByCustomer failed: the package's OrdersByCustomer.lrf does not load"),
              std::string::npos)
        << j.Out;
    EXPECT_EQ(FilesIn(dir_ / "pkg"), (std::set<std::string>{"sales.zip", "CityOrders.lhp"}));
    fs::remove_all(dir_ / "pkg");
  }
}

TEST_F(BadInput, AFolderGivenAsThePackageSaysSo) {
  fs::create_directories(dir_ / "folder.zip");
  const TRun r = Batch((dir_ / "folder.zip").string());
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("Is a directory"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("bad_alloc"), std::string::npos) << r.Out;
}

// A FIFO or a device where a file is expected is refused at once, with the
// reason, by every program that reads a named input (a FIFO would hold the
// reader until some writer came; `timeout` bounds each run to 30 s, so a
// wait fails the test instead of stopping it).
TEST_F(BadInput, AFifoOrADeviceGivenAsAnInputIsRefusedAtOnceWithTheReason) {
  const std::string fifo = (dir_ / "input.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string out = (dir_ / "out").string();
  const struct {
    const char* What;
    std::vector<std::string> Args;
    const char* Reason;
  } cases[] = {
      {"vessa-batch, a FIFO", {VESSA_BATCH, fifo}, "Is a FIFO (named pipe), not a file"},
      {"vessa-batch, /dev/zero", {VESSA_BATCH, "/dev/zero"}, "Is a character device, not a file"},
      {"vessa-run, a FIFO as the template", {VESSA_RUN, fifo, Connection(), out, "Lines=select 1"},
       "Is a FIFO (named pipe), not a file"},
      {"vessa-run --view-package, a FIFO", {VESSA_RUN, "--view-package", fifo}, "Is a FIFO (named pipe), not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    std::vector<std::string> args(c.Args.begin() + 1, c.Args.end());
    args.insert(args.begin(), {"30", c.Args[0]});
    const TRun r = Program("timeout", args);
    EXPECT_EQ(r.Status, 1) << r.Out;  // 124 when the run waited until killed
    EXPECT_NE(r.Out.find(c.Reason), std::string::npos) << r.Out;
    const std::string named = c.Args[1] == "/dev/zero" ? "/dev/zero" : fifo;
    EXPECT_NE(r.Out.find(named), std::string::npos) << "the input is named: " << r.Out;
  }
  EXPECT_FALSE(fs::exists(out));
}

// ---- vessa-run ----

// A query named Line for a template whose band names Lines: no report, no
// output folder, and a message naming the band, the data set and the query.
TEST_F(BadInput, ABandsDataSetTheRunLacksIsAnError) {
  const std::string out = (dir_ / "out").string();
  const TRun r = Program(VESSA_RUN, {kSamples + "reports/order-lines.lrf", Connection(), out,
                                     "Line=SELECT id, order_id, product, 1.5 AS amount FROM order_lines"});
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("names the data set Lines, which this run does not have (its queries: Line)"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("the band "), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(out));
}

// A database file that is not there is refused and never created; a query
// over a table that is not there names the query, never the run's own
// component names.
TEST_F(BadInput, AMissingDatabaseIsRefusedAndNoInternalNameIsShown) {
  const std::string missing = (dir_ / "nosuch.db").string();
  const std::string out = (dir_ / "out").string();
  TRun r = Program(VESSA_RUN, {kSamples + "reports/order-lines.lrf", "Driver=SQLite3;Database=" + missing, out,
                               "Lines=SELECT id, order_id, product, 1.5 AS amount FROM order_lines"});
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find(missing + " does not exist"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_FALSE(fs::exists(out));

  r = Program(VESSA_RUN, {kSamples + "reports/order-lines.lrf", Connection(), out,
                          "Lines=SELECT id, order_id, product, 1.5 AS amount FROM no_such_lines"});
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("query Lines: "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("no such table"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("OstraHidden"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(BadInput, AnUnknownReportOfAPackageIsAnError) {
  const std::string file = (dir_ / "package.txt").string();
  TRun r = Program(VESSA_RUN, {"--package", kSamples + "server/Sales.ldr", file, "OrdersByCustomer", "NoSuchReport"});
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("has no report NoSuchReport"), std::string::npos) << r.Out;
  EXPECT_FALSE(fs::exists(file));
  r = Program(VESSA_RUN, {"--package", kSamples + "server/Sales.ldr", file, "ordersbycustomer"});
  EXPECT_EQ(r.Status, 0) << r.Out;  // report names are matched without regard to case
  EXPECT_TRUE(fs::exists(file));
}

// Empty text and Nulls of a column of no declared type, in a numeric format
// and in the band's sums: the values show as nothing, the sums count them as
// 0, and the report is built.
TEST_F(BadInput, BlankAndUntypedNullAmountsBuildTheReport) {
  struct Case {
    const char* amount;
    const char* subtotal;  // of the first customer's orders
  } cases[] = {
      {"''", "Subtotal: 0.00"},
      {"NULL", "Subtotal: 0.00"},
      {"CASE WHEN o.id % 2 = 0 THEN '  ' ELSE 1.5 END", "Subtotal: "},
  };
  for (const Case& c : cases) {
    const std::string out = (dir_ / "out").string();
    const TRun r = Program(VESSA_RUN, {"--format", "txt", kSamples + "reports/orders-by-customer.lrf", Connection(),
                                       out,
                                       std::string("Orders=SELECT o.id, c.name AS customer, o.order_date, ") +
                                           c.amount +
                                           " AS amount FROM orders o JOIN customers c ON c.id = o.customer_id "
                                           "ORDER BY c.name, o.id"});
    ASSERT_EQ(r.Status, 0) << c.amount << ": " << r.Out;
    const std::string text = Cp936ToUtf8Lossy(ReadFileBytes(out + "/orders-by-customer.txt"));
    EXPECT_NE(text.find(c.subtotal), std::string::npos) << c.amount << ": " << text.substr(0, 2000);
    fs::remove_all(out);
  }
}

// Characters beyond the basic plane written in the SQL text come back in the
// report as they were written.
TEST_F(BadInput, FourByteCharactersInTheSqlTextReachTheReport) {
  const std::string out = (dir_ / "out").string();
  const TRun r = Program(VESSA_RUN, {"--format", "txt", kSamples + "reports/order-lines.lrf", Connection(), out,
                                     "Lines=SELECT id, order_id, '\xF0\x9F\x98\x80\xF0\xA0\x80\x80' || product AS "
                                     "product, 1.5 AS amount FROM order_lines ORDER BY id"});
  ASSERT_EQ(r.Status, 0) << r.Out;
  const std::string text = Cp936ToUtf8Lossy(ReadFileBytes(out + "/order-lines.txt"));
  EXPECT_NE(text.find("\xF0\x9F\x98\x80\xF0\xA0\x80\x80"), std::string::npos) << text.substr(0, 1000);
}

}  // namespace
