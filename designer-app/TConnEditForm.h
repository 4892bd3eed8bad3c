// TConnEditForm: the editor of one database connection of the project: its
// name, display name, connection string and the further catalogues it may
// reach; in server mode the server address instead of the name.
//
// The connection string is typed, built with the ODBC builder
// (TConnStringBuilder), or names a data-link file: "FILE NAME=" and the
// file's full path. Data-link files live in the data-link folder,
// <the user's config folder>/VessaReports/DataLinks, whose ".udl" files the
// file drop-down lists. A file in that folder shows by its name alone and
// is written back with the folder in front; a file elsewhere shows and is
// written with its path. Changing the string (or the file) empties the
// catalogue field, since the catalogues belong to the database it named.
//
// OK needs the name and the display name (and, in server mode, the server
// address); a new connection whose name the project's list has already is
// refused with the host's error dialog.
//
// Server mode: the name field is hidden and the display name read-only for
// an existing connection, which the caller fills; a new connection shows
// both, since nothing else could give it a name.
#pragma once

#include <functional>

#include "design-forms/sources/DataSourceDialogTexts.h"
#include "foundation/TDataBaseXmlInfo.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TReportsFormBase;

inline constexpr int kNewConnectionCaptionText = 1246;
inline constexpr int kModifyConnectionCaptionText = 1247;
inline constexpr int kConnectionWordText = 1176;
inline constexpr int kConnectionExistsCaptionText = 2247;
// The prefix of a data-link file's connection string.
inline constexpr const char* kFileNamePrefix = "FILE NAME=";
// The longest file name such a string carries.
inline constexpr size_t kMaxDataLinkPath = 260;

// The data-link folder (system text, no trailing delimiter).
AnsiString DataLinkFolder();
// The ".udl" files of the folder, by name, sorted.
std::vector<AnsiString> DataLinkFiles();

class TConnEditForm : public TVessaBaseForm {
 public:
  explicit TConnEditForm(bool serverMode, QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;      // "设置数据库连接"
  QRadioButton* FileRadio = nullptr;   // "使用数据连接文件"
  QComboBox* FileCombo = nullptr;      // the data-link files (or a path typed)
  QPushButton* BrowseButton = nullptr;
  QRadioButton* StringRadio = nullptr;  // "使用连接字符串"
  QLineEdit* StringEdit = nullptr;
  QPushButton* BuildButton = nullptr;
  QLineEdit* CatalogEdit = nullptr;     // read-only, names joined with ";"
  QPushButton* CatalogButton = nullptr;
  QGroupBox* ServerGroup = nullptr;     // "服务器数据库链结设置", server mode only
  QLineEdit* ServerEdit = nullptr;
  QLabel* NameLabel = nullptr;
  QLineEdit* NameEdit = nullptr;
  QLineEdit* DisplayEdit = nullptr;
  QCheckBox* LinkCheck = nullptr;       // the LinkDataBase setting, shown only
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;

  bool ServerMode = false;
  bool Editing = false;
  // Whether the project has a connection of that name; none: no check.
  std::function<bool(const AnsiString& name)> ConnectionExists;
  // Where the duplicate-name error goes; none: the error dialog directly.
  TReportsFormBase* MainWindow = nullptr;
  // The pickers behind the two buttons; a dialog each unless replaced.
  // Each answers false when cancelled.
  std::function<bool(AnsiString& file)> ChooseDataLinkFile;
  std::function<bool(AnsiString& connectionString)> BuildConnectionString;
  std::function<bool(const AnsiString& connectionString, AnsiString& names)> ChooseCatalogs;

  // The record into the fields (edit mode when it has a name), and back.
  void ShowInfo(const TDataBaseXmlInfo& info);
  void ReadInfo(TDataBaseXmlInfo& info) const;
  // The connection string into the radio buttons and fields, and back.
  void ShowConnectionString(const AnsiString& text);
  AnsiString ChosenConnectionString() const;
  // The string the catalogue button opens: the file always with its path.
  AnsiString CatalogConnectionString() const;

  void RadioClick();
  void BrowseClick();
  void BuildClick();
  void CatalogClick();
  void OkClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool showing_ = false;  // the fields are being filled: no change handler
};

// Runs the editor on info: true on OK with info holding the new values
// (DefDataBase, the server's user and password untouched). connectionExists
// tells whether the project's list has a connection of a name; mainWindow,
// when given, shows the duplicate-name error.
bool EditConnection(TDataBaseXmlInfo& info, bool serverMode,
                    const std::function<bool(const AnsiString& name)>& connectionExists = {},
                    TReportsFormBase* mainWindow = nullptr);

}  // namespace vr
