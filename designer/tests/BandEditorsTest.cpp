// The band dialogs: the band type chooser, the data band's source editor,
// the group condition editor and the cross band's source editor, on real
// bands of a real report whose data sources are real components.
#include <QComboBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "designer/dialogs/ObjectEditorDialogs.h"
#include "designer/dialogs/TvrBandEditorForm.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "designer/dialogs/TvrGroupEditorForm.h"
#include "designer/dialogs/TvrVBandEditorForm.h"
#include "designer/tests/DesignerTestStart.h"
#include "engine/Registries.h"
#include "engine/TvrBandView.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrSubReportView.h"
#include "output/forms/TvrComboEdit.h"
#include "output/forms/TvrSpeedButton.h"
#include "platform/rtl/ModalResult.h"
#include "platform/ui/QtText.h"

namespace vr::testing {
namespace {

// Gives each test a new page, made the engine's current one, and two data sources. In the source
// lists these take rows 2 and 3, after the entries for no source and the virtual source, and the
// row numbers in the tests rest on that order.
class BandEditors : public TDesignerFormsTest {
 protected:
  void SetUp() override {
    TDesignerFormsTest::SetUp();
    page = &report->Pages.Add();
    Engine().CurPage = page;
    auto* sales = new TvrDBDataSet(&root);
    sales->SetName("SalesSource");
    auto* stock = new TvrDBDataSet(&root);
    stock->SetName("StockSource");
  }
  // Makes a named band of the given type and hands it to the page. The page owns it from then on;
  // the returned pointer is only for use within the test.
  TvrBandView* Band(const AnsiString& name, int type) {
    auto v = CreateViewByType(gtBand, "");
    auto* b = static_cast<TvrBandView*>(v.get());
    b->SetPropertyValue("Name", Variant(name));
    b->SetBandType(type);
    return static_cast<TvrBandView*>(page->AddObject(std::move(v)));
  }
  TvrPage* page = nullptr;
};

// A positive number selects the virtual source and fills in its count. "0", an empty text and the
// "none" entry all select row 0 and leave the count at 1, as does a named source.
TEST_F(BandEditors, DataBandSourceIsReadFromItsText) {
  struct TCase {
    const char* DataSet;
    int Row;
    const char* Count;
  } cases[] = {{"5", kSourceVirtual, "5"},
               {"0", kSourceNone, "1"},
               {"", kSourceNone, "1"},
               {"[无]", kSourceNone, "1"},
               {"StockSource", 3, "1"}};
  TvrBandView* band = Band("MasterData1", btMasterData);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.DataSet);
    // Band texts are held in code page 936 while this source is UTF-8, so the Chinese entry has to
    // be converted before it can match.
    band->FormatText = Utf8ToCp936(c.DataSet);
    TvrBandEditorForm form;
    // Starts at a value no case expects, so the test fails if the dialog never appears.
    int row = -1;
    QString count;
    bool countEnabled = false;
    QStringList rows;
    // Set up before ShowEditor, which does not return until the dialog closes. The values are
    // copied out while the dialog is open and compared afterwards.
    WhenShown<TvrBandEditorForm>([&](TvrBandEditorForm& f) {
      row = f.LB1->currentRow();
      count = f.Edit1->text();
      countEnabled = f.Edit1->isEnabled();
      rows = Items(f.LB1);
      f.reject();
    });
    EXPECT_EQ(form.ShowEditor(band), mrCancel);
    EXPECT_EQ(row, c.Row);
    EXPECT_EQ(count, QString(c.Count));
    EXPECT_EQ(countEnabled, c.Row == kSourceVirtual);
    EXPECT_EQ(rows, QStringList({QString::fromUtf8("[无]"), QString::fromUtf8("虚拟数据集"), "SalesSource", "StockSource"}));
    EXPECT_EQ(band->FormatText, Utf8ToCp936(c.DataSet)) << "Cancel changes nothing";
  }
  // Checked after the loop, so it covers all five cancelled dialogs: none may record an undo step.
  EXPECT_EQ(designer.Count("before"), 0);
}

// Each case starts from "StockSource", so the expected text can only come from OK. Choosing no
// source writes the list's "none" entry and not an empty text.
TEST_F(BandEditors, DataBandSourceIsWrittenOnOk) {
  struct TCase {
    const char* Name;
    int Row;
    const char* Count;
    const char* DataSet;
  } cases[] = {{"a source", 2, "", "SalesSource"},
               {"a virtual source of 7", kSourceVirtual, "7", "7"},
               {"none", kSourceNone, "", "[无]"}};
  TvrBandView* band = Band("MasterData1", btMasterData);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    band->FormatText = "StockSource";
    // The log is emptied for each case; otherwise the count of 1 below would hold for the first
    // case only.
    designer.Log.clear();
    TvrBandEditorForm form;
    WhenShown<TvrBandEditorForm>([&](TvrBandEditorForm& f) {
      f.LB1->setCurrentRow(c.Row);
      // An empty Count leaves the box as the dialog filled it.
      if (*c.Count) f.Edit1->setText(c.Count);
      f.Button1->click();
    });
    EXPECT_EQ(form.ShowEditor(band), mrOk);
    EXPECT_EQ(band->FormatText, Utf8ToCp936(c.DataSet));
    EXPECT_EQ(designer.Count("before"), 1) << "the change is recorded for undo first";
  }
}

// Once the dictionary holds an alias, the unaliased SalesSource drops out of the list and "Stock"
// moves up from row 3 to row 2. Accepting without a change must write the real name back, not the
// alias on show.
TEST_F(BandEditors, AliasesAreShownAndTheRealNameIsStored) {
  report->Dictionary.DataSourceAliases.SetVariable("StockSource", Variant(AnsiString("Stock")));
  TvrBandView* band = Band("DetailData1", btDetailData);
  band->FormatText = "StockSource";
  TvrBandEditorForm form;
  QStringList rows;
  int row = -1;
  WhenShown<TvrBandEditorForm>([&](TvrBandEditorForm& f) {
    rows = Items(f.LB1);
    row = f.LB1->currentRow();
    f.accept();
  });
  EXPECT_EQ(form.ShowEditor(band), mrOk);
  EXPECT_EQ(rows, QStringList({QString::fromUtf8("[无]"), QString::fromUtf8("虚拟数据集"), "Stock"}))
      << "only the aliased source, under its alias";
  EXPECT_EQ(row, 2);
  EXPECT_EQ(band->FormatText, "StockSource");
}

TEST_F(BandEditors, TheBandsEditorFollowsItsType) {
  TvrBandView* title = Band("ReportTitle1", btReportTitle);
  // No handler is waiting here, because EditBand must return without opening a dialog for this
  // type.
  EXPECT_EQ(EditBand(title), mrCancel) << "a title has no source";
  TvrBandView* data = Band("MasterData1", btMasterData);
  // The handler names the form class it expects, so it ties the band's type to the dialog that
  // EditBand opens.
  WhenShown<TvrBandEditorForm>([](TvrBandEditorForm& f) { f.accept(); });
  EXPECT_EQ(EditBand(data), mrOk);
  TvrBandView* group = Band("GroupHeader1", btGroupHeader);
  WhenShown<TvrGroupEditorForm>([](TvrGroupEditorForm& f) { f.accept(); });
  EXPECT_EQ(EditBand(group), mrOk);
}

TEST_F(BandEditors, GroupCondition) {
  TvrBandView* band = Band("GroupHeader1", btGroupHeader);
  band->FormatText = "[Sales.\"Region\"]";
  TvrGroupEditorForm form;
  QString shown;
  WhenShown<TvrGroupEditorForm>([&](TvrGroupEditorForm& f) {
    shown = f.Edit1->text();
    // The test designer answers with "[Date]", which replaces the text in the box; accepting then
    // stores it in the band.
    f.Edit1->Button()->Click();  // the designer's expression
    f.accept();
  });
  EXPECT_EQ(form.ShowEditor(band), mrOk);
  EXPECT_EQ(shown, "[Sales.\"Region\"]");
  EXPECT_EQ(band->FormatText, "[Date]");
  EXPECT_EQ(designer.Count("before"), 1);

  // A cancelled expression leaves the box as it was.
  designer.Expression = "";
  // With an empty expression set, the button must not clear the box. Accepting writes back the
  // "[Date]" left by the first dialog.
  TvrGroupEditorForm again;
  WhenShown<TvrGroupEditorForm>([&](TvrGroupEditorForm& f) {
    f.Edit1->Button()->Click();
    f.accept();
  });
  again.ShowEditor(band);
  EXPECT_EQ(band->FormatText, "[Date]");
}

// A name has to match a whole item, whatever its case: "Data1" is not found within "MasterData1="
// and gives "0". A text without "=" is the value for every band, so an empty text gives an empty
// value and not "0".
TEST_F(BandEditors, CrossBandValues) {
  struct TCase {
    const char* Text;
    const char* Name;
    const char* Value;
  } cases[] = {
      {"MasterData1=SalesSource;Data1=3;", "Data1", "3"},
      {"MasterData1=SalesSource;Data1=3;", "MasterData1", "SalesSource"},
      {"MasterData1=SalesSource;", "Data1", "0"},  // only inside another name
      {"masterdata1=SalesSource;", "MasterData1", "SalesSource"},
      {"StockSource", "Data1", "StockSource"},     // one value for every band
      {"Data1=5", "Data1", "5"},
      {"", "Data1", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(CrossBandValue(c.Text, c.Name), c.Value) << c.Text << " " << c.Name;
}

TEST_F(BandEditors, CrossBandEditorGivesEachBandItsSource) {
  // Of these four only the two data bands may appear in the dialog's list; the page header and the
  // overlay are there to be left out.
  Band("PageHeader1", btPageHeader);
  Band("MasterData1", btMasterData);
  Band("Overlay1", btOverlay);
  Band("Data1", btDetailData);
  TvrBandView* cross = Band("CrossData1", btCrossDataBand);
  cross->FormatText = "MasterData1=SalesSource;Data1=3;";
  TvrVBandEditorForm form;
  QStringList bands;
  int firstSource = -1, secondSource = -1;
  QString secondCount;
  WhenShown<TvrVBandEditorForm>([&](TvrVBandEditorForm& f) {
    bands = Items(f.LB1);
    firstSource = f.CB1->currentIndex();
    // Moving to the second band loads its own source and count into the boxes. Its value "3" shows
    // as the virtual source with a count of 3.
    f.LB1->setCurrentRow(1);
    secondSource = f.CB1->currentIndex();
    secondCount = f.Edit1->text();
    // Only Data1 is changed, so the stored text must keep MasterData1's item and replace the "3"
    // after Data1.
    f.CB1->setCurrentIndex(3);  // StockSource for Data1
    f.Button1->click();
  });
  EXPECT_EQ(form.ShowEditor(cross), mrOk);
  EXPECT_EQ(bands, QStringList({QString::fromUtf8("MasterData1: 主项数据"), QString::fromUtf8("Data1: 细项数据")}));
  EXPECT_EQ(firstSource, 2);
  EXPECT_EQ(secondSource, kSourceVirtual) << "Data1 is not read from inside MasterData1's item";
  EXPECT_EQ(secondCount, "3");
  EXPECT_EQ(cross->FormatText, "MasterData1=SalesSource;Data1=StockSource;");
  EXPECT_EQ(designer.Count("before"), 1);
}

// A text that names one source for all bands is written out band by band on OK, even when nothing
// was changed in the dialog.
TEST_F(BandEditors, ASingleCrossSourceIsWrittenForEveryBand) {
  Band("MasterData1", btMasterData);
  Band("Data1", btDetailData);
  TvrBandView* cross = Band("CrossData1", btCrossDataBand);
  cross->FormatText = "SalesSource";
  TvrVBandEditorForm form;
  WhenShown<TvrVBandEditorForm>([](TvrVBandEditorForm& f) { f.accept(); });
  EXPECT_EQ(form.ShowEditor(cross), mrOk);
  EXPECT_EQ(cross->FormatText, "MasterData1=SalesSource;Data1=SalesSource;");
}

TEST_F(BandEditors, ACrossBandMeetingNoBandEndsWithCancel) {
  Band("PageHeader1", btPageHeader);
  TvrBandView* cross = Band("CrossData1", btCrossDataBand);
  cross->FormatText = "x";
  TvrVBandEditorForm form;
  // No handler is set up, because with only a page header on the page the editor must return
  // before it shows the dialog. The text and the undo log stay untouched.
  EXPECT_EQ(form.ShowEditor(cross), mrCancel);
  EXPECT_EQ(cross->FormatText, "x");
  EXPECT_EQ(designer.Count("before"), 0);
}

// A page header that already exists disables its own button, while the existing master data band
// leaves its button enabled. On a subreport's page the title, summary, page, column and group
// bands are closed as well.
TEST_F(BandEditors, TheChooserOffersWhatThePageMayTake) {
  Band("PageHeader1", btPageHeader);
  Band("MasterData1", btMasterData);
  struct TCase {
    const char* Name;
    bool Subreport;
    std::vector<int> Disabled;
    int First;
  } cases[] = {{"a report page with a page header", false, {btPageHeader}, btReportTitle},
               {"a subreport's page", true,
                {btReportTitle, btReportSummary, btPageHeader, btPageFooter, btColumnHeader, btColumnFooter,
                 btGroupHeader, btGroupFooter},
                btMasterHeader}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TvrBandTypesForm chooser;
    chooser.SubreportPage = c.Subreport;
    std::vector<int> disabled;
    int checked = -1;
    WhenShown<TvrBandTypesForm>([&](TvrBandTypesForm& f) {
      // Walks the buttons in the chooser's order, so Disabled has to list its types in that same
      // order.
      for (QRadioButton* b : f.Buttons) {
        if (!b->isEnabled()) disabled.push_back(b->property("Tag").toInt());
        if (b->isChecked()) checked = b->property("Tag").toInt();
      }
      Snapshot(f, c.Subreport ? "band-types-subreport" : "band-types");
      f.accept();
    });
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_EQ(chooser.Buttons.size(), size_t(kChooserBandTypes));
    EXPECT_EQ(disabled, c.Disabled);
    EXPECT_EQ(checked, c.First);
    // Nothing is picked in the dialog, so accepting must return the button checked at the start,
    // which is the first one enabled in each case.
    EXPECT_EQ(chooser.SelectedBandType, c.First);
  }
}

// Has no expectations of its own; it only brings two dialogs into a typical state for a snapshot.
TEST_F(BandEditors, Pictures) {
  Band("MasterData1", btMasterData);
  Band("Data1", btDetailData);
  TvrBandView* cross = Band("CrossData1", btCrossDataBand);
  TvrBandEditorForm band;
  // Filled by hand because ShowEditor is not called for this form, so there is no dialog to wait
  // for or close.
  band.Entries = BandSourceEntries();
  for (int i = 0; i < band.Entries.Count(); ++i) band.LB1->addItem(ToQString(band.Entries[i]));
  band.LB1->setCurrentRow(2);
  Snapshot(band, "band-source");
  TvrVBandEditorForm vband;
  WhenShown<TvrVBandEditorForm>([](TvrVBandEditorForm& f) {
    Snapshot(f, "cross-band-source");
    f.reject();
  });
  vband.ShowEditor(cross);
}

}  // namespace
}  // namespace vr::testing
