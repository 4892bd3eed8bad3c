// What the design-time report host's tests share: the tests' main window
// (hosts/forms/tests/TestMainWindow.h: it answers the parameter prompts the
// way the designer's value dialog does, from a table of values a test
// fills), a real project made on disk with its connection list, the data
// module CustomerData, an SQLite database of orders behind the connection
// "default", the bridge itself, and the errors the main window was asked
// to show.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "designer/host/DesignLibrary.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/TOstraDataBase.h"
#include "designer/host/TOstraDataBaseList.h"
#include "designer/host/TOstraDesignReportImpl.h"
#include "designer/tests/DesignerTestStart.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TOstraXMLNode2.h"
#include "foundation/TProjectDocument.h"
#include "hosts/TOstraReportBase.h"
#include "hosts/forms/tests/TestMainWindow.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TParameters.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/TComponent.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/tests/ScopedEnvironment.h"
#include "platform/secret/TSecretStore.h"

namespace vr::testing {

// One call of the project's OnReportError, kept for the test to check. SetUp fills it by position
// from the four arguments, so the order of the fields must stay that of the callback.
struct TShownError {
  std::string Caption, Message, DetailTitle;
  // The callback's last argument as it came; the tests expect true for a source cycle, a failed
  // SQL text and a clicked report link.
  bool Flag;
};

// The fixture owns the window, data module, list and bridge, while the project and the window
// refer to them by raw pointer. SetUp therefore builds from the window outwards and TearDown
// undoes it backwards.
class DesignHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartDesignerTests(); }

  void SetUp() override {
    folder = temp_.emplace("/tmp/vessa-designhost-XXXXXX").Path();
    // Set before a connection is saved, so that the key file named by the variable lies in the
    // test's own folder.
    key_.emplace(kSecretKeyFileVariable, folder + "/user.key");
    RegisterProjectFunctionLibrary();

    window = std::make_unique<TTestMainWindow>();
    window->CreateProject(folder, "Demo", "Demo");
    customerData = std::make_unique<TDataModule>();
    customerData->SetName(kCustomerDataName);
    Project().CustomerData = customerData.get();
    Project().ShowErrorDialog = false;
    // Errors pile up in the order they come. A test that provokes several clears the vector
    // between them, since the checks count its entries.
    Project().OnReportError = [this](const AnsiString& c, const AnsiString& m, const AnsiString& d, bool f) {
      errors.push_back({c, m, d, f});
    };
    list = std::make_unique<TOstraDataBaseList>(&Project());
    list->FileName = Project().GetConnectionListFileName();
    list->OpenFile();
    window->ConnectionList = list.get();
    AddConnection("default", "Driver=SQLite3;Database=" + folder + "/orders.db");
    TOstraDataBase* db = list->FindDataBase(Variant(AnsiString("default")));
    ASSERT_NE(db, nullptr);
    db->Execute("CREATE TABLE orders (id INTEGER, region TEXT, amount REAL, item TEXT)");
    // The doubled quote stores O'Brien with one, a value that must be quoted again when it is put
    // into SQL. Text goes in as code page 936, so tests compare with Utf8ToCp936.
    db->Execute(Utf8ToCp936("INSERT INTO orders VALUES (1, 'north', 10.5, '茶叶'), (2, 'south', 20, 'rice'), "
                            "(3, 'O''Brien', 30, 'salt'), (4, 'north', 40, 'ink')"));
    // O'Brien has no row here, so joining on region drops order 3 and leaves north with 50.5 (10.5
    // + 40) and south with 20.
    db->Execute("CREATE TABLE regions (region TEXT, manager TEXT)");
    db->Execute("INSERT INTO regions VALUES ('north', 'Ann'), ('south', 'Bo')");

    bridge = std::make_unique<TOstraDesignReportImpl>(*window);
    // A test that points this at local options must set it back to null before they go out of
    // scope, as TearDown still uses the bridge.
    bridge->Globals = nullptr;
    window->Bridge = bridge.get();
    window->InitReportHost();
  }

  void TearDown() override {
    // A failed ASSERT in SetUp returns before the bridge is made, and gtest still calls TearDown.
    // The data sets go first, while their connections exist.
    if (bridge) bridge->FreeDataSets();
    Project().ReportHost = nullptr;
    bridge.reset();
    window->ConnectionList = nullptr;
    list.reset();
    Project().CustomerData = nullptr;
    customerData.reset();
    // Last of the objects, because Project() reaches the project through the window.
    window.reset();
    key_.reset();
    temp_.reset();
  }

  TReportsBase& Project() const { return window->Project(); }

  void AddConnection(const std::string& name, const std::string& connectionString) {
    TDataBaseXmlInfo info;
    info.DataBaseName = name;
    info.DisplayName = name;
    info.ConnectionStr = connectionString;
    list->SaveDataBaseInfo(info, false);
  }

  // A data source of the project; desc is the SQL text or the procedure
  // name, stored in Base64 as the designer stores it.
  TXmlDataSourceRecord AddSource(const std::string& name, uint8_t type, const std::string& desc,
                                 const std::string& parents = "", const std::string& db = "default",
                                 std::vector<TXmlDataParams> params = {}) {
    TXmlDataSourceRecord rec;
    InitDataSourceRecord(rec);
    rec.SourceName = name;
    rec.SourceInstanceName = name;
    rec.DisplayName = name;
    rec.Type = type;
    rec.SourceDesc = EncodeBase64(desc, 0);
    rec.ParentSourceName = parents;
    rec.UseDataBase = db;
    rec.DataParams = std::move(params);
    // The caller gets the record read back from the project, not the one filled in here.
    Project().AddDataSourceNode(rec);
    return Source(name);
  }
  // Reads the project anew at each call. Nothing tells the caller that a name was not found, so
  // pass one already added.
  TXmlDataSourceRecord Source(const std::string& name) const {
    TXmlDataSourceRecord rec;
    Project().ReadDataSourceByName(name, rec);
    return rec;
  }
  // The value is stored as text whatever the type; the type decides how it enters SQL. North as a
  // string becomes 'north', while 25 as kParamTypeAny stays bare, so "amount < @Limit" compares
  // numbers.
  void AddParam(const std::string& name, uint8_t type, const std::string& value) {
    TXmlParamInfo info;
    InitParamInfo(info);
    info.Name = name;
    info.DisplayName = name;
    info.Type = type;
    info.Value = Variant(AnsiString(value));
    Project().AddParamNode(info);
  }
  // The names in uses are not checked against the project's sources, so a test can list one that
  // does not exist.
  TOstraXMLNode2* AddReport(const std::string& name, uint8_t type, std::vector<AnsiString> uses,
                            std::vector<std::string> params = {}, std::vector<std::string> functions = {}) {
    TXmlReportInfo info;
    InitReportInfo(info);
    info.Name = name;
    info.DisplayName = name;
    info.Type = type;
    info.UseSources = std::move(uses);
    for (const auto& p : params) info.ReportParams.push_back({p});
    for (const auto& f : functions) info.ReportFunctions.push_back({f});
    return Project().XmlReportsRoot->AddNode(NewReportNode(info));
  }

  // Null when there is no such component, which is how tests check that a source was freed. The
  // raw data set is found under "OstraHidden__Real_" plus the source's name.
  TComponent* Component(const std::string& name) const { return customerData->FindComponent(name); }
  // The names of the data module's components, in order.
  std::vector<std::string> ComponentNames() const {
    std::vector<std::string> names;
    for (TComponent* c : customerData->ComponentList()) names.push_back(c->Name());
    return names;
  }
  // A column of an open data set, from its first record, as texts.
  static std::vector<std::string> Column(TDataSet& data, int field) {
    std::vector<std::string> values;
    // Rewinds first, so several columns can be read in turn from one data set; it is left at its
    // end. The field index counts from 0.
    for (data.First(); !data.Eof(); data.Next()) values.push_back(data.Fields(field)->AsString());
    return values;
  }

  std::string folder;
  std::unique_ptr<TTestMainWindow> window;
  std::unique_ptr<TDataModule> customerData;
  std::unique_ptr<TOstraDataBaseList> list;
  std::unique_ptr<TOstraDesignReportImpl> bridge;
  std::vector<TShownError> errors;

 private:
  // Members are destroyed in reverse order, which would take the folder and the variable away
  // before the window; TearDown resets them explicitly after it.
  std::optional<testing::TTempFolder> temp_;
  std::optional<testing::TScopedEnv> key_;
};

}  // namespace vr::testing
