// The fields a template names that the run's data sets lack, through the
// main job over a real SQLite database: refused before anything is built,
// naming the object, the field and the fields the data set has, the old
// outputs kept; and what only looks like a field is no reason to refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/TvrBandView.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/tests/ShellRun.h"
#include "samples/SampleObjects.h"
#include "tool/tests/TemplateRunSupport.h"

using namespace vr;
namespace fs = std::filesystem;

namespace {

const std::string kSamples = std::string(VESSA_BINARY_DIR) + "/samples/";

using vr::testing::TShellRun;

using vr::testing::RunMainJob;

// The NAME=SELECT lines beside a sample template.
std::vector<std::string> SampleQueries(const std::string& name) {
  std::ifstream in(kSamples + "reports/" + name + ".queries");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

class TemplateFields : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = vr::testing::StartRunFolder("template-fields");
    ASSERT_FALSE(dir_.empty());
    db_ = dir_ + "/fields.db";
    ASSERT_EQ(vr::testing::ExecuteSql(db_,
                                      "CREATE TABLE a (id INTEGER, amount REAL, made TEXT);"
                                      "INSERT INTO a VALUES (1, 1.5, '2026-01-02'), (2, 2.5, '2026-02-03');"),
              "");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Connection() const { return "Driver=SQLite3;Database=" + db_; }

  // A page of one master band over A holding the text Amount1 ("[A."id"]
  // ..."); `change` adds to it what the case needs.
  TShellRun Run(const std::function<void(TvrReport&, TvrPage&, TvrMemoView&)>& change) {
    TvrReport r(nullptr);
    TvrPage& p = r.Pages.Add();
    samples::Band(p, btMasterData, 40, 22, "A");
    TvrMemoView* text = samples::Text(p, 0, 40, 600, 20, "L|[A.\"id\"]|[A.\"amount\" #N#0.00]");
    text->Name = "Amount1";
    change(r, p, *text);
    const std::string file = dir_ + "/fields.lrf";
    r.SaveToFile(FromDiskPath(file));
    return RunMainJob({"--format", "txt", file, Connection(), dir_ + "/out", "A=SELECT id, amount, made FROM a"});
  }

  std::string dir_, db_;
};

// A sample template over a query that calls its amount by another name:
// refused naming the text, the field and the query's fields, with the
// outputs of the run before left as they were.
TEST_F(TemplateFields, AFieldTheQueryLacksIsRefusedAndTheOldOutputsKept) {
  const std::string out = dir_ + "/out";
  const std::string tmpl = kSamples + "reports/orders-by-customer.lrf";
  std::vector<std::string> args = {"--format", "txt,pdf", tmpl, "Driver=SQLite3;Database=" + kSamples + "sales.db",
                                   out};
  std::vector<std::string> queries = SampleQueries("orders-by-customer");
  ASSERT_FALSE(queries.empty());
  std::vector<std::string> good = args;
  good.insert(good.end(), queries.begin(), queries.end());
  TShellRun r = RunMainJob(good);
  ASSERT_EQ(r.Status, 0) << r.Out;
  const std::string oldText = ReadFileBytes(FromDiskPath(out + "/orders-by-customer.txt"));
  const std::string oldPdf = ReadFileBytes(FromDiskPath(out + "/orders-by-customer.pdf"));

  ASSERT_EQ(queries[0].rfind("Orders=", 0), 0u) << queries[0];
  const size_t at = queries[0].find(" AS amount");
  ASSERT_NE(at, std::string::npos) << queries[0];
  queries[0].replace(at, 10, " AS total");
  std::vector<std::string> bad = args;
  bad.insert(bad.end(), queries.begin(), queries.end());
  r = RunMainJob(bad);
  EXPECT_EQ(r.Status, 1) << r.Out;
  EXPECT_NE(r.Out.find("/orders-by-customer.lrf names the field amount of the data set Orders, which it does not "
                       "have (its fields: id, customer, order_date, total)"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("vessa-run: the object "), std::string::npos) << r.Out;
  EXPECT_EQ(ReadFileBytes(FromDiskPath(out + "/orders-by-customer.txt")), oldText);
  EXPECT_EQ(ReadFileBytes(FromDiskPath(out + "/orders-by-customer.pdf")), oldPdf);
}

// Every place of a template that names a field: a text (inside an
// aggregate too), a highlight condition, a group's condition, a script
// and a dictionary variable.
TEST_F(TemplateFields, EachPlaceThatNamesAFieldIsChecked) {
  const std::string file = dir_ + "/fields.lrf";
  const struct {
    const char* What;
    std::function<void(TvrReport&, TvrPage&, TvrMemoView&)> Change;
    std::string Said;
  } cases[] = {
      {"a text", [](TvrReport&, TvrPage&, TvrMemoView& m) { m.Memo.SetText("[A.\"price\"]"); },
       "the object Amount1 of " + file + " names the field price of the data set A"},
      {"an aggregate",
       [](TvrReport&, TvrPage& p, TvrMemoView&) {
         samples::Band(p, btReportSummary, 80, 22);
         samples::Text(p, 0, 80, 600, 20, "S|[SUM([A.\"price\"])]")->Name = "Total1";
       },
       "the object Total1 of " + file + " names the field price of the data set A"},
      {"a highlight", [](TvrReport&, TvrPage&, TvrMemoView& m) { m.HighlightStr = "[A.\"cost\"] > 2"; },
       "the object Amount1 of " + file + " names the field cost of the data set A"},
      {"a group's condition",
       [](TvrReport&, TvrPage& p, TvrMemoView&) { samples::Band(p, btGroupHeader, 10, 22, "[A.\"kind\"]")->Name = "Group1"; },
       "the object Group1 of " + file + " names the field kind of the data set A"},
      {"a script", [](TvrReport&, TvrPage&, TvrMemoView& m) { m.Script.Add("if [A.\"price\"] > 2 then Amount1.Visible := False"); },
       "the object Amount1 of " + file + " names the field price of the data set A"},
      {"a dictionary variable",
       [](TvrReport& r, TvrPage&, TvrMemoView&) { r.Dictionary.Variables.SetVariable(" Sums", Variant(""));
         r.Dictionary.Variables.SetVariable("Net", Variant("A.\"net\" * 2")); },
       "the dictionary variable Net of " + file + " names the field net of the data set A"},
  };
  for (const auto& c : cases) {
    const TShellRun r = Run(c.Change);
    EXPECT_EQ(r.Status, 1) << c.What << ": " << r.Out;
    EXPECT_NE(r.Out.find(c.Said + ", which it does not have (its fields: id, amount, made)"), std::string::npos)
        << c.What << ": " << r.Out;
    EXPECT_FALSE(fs::exists(dir_ + "/out")) << c.What;
  }
}

// Formats, dates, quoted text, object properties in a script and the
// fields that are there are no missing field: the report is built.
TEST_F(TemplateFields, WhatOnlyLooksLikeAFieldIsNotRefused) {
  const TShellRun r = Run([](TvrReport& r, TvrPage& p, TvrMemoView& m) {
    m.Memo.SetText("L|[A.\"id\"]|[A.\"amount\" #N#0.00]|[A.made]|['A.\"nothing\"']|[FORMATDATETIME('dd.mm.yyyy', DATE)]");
    m.HighlightStr = "[A.\"amount\"] > 2";
    m.Script.Add("if [A.\"amount\"] > 100 then Amount1.Visible := False");
    r.Dictionary.Variables.SetVariable(" Sums", Variant(""));
    r.Dictionary.Variables.SetVariable("Twice", Variant("[A.\"amount\"] * 2"));
    samples::Band(p, btReportSummary, 80, 22);
    samples::Text(p, 0, 80, 600, 20, "S|[SUM([A.\"amount\"]) #N#0.00]|[Twice]");
  });
  EXPECT_EQ(r.Status, 0) << r.Out;
  const std::string text = ReadFileBytes(FromDiskPath(dir_ + "/out/fields.txt"));
  EXPECT_NE(text.find("L|2|2.50|2026-02-03"), std::string::npos) << text;
  EXPECT_NE(text.find("S|4.00|5"), std::string::npos) << text;
}

}  // namespace
