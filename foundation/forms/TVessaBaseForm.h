// TVessaBaseForm: the base of most of the system's dialogs. It sees every
// key before its controls do, and Esc closes it with the cancel result
// whichever control has the focus.
#pragma once

#include <QtWidgets/QDialog>

namespace vr {

class TVessaBaseForm : public QDialog {
 public:
  explicit TVessaBaseForm(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

}  // namespace vr
