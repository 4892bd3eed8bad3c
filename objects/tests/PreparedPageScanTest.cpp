// Money grids and barcodes built into prepared pages through the report's
// own build, drawn through the Qt canvas into a PNG (kept in
// <build>/objects/barcode-scans/prepared-page.png for a look): the symbols,
// straight and turned a quarter, decode with zbarimg (zbar-tools) to the
// values of their rows; a failed expression prints "0" (which draws
// nothing) and the money grid keeps the row's amount, or nothing for Null.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "engine/TvrBandView.h"
#include "engine/TvrDataset.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrPage.h"
#include "engine/TvrReportBuild.h"
#include "engine/tests/BuildTestSupport.h"
#include "engine/tests/ObjectTestSupport.h"
#include "objects/ObjectKinds.h"
#include "objects/TOstraMoneyView.h"
#include "objects/TvrBarCodeView.h"
#include "platform/graphics/qt/QtCanvas.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr {
namespace {

std::vector<std::string> ScanLines(const std::string& path) {
  std::vector<std::string> out;
#ifdef ZBARIMG_PROGRAM
  std::istringstream in(testing::ShellOutput("'" ZBARIMG_PROGRAM "' --raw -q '" + path + "' 2>/dev/null").Out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  std::sort(out.begin(), out.end());
#else
  (void)path;
#endif
  return out;
}

class PreparedPageScan : public ::testing::Test {
 protected:
  void SetUp() override {
    static int argc = 1;
    static char arg0[] = "vessa_objects_tests";
    static char* argv[] = {arg0, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);  // kept until the process ends
    InstallObjectKinds();
    testing::StartBuildEngine();
    report = new TvrReport(&root);
    report->SetName("Report");
    report->ShowProgress = false;
    report->Pages.Add();
    orders = new TvrUserDataset(&root);
    orders->SetName("Orders");
    orders->RangeEnd = reCount;
    orders->RangeEndCount = 2;
    report->OnGetValue = [this](const AnsiString& name, Variant& v) {
      const int row = orders->RecNo + 1;
      if (name == "ORDER") v = Variant(AnsiString("ORD-100") + IntToStr(row));
      else if (name == "AMOUNT") v = row == 1 ? Variant(1234.5) : Variant::Null();
    };
  }
  template <class T>
  T* Add(T* v, int left, int top, int width, int height, const AnsiString& text, const AnsiString& name) {
    v->SetBounds(left, top, width, height);
    v->Memo.Clear();
    v->Memo.Add(text);
    v->Name = name;
    report->Pages[0].AddObject(std::unique_ptr<TvrView>(v));
    return v;
  }

  testing::TEngineGuard guard;
  TDataModule root;
  TvrReport* report = nullptr;
  TvrUserDataset* orders = nullptr;
  TvrEMFPages pages;
};

TEST_F(PreparedPageScan, SymbolsDecodeToTheirRowsAndGridsHoldTheAmounts) {
  auto* band = new TvrBandView;
  band->SetBandType(btMasterData);
  band->SetBounds(0, 40, 700, 300);
  band->FormatText = "Orders";
  band->Name = "Band1";
  report->Pages[0].AddObject(std::unique_ptr<TvrView>(band));
  auto* straight = Add(new TvrBarCodeView, 40, 60, 100, 80, "[ORDER]", "Bar1");
  straight->BarType = bcCode128B;
  straight->Zoom = 2;
  auto* turned = Add(new TvrBarCodeView, 500, 50, 70, 100, "[ORDER]", "Bar2");
  turned->BarType = bcCode128B;
  turned->Rotation = 90;
  turned->Zoom = 2;
  Add(new TvrBarCodeView, 40, 200, 100, 60, "[NOSUCHFUNCTION(1)]", "Bar3");
  auto* money = Add(new TOstraMoneyView, 40, 160, 241, 24, "[AMOUNT]", "MoneyMemo1");
  money->FrameTyp = frAll;
  money->Font.Size = 11;
  auto* title = Add(new TOstraMoneyView, 300, 160, 181, 24, "", "MoneyMemo2");
  title->IsTitle = true;
  title->FrameTyp = frAll;
  title->Font.Name = Utf8ToCp936("宋体");
  ASSERT_TRUE(PrepareReport(*report, pages));
  ASSERT_EQ(pages.Count(), 1);

  // What the rows printed: the evaluated data, "0" for the failed
  // expression, the amount and an empty text for the Null one.
  std::vector<std::pair<AnsiString, AnsiString>> printed;
  testing::VisitPrintedObjects(pages, [&](int, TvrView& v) {
    if (v.ObjectType == gtAddIn) printed.emplace_back(v.Name, testing::PrintedText(v));
  });
  using Printed = std::vector<std::pair<AnsiString, AnsiString>>;
  EXPECT_EQ(printed, (Printed{{"Bar2", "ORD-1001"}, {"Bar1", "ORD-1001"}, {"MoneyMemo1", "1234.5"}, {"MoneyMemo2", ""},
                              {"Bar3", "0"}, {"Bar2", "ORD-1002"}, {"Bar1", "ORD-1002"}, {"MoneyMemo1", ""},
                              {"MoneyMemo2", ""}, {"Bar3", "0"}}));

  QImage image(2 * 794, 2 * 1123, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    TQtCanvas canvas(&painter);
    pages.Pages(0).Visible = 1;  // as shown in a preview
    pages.Draw(0, canvas, Rect(0, 0, 2 * 794, 2 * 1123));
  }
  const std::filesystem::path dir = std::filesystem::path(VESSA_BINARY_DIR) / "objects" / "barcode-scans";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "prepared-page.png").string();
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
#ifdef ZBARIMG_PROGRAM
  // The straight symbols (the left part of the page) and the turned ones
  // (the right part), each read on their own.
  const QImage left = image.copy(0, 0, 2 * 420, image.height());
  const std::string leftPath = (dir / "prepared-page-straight.png").string();
  ASSERT_TRUE(left.save(QString::fromStdString(leftPath), "PNG"));
  EXPECT_EQ(ScanLines(leftPath), (std::vector<std::string>{"ORD-1001", "ORD-1002"}));
  const QImage right = image.copy(2 * 420, 0, image.width() - 2 * 420, image.height());
  const std::string rightPath = (dir / "prepared-page-turned.png").string();
  ASSERT_TRUE(right.save(QString::fromStdString(rightPath), "PNG"));
  EXPECT_EQ(ScanLines(rightPath), (std::vector<std::string>{"ORD-1001", "ORD-1002"}));
#else
  GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
#endif
}

}  // namespace
}  // namespace vr
