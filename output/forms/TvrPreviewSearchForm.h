// TvrPreviewSearchForm: the dialog that asks the preview window for the
// text to find, whether case matters and where the search starts.
#pragma once

#include <QDialog>

#include "engine/CaptionTexts.h"
#include "platform/ui/QtForward.h"

namespace vr {

// Texts of the search dialog.
inline constexpr int kTextFindCaption = 53000, kTextFindLabel = 53001, kTextFindOptions = 53002,
                     kTextFindCase = 53003, kTextFindOrigin = 53004, kTextFindFirstPage = 53005,
                     kTextFindCurrentPage = 53006;

class TvrPreviewSearchForm : public QDialog {
 public:
  explicit TvrPreviewSearchForm(QWidget* parent = nullptr);
  QLabel* Label1;
  QLineEdit* Edit1;
  QGroupBox* GroupBox1;
  QCheckBox* CB1;
  QGroupBox* GroupBox2;
  QRadioButton* RB1;
  QRadioButton* RB2;
  QPushButton* Button1;
  QPushButton* Button2;

 protected:
  void showEvent(QShowEvent* e) override;  // FormActivate: the text, selected
};

}  // namespace vr
