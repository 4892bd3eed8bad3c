// TvrBandTypesForm: the band type chooser shown when a band is inserted.
// One radio button per band type 0 to 21 in two columns; a type that a page
// holds once (titles, headers, footers, overlays, columns, cross bands) is
// offered only while the current page has none, and a subreport's page
// takes no page-level bands nor groups. The caller makes the band of
// SelectedBandType after OK.
#pragma once

#include <QDialog>

#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrReport;

// A band's base name from its type's display name: the first space removed
// and the letter after it upper-cased.
AnsiString BandBaseName(int type);
// Whether page `pageIndex` is the page a subreport object shows.
bool IsSubreportPage(TvrReport& report, int pageIndex);

// Band types the chooser offers: 0 to 21.
inline constexpr int kChooserBandTypes = 22;

class TvrBandTypesForm : public QDialog {
 public:
  explicit TvrBandTypesForm(QWidget* parent = nullptr);

  uint8_t SelectedBandType = 0;
  bool SubreportPage = false;  // set by the caller: the current page is a subreport's
  QGroupBox* GB1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  std::vector<QRadioButton*> Buttons;  // made at show, by type

  // Whether the chooser offers a band type on the engine's current page.
  bool TypeEnabled(int type) const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void FormShow();
};

}  // namespace vr
