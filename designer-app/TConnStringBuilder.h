// TConnStringBuilder: the connection editor's builder of a connection
// string. The developer picks an installed ODBC driver (the driver
// manager's list) or a configured ODBC data source, fills the usual keys
// (server, port, database, user, password) and may test the connection;
// the result is a "Driver=" or "DSN=" string that the data layer opens as
// it stands.
//
// Opening the builder on a string fills the fields from its keys (Driver or
// DSN, Server, Port, Database, UID or User ID, PWD or Password); keys the
// builder has no field for are kept and written back after its own, so
// nothing typed by hand is lost. The string shown below the fields masks
// the password.
#pragma once

#include <vector>

#include "foundation/forms/TVessaBaseForm.h"
#include "platform/data/ConnectionString.h"
#include "platform/ui/QtForward.h"

namespace vr {

// The builder's own texts (its other labels are the data-link chooser's).
inline constexpr int kBuilderKindsText = 56470;
inline constexpr int kBuilderPortText = 56471;

class TConnStringBuilder : public TVessaBaseForm {
 public:
  explicit TConnStringBuilder(QWidget* parent = nullptr);

  QComboBox* KindCB = nullptr;    // 0 ODBC driver, 1 ODBC data source
  QComboBox* DriverCB = nullptr;  // the driver or data source (the lists, or typed)
  QLineEdit* ServerE = nullptr;
  QLineEdit* PortE = nullptr;
  QLineEdit* DatabaseE = nullptr;
  QLineEdit* UserE = nullptr;
  QLineEdit* PasswordE = nullptr;  // masked
  QLineEdit* StringE = nullptr;    // the string built, its password masked
  QPushButton* TestB = nullptr;
  QPushButton* OkB = nullptr;
  QPushButton* CancelB = nullptr;

  // The fields from a string (see the header).
  void SetConnectionString(const AnsiString& text);
  // The string of the fields.
  AnsiString ConnectionString() const;
  // Opens a connection with the string and says how it went.
  bool TestConnection();

  // Runs the builder on text; true and the new string in text on OK.
  static bool Execute(AnsiString& text, QWidget* parent = nullptr);

 private:
  void FillNames();
  void UpdateString();
  std::vector<TConnectionItem> others_;  // keys without a field, kept as they were
  bool filling_ = false;
};

}  // namespace vr
