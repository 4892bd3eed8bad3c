// TvrTemplNewForm: the description and picture of a report template being
// saved. Every time the form is shown the description (Memo1) and the
// picture (Image1) start empty and Memo1 has the focus; the file button
// loads a bitmap file, shown centred. The caller reads Memo1's lines and
// Image1 after OK.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/graphics/TBitmap.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrTemplNewForm : public QDialog {
 public:
  explicit TvrTemplNewForm(QWidget* parent = nullptr);

  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox1;
  QLabel* PictureBox;  // shows Image1, centred
  TBitmap Image1;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;  // the bitmap file

  // Asks for the bitmap file; false on Cancel. The platform's open dialog
  // unless a caller puts another in place.
  std::function<bool(AnsiString& fileName)> ChooseFile;

  void FormActivate();
  void Button3Click();
  // Loads a bitmap file into Image1; one that does not read raises the
  // bitmap reader's error and leaves the picture as it was.
  void LoadBitmap(const AnsiString& fileName);
  // The description's lines.
  TStringList Description() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ShowPicture();
};

}  // namespace vr
