// TFSelectCataLog: the choice of the further database catalogues that a
// connection may reach. The list is what the database server reports for
// the connection (SQLTables with SQL_ALL_CATALOGS), without the names that
// are file paths (holding ":\" or starting with "/", as file databases
// report their files); the catalogue the connection starts in is ticked
// and always part of the result, whether or not it stays ticked. Names
// the connection had chosen before are ticked again.
#pragma once

#include <vector>

#include "foundation/forms/TVessaBaseForm.h"
#include "platform/rtl/AnsiString.h"
#include "platform/ui/QtForward.h"

namespace vr {

inline constexpr int kSelectCatalogCaptionText = 4170;

// Whether a reported catalogue name is a file path rather than a catalogue.
bool IsCatalogFilePath(const AnsiString& name);

class TFSelectCataLog : public TVessaBaseForm {
 public:
  explicit TFSelectCataLog(QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QLabel* Label1 = nullptr;  // the note
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  int DefaultIndex = -1;  // the line of the connection's own catalogue; none: -1

  // The lines: names in order, the default one and those of chosen ticked.
  void Fill(const std::vector<AnsiString>& names, const AnsiString& defaultName, const AnsiString& chosen);
  // The ticked names joined with ";", the default one always among them.
  AnsiString TickedNames();
  // A double click on a line toggles its tick.
  void ListDblClick(QListWidgetItem* item);
};

// Opens a connection with the string (no login prompt), lists its
// catalogues and runs the dialog; true on OK with names set to the ticked
// ones joined with ";". The connection's error reaches the caller.
bool SelectCatalogs(const AnsiString& connectionString, AnsiString& names, QWidget* parent = nullptr);

}  // namespace vr
