// vessa-edit: the designer's text and script editor and its expression
// builder on a saved report template, for a report developer while the
// designer program itself is not there:
//
//   vessa-edit FILE.lrf                 lists the template's objects (page, name, kind)
//   vessa-edit [--plain] FILE.lrf NAME  edits the object's text and script; OK saves the template
//   vessa-edit --expression [FILE.lrf]  the expression builder over the template's
//                                       dictionary; OK prints the expression
//
// The editor is the one the designer's SyntaxHighlight setting chooses (the
// highlighting one unless it is off); --plain takes the plain one for this
// run. Its insert buttons open the expression builder and the field picker,
// as the designer's would. OK on the editor saves the template in place (a
// failed save leaves the old file); Cancel changes nothing.
//
// With VESSA_EDIT_SNAPSHOT=FILE.png set, the window is drawn into that
// picture once it shows and closed with Cancel (how the tests and the
// README's pictures look at it).
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "designer/dialogs/DesignerEditors.h"
#include "designer/tools/TvrEditorForm1.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/DesignerHooks.h"
#include "engine/EngineStart.h"
#include "engine/EngineState.h"
#include "engine/TvrEditorRegistry.h"
#include "engine/TvrPage.h"
#include "engine/TvrReport.h"
#include "objects/ObjectKinds.h"
#include "objects/forms/ObjectEditors.h"
#include "output/forms/EngineWindows.h"
#include "platform/graphics/qt/QtGraphics.h"
#include "platform/rtl/Cp936.h"
#include "platform/rtl/ModalResult.h"
#include "platform/rtl/TComponent.h"
#include "platform/ui/QtDisplay.h"
#include "platform/ui/TQtUiService.h"

using namespace vr;

namespace {

constexpr const char* kUsage =
    "usage: vessa-edit FILE.lrf                  list the template's objects\n"
    "       vessa-edit [--plain] FILE.lrf NAME   edit the object's text and script; OK saves the template\n"
    "       vessa-edit --expression [FILE.lrf]   the expression builder; OK prints the expression\n";

// The designer as the editors ask it: the insert buttons open the builder
// and the field picker; a change is noted.
class TEditDesigner : public TvrReportDesigner {
 public:
  bool Changed = false;
  void SetModalMode(bool) override {}
  int ShowModal() override { return mrCancel; }
  void BeforeChange() override { Changed = true; }
  void AfterChange() override {}
  void RedrawPage() override {}
  void SetModified(bool value) override { Changed = Changed || value; }
  int SelectedCount() override { return 1; }
  bool EditFormat(int32_t&, AnsiString&) override { return false; }
  AnsiString InsertExpression() override { return RunExpressionBuilder(); }
  AnsiString InsertDBField() override { return RunFieldPicker(); }
};

// Draws the next modal window into the picture and cancels it.
void SnapshotWhenShown() {
  const char* file = std::getenv("VESSA_EDIT_SNAPSHOT");
  if (!file || !*file) return;
  const std::string path = file;
  QTimer::singleShot(0, [path] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    QApplication::processEvents();
    if (!w->grab().save(QString::fromStdString(path), "PNG"))
      std::fprintf(stderr, "vessa-edit: cannot write %s\n", path.c_str());
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
  });
}

bool Load(TvrReport& report, const char* file) {
  if (report.LoadFromFile(Utf8ToCp936(file))) return true;
  std::fprintf(stderr, "vessa-edit: cannot read the template %s\n", file);
  return false;
}

TvrView* FindView(TvrReport& report, const AnsiString& name) {
  for (int p = 0; p < report.Pages.Count(); ++p)
    if (TvrView* v = report.Pages[p].FindObject(name)) return v;
  return nullptr;
}

int List(TvrReport& report) {
  for (int p = 0; p < report.Pages.Count(); ++p) {
    TvrPage& page = report.Pages[p];
    for (int i = 0; i < page.Count(); ++i) {
      TvrView* v = page.Objects()[i];
      if (!v) continue;
      std::printf("%d\t%s\t%s\n", p + 1, Cp936ToUtf8Lossy(v->Name).c_str(), v->ClassName());
    }
  }
  return 0;
}

int Run(int argc, char** argv) {
  std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help" || first == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool expression = first == "--expression";
  const bool plain = first == "--plain";
  const int at = expression || plain ? 2 : 1;
  const int rest = argc - at;
  if ((expression && rest > 1) || (plain && rest != 2) || (!expression && (rest < 1 || rest > 2))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::unique_ptr<QApplication> app = StartWindowProgram(argc, argv, "vessa-edit", "; nothing is shown");
  if (!app) return 1;
  InstallQtGraphics();
  InstallQtUiServiceWhenScreen();
  InstallQtEngineWindows();
  InstallObjectKinds();
  StartEngine();
  TvrEditorRegistration editors;
  InstallQtObjectEditors(editors);
  InstallQtDesignerEditors(editors);

  TDataModule owner;
  auto* report = new TvrReport(&owner);  // owned by the module
  TRestore<TvrReport*> current(Engine().CurReport, report);
  TEditDesigner designer;
  Engine().CurDesigner = &designer;

  if (expression) {
    if (rest == 1 && !Load(*report, argv[at])) return 1;
    TvrExprForm form;
    SnapshotWhenShown();
    if (form.exec() != QDialog::Accepted) return 1;
    std::printf("%s\n", Cp936ToUtf8Lossy(form.ExprText()).c_str());
    return 0;
  }
  if (!Load(*report, argv[at])) return 1;
  if (rest == 1) return List(*report);
  const AnsiString name = Utf8ToCp936(argv[at + 1]);
  TvrView* view = FindView(*report, name);
  if (!view) {
    std::fprintf(stderr, "vessa-edit: the template has no object %s (vessa-edit %s lists them)\n", argv[at + 1],
                 argv[at]);
    return 1;
  }
  SnapshotWhenShown();
  std::unique_ptr<TvrEditorForm1> plainForm;
  TvrTextEditorForm& form = plain ? *(plainForm = std::make_unique<TvrEditorForm1>()) : MemoEditorForm();
  if (form.ShowEditor(view) != mrOk) return 1;
  try {
    report->SaveToFile(Utf8ToCp936(argv[at]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-edit: cannot save the template %s: %s\n", argv[at], Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
  std::printf("saved %s\n", argv[at]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vessa-edit: %s\n", Cp936ToUtf8Lossy(e.what()).c_str());
    return 1;
  }
}
