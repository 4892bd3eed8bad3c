// TOstraStoredProc: the design-time data set of a stored-procedure data
// source (type 1), a procedure called over one connection of the project's
// connection list through the ODBC call escape ({call name(?, ...)}, or
// {? = call ...} with a return value), its parameters bound by direction.
//
// Opening builds the parameters from the data source's parameter list in
// the project (found by SourceName; without it "存储过程" / "存储过程错误：\n
// 无法找到数据源定义！" goes to the main window's error dialog and the
// procedure stays closed). Each entry's Type starts with its kind, the
// number before the first "_" (1 input, 2 input and output, 3 output, 4
// return value; no number: none of these). The entries of kind 1 and 2
// that name a project parameter are offered to the user first (their data
// types from the project, the window titled with the source's name); an
// entry named "LUMO_ProcedureParamValue_" + n carries its literal value and
// is never asked. Then one parameter per entry of kind 1 to 4, in order:
// 1 and 2 a text (255) with its value, bound as input; 3 an output
// currency; 4 the return value (bytes, 255). An error of the call goes to
// the error dialog ("SQL语句错误" / "\r\n错误：" + message) and no further.
//
// Closing closes and drops the parameters.
#pragma once

#include "hosts/Ostra_CommUtil.h"

namespace vr {

class TProjectDocument;

class TOstraStoredProc : public TOstraStoredProcUtil {
 public:
  VR_CLASS_NAME(TOstraStoredProc)
  TOstraStoredProc(TComponent* owner, TProjectDocument* project);
  ~TOstraStoredProc() override;

  TProjectDocument* Project;

  // The kind of a data parameter's Type text: the number before the first
  // "_", -1 when there is none.
  static int ParamKind(const AnsiString& type);

 protected:
  void OpenCursor() override;
  void CloseCursor() override;
};

}  // namespace vr
