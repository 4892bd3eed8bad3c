// The sample project as it is built, in the real main window over the
// design host's own data module: it opens with the connection of the list
// it ships, each of its reports previews with rows, and a report designed
// and closed with no edit, then the project saved, leaves every template's
// bytes as they were; a save in the designer with nothing changed writes
// the template back as it was read, bar the time of the save.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "designer-app/tests/CommandsCase.h"
#include "engine/TvrReport.h"
#include "foundation/TOstraDataBase.h"
#include "foundation/TOstraXMLParser2.h"
#include "foundation/TProjectDocument.h"
#include "output/TvrTextExport.h"
#include "output/forms/TQtPreviewForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/Cp936.h"

using namespace vr;
using namespace vr::testing;

namespace {

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsDesigner(QWidget& w) { return w.findChild<QMenu*>("FileMenu") && w.findChild<QWidget*>("PgB3"); }

template <class T>
T* Named(QWidget& parent, const char* name) {
  for (T* c : parent.findChildren<T*>(name))
    if (c->window() == &parent) return c;
  return parent.findChild<T*>(name);
}

struct TSampleReport {
  const char* Name;
  bool Designed;           // a page of its own (else an automatic table)
  int Parameters;          // parameter dialogs its preview asks
  const char* RowsUtf8[2]; // customers of the sample database its preview lists
  const char* AbsentUtf8;  // one it leaves out
};

const TSampleReport kSampleReports[] = {
    {"OrdersByCustomer", true, 0, {"华兴贸易有限公司", "Golden Gate Foods"}, ""},
    // The parameter's value as the project gives it: 北京.
    {"CityOrders", false, 1, {"华兴贸易有限公司", "红星机械厂"}, "东方电子"},
    {"CustomerAmounts", true, 0, {"Northwind Traders", "红星机械厂"}, ""},
};

class SampleProject : public CommandsCase {
 protected:
  // The report previewed from the report list, its parameters answered
  // with the values the dialog shows; the text of its pages.
  std::string PreviewText(const char* report, int parameters, int& pages) {
    SelectReport(report);
    TParamValueAnswers answers;
    std::string text;
    pages = 0;
    TfOstraReportProForm& w = *Form;
    WhenModal([](QWidget& m) { return dynamic_cast<TQtPreviewForm*>(&m) != nullptr; },
              [&](QWidget& m) {
                auto& preview = static_cast<TQtPreviewForm&>(m);
                pages = preview.PageCount();
                m.resize(900, 640);
                Shot(m, std::string("sample-preview-") + report);
                TvrReport* shown = preview.Report();
                ASSERT_NE(shown, nullptr);
                preview.ReturnPages();
                const fs::path file = fs::path(Work()) / (std::string(report) + ".txt");
                TvrTextExport plain;
                plain.ShowDialog = false;
                AnsiString name = file.string();
                EXPECT_TRUE(shown->ExportTo(plain, name));
                text = Cp936ToUtf8(Bytes(file));
                m.close();
              },
              "the preview");
    w.ViewReportActionExecute();
    EXPECT_EQ(answers.Count, parameters) << report << ": the parameter dialogs asked";
    return text;
  }
  std::map<std::string, std::string> Templates() const {
    std::map<std::string, std::string> t;
    for (const auto& e : fs::directory_iterator(Folder / "reports"))
      if (e.is_regular_file()) t[e.path().filename().string()] = Bytes(e.path());
    return t;
  }
};

}  // namespace

TEST_F(SampleProject, OpensWithItsOwnConnectionAndEachReportPreviewsWithRows) {
  LinkDataBase = true;  // the connections opened with the project, as the program's default setting asks
  TfOstraReportProForm& w = OpenSample();
  w.resize(900, 560);
  w.show();
  TOstraDataBase* c = List().FindDataBase(Variant(AnsiString(kDefaultDataBaseName)));
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Connected()) << "the shipped connection does not connect";
  EXPECT_EQ(c->ConnectionString().rfind("Driver=SQLite3;Database=", 0), 0u) << c->ConnectionString();
  EXPECT_EQ(Cp936ToUtf8(w.Project().XmlParser->GetAttribute("DisplayName")), "销售示例");
  // Its texts declared as what they are, as in the projects the designer
  // writes (another XML reader decodes them by that name).
  for (const fs::path& file : {Folder / "Sales.ldr", Folder / "Sales.localdb"}) {
    TOstraXMLParser2 doc;
    doc.LoadFromFile(file.string(), true);
    EXPECT_EQ(doc.Declaration->GetAttribute("encoding"), LoadLocaleStr(kProjectEncodingText)) << file;
  }
  for (const TSampleReport& r : kSampleReports) {
    SCOPED_TRACE(r.Name);
    int pages = 0;
    const std::string text = PreviewText(r.Name, r.Parameters, pages);
    EXPECT_GE(pages, 1);
    for (const char* row : r.RowsUtf8) EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    if (*r.AbsentUtf8) EXPECT_EQ(text.find(r.AbsentUtf8), std::string::npos) << r.AbsentUtf8 << "\n" << text.substr(0, 3000);
  }
  EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Message.c_str());
}

TEST_F(SampleProject, DesignedWithNoEditAndSavedEveryTemplateKeepsItsBytes) {
  TfOstraReportProForm& w = OpenSample();
  const auto before = Templates();
  ASSERT_EQ(before.size(), 2u);
  for (const TSampleReport& r : kSampleReports) {
    if (!r.Designed) continue;
    SCOPED_TRACE(r.Name);
    SelectReport(r.Name);
    bool designed = false;
    WhenModal(IsDesigner,
              [&](QWidget& d) {
                designed = true;
                auto* save = Named<TvrSpeedButton>(d, "FileBtn3");
                ASSERT_NE(save, nullptr);
                EXPECT_FALSE(save->isEnabled()) << "opened, it counts as changed";
                Named<TvrSpeedButton>(d, "ExitB")->Click();
              },
              "the designer");
    w.DesignReportActionExecute();
    EXPECT_TRUE(designed);
    EXPECT_TRUE(Ui->Asked.empty()) << "a question on closing with no edit";
  }
  ASSERT_TRUE(w.WriteProjectHeader());
  EXPECT_EQ(Templates(), before);
}

// The report options confirmed as they were shown change nothing but
// count as an edit: the save writes the template the designer holds,
// which is the one it read (the page's bands first, across the page, each
// object with an id of its own), bar the time of the save at its end.
TEST_F(SampleProject, SavedFromTheDesignerWithNothingChangedATemplateIsWrittenAsItWasRead) {
  TfOstraReportProForm& w = OpenSample();
  const auto before = Templates();
  for (const TSampleReport& r : kSampleReports) {
    if (!r.Designed) continue;
    SCOPED_TRACE(r.Name);
    SelectReport(r.Name);
    WhenModal(IsDesigner,
              [&](QWidget& d) {
                WhenNamed("TvrDocOptForm",
                          [](QWidget& o) { Child<QAbstractButton>(o, "Button1")->click(); });
                auto* options = d.findChild<QAction*>("N8");
                ASSERT_NE(options, nullptr);
                options->trigger();
                auto* save = Named<TvrSpeedButton>(d, "FileBtn3");
                ASSERT_TRUE(save->isEnabled());
                save->Click();
                EXPECT_FALSE(save->isEnabled()) << "not saved";
                Named<TvrSpeedButton>(d, "ExitB")->Click();
              },
              "the designer");
    w.DesignReportActionExecute();
    const std::string file = std::string(r.Name) + ".lrf";
    const std::string after = Bytes(Folder / "reports" / file);
    const std::string& was = before.at(file);
    ASSERT_EQ(after.size(), was.size());
    // The last eight bytes are the time of the save.
    const size_t end = after.size() - 8;
    const size_t differs = std::mismatch(after.begin(), after.begin() + end, was.begin()).first - after.begin();
    EXPECT_EQ(differs, end) << "the template written differs from the one read at byte " << differs;
    EXPECT_NE(after.substr(end), was.substr(end)) << "the time of the save";
  }
}
