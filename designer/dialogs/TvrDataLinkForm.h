// The data-link file chooser of a database object's DatabaseName: a
// ".udl" file picked from disk, or made new with the connection-string
// builder, which writes the string it builds into a data-link file.
//
// The builder shows the password masked and writes it into the file only
// when "allow saving password" is checked; otherwise the file holds the
// string without it.
#pragma once

#include <QDialog>

#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TvrConnectionStringForm : public QDialog {
 public:
  explicit TvrConnectionStringForm(QWidget* parent = nullptr);
  QComboBox* KindCB = nullptr;     // 0 ODBC driver, 1 ODBC data source, 2 SQL Server
  QLineEdit* DriverE = nullptr;    // the driver or data source name
  QLineEdit* ServerE = nullptr;
  QLineEdit* DatabaseE = nullptr;
  QLineEdit* UserE = nullptr;
  QLineEdit* PasswordE = nullptr;  // masked
  QCheckBox* SavePasswordCB = nullptr;
  QLineEdit* StringE = nullptr;    // the string built, its password masked
  QPushButton* TestB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  // The string of the fields; with the password only when asked.
  AnsiString ConnectionString(bool withPassword) const;
  // Opens a connection with the string and says whether it worked.
  bool TestConnection();
  void UpdateString();
};

class TvrDataLinkForm : public QDialog {
 public:
  explicit TvrDataLinkForm(QWidget* parent = nullptr);
  QLineEdit* FileE = nullptr;
  QPushButton* BrowseB = nullptr;
  QPushButton* NewB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  AnsiString FileName() const;
  // Writes a data-link file holding the builder's string; false with a
  // message when the file cannot be written.
  static bool WriteDataLinkFile(const AnsiString& path, const AnsiString& connectionString);
  // The builder, then the file to write its string to.
  void NewClick();
  void accept() override;
};

// The chooser behind the designer's DataLinkFileChooser hook.
bool ChooseDataLinkFile(AnsiString& path);

}  // namespace vr
