// The library's exports as the designer program calls them: the version,
// the binding, and the dialog pattern (true, all bits set, for OK alone;
// the caller's record untouched otherwise).
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "design-forms/sources/TfParam.h"
#include "design-forms/sources/TfShowSQLForm.h"
#include "design-forms/tests/dialogs/DialogCase.h"
#include "foundation/DesignLibraryAbi.h"

extern "C" {
// With C linkage the parameter types are not part of the linked name, so a changed signature in
// the library has to be repeated here by hand.
int32_t VessaDesigneDllVer();
int32_t InitDesignerDll(vr::TReportsFormBase*, vr::TVessaFormBaseVarGlobals*);
int32_t Exp_CreateNewParamForm(vr::TXmlParamInfo*);
void Exp_ShowSQLForm(vr::TXmlDataSourceRecord*);
int32_t Exp_ShowProceBuilderForm(vr::TOstraXMLNode2*);
}

using namespace vr;
using namespace vr::testing;

namespace {

TEST(DesignFormsExports, VersionAndBindingAnswerWhatTheProgramChecks) {
  EXPECT_EQ(VessaDesigneDllVer(), kDesignLibraryVersion);
  // Binding two nulls succeeds too and leaves no main window bound.
  EXPECT_EQ(InitDesignerDll(nullptr, nullptr), kDesignTrue);
  EXPECT_EQ(DesignFormsLibrary().MainWindow, nullptr);
}

using DialogExports = DialogCase;

TEST_F(DialogExports, OkGivesAllBitsSetAndCancelZeroWithTheRecordUntouched) {
  ASSERT_EQ(InitDesignerDll(Window.get(), Globals.get()), kDesignTrue);
  TXmlParamInfo info;
  InitParamInfo(info);
  // Queued before the call, because the export returns only after its dialog has closed; the zero
  // timer fires inside the dialog's own event loop.
  WhenShown<TfParam>([](TfParam& f) {
    f.NameEdit->setText("Region");
    f.DisplayNameEdit->setText("R");
    f.TypeBox->setCurrentIndex(0);
    f.CancelButton->click();
  });
  EXPECT_EQ(Exp_CreateNewParamForm(&info), kDesignFalse);
  // The name was typed before Cancel, so an empty one here shows that edits reach the record on OK
  // alone.
  EXPECT_EQ(info.Name, "");
  WhenShown<TfParam>([this](TfParam& f) {
    EXPECT_EQ(f.parentWidget(), Window.get());  // modal over the main window
    f.NameEdit->setText("Region");
    f.DisplayNameEdit->setText("R");
    f.TypeBox->setCurrentIndex(0);
    f.OkButton->click();
  });
  EXPECT_EQ(Exp_CreateNewParamForm(&info), kDesignTrue);
  EXPECT_EQ(info.Name, "Region");
}

TEST_F(DialogExports, TheSqlViewAndAProcedureWithoutConnectionChangeNothing) {
  TXmlDataSourceRecord rec;
  InitDataSourceRecord(rec);
  rec.SourceDesc = "c2VsZWN0IDE=";
  // OK is pressed, not Cancel: even then the text must come back unchanged.
  WhenShown<TfShowSQLForm>([](TfShowSQLForm& f) { f.OkButton->click(); });
  Exp_ShowSQLForm(&rec);
  EXPECT_EQ(rec.SourceDesc, "c2VsZWN0IDE=");
  TOstraXMLNode2* node = AddSource("p", "p", "", dstStoredProc);
  // The list holds no connection of this name. No step is queued because no dialog may come up;
  // the export has to answer by itself.
  node->SetAttribute("UseDataBase", "none");
  EXPECT_EQ(Exp_ShowProceBuilderForm(node), kDesignFalse);
}

}  // namespace
