// The design-time stored procedure. See TOstraStoredProc.h.
#include "designer/host/TOstraStoredProc.h"

#include <exception>

#include "designer/host/DesignHostTexts.h"
#include "foundation/ProjectRecords.h"
#include "foundation/TProjectDocument.h"
#include "platform/data/TParameters.h"
#include "engine/Ostra_ConstUnit.h"

namespace vr {

namespace {

// Sizes of the text and the return-value parameters.
constexpr int kProcTextSize = 255;

// Opens a stored procedure from its definition in the project. OpenCursor reads the source's
// entries, gathers the inputs to ask for in a temporary list, lets the project type and fill that
// list, then builds the real parameters and runs the base call. CloseCursor drops them, as each
// opening builds them anew.
bool IsLiteralEntry(const TXmlDataParams& entry) { return StartsWithText(kProcedureParamValuePrefix, entry.Name); }

}  // namespace

TOstraStoredProc::TOstraStoredProc(TComponent* owner, TProjectDocument* project)
    : TOstraStoredProcUtil(owner), Project(project) {}

TOstraStoredProc::~TOstraStoredProc() {
  try {
    Close();
  } catch (...) {
  }
  SetConnection(nullptr);
}

int TOstraStoredProc::ParamKind(const AnsiString& type) {
  // "1_abc" gives 1; a text without "_" is taken whole, so "3" gives 3.
  const AnsiString head = type.substr(0, type.find('_'));
  // Nine digits at most, so the largest result, 999999999, still fits an int.
  if (head.empty() || head.size() > 9) return -1;
  int kind = 0;
  for (char c : head) {
    if (c < '0' || c > '9') return -1;
    kind = kind * 10 + (c - '0');
  }
  return kind;
}

void TOstraStoredProc::OpenCursor() {
  TOstraXMLNode2* node = Project ? Project->FindDataSourceNode(SourceName) : nullptr;
  if (!node) {
    if (Project) Project->ShowReportError(kStoredProcCaption, kNoProcSourceText, AnsiString(), true);
    return;
  }
  TXmlDataSourceRecord rec;
  ReadDataSourceNode(node, rec);
  Parameters().Clear();
  TParameters asked;
  for (const TXmlDataParams& entry : rec.DataParams) {
    const int kind = ParamKind(entry.Type);
    // A name used by several entries is asked for once; the loop below gives each of them the same
    // answer.
    if (!IsLiteralEntry(entry) && (kind == 1 || kind == 2) && !asked.FindParam(entry.Name))
      asked.CreateParameter(entry.Name, ftString, pdInput, 0, Variant());
  }
  // Project cannot be null from here on, since the node was found through it.
  Project->ApplyParamTypes(asked);
  Project->EditParamValues(asked, SourceName);
  for (const TXmlDataParams& entry : rec.DataParams) {
    switch (ParamKind(entry.Type)) {
      case 4: Parameters().CreateParameter(entry.Name, ftVarBytes, pdReturnValue, kProcTextSize, Variant()); break;
      case 3: Parameters().CreateParameter(entry.Name, ftCurrency, pdOutput, 0, Variant()); break;
      case 1:
      case 2: {
        Variant value;
        if (IsLiteralEntry(entry)) value = Variant(entry.Value);
        else if (const TParameter* p = asked.FindParam(entry.Name); p && !p->Value.IsNullOrEmpty())
          value = Variant(p->Value.AsString());
        Parameters().CreateParameter(entry.Name, ftString, pdInput, kProcTextSize, value);
        break;
      }
      default: break;
    }
  }
  try {
    TOstraStoredProcUtil::OpenCursor();
  } catch (const std::exception& e) {
    Project->ShowReportError(kSqlErrorCaption, AnsiString("\r\n") + kErrorLabel + e.what(), AnsiString(), true);
  }
}

void TOstraStoredProc::CloseCursor() {
  TOstraStoredProcUtil::CloseCursor();
  Parameters().Clear();
}

}  // namespace vr
