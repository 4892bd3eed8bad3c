// TfrmAbout: the about window: the program's icon and title, its version,
// the maker's and product's line, two web links and a description. A click
// on a link opens the address the label shows in the default web browser.
// ShowAbout runs it modally; the window frees itself when closed.
#pragma once

#include <functional>

#include <QtWidgets/QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr int kAboutCaptionText = 1570;
inline constexpr int kAboutMakerText = 1571;
inline constexpr int kAboutLink1CaptionText = 1572;
inline constexpr int kAboutLink1Text = 1573;
inline constexpr int kAboutLink2CaptionText = 1574;
inline constexpr int kAboutLink2Text = 1575;
inline constexpr int kAboutOtherCaptionText = 1576;
inline constexpr int kAboutOtherText = 1577;
inline constexpr int kAboutOkText = 1580;
inline constexpr int kAboutVersionText = 1581;
// The version the window names.
inline constexpr const char* kAboutVersion = "2.1.9.0";

class TfrmAbout : public QDialog {
 public:
  // `title` is the application's title (Unicode, as Qt holds it).
  explicit TfrmAbout(const QString& title, QWidget* parent = nullptr);

  QLabel* Image1 = nullptr;       // the application's icon
  QLabel* TitleLabel = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* MakerLabel = nullptr;
  QLabel* Link1Label = nullptr;   // text 1573
  QLabel* Link2Label = nullptr;   // text 1575
  QLabel* OtherLabel = nullptr;
  QPushButton* OkButton = nullptr;

  // A click on a link label: its text opened with OpenUrl.
  void LinkClick(QLabel* label);
  // What opens an address; the desktop's default handler unless replaced.
  std::function<void(const QString&)> OpenUrl;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The about command: the window over the program's title (the string
// table's, as the main window shows it), modally.
void ShowAbout(QWidget* parent, const AnsiString& title);

}  // namespace vr
