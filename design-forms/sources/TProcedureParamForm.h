// TProcedureParamForm: the stored-procedure editor of a data source of type
// 1. It lists the procedures of the data source's connection, lists the
// chosen procedure's parameters as the database describes them
// (SQLProcedureColumns), takes a value for each input parameter (a fixed
// text, or ":name" for a project parameter) and the parameter that returns
// the result set, and writes all of it into the data source's element:
//   SourceDesc  the procedure name, base64;
//   DataParams  one entry per parameter row, in row order:
//               a reference  Name = the project parameter, Value empty;
//               a fixed value Name = "LUMO_ProcedureParamValue_<row>",
//                             Value = the text;
//               Type = "<direction>_<data type>_<1 for the result set, else 0>".
// Directions are stored as 1 input, 2 input and output, 3 output, 4 return
// value (the driver's 1, 2, 4 and 5); the driver's result columns are no
// parameters and get no row. Data types are the provider codes of the data
// layer's one ODBC type map. A data source keeps at most 101 parameters: a
// procedure with more is refused with a message when saving, never cut.
#pragma once

#include <vector>

#include "foundation/ProjectRecords.h"
#include "foundation/forms/TVessaBaseForm.h"
#include "platform/ui/QtForward.h"

namespace vr {

class TOstraDataBase;
class TOstraXMLNode2;
class TReportsFormBase;

// Stored direction codes.
inline constexpr int kProcParamInput = 1;
inline constexpr int kProcParamInputOutput = 2;
inline constexpr int kProcParamOutput = 3;
inline constexpr int kProcParamReturnValue = 4;
// The stored direction of a driver's parameter type; 0 for a result column
// (no parameter) and for a type the driver does not know.
int StoredProcParamDirection(int driverParamType);

class TProcedureParamForm : public TVessaBaseForm {
 public:
  TProcedureParamForm(TReportsFormBase& mainWindow, TOstraDataBase& connection);
  ~TProcedureParamForm() override;

  // Columns of the parameter list.
  enum { ColName, ColDirection, ColType, ColValue };
  // Item data roles of a parameter row: its direction and data-type codes.
  static constexpr int kDirectionRole = 0x0100;
  static constexpr int kDataTypeRole = 0x0101;

  // One procedure of the connection's catalogue.
  struct TProcedure {
    AnsiString Catalog, Schema, Name;
  };
  std::vector<TProcedure> Procedures;  // in list order
  int CurrentProcedure = -1;           // whose parameters are shown

  TXmlDataSourceRecord Record;
  TOstraXMLNode2* Node = nullptr;  // the data source's element; not owned

  QListWidget* ProcedureList = nullptr;  // double click chooses
  QPushButton* RefreshButton = nullptr;  // the catalogue menu
  QTreeWidget* ParamList = nullptr;
  QWidget* ValueEditor = nullptr;        // over the value cell of the selected row
  QLineEdit* ValueEdit = nullptr;
  QToolButton* ValueButton = nullptr;    // the project parameters
  QComboBox* ResultSetBox = nullptr;     // the parameters that are no inputs
  QPushButton* CancelButton = nullptr;   // "退出不保存"
  QPushButton* SaveButton = nullptr;     // "保存并退出"

  // The procedures of the connection from its schema cache (filled under
  // the host's progress window; from the connection's current default
  // database when it names one), in catalogue, schema and name order.
  void LoadProcedures();
  // Reads the node, selects the stored procedure and applies the values.
  void LoadNode(TOstraXMLNode2* node);
  // Lists the parameters of Procedures[index].
  void LoadParams(int index);
  // Double click in the procedure list.
  void ProcedureListDblClick();
  // The value editor over the selected row (hidden for outputs).
  void PlaceValueEditor();
  // The editor's text into the selected row.
  void ValueEditExit();
  // Writes the record and the node; false (dialog left open) when refused.
  bool SaveParams();
  void SaveButtonClick();

  static bool Execute(TReportsFormBase& mainWindow, TOstraXMLNode2* node);

 protected:
  // Enter in the value editor stores the value and goes no further.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QTreeWidgetItem* Selected() const;
  void ShowCatalogMenu();
  void FillResultSetBox();
  TReportsFormBase& MainWindow_;
  TOstraDataBase& Connection_;
  QTreeWidgetItem* editing_ = nullptr;
};

}  // namespace vr
