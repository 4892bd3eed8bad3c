// The print dialog: its copies buttons, collation and page-number edit, the
// printer switched while it is open and put back on Cancel, a page list it
// cannot read and a printer that has gone away reported in the dialog, and
// a print through it to the CUPS PDF queue that comes out with the chosen
// copies and pages, with its text at the size the PDF export gives it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <unistd.h>

#include <cstdio>

#include "engine/EngineState.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPage.h"
#include "output/TOstraFrPDFExport.h"
#include "engine/TvrPrinter.h"
#include "engine/tests/BuildTestSupport.h"
#include "output/forms/TvrPrintForm.h"
#include "output/forms/TvrSpeedButton.h"
#include "output/forms/tests/FormsTestApp.h"
#include "output/forms/tests/RowReport.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/graphics/qt/testing/CupsTestQueue.h"
#include "platform/graphics/tests/TestPrinterDevice.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"

namespace vr {
namespace {

namespace fs = std::filesystem;
using testing::TCupsTestQueue;

// Two printers that print nothing.
class TTwoPrinters : public testing::TTestPrinterDevice {
 public:
  TTwoPrinters() {
    PaperList = {{kPaperA4, "A4", 2100, 2970}};
    BinList = {};
    DriverName = "none";
  }
  void WriteSettings(const TPrinterDeviceSettings&) override {}  // the settings stay the default ones
};

class PrintForm : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::StartEngineWindowTests(); }
  void SetUp() override {
    InitEnginePrinter(std::make_unique<TTwoPrinters>());
    EnginePrinter().SetPrinterIndex(0);
    previous = InstallUiService(std::unique_ptr<TUiService>(ui = new TScriptedUiService));
  }
  void TearDown() override { InstallUiService(std::move(previous)); }

  // The messages the dialog gave.
  std::vector<AnsiString> Messages() const {
    std::vector<AnsiString> texts;
    for (const TUiQuestion& q : ui->Asked)
      if (q.Kind == "message") texts.push_back(q.Text);
    return texts;
  }

  TScriptedUiService* ui = nullptr;
  std::unique_ptr<TUiService> previous;
};

TEST_F(PrintForm, CopiesButtonsCollationAndThePageEdit) {
  TvrPrintForm d;
  struct TStep {
    int From;
    bool Up;
    int To;
  } steps[] = {{1, false, 1}, {5, false, 4}, {1, true, 2}, {9999, true, 9999}};
  for (const TStep& s : steps) {
    d.E1->setValue(s.From);
    (s.Up ? d.vrSpeedButton1 : d.vrSpeedButton2)->OnClick(s.Up ? d.vrSpeedButton1 : d.vrSpeedButton2);
    EXPECT_EQ(d.E1->value(), s.To) << s.From << (s.Up ? " up" : " down");
  }
  // The copies are whole numbers from 1: typed text that is none is refused.
  d.E1->findChild<QLineEdit*>()->setText("2x");
  d.E1->interpretText();
  EXPECT_EQ(d.E1->value(), 9999);

  d.show();
  ASSERT_TRUE(d.CollateCB->isChecked());
  const QImage collated = d.PB1->grab().toImage();
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
    QMouseEvent click(t, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.Label3, &click);
    EXPECT_EQ(d.CollateCB->isChecked(), t == QEvent::MouseButtonDblClick);
    if (t == QEvent::MouseButtonPress) {
      EXPECT_NE(d.PB1->grab().toImage(), collated);  // the other picture
    }
  }

  ASSERT_TRUE(d.RB1->isChecked());
  QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(d.E2, &tab);
  EXPECT_TRUE(d.RB3->isChecked());
}

TEST_F(PrintForm, ThePrinterChosenIsKeptOnlyWithOk) {
  for (bool ok : {false, true}) {
    EnginePrinter().SetPrinterIndex(0);
    int whileOpen = -1;
    testing::AnswerModal<TvrPrintForm>([&](TvrPrintForm& d) {
      d.CB1->setCurrentIndex(1);
      d.CB1Click();
      whileOpen = EnginePrinter().PrinterIndex;
      (ok ? d.Button1 : d.Button2)->click();
    });
    TvrPrintJob job;
    EXPECT_EQ(TQtPrintDialog().Execute(job), ok);
    EXPECT_EQ(whileOpen, 1);
    EXPECT_EQ(EnginePrinter().PrinterIndex, ok ? 1 : 0);
    EXPECT_EQ(job.PrinterName, ok ? "Label" : "");
  }
}

TEST_F(PrintForm, APageListThatDoesNotReadIsReportedAndAskedAgain) {
  bool openAfterBadList = false;
  testing::AnswerModal<TvrPrintForm>([&](TvrPrintForm& d) {
    d.RB3->setChecked(true);
    d.E2->setText("1,x-3");
    d.Button1->click();
    openAfterBadList = d.isVisible();
    d.E2->setText("1, 3-4");
    d.Button1->click();
  });
  TvrPrintJob job;
  ASSERT_TRUE(TQtPrintDialog().Execute(job));
  EXPECT_TRUE(openAfterBadList);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Cp936ToUtf8(Messages()[0]).find("1,3,5-12"), std::string::npos);
  EXPECT_EQ(job.RangeKind, prPageList);
  EXPECT_EQ(job.PageList, "1, 3-4");
}

TEST_F(PrintForm, APrinterThatHasGoneAwayIsReportedAndNotReplacedUnasked) {
  bool okWithoutPrinter = true;
  int selected = 0;
  testing::AnswerModal<TvrPrintForm>([&](TvrPrintForm& d) {
    selected = d.CB1->currentIndex();
    okWithoutPrinter = d.Button1->isEnabled();
    d.Button1->click();  // does nothing without a printer
    QApplication::processEvents();  // the message comes once the dialog is up
    d.CB1->setCurrentIndex(1);
    d.CB1Click();
    d.Button1->click();
  });
  TvrPrintJob job;
  job.PrinterName = "Gone";
  ASSERT_TRUE(TQtPrintDialog().Execute(job));
  EXPECT_EQ(selected, -1);
  EXPECT_FALSE(okWithoutPrinter);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Gone"), AnsiString::npos);
  EXPECT_EQ(job.PrinterName, "Label");
  EXPECT_EQ(EnginePrinter().PrinterIndex, 1);

  // Cancelled: nothing was printed and the job still names its printer.
  testing::AnswerModal<TvrPrintForm>([](TvrPrintForm& d) { d.Button2->click(); });
  job.PrinterName = "Gone";
  EXPECT_FALSE(TQtPrintDialog().Execute(job));
  EXPECT_EQ(job.PrinterName, "Gone");
}

TEST_F(PrintForm, Picture) {
  TvrPrintForm d;
  d.RB3->setChecked(true);
  d.E2->setText("1,3,5-12");
  d.E1->setValue(2);
  d.show();
  const QPixmap pic = d.grab();
  EXPECT_EQ(pic.size(), QSize(485, 226));
  EXPECT_TRUE(pic.save(QString(VESSA_BINARY_DIR) + "/print_dialog.png"));
  d.CollateCB->setChecked(false);
  EXPECT_TRUE(d.grab().save(QString(VESSA_BINARY_DIR) + "/print_dialog_uncollated.png"));
}

// One sheet of a PDF as a grey picture (PGM bytes).
std::string SheetPicture(const fs::path& pdf, int sheet) {
  const std::string n = std::to_string(sheet);
  return TCupsTestQueue::Capture("pdftoppm -gray -r 300 -f " + n + " -l " + n + " '" + pdf.string() + "'");
}

TEST_F(PrintForm, PrintsTheChosenCopiesAndPagesOnTheCupsQueue) {
  TCupsTestQueue queue;
  std::string whyNot;
  if (!queue.Start(whyNot)) GTEST_SKIP() << whyNot;
  InitEnginePrinter(CreateQtPrinterDevice());
  ASSERT_GE(EnginePrinter().Printers.IndexOf(TCupsTestQueue::kQueue), 0) << "the CUPS queue is not listed";

  testing::TRowReport sample(200);  // some four pages
  TvrReport& report = sample.Report;
  report.ShowProgress = true;
  report.Title = "vessa-print-dialog-" + std::to_string(getpid());
  // Under load this build has once come back false: the reason and whether
  // it was cancelled are shown.
  ASSERT_TRUE(report.PrepareReport()) << "error: " << (Engine().LoadError ? Engine().LoadErrorText : AnsiString("none"))
                                      << ", cancelled: " << report.Terminated;
  ASSERT_GE(report.EMFPages->Count(), 3);

  testing::AnswerModal<TvrPrintForm>([](TvrPrintForm& d) {
    d.CB1->setCurrentIndex(d.CB1->findText(TCupsTestQueue::kQueue));
    d.CB1Click();
    d.vrSpeedButton1Click();  // two copies
    d.CollateCB->setChecked(false);  // each page twice
    d.RB3->setChecked(true);
    d.E2->setText("1,3");
    d.Button1->click();
  });
  TvrPrintJob job;
  ASSERT_TRUE(PrintWithDialog(report, job, 1));
  EXPECT_EQ(job.Copies, 2);
  EXPECT_EQ(job.PrinterName, TCupsTestQueue::kQueue);

  const fs::path pdf = TCupsTestQueue::WaitForOutput(report.Title);
  ASSERT_FALSE(pdf.empty()) << "cups-pdf wrote no file for the job within " << TCupsTestQueue::kBoundSeconds << " s";
  EXPECT_EQ(TCupsTestQueue::PdfPages(pdf), 4);
  // Each chosen page twice, in order: the sheets of a copy are alike and
  // the two pages differ. (The glyphs are printed as outlines, so the
  // sheets are compared as pictures.)
  std::vector<std::string> sheets;
  for (int i = 1; i <= 4; ++i) sheets.push_back(SheetPicture(pdf, i));
  EXPECT_FALSE(sheets[0].empty());
  EXPECT_EQ(sheets[0], sheets[1]);
  EXPECT_EQ(sheets[2], sheets[3]);
  EXPECT_NE(sheets[0], sheets[2]);
  std::error_code ec;
  if (!HasFailure()) fs::remove(pdf, ec);
  queue.Stop();
  InitEnginePrinter(std::make_unique<TTwoPrinters>());
}

// The box of the dark pixels of a grey picture (PGM bytes): left, top,
// right, bottom; all -1 when there are none.
struct TInkBox {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};
TInkBox InkBox(const std::string& pgm) {
  TInkBox box;
  int w = 0, h = 0, maxval = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &maxval, &used) != 3 || w <= 0 || h <= 0) return box;
  const size_t start = static_cast<size_t>(used) + 1;
  if (pgm.size() < start + static_cast<size_t>(w) * h) return box;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(y) * w + x]) >= 128) continue;
      if (box.Left < 0 || x < box.Left) box.Left = x;
      if (box.Right < x) box.Right = x;
      if (box.Top < 0) box.Top = y;
      box.Bottom = y;
    }
  return box;
}

// The printer draws in its own pixels (hundreds to the inch) where the text
// metrics measure at 96: the printed glyphs, their advances and the line
// steps must still come out at the size of the same page in a PDF.
TEST_F(PrintForm, PrintedTextHasTheSizeOfTheExportedText) {
  TCupsTestQueue queue;
  std::string whyNot;
  if (!queue.Start(whyNot)) GTEST_SKIP() << whyNot;
  InitEnginePrinter(CreateQtPrinterDevice());
  const int index = EnginePrinter().Printers.IndexOf(TCupsTestQueue::kQueue);
  ASSERT_GE(index, 0) << "the CUPS queue is not listed";
  EnginePrinter().SetPrinterIndex(index);

  TvrReport report;
  TvrPage& page = report.Pages.Add();
  testing::TemplateBand(page, btPageHeader, Bounds(0, 40, 700, 120), "Band1");
  TvrMemoView* memo = testing::TemplateText(page, Bounds(100, 40, 400, 120), "HHHHHH", "Memo1");
  memo->Font.Size = 24;
  memo->Alignment = alRight;  // placed by its measured width
  memo->Memo.Add("HH");       // under the first: the line step
  report.ShowProgress = false;
  report.Title = "vessa-print-size-" + std::to_string(getpid());
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_EQ(report.EMFPages->Count(), 1);

  const fs::path exported = fs::path(VESSA_BINARY_DIR) / "print_size_export.pdf";
  TOstraFrPDFExport filter;
  AnsiString name = FromDiskPath(exported.string());
  ASSERT_TRUE(report.ExportTo(filter, name));
  report.PrintPreparedReport("", 1, 0, true);
  const fs::path printed = TCupsTestQueue::WaitForOutput(report.Title);
  ASSERT_FALSE(printed.empty()) << "cups-pdf wrote no file for the job within " << TCupsTestQueue::kBoundSeconds << " s";

  // At 96 to the inch a pixel of the pictures is a pixel of the page.
  auto box = [](const fs::path& pdf) {
    return InkBox(TCupsTestQueue::Capture("pdftoppm -gray -r 96 -f 1 -l 1 '" + pdf.string() + "'"));
  };
  const TInkBox want = box(exported), got = box(printed);
  ASSERT_GT(want.Width(), 50) << "the exported page shows no text";
  // The sheet maps the page into the printer's printable area and the PDF
  // export onto its own page size, a few hundredths apart; text sized by a
  // wrong resolution is off by a factor of several.
  const double wide = double(got.Width()) / want.Width(), high = double(got.Height()) / want.Height();
  EXPECT_NEAR(wide, 1.0, 0.08) << "text advances: printed " << got.Width() << ", exported " << want.Width();
  EXPECT_NEAR(high, 1.0, 0.08) << "glyph size and line step: printed " << got.Height() << ", exported "
                               << want.Height();
  std::error_code ec;
  if (!HasFailure()) {
    fs::remove(printed, ec);
    fs::remove(exported, ec);
  }
  queue.Stop();
  InitEnginePrinter(std::make_unique<TTwoPrinters>());
}

}  // namespace
}  // namespace vr
