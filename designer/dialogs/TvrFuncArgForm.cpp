// The argument dialog.

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "designer/tools/CodeEditorTexts.h"
#include "designer/tools/EditorGlyphs.h"
#include "designer/dialogs/TvrExprForm.h"
#include "engine/TOstraLocalize.h"
#include "output/forms/TvrComboEdit.h"
#include "platform/ui/ControlHelpers.h"
#include "platform/ui/PlacedControl.h"
#include "platform/ui/QtText.h"

namespace vr {

// Collects up to three arguments for a function and assembles the text of the call. SetFunction
// comes first: it supplies the name that done() later writes in front of the brackets, and it
// decides which boxes accept input. The button of each box hands the box's text to the expression
// builder and takes the edited text back on OK. CallText holds the bare name until the dialog
// closes, then the full call, whichever button closed it.
TvrFuncArgForm::TvrFuncArgForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TvrFuncArgForm");
  setWindowTitle(ToQString(LoadLocaleStr(kTextArgumentsCaption)));
  setFixedSize(420, 250);
  FuncLabel = Placed(new QLabel(this), "FuncLabel", 10, 8, 400, 18);
  QFont bold = FuncLabel->font();
  bold.setBold(true);
  FuncLabel->setFont(bold);
  DescrLabel = Placed(new QLabel(this), "DescrLabel", 10, 28, 400, 48);
  DescrLabel->setWordWrap(true);
  DescrLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Bevel1 = Placed(new QFrame(this), "Bevel1", 8, 80, 404, 2);
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  for (int i = 0; i < 3; ++i) {
    // Argument numbers start at 1 while i starts at 0. Rows are 32 apart, so the third box begins
    // at 94 + 64 = 158 and ends at 180, above the lower line at 196.
    const AnsiString number = IntToStr(i + 1);
    Labels[i] = Placed(new QLabel(ToQString(LoadLocaleStr(kTextArgument) + " &" + number), this),
                       ("Label" + number).c_str(), 10, 94 + i * 32, 80, 22);
    ArgEdits[i] = Placed(new TvrComboEdit(this), ("ArgEdit" + number).c_str(), 92, 94 + i * 32, 318, 22);
    // The buddy is what makes the & mnemonic work: Alt+1 moves to the first box.
    Labels[i]->setBuddy(ArgEdits[i]);
    ArgEdits[i]->OnButtonClick = [this, i](TvrComboEdit*) { EditArgument(i); };
    ArgEdits[i]->SetGlyph(EditorGlyph(TEditorGlyph::InsertExpression));
  }
  ArgEdits[0]->SetButtonHint(ToQString(LoadLocaleStr(kTextExpressionButton)));
  Bevel2 = Placed(new QFrame(this), "Bevel2", 8, 196, 404, 2);
  Bevel2->setFrameShape(QFrame::HLine);
  Bevel2->setFrameShadow(QFrame::Sunken);
  Button1 = Placed(new QPushButton(ToQString(LoadLocaleStr(kTextOk)), this), "Button1", 248, 210, 76, 28);
  Button2 = Placed(new QPushButton(ToQString(LoadLocaleStr(kTextCancel)), this), "Button2", 334, 210, 76, 28);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TvrFuncArgForm::SetFunction(const AnsiString& name, const AnsiString& syntax, const AnsiString& description) {
  CallText = name_ = name;
  syntax_ = syntax;
  FuncLabel->setText(ToQString(syntax));
  DescrLabel->setText(ToQString(description));
  // Box 1 always; each comma of the syntax line enables one more box.
  int boxes = 1;
  // F(A, B) has one comma, so boxes becomes 2 and the third box is disabled below. More than two
  // commas change nothing further, as there are three boxes.
  for (char c : syntax)
    if (c == ',') ++boxes;
  for (int i = 1; i < 3; ++i) EnableControls({Labels[i], ArgEdits[i]}, i < boxes);
  ArgEdits[0]->setFocus();
}

AnsiString TvrFuncArgForm::Argument(int index) const {
  AnsiString out;
  FromQStringRefusing(ArgEdits[index]->text(), out);
  return out;
}

void TvrFuncArgForm::EditArgument(int index) {
  TvrExprForm builder(this);
  builder.SetExprText(Argument(index));
  if (builder.exec() == QDialog::Accepted) ArgEdits[index]->setText(ToQString(builder.ExprText()));
}

void TvrFuncArgForm::done(int result) {
  AnsiString call = name_ + "(" + Argument(0);
  // An argument after the first brings its own comma and is added when it holds text: F with A and
  // B gives F(A, B), and F with three empty boxes gives F().
  for (int i = 1; i < 3; ++i)
    if (!Argument(i).empty()) call += ", " + Argument(i);
  CallText = call + ")";
  QDialog::done(result);
}

}  // namespace vr
