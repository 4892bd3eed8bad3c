// A report developer's round in the designer, on its own (the engine's
// modal run) and embedded in a host's window as the designer program's
// design page holds it: a report of the project's list, made from a sample
// template, is designed; a text object is moved with the mouse, a band
// inserted through the band chooser and that insert undone; the report is
// saved (through the registrar's designer component to the host) and the
// designer closed. Designed again, the moved object is where it was put
// and the undone band is not there. Pictures of the designer go under the
// build folder.
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "designer/window/TDesignerForm.h"
#include "designer/host/TReportComp.h"
#include "designer/dialogs/TvrBandTypesForm.h"
#include "designer/page/TvrDesigner.h"
#include "designer/page/TvrDesignerPage.h"
#include "designer/tests/DesignHostTestSupport.h"
#include "engine/TvrBandView.h"
#include "engine/TvrEMFPages.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrMemoView.h"
#include "engine/TvrPreview.h"
#include "engine/TvrReport.h"
#include "output/forms/TQtPreviewForm.h"
#include "platform/rtl/Cp936.h"
#include "output/forms/TvrToolBar.h"

namespace vr::testing {
namespace {

class DesignEndToEnd : public DesignHostTest {
 protected:
  void SetUp() override {
    DesignHostTest::SetUp();
    RegisterDesignerForm(designer_);
    DesignLibrary().MainWindow = window.get();
    registrar_ = std::make_unique<TReportComp>();
    node = AddReport("Orders", kDesignedReport, {});
    file = Project().GetReportFileName(node);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::copy_file(std::filesystem::path(VESSA_SAMPLE_REPORTS) / "orders-by-customer.lrf", file,
                               std::filesystem::copy_options::overwrite_existing);
    bridge->SetReportXmlData(node);
  }
  void TearDown() override {
    Project().DesignerParent = nullptr;
    registrar_.reset();
    DesignLibrary().MainWindow = nullptr;
    DesignHostTest::TearDown();
  }

  static TvrMemoView* FirstText(TvrPage& page) {
    for (int i = 0; i < page.ObjectList.Count(); ++i)
      if (auto* m = dynamic_cast<TvrMemoView*>(page.ObjectList[i]); m && m->GetWidth() > 8 && m->GetHeight() > 8)
        return m;
    return nullptr;
  }
  static int Bands(TvrPage& page) {
    int n = 0;
    for (int i = 0; i < page.ObjectList.Count(); ++i) n += page.ObjectList[i]->ObjectType == gtBand;
    return n;
  }
  static void Mouse(TvrDesignerPage* s, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), s->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(s, &e);
  }

  // The round in an open designer: move, insert a band, undo, save.
  void Edit(TDesignerForm& form, const std::string& shot) {
    ASSERT_TRUE(form.Page);
    form.GridAlign = false;
    TvrDesignerPage* s = form.PageView;
    TvrMemoView* text = FirstText(*form.Page);
    ASSERT_TRUE(text);
    movedName = text->Name;
    const QPoint at(text->GetLeft() + text->GetWidth() / 2, text->GetTop() + text->GetHeight() / 2);
    movedTo = QPoint(text->GetLeft() + 24, text->GetTop() + 16);
    bands = Bands(*form.Page);
    Mouse(s, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Mouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseMove, at + QPoint(24, 16), Qt::NoButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseButtonRelease, at + QPoint(24, 16), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(QPoint(text->GetLeft(), text->GetTop()), movedTo);

    PressButton(form.OB3);
    form.OB2MouseDown(false);
    int chosen = -1;
    WhenShown<TvrBandTypesForm>([&](TvrBandTypesForm& f) {
      chosen = f.SelectedBandType;
      f.accept();
    });
    const QPoint free(4, s->height() - 40);
    Mouse(s, QEvent::MouseMove, free, Qt::NoButton, Qt::NoButton);
    Mouse(s, QEvent::MouseButtonPress, free, Qt::LeftButton, Qt::LeftButton);
    Mouse(s, QEvent::MouseButtonRelease, free, Qt::LeftButton, Qt::NoButton);
    EXPECT_GE(chosen, 0) << "the chooser was shown";
    EXPECT_EQ(Bands(*form.Page), bands + 1);
    form.grab().save(QString::fromStdString(ShotPath(shot + "-band-inserted")), "PNG");

    form.UndoBClick();
    EXPECT_EQ(Bands(*form.Page), bands);
    EXPECT_EQ(QPoint(text->GetLeft(), text->GetTop()), movedTo) << "one undo takes only the band";
    EXPECT_TRUE(form.IsModified());
    form.FileBtn3Click();
    EXPECT_TRUE(form.LastSaveOK);
    EXPECT_FALSE(form.IsModified());
    form.grab().save(QString::fromStdString(ShotPath(shot + "-saved")), "PNG");
  }

  // What the next design run shows.
  void Check(TDesignerForm& form) {
    ASSERT_TRUE(form.Page);
    TvrView* moved = form.Page->FindObject(movedName);
    ASSERT_TRUE(moved);
    EXPECT_EQ(QPoint(moved->GetLeft(), moved->GetTop()), movedTo);
    EXPECT_EQ(Bands(*form.Page), bands);
    EXPECT_FALSE(form.IsModified());
  }

  static std::string ShotPath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(VESSA_BINARY_DIR) / "designer-shots";
    std::filesystem::create_directories(folder);
    return (folder / (name + ".png")).string();
  }

  TOstraXMLNode2* node = nullptr;
  std::string file;
  AnsiString movedName;
  QPoint movedTo;
  int bands = 0;

 private:
  TvrEditorRegistration designer_;  // the window class and its editors, for the test
  std::unique_ptr<TReportComp> registrar_;
};

TEST_F(DesignEndToEnd, OnItsOwn) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "editing" : "designed again");
    bool driven = false;
    QTimer::singleShot(0, [&] {
      auto* form = dynamic_cast<TDesignerForm*>(Engine().CurDesigner);
      if (!form) {
        ADD_FAILURE() << "no designer is up";
        return;
      }
      driven = true;
      if (run == 0) Edit(*form, "end-to-end-own");
      else Check(*form);
      form->ExitBClick();
    });
    EXPECT_TRUE(bridge->DesignReport());
    EXPECT_TRUE(driven);
    EXPECT_EQ(Engine().CurDesigner, nullptr);
  }
  // The file holds the change.
  TvrReport again;
  ASSERT_TRUE(again.LoadFromFile(file));
  TvrView* moved = again.Pages[0].FindObject(movedName);
  ASSERT_TRUE(moved);
  EXPECT_EQ(QPoint(moved->GetLeft(), moved->GetTop()), movedTo);
}

TEST_F(DesignEndToEnd, EmbeddedInTheDesignPage) {
  QWidget designPage;
  designPage.resize(1000, 700);
  designPage.show();
  TQtHostControl area(&designPage);
  Project().DesignerParent = &area;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "editing" : "designed again");
    EXPECT_TRUE(bridge->DesignReport());
    auto* form = dynamic_cast<TDesignerForm*>(Engine().CurDesigner);
    ASSERT_TRUE(form) << "the designer is embedded";
    EXPECT_EQ(form->parentWidget(), &designPage);
    QApplication::processEvents();
    if (run == 0) Edit(*form, "end-to-end-embedded");
    else Check(*form);
    designPage.grab().save(QString::fromStdString(ShotPath(run == 0 ? "end-to-end-embedded-page" : "end-to-end-embedded-again")),
                           "PNG");
    bridge->CloseDesignerForm();
    EXPECT_EQ(Engine().CurDesigner, nullptr);
  }
}

// A plain list report over the sample database, previewed from the
// designer's preview button: the preview window shows the prepared pages,
// and the designer is back on its page afterwards.
TEST_F(DesignEndToEnd, PreviewOfAListReportOverTheSampleDatabase) {
  AddConnection("sample", std::string("Driver=SQLite3;Database=") + VESSA_SAMPLE_DB);
  std::ifstream queries(std::filesystem::path(VESSA_SAMPLE_REPORTS) / "orders-by-customer.queries");
  std::string sql;
  std::getline(queries, sql);
  ASSERT_EQ(sql.rfind("Orders=", 0), 0u);
  AddSource("Orders", dstSql, sql.substr(7), "", "sample");
  TOstraXMLNode2* list = AddReport("OrdersList", kDesignedReport, {"Orders"});
  const std::string listFile = Project().GetReportFileName(list);
  // The sample project's template of that list: its objects address the
  // project's data set, CustomerData.vessa_Orders.
  std::filesystem::copy_file(std::filesystem::path(VESSA_SAMPLE_PROJECT_REPORTS) / "OrdersByCustomer.lrf", listFile,
                             std::filesystem::copy_options::overwrite_existing);
  bridge->SetReportXmlData(list);
  const auto savedFactory = PreviewFactories().CreatePreviewForm;
  InstallQtPreviewForms();

  int prepared = -1;
  std::string firstPage;
  bool previewed = false, back = false;
  QTimer::singleShot(0, [&] {
    auto* form = dynamic_cast<TDesignerForm*>(Engine().CurDesigner);
    if (!form) {
      ADD_FAILURE() << "no designer is up";
      return;
    }
    // The preview comes up after the build; looked for until it is there.
    auto poll = std::make_shared<QTimer>();
    auto left = std::make_shared<int>(250);
    QObject::connect(poll.get(), &QTimer::timeout, [&, poll, left] {
      auto* preview = dynamic_cast<TQtPreviewForm*>(QApplication::activeModalWidget());
      if (!preview) {
        if (--*left == 0) {
          poll->stop();
          ADD_FAILURE() << "no preview is up";
        }
        return;
      }
      poll->stop();
      previewed = true;
      if (TvrEMFPages* pages = preview->Pages()) {
        prepared = pages->Count();
        if (prepared > 0) firstPage = pages->PageStream(0).Bytes();
      }
      preview->grab().save(QString::fromStdString(ShotPath("end-to-end-list-preview")), "PNG");
      preview->close();
    });
    poll->start(20);
    form->FileBtn4Click();
    poll->stop();
    back = form->Page != nullptr && Engine().CurDesigner == form;
    form->ExitBClick();
  });
  EXPECT_TRUE(bridge->DesignReport());
  PreviewFactories().CreatePreviewForm = savedFactory;
  EXPECT_TRUE(previewed);
  // Every order is there, not the headings alone.
  EXPECT_EQ(prepared, 8);
  EXPECT_NE(firstPage.find(Utf8ToCp936("订单清单 Orders by customer")), std::string::npos);
  EXPECT_NE(firstPage.find("Acme Supplies"), std::string::npos);
  EXPECT_TRUE(back) << "the designer shows its page again";
}

}  // namespace
}  // namespace vr::testing
