// TvrDialogForm: the window of a report's dialog page while a report is
// built. Each control object of the page gets a live Qt widget at its
// place; the widget shows what the object's control holds, follows every
// change a script makes to it and writes the user's input back, so that
// the values stay with the objects after the window closes. Buttons close
// the window with their modal result; a click on any control runs the
// object's script.
//
// InstallQtDialogPages puts the window into the build (it is shown only
// when the user-interface service has a screen) and lets the designer draw
// each control as its widget.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>
#include <vector>

namespace vr {

class TCanvas;
class TvrPage;
struct TRect;
class TvrStdControl;
struct TvrDialogRun;

class TvrDialogForm : public QDialog {
 public:
  TvrDialogForm(TvrPage& page, TvrDialogRun& run, QWidget* parent = nullptr);
  ~TvrDialogForm() override;
  // The widget of a control object, by the object's name; nothing when the
  // page has none.
  QWidget* ControlWidget(const char* objectName) const;
  // Draws a control object as its widget would show it, into `rect` of a
  // canvas (the designer's page); false while a window shows the control.
  static bool PaintControl(TvrStdControl& object, TCanvas& canvas, const TRect& rect);

 private:
  class Peer;
  std::vector<std::unique_ptr<Peer>> peers_;
  TvrDialogRun& run_;
};

void InstallQtDialogPages();

}  // namespace vr
