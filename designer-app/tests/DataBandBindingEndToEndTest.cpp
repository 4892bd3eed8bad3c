// Binding bands to the project's data in the designer as the program has
// it: the report's data sets are the design host's (CustomerData holds each
// source N as the data set N and the engine data source vessa_N). The band
// editor of a bound band of the sample opens on that band's source and OK
// keeps it, so the preview still prints every row; the cross band's editor
// offers the same sources; the insert-fields command, given either entry of
// a source, lays out a band bound to it with the fields' labels and widths,
// and the preview prints a row per record there too.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <string>
#include <vector>

#include "designer-app/tests/DesignPageCase.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrGlobals.h"
#include "engine/tests/BuildTestSupport.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/rtl/Cp936.h"
#include "platform/ui/QtText.h"

using namespace vr;
using namespace vr::testing;

namespace {

constexpr int kNoDataSourceText = 55076;  // "[无]"
// The sample database's customers, one row each in CustomerTotals.
const char* const kCustomers[] = {"华兴贸易有限公司", "东方电子", "长江物流", "Northwind Traders", "蓝天科技",
                                  "Acme Supplies", "金龙食品", "Pacific Imports", "红星机械厂", "Blue Harbor Ltd",
                                  "新世纪文具", "Golden Gate Foods"};

class DataBandBinding : public DesignPageCase {
 protected:
  static QStringList Items(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
    return out;
  }
  static QStringList Items(const QComboBox& box) {
    QStringList out;
    for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
    return out;
  }
  // The texts (UTF-8) of the text objects the designer's preview prints.
  std::vector<std::string> Preview(QWidget& designer) {
    std::vector<std::string> printed;
    bool shown = false;
    WhenModal([](QWidget& w) { return dynamic_cast<TQtPreviewForm*>(&w) != nullptr; },
              [&](QWidget& w) {
                shown = true;
                if (TvrEMFPages* pages = dynamic_cast<TQtPreviewForm&>(w).Pages())
                  VisitPrintedObjects(*pages, [&](int, TvrView& v) {
                    if (dynamic_cast<TvrMemoView*>(&v)) printed.push_back(Cp936ToUtf8Lossy(PrintedText(v)));
                  });
                w.close();
              },
              "the preview");
    Press(Button(designer, "FileBtn4"));
    EXPECT_TRUE(shown) << "the preview came up";
    return printed;
  }
  static int Printed(const std::vector<std::string>& printed, const std::string& text) {
    return static_cast<int>(std::count(printed.begin(), printed.end(), text));
  }
  // The data set of the design host's data module by its name there.
  TDataSet* HostDataSet(const char* name) {
    TComponent* data = Form->Project().CustomerData;
    EXPECT_NE(data, nullptr);
    auto* ds = data ? dynamic_cast<TDataSet*>(data->FindComponent(name)) : nullptr;
    EXPECT_NE(ds, nullptr) << name;
    return ds;
  }
};

// The sample's bound data bands, each with the source it is bound to.
struct TBoundBand {
  const char* Report;
  const char* Source;
};
const TBoundBand kBoundBands[] = {
    {"OrdersByCustomer", "CustomerData.vessa_Orders"},
    {"CustomerAmounts", "CustomerData.vessa_CustomerTotals"},
};

TEST_F(DataBandBinding, TheBandEditorOpensOnTheBandsOwnSourceAndOkKeepsTheBandBound) {
  TfOstraReportProForm& w = OpenWithReport("OrdersByCustomer");
  for (const TBoundBand& c : kBoundBands) {
    SCOPED_TRACE(c.Report);
    SelectReport(c.Report);
    QWidget* designer = OpenDesignPage(w);
    ASSERT_TRUE(designer);
    const std::vector<TvrBandView*> data = Bands(Page(), btMasterData);
    ASSERT_EQ(data.size(), 1u);
    TvrBandView& band = *data.front();
    ASSERT_EQ(band.FormatText, c.Source) << "the sample's band is bound";
    Choose(band.Name);

    QStringList offered;
    int chosen = -1;
    WhenNamed("TvrBandEditorForm", [&](QWidget& d) {
      auto* list = d.findChild<QListWidget*>("LB1");
      ASSERT_NE(list, nullptr);
      offered = Items(*list);
      chosen = list->currentRow();
      Shot(d, std::string("band-editor-") + c.Report);
      d.findChild<QPushButton*>("Button1")->click();
    });
    EditSelection(*designer);
    ASSERT_GE(offered.size(), 3) << "none, virtual, and the report's sources";
    EXPECT_EQ(offered[0], ToQString(LoadLocaleStr(kNoDataSourceText)));
    EXPECT_TRUE(offered.contains(QString::fromUtf8(c.Source))) << offered.join(", ").toStdString();
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(offered.value(chosen).toStdString(), c.Source) << "the band's own source is preselected";
    EXPECT_EQ(band.FormatText, c.Source) << "OK unchanged keeps the band bound";

    // The engine still takes the template and prints every row.
    const auto printed = Preview(*designer);
    for (const char* customer : kCustomers) EXPECT_GE(Printed(printed, customer), 1) << customer;
    CloseDesigner(w, c.Report == std::string("OrdersByCustomer") ? "CustomerAmounts" : "OrdersByCustomer");
  }
}

// What is chosen in the band editor is what the band is bound to: a
// record count for the virtual source, "[无]" for none, a source by its
// name.
TEST_F(DataBandBinding, AChoiceInTheBandEditorIsWhatTheBandIsBoundTo) {
  struct TChoice {
    const char* Entry;
    const char* Count;
    const char* Bound;
  } const choices[] = {
      {"虚拟数据集", "5", "5"},
      {"[无]", "", "[无]"},
      {"CustomerData.vessa_CustomerTotals", "", "CustomerData.vessa_CustomerTotals"},
  };
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  TvrBandView& band = *Bands(Page(), btMasterData).at(0);
  for (const TChoice& c : choices) {
    SCOPED_TRACE(c.Entry);
    Choose(band.Name);
    WhenNamed("TvrBandEditorForm", [&](QWidget& d) {
      auto* list = d.findChild<QListWidget*>("LB1");
      const auto found = list->findItems(QString::fromUtf8(c.Entry), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      list->setCurrentItem(found.first());
      if (*c.Count) d.findChild<QLineEdit*>("Edit1")->setText(c.Count);
      d.findChild<QPushButton*>("Button1")->click();
    });
    EditSelection(*designer);
    EXPECT_EQ(band.FormatText, Utf8ToCp936(c.Bound));
  }
}

// A cross band's editor offers the same sources for each band it meets, and
// opens on what it wrote.
TEST_F(DataBandBinding, TheCrossBandEditorOffersTheReportsSourcesAndOpensOnItsChoice) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  const AnsiString master = Bands(Page(), btMasterData).at(0)->Name;
  const QString crossData = ToQString(LoadLocaleStr(kBandNamesText + btCrossDataBand));
  QStringList offered;
  // The band chooser with the cross data band; the cross band's editor
  // opens right after the insertion: the totals for the master band.
  WhenNamed("TvrBandTypesForm", [&](QWidget& chooser) {
    for (QRadioButton* r : chooser.findChildren<QRadioButton*>())
      if (r->text() == crossData) r->click();
    WhenNamed("TvrVBandEditorForm", [&](QWidget& d) {
      auto* sources = d.findChild<QComboBox*>("CB1");
      ASSERT_NE(sources, nullptr);
      offered = Items(*sources);
      sources->setCurrentIndex(sources->findText("CustomerData.vessa_CustomerTotals"));
      d.findChild<QPushButton*>("Button1")->click();
    });
    qobject_cast<QDialog*>(&chooser)->accept();
  });
  Press(Button(*designer, "OB3"));
  Click(Surface(*designer), QPoint(600, 400));
  const std::vector<TvrBandView*> cross = Bands(Page(), btCrossDataBand);
  ASSERT_EQ(cross.size(), 1u) << "the cross band was inserted";
  EXPECT_TRUE(offered.contains("CustomerData.vessa_CustomerTotals")) << offered.join(", ").toStdString();
  EXPECT_EQ(cross[0]->FormatText, master + "=CustomerData.vessa_CustomerTotals;");

  QString shown;
  Choose(cross[0]->Name);
  WhenNamed("TvrVBandEditorForm", [&](QWidget& d) {
    shown = d.findChild<QComboBox*>("CB1")->currentText();
    d.findChild<QPushButton*>("Button2")->click();
  });
  EditSelection(*designer);
  EXPECT_EQ(shown, "CustomerData.vessa_CustomerTotals") << "the band's choice is preselected";
}

// The insert-fields command over either entry of the customers' totals:
// the data set itself or the engine data source over it.
struct TInsertCase {
  const char* Entry;
  bool Horizontal, Headers;
};
const TInsertCase kInsertCases[] = {
    {"CustomerData.vessa_CustomerTotals", true, true},
    {"CustomerData.CustomerTotals", true, true},
    {"CustomerData.vessa_CustomerTotals", false, false},
    {"CustomerData.CustomerTotals", false, false},
};

TEST_F(DataBandBinding, InsertFieldsOverEitherEntryBindsTheBandAndTakesTheFieldsLabelsAndWidths) {
  TfOstraReportProForm& w = OpenWithReport("CustomerAmounts");
  QWidget* designer = OpenDesignPage(w);
  ASSERT_TRUE(designer);
  TDataSet* totals = HostDataSet("CustomerTotals");
  ASSERT_TRUE(totals && totals->Active()) << "the design host opened the report's data set";
  auto* tools = designer->findChild<QMenu*>("MastMenu");
  ASSERT_TRUE(tools && !tools->actions().isEmpty());
  const char* const fields[] = {"name", "amount"};
  for (const TInsertCase& c : kInsertCases) {
    SCOPED_TRACE(std::string(c.Entry) + (c.Headers ? " with headers" : " without headers"));
    // A page of its own, through the page options dialog.
    WhenNamed("TvrPgoptForm", [](QWidget& d) { qobject_cast<QDialog*>(&d)->accept(); });
    Press(Button(*designer, "PgB1"));
    TvrPage& page = Page();
    ASSERT_EQ(page.ObjectList.Count(), 0) << "a new page";

    QStringList entries;
    WhenNamed("vrInsertFieldsForm", [&](QWidget& d) {
      auto* sets = d.findChild<QComboBox*>("DatasetCB");
      entries = Items(*sets);
      const int at = sets->findText(c.Entry);
      ASSERT_GE(at, 0) << entries.join(", ").toStdString();
      sets->setCurrentIndex(at);
      auto* list = d.findChild<QListWidget*>("FieldsL");
      for (const char* f : fields) {
        const auto found = list->findItems(f, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << f;
        found.first()->setSelected(true);
      }
      d.findChild<QRadioButton*>(c.Horizontal ? "HorzRB" : "VertRB")->setChecked(true);
      d.findChild<QCheckBox*>("HeaderCB")->setChecked(c.Headers);
      d.findChild<QCheckBox*>("BandCB")->setChecked(true);
      qobject_cast<QDialog*>(&d)->accept();
    });
    tools->actions().first()->trigger();
    EXPECT_TRUE(entries.contains("CustomerData.CustomerTotals") && entries.contains("CustomerData.vessa_CustomerTotals"))
        << entries.join(", ").toStdString();

    const std::vector<TvrBandView*> data = Bands(page, btMasterData);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]->FormatText, "CustomerData.vessa_CustomerTotals") << "the data band is bound";
    EXPECT_EQ(Bands(page, btPageHeader).size(), c.Headers ? 1u : 0u);
    for (const char* f : fields) {
      TField* field = totals->FindField(f);
      ASSERT_NE(field, nullptr) << f;
      const AnsiString reference = AnsiString("[") + c.Entry + ".\"" + f + "\"]";
      TvrMemoView* value = nullptr;
      TvrMemoView* label = nullptr;
      for (int i = 0; i < page.ObjectList.Count(); ++i)
        if (auto* m = dynamic_cast<TvrMemoView*>(page.ObjectList[i])) {
          if (m->Memo.Text().rfind(reference, 0) == 0) value = m;
          else if (m->Memo.Text().rfind(field->DisplayLabel(), 0) == 0) label = m;
        }
      ASSERT_NE(value, nullptr) << reference;
      EXPECT_EQ(label != nullptr, c.Headers) << "a header shows the field's display label";
      int width = field->DisplayWidth();
      if (width <= 0 || width >= 256) width = 6;
      const int expected = MeasureMemoText(value->Font, "=", 0) * width / 4 * 4;
      EXPECT_EQ(value->GetWidth(), expected) << f << ": its display width of " << field->DisplayWidth();
    }
  }

  // Every inserted band prints a row per customer, as the sample's own
  // page does.
  const auto printed = Preview(*designer);
  for (const char* customer : kCustomers)
    EXPECT_EQ(Printed(printed, customer), 1 + static_cast<int>(std::size(kInsertCases))) << customer;
}

}  // namespace
