// TvrPDFExprSet: the options dialog of the PDF export, its members named
// after the dialog's components: frames and pictures, the protection
// (passwords, encryption level, permissions) and the document information.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraFrPDFExport;

class TvrPDFExprSet : public QDialog {
 public:
  explicit TvrPDFExprSet(QWidget* parent = nullptr);

  QPushButton* OK;
  QPushButton* Cancel;
  QGroupBox* gbExportOptions;
  QCheckBox* chkExportFrames;
  QCheckBox* chkExportImages;
  QCheckBox* CheckBox1;  // protection; enables gbExportImages
  QGroupBox* gbExportImages;
  QLabel* lblExportImageFormat;
  QLineEdit* Edit1;  // owner password (echo as dots)
  QLabel* lblJPEGQuality;
  QLineEdit* Edituserp;  // user password (echo as dots)
  QLabel* Label1;
  QComboBox* ComboBox1;  // none, 40-bit, 128-bit
  QCheckBox* CheckBox2;  // allow print
  QCheckBox* CheckBox3;  // allow modify
  QCheckBox* CheckBox4;  // allow copy or extract
  QLabel* lblSubject;
  QLineEdit* edSubject;  // Creator
  QLabel* lblAuthor;
  QLineEdit* Edit2;  // Author
  QLabel* Label2;
  QLineEdit* edAuthor;  // Title
  QLabel* Label3;
  QLineEdit* Edit3;  // Subject
  QLabel* lblKeyword;
  QLineEdit* edKeyWord;  // Keywords

  void FormCreate();
  void FormShow() {}
  void CheckBox1Click();

  // An empty Author shows the signed-in user's name.
  void FillFrom(const TOstraFrPDFExport& filter);
  void TakeInto(TOstraFrPDFExport& filter) const;
};

// Runs the dialog over a filter: the values go back into the filter
// whichever button closes it; answers 1 on OK, 2 on Cancel.
int ShowPDFExportDialog(TOstraFrPDFExport& filter);

// The name of the user running the program, at most 256 characters, in the
// system's text.
AnsiString SignedInUserName();

}  // namespace vr
