// What the connection list's tests share: a project document as host with
// its data module "CustomerData", a list file in a folder of the test's own,
// a secret key of the test's own (through the store's setting, restored
// afterwards), the report errors the host was asked to show, and the outside
// tools that read a list file (base64, a descrambler written here from the
// file's layout, xmllint).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/rtl/tests/ShellRun.h"
#include "platform/secret/TSecretStore.h"

namespace vr::testing {

class TListHost : public TProjectDocument {
 public:
  TProjectHostLink* GetReportHost() override { return nullptr; }
};

struct TReportedError {
  std::string Caption, Message, DetailTitle;
  bool Flag;
};

// Runs a shell command; its standard output, and its exit status in status.
inline std::string RunCommand(const std::string& command, int& status) {
  TShellRun run = ShellOutput(command);
  status = run.Status;
  return std::move(run.Out);
}

// The shell pipeline that turns a list file back into its XML text: base64
// decoding by the system's tool (after the line ends' CRs), then the scrambler's exclusive or with
// (length + 0x5A) mod 256, written here in Python from the file's layout.
inline std::string PlainXmlCommand(const std::string& file) {
  return "tr -d '\\r' < '" + file +
         "' | base64 -d | python3 -c 'import sys; b = sys.stdin.buffer.read(); k = (len(b) + 0x5A) % 256; "
         "sys.stdout.buffer.write(bytes(x ^ k for x in b))'";
}

class DataBaseListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.emplace("/tmp/vessa-dblist-XXXXXX").Path();
    key_.emplace(kSecretKeyFileVariable, folder_ + "/user.key");
    customerData_ = std::make_unique<TDataModule>();
    customerData_->SetName("CustomerData");
    host_.CustomerData = customerData_.get();
    host_.ShowErrorDialog = false;
    host_.OnReportError = [this](const AnsiString& c, const AnsiString& m, const AnsiString& d, bool f) {
      errors_.push_back({c, m, d, f});
    };
    list_ = std::make_unique<TOstraDataBaseList>(&host_);
    list_->FileName = ListFile();
  }
  void TearDown() override {
    list_.reset();
    customerData_.reset();
    key_.reset();
    temp_.reset();
  }

  std::string ListFile() const { return folder_ + "/Demo.localdb"; }
  // An SQLite database file of the test's own, made by the driver on connect.
  std::string SqliteString(const std::string& name) const {
    return "Driver=SQLite3;Database=" + folder_ + "/" + name + ".db";
  }
  static TDataBaseXmlInfo Info(const std::string& name, const std::string& connectionString = "",
                               const std::string& catalogs = "") {
    TDataBaseXmlInfo info;
    info.DataBaseName = name;
    info.DisplayName = name + " display";
    info.ConnectionStr = connectionString;
    info.CataLogNames = catalogs;
    return info;
  }
  // A list opened on a fresh file.
  void OpenNew() { list_->OpenFile(); }
  // Another list (as the next program run would have) loading the file.
  std::unique_ptr<TOstraDataBaseList> Reload() {
    auto other = std::make_unique<TOstraDataBaseList>(&host2_);
    host2_.CustomerData = customerData2_.get();
    other->FileName = ListFile();
    other->LoadDataBases();
    return other;
  }
  int ConnectionComponents() const {
    int n = 0;
    for (TComponent* c : customerData_->ComponentList()) n += dynamic_cast<TOstraDataBase*>(c) != nullptr;
    return n;
  }

  std::optional<testing::TTempFolder> temp_;
  std::optional<testing::TScopedEnv> key_;
  std::string folder_;
  TListHost host_, host2_;
  std::unique_ptr<TDataModule> customerData_;
  std::unique_ptr<TDataModule> customerData2_ = std::make_unique<TDataModule>();
  std::vector<TReportedError> errors_;
  std::unique_ptr<TOstraDataBaseList> list_;
};

}  // namespace vr::testing
