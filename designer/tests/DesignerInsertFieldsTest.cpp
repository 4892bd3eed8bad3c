// The insert-fields tool of the designer window: the dialog's choice laid
// out as text objects, with headers and bands when asked, and the field
// list window the window opens and stacks with the inspector.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>

#include <memory>

#include "designer/page/FieldDragData.h"
#include "designer/dialogs/TInsFieldsForm.h"
#include "designer/tools/TInspForm.h"
#include "designer/dialogs/TvrInsertFieldsForm.h"
#include "designer/tests/DesignerWindowTestStart.h"
#include "engine/TvrDBDataSet.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPreview.h"
#include "output/forms/TQtPreviewForm.h"
#include "designer/tools/TColorSelector.h"
#include "platform/data/TClientDataSet.h"
#include "platform/ui/QtText.h"

#include <filesystem>
#include <unistd.h>

namespace vr::testing {
namespace {

class InsertFields : public TDesignerWindowTest {
 protected:
  void SetUp() override {
    TDesignerWindowTest::SetUp();
    orders = new TClientDataSet(&root);
    orders->SetName("Orders");
    orders->SetData({{"Id", ftInteger}, {"Customer", ftString, 200}, {"Amount", ftFloat}}, {});
    orders->Open();
    orders->FieldByName("Customer")->SetDisplayLabel("Customer name");
    source = new TvrDBDataSet(&root);
    source->SetName("OrdersSource");
    source->SetDataSet(orders);
  }
  void TearDown() override {
    form.reset();
    DesignerEditorDialogs() = {};
    TDesignerWindowTest::TearDown();
  }

  // Runs the command with the dialog answered: the data set, all its
  // fields, and the placement.
  void Run(bool horizontal, bool headers, bool bands) {
    WhenShown<TvrInsertFieldsForm>([=](TvrInsertFieldsForm& d) {
      d.DatasetCB->setCurrentIndex(d.DatasetCB->findText("Orders"));
      for (int i = 0; i < d.FieldsL->count(); ++i) d.FieldsL->item(i)->setSelected(true);
      (horizontal ? d.HorzRB : d.VertRB)->setChecked(true);
      d.HeaderCB->setChecked(headers);
      d.BandCB->setChecked(bands);
      d.Button1->click();
    });
    form->InsertFieldsCommand();
  }

  std::vector<TvrMemoView*> Texts() const {
    std::vector<TvrMemoView*> out;
    for (int i = 0; i < page->ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(page->ObjectList[i])) out.push_back(m);
    return out;
  }
  std::vector<TvrBandView*> Bands() const {
    std::vector<TvrBandView*> out;
    for (int i = 0; i < page->ObjectList.Count(); ++i)
      if (auto* b = dynamic_cast<TvrBandView*>(page->ObjectList[i])) out.push_back(b);
    return out;
  }

  TClientDataSet* orders = nullptr;
  TvrDBDataSet* source = nullptr;
};

TEST_F(InsertFields, HeadersHorizontallyWithBandsFitThePrintableWidth) {
  Open();
  Run(true, true, true);
  const int left = page->LeftLimit(), top = page->TopLimit(), right = page->RightLimit();
  const std::vector<TvrMemoView*> texts = Texts();
  ASSERT_EQ(texts.size(), 6u);
  // Header, data, header, data, ... in the order made.
  for (size_t i = 0; i < texts.size(); i += 2) {
    TvrMemoView* header = texts[i];
    TvrMemoView* data = texts[i + 1];
    EXPECT_EQ(header->GetTop(), top);
    EXPECT_EQ(data->GetTop(), top + 72);
    EXPECT_EQ(header->GetLeft(), data->GetLeft());
    EXPECT_LE(header->GetWidth(), data->GetWidth());
    EXPECT_TRUE(header->Font.Style & fsBold);
    EXPECT_FALSE(data->Font.Style & fsBold);
  }
  EXPECT_EQ(texts[0]->Memo[0], "Id");
  EXPECT_EQ(texts[2]->Memo[0], "Customer name");
  EXPECT_EQ(texts[3]->Memo[0], "[Orders.\"Customer\"]");
  EXPECT_EQ(texts[0]->GetLeft(), left);
  // The customer's 200 characters do not fit: the row is scaled to the
  // printable width.
  TvrMemoView* lastData = texts.back();
  EXPECT_LE(lastData->GetLeft() + lastData->GetWidth(), right + 1);
  EXPECT_GE(lastData->GetLeft() + lastData->GetWidth(), right - 2);

  const std::vector<TvrBandView*> bands = Bands();
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0]->GetBandType(), btPageHeader);
  EXPECT_EQ(bands[0]->GetTop(), top);
  EXPECT_EQ(bands[0]->GetHeight(), texts[0]->GetHeight());
  EXPECT_EQ(bands[1]->GetBandType(), btMasterData);
  EXPECT_EQ(bands[1]->GetTop(), top + 72);
  EXPECT_EQ(bands[1]->GetHeight(), bands[0]->GetHeight());
  EXPECT_EQ(bands[1]->GetPropertyValue("DataSource").AsString(), "OrdersSource");
  // Bands lie below the text objects; everything made is selected; one
  // undo step takes it all back.
  EXPECT_EQ(page->ObjectList[0]->ObjectType, gtBand);
  EXPECT_EQ(form->FSelectedCount, 8);
  EXPECT_EQ(form->UndoCount(), 1);
  form->UndoBClick();
  EXPECT_EQ(page->Count(), 0);
}

TEST_F(InsertFields, APageHeaderThatIsThereIsNotMadeAgain) {
  Band("Header", btPageHeader, 0, 30);
  Open();
  Run(true, true, true);
  int headers = 0, data = 0;
  for (TvrBandView* b : Bands()) {
    headers += b->GetBandType() == btPageHeader;
    data += b->GetBandType() == btMasterData;
  }
  EXPECT_EQ(headers, 1);
  EXPECT_EQ(data, 1);
}

TEST_F(InsertFields, VerticallyWithoutBandsOneColumn) {
  Open();
  Run(false, false, false);
  const std::vector<TvrMemoView*> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_TRUE(Bands().empty());
  const int top = page->TopLimit();
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i]->GetLeft(), page->LeftLimit());
    EXPECT_EQ(texts[i]->GetTop(), top + static_cast<int>(i) * (texts[0]->GetHeight() + form->GridStepY));
    EXPECT_FALSE(texts[i]->Font.Style & fsBold);
    EXPECT_EQ(texts[i]->GetWidth() % form->GridStepX, 0);
  }
  EXPECT_EQ(texts[1]->Memo[0], "[Orders.\"Customer\"]");
  // Without headers and horizontally, a single master data band holds the
  // row.
  form->UnselectAll();
  page->ClearObjects();
  Run(true, false, true);
  ASSERT_EQ(Bands().size(), 1u);
  EXPECT_EQ(Bands()[0]->GetBandType(), btMasterData);
  EXPECT_EQ(Bands()[0]->GetTop(), page->TopLimit());
}

TEST_F(InsertFields, CancelOrNoFieldsInsertNothing) {
  Open();
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) { d.Button1->click(); });
  form->InsertFieldsCommand();
  EXPECT_EQ(page->Count(), 0);
  WhenShown<TvrInsertFieldsForm>([](TvrInsertFieldsForm& d) { d.reject(); });
  form->InsertFieldsCommand();
  EXPECT_EQ(page->Count(), 0);
  EXPECT_EQ(form->UndoCount(), 0);
}

// The field list window: one at a time, refreshed when asked again, gone
// with false; a roll-up that leaves it over the inspector moves it clear.
TEST_F(InsertFields, FieldListWindowStacksWithTheInspector) {
  Open();
  form->ShowFieldsTool(true);
  QPointer<TInsFieldsForm> tool = InsFieldsTool();
  ASSERT_TRUE(tool);
  form->ShowFieldsTool(true);
  EXPECT_EQ(InsFieldsTool().data(), tool.data());
  TInspForm& insp = *form->InspectorForm;
  insp.show();
  insp.setGeometry(600, 100, 160, 300);
  tool->setGeometry(600, 250, 160, 200);
  QApplication::processEvents();
  tool->CaptionDblClick();  // rolls up, still over the inspector
  QApplication::processEvents();
  EXPECT_FALSE(insp.frameGeometry().intersects(tool->frameGeometry()));
  insp.CaptionDblClick();
  QApplication::processEvents();
  insp.CaptionDblClick();
  QApplication::processEvents();
  EXPECT_FALSE(insp.frameGeometry().intersects(tool->frameGeometry()));
  form->ShowFieldsTool(false);
  EXPECT_FALSE(InsFieldsTool());
}

// A developer's round, offscreen: two fields dropped from the field list, one placed in
// millimetres through the inspector, made bold with a frame and a fill
// colour and given a report link; previewed, saved, the window closed, the template
// loaded and designed again: what was set is there.
TEST_F(InsertFields, DesignSaveAndDesignAgain) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vessa-link-round-" + std::to_string(getpid()) + ".lrf");
  DesignerEditorDialogs().ReportLink = [](TOstraReportLink& link) {
    link.Enabled = 1;
    link.Kind = lkReport;
    link.Target = "OrderDetail";
    return true;
  };
  // Three orders to preview, a master data band over them.
  orders->SetData({{"Id", ftInteger}, {"Customer", ftString, 200}, {"Amount", ftFloat}},
                  {{Variant(1), Variant("Acme"), Variant(12.5)},
                   {Variant(2), Variant("Blue"), Variant(30.25)},
                   {Variant(3), Variant("Cobalt"), Variant(7.0)}});
  orders->Open();
  Band("MasterData1", btMasterData, 56, 28)->SetPropertyValue("DataSource", Variant("OrdersSource"));
  Open();
  form->resize(1000, 700);
  // Two fields dropped from the field list window onto the band, each
  // carried as the list's own drag carries it, through the page's drag
  // and drop handlers.
  form->ShowFieldsTool(true);
  QPointer<TInsFieldsForm> tool = InsFieldsTool();
  ASSERT_TRUE(tool);
  const auto sets = tool->DatasetsLB->findItems("Orders", Qt::MatchExactly);
  ASSERT_FALSE(sets.isEmpty());
  tool->DatasetsLB->setCurrentItem(sets.first());
  tool->DatasetChosen();
  const struct {
    const char* Field;
    QPoint At;
  } drops[] = {{"Id", {40, 64}}, {"Amount", {240, 64}}};
  for (const auto& d : drops) {
    const auto items = tool->FieldsLB->findItems(d.Field, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << d.Field;
    tool->FieldsLB->setCurrentItem(items.first());
    tool->FieldsStartDrag();
    std::unique_ptr<QMimeData> data = MakeFieldDragData(tool->DragText);
    QDragEnterEvent enter(d.At - QPoint(20, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->PageView, &enter);
    QDragMoveEvent move(d.At, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->PageView, &move);
    QDropEvent drop(QPointF(d.At), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->PageView, &drop);
    ASSERT_TRUE(drop.isAccepted()) << d.Field;
  }
  std::vector<TvrMemoView*> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->Memo[0], "[Orders.\"Id\"]");
  TvrMemoView* amount = texts[1];
  const AnsiString name = amount->Name;

  Select({amount});
  form->SelectionChanged();
  form->SetUnits(kUnitsMillimetres);
  TInspForm& insp = *form->InspectorForm;
  const int left = insp.Props.IndexOf("Left");
  ASSERT_GE(left, 0);
  insp.SetItemIndex(left);
  insp.SetItemValue("20");
  EXPECT_EQ(amount->Left, 72);
  form->FnB1->SetDown(true);
  form->FnB1->Click();
  form->DoClick(form->OstraB5);
  form->ClB1Click(form->ClB1);
  form->ColorSelector->Button(14)->Click();
  Editor<TvrEditorId::ReportLink>()(amount);
  form->SelectionChanged();
  QApplication::processEvents();
  EXPECT_TRUE(form->grab().save(QString::fromStdString(ShotPath("link-round-designed"))));
  EXPECT_TRUE(insp.grab().save(QString::fromStdString(ShotPath("link-round-inspector"))));

  // Previewed from the designer: the band prints a row per order.
  const auto savedFactory = PreviewFactories().CreatePreviewForm;
  InstallQtPreviewForms();
  std::string firstPage;
  bool previewed = false;
  auto poll = std::make_shared<QTimer>();
  auto tries = std::make_shared<int>(250);
  QObject::connect(poll.get(), &QTimer::timeout, [&, poll, tries] {
    auto* preview = dynamic_cast<TQtPreviewForm*>(QApplication::activeModalWidget());
    if (!preview) {
      if (--*tries == 0) poll->stop();
      return;
    }
    poll->stop();
    previewed = true;
    if (TvrEMFPages* pages = preview->Pages(); pages && pages->Count() > 0) firstPage = pages->PageStream(0).Bytes();
    preview->grab().save(QString::fromStdString(ShotPath("link-round-preview")), "PNG");
    preview->close();
  });
  poll->start(20);
  form->FileBtn4Click();
  poll->stop();
  PreviewFactories().CreatePreviewForm = savedFactory;
  EXPECT_TRUE(previewed);
  for (const char* amount : {"12.5", "30.25"}) EXPECT_NE(firstPage.find(amount), std::string::npos) << amount;

  form->SetFileName(file.string());
  form->FileBtn3Click();
  ASSERT_TRUE(form->LastSaveOK);
  EXPECT_FALSE(form->IsModified());
  form.reset();
  Engine().CurDesigner = nullptr;

  report = std::make_unique<TvrReport>(&root);
  Engine().CurReport = report.get();
  ASSERT_TRUE(report->LoadFromFile(file.string()));
  page = &report->Pages[0];
  Open();
  auto* back = dynamic_cast<TvrMemoView*>(page->FindObject(name));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Left, 72);
  EXPECT_TRUE(back->Font.Style & fsBold);
  EXPECT_EQ(back->FrameTyp & 15, 15);
  EXPECT_EQ(back->FillColor, kColorTable[14].Value);
  EXPECT_EQ(back->ReportLink.Target, "OrderDetail");
  EXPECT_EQ(back->Memo[0], "[Orders.\"Amount\"]");
  int dataBands = 0;
  for (TvrBandView* b : Bands()) dataBands += b->GetBandType() == btMasterData;
  EXPECT_EQ(dataBands, 1);
  EXPECT_EQ(Texts().size(), 2u);
  Select({back});
  form->SelectionChanged();
  EXPECT_TRUE(form->FnB1->Down());
  // The settings kept the first run's millimetres for this one.
  EXPECT_EQ(form->Units, kUnitsMillimetres);
  EXPECT_EQ(form->InspectorForm->Prop(form->InspectorForm->Props.IndexOf("Left")).Text, "20.00");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vr::testing
