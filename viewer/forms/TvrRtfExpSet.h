// TvrRtfExpSet: the options dialog of the RTF table export: page range,
// margins, horizontal and vertical scale in percent, page breaks and
// pictures. InstallViewerExportDialogs() makes the export show it.
#pragma once

#include <QDialog>

#include "platform/ui/QtForward.h"

namespace vr {

class TvrRtfAdvExport;

inline constexpr int kRtfExpSetPageRange = 53044;
inline constexpr int kRtfExpSetPages = 53047;
inline constexpr int kRtfExpSetDescr = 53048;
inline constexpr int kRtfExpSetPageSettings = 54845;
inline constexpr int kRtfExpSetTopMargin = 54846;
inline constexpr int kRtfExpSetLeftMargin = 54847;
inline constexpr int kRtfExpSetScaleX = 54848;
inline constexpr int kRtfExpSetScaleY = 54849;
inline constexpr int kRtfExpSetCellProp = 54850;
inline constexpr int kRtfExpSetPageBreaks = 54860;
inline constexpr int kRtfExpSetPictures = 54863;

class TvrRtfExpSet : public QDialog {
 public:
  explicit TvrRtfExpSet(QWidget* parent = nullptr);

  // The filter's values into the controls (scales in whole percent, the
  // fraction cut off), and back: EConvertError for a scale that is not a
  // whole number or a margin that is not a number.
  void Load(const TvrRtfAdvExport& filter);
  void Store(TvrRtfAdvExport& filter) const;

  QPushButton* OK;
  QPushButton* Cancel;
  QGroupBox* GroupPageSettings;
  QGroupBox* GroupPageRange;
  QLabel* LeftM;
  QLabel* Pages;
  QLineEdit* E_Range;
  QLabel* Descr;
  QLineEdit* E_LMargin;
  QLabel* TopM;
  QLineEdit* E_TMargin;
  QLabel* ScX;
  QLineEdit* E_ScaleX;
  QLabel* Label2;
  QLabel* ScY;
  QLineEdit* E_ScaleY;
  QLabel* Label9;
  QGroupBox* GroupCellProp;
  QCheckBox* CB_PageBreaks;
  QCheckBox* CB_Pictures;
};

// Shows the dialog for the filter: its modal result, the values taken back
// whichever button closed it.
int ShowRtfExpSet(TvrRtfAdvExport& filter);

// Installs the viewer's export option dialogs into their exports.
void InstallViewerExportDialogs();

}  // namespace vr
