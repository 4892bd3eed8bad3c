// The project parameter dialog.
#include "design-forms/sources/TfParam.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "design-forms/sources/RecordDialogRun.h"
#include "engine/TOstraLocalize.h"
#include "hosts/forms/TReportsFormBase.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/UiService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/OkCancelButtons.h"

namespace vr {

namespace {
// Runs the dialog that creates or edits one project parameter. The static entry point builds a
// form for a single call and gives RunOnCopy the loader, the saver and the form's copy, so the
// widgets stand between the caller's record and that copy. Loading decides from the name alone
// whether this is an edit, and that flag later settles whether the name is tested against the
// project. The constructor must have filled the type list before loading, because a type is
// selected by its position.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

TfParam::TfParam(TReportsFormBase& mainWindow) : TVessaBaseForm(&mainWindow), MainWindow_(mainWindow) {
  setObjectName("fParam");
  setWindowTitle(U("建立新参数"));
  auto* grid = new QGridLayout(this);
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName("NameEdit");
  TypeBox = new QComboBox(this);
  TypeBox->setObjectName("TypeBox");
  DisplayNameEdit = new QLineEdit(this);
  DisplayNameEdit->setObjectName("DisplayNameEdit");
  ValueEdit = new QLineEdit(this);
  ValueEdit->setObjectName("ValueEdit");
  grid->addWidget(new QLabel(U("参数名称："), this), 0, 0);
  grid->addWidget(NameEdit, 0, 1);
  grid->addWidget(new QLabel(U("参数类型："), this), 1, 0);
  grid->addWidget(TypeBox, 1, 1);
  grid->addWidget(new QLabel(U("参数说明："), this), 2, 0);
  grid->addWidget(DisplayNameEdit, 2, 1);
  grid->addWidget(new QLabel(U("参数缺省值："), this), 3, 0);
  grid->addWidget(ValueEdit, 3, 1);
  auto* buttons = new QHBoxLayout;
  const TOkCancelButtons okCancel = AddOkCancelButtons(*buttons, *this, U("确定"), U("取消"), "OkButton", "CancelButton");
  OkButton = okCancel.Ok;
  CancelButton = okCancel.Cancel;
  grid->addLayout(buttons, 4, 0, 1, 2);
  grid->setColumnMinimumWidth(1, 220);

  // The names come from the main window, but LoadInfo and SaveInfo go by position alone, so the
  // string type has to stay first in this list.
  const TStringList& types = MainWindow_.ParamTypeNames();
  for (int i = 0; i < types.Count(); ++i) TypeBox->addItem(ToQString(types[i]));
  // Nothing is preselected, so a new parameter fails the index test in OkButtonClick until a type
  // is picked.
  TypeBox->setCurrentIndex(-1);
  connect(NameEdit, &QLineEdit::editingFinished, this, [this] {
    if (!NameEdit->isReadOnly()) MainWindow_.CheckNameValid(NameEdit);
  });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TfParam::~TfParam() = default;

void TfParam::LoadInfo(const TXmlParamInfo& info) {
  Info = info;
  // An empty name means a new parameter. The controls then stay blank, even if other fields of the
  // record are set, and SaveInfo overwrites those fields.
  EditMode = !info.Name.empty();
  if (!EditMode) return;
  setWindowTitle(ToQString(LoadLocaleStr(kEditParamCaptionText)));
  NameEdit->setText(ToQString(info.Name));
  NameEdit->setReadOnly(true);
  DisplayNameEdit->setText(ToQString(info.DisplayName));
  TypeBox->setCurrentIndex(info.Type == kParamTypeString ? 0 : 1);
  ValueEdit->setText(ToQString(info.Value.AsString()));
}

void TfParam::OkButtonClick() {
  // Zero is QDialog::Rejected, so a failed check leaves no accepted result behind; accept() at the
  // end sets the other value.
  setResult(0);
  // The default value is not tested here, so it may stay empty.
  if (NameEdit->text().isEmpty() || DisplayNameEdit->text().isEmpty() || TypeBox->currentIndex() < 0) {
    UiService().MessageBox(LoadLocaleStr(kFillEveryFieldText), AnsiString(), MB_OK | MB_ICONWARNING);
    return;
  }
  // An edited parameter would find itself in the project, which is why the lookup is for new ones
  // only.
  if (!EditMode && MainWindow_.Project().FindParamNode(FromQString(NameEdit->text()))) {
    MainWindow_.ShowReportError(LoadLocaleStr(kParamExistsCaptionText),
                                LoadLocaleStr(kParamWordText) + LoadLocaleStr(kAlreadyExistsText), AnsiString(), true);
    return;
  }
  accept();
}

void TfParam::SaveInfo() {
  Info.Name = FromQString(NameEdit->text());
  Info.DisplayName = FromQString(DisplayNameEdit->text());
  Info.Type = TypeBox->currentIndex() == 0 ? kParamTypeString : kParamTypeAny;
  // The default is stored as text whichever type is chosen: 12 typed for either type becomes the
  // string "12".
  Info.Value = Variant(FromQString(ValueEdit->text()));
}

bool TfParam::Execute(TReportsFormBase& mainWindow, TXmlParamInfo& info) {
  TfParam form(mainWindow);
  return RunOnCopy(form, info, &TfParam::LoadInfo, &TfParam::SaveInfo, &TfParam::Info);
}

}  // namespace vr
