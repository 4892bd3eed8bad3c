// The design-time SQL query. See TOstraQuery.h.
#include "designer/host/TOstraQuery.h"

#include <exception>

#include "designer/host/DesignHostTexts.h"
#include "foundation/TProjectDocument.h"

namespace vr {

// Wraps the base query so that its SQL is expanded just for the run: OpenCursor saves the text,
// expands and runs it, and CloseCursor puts it back. A failed run is reported through
// ShowQueryRunError and not rethrown.
void ShowQueryRunError(TProjectDocument* project, const AnsiString& ran, const std::exception& e) {
  if (project)
    project->ShowReportError(kSqlErrorCaption, AnsiString(kSqlTextLabel) + ran + "\r\n" + kErrorLabel + e.what(),
                             AnsiString(), true);
}

TOstraQuery::TOstraQuery(TComponent* owner, TProjectDocument* project) : TOstraQueryUtil(owner), Project(project) {}

TOstraQuery::~TOstraQuery() {
  // An exception leaving a destructor would end the program.
  try {
    Close();
  } catch (...) {
  }
  SetConnection(nullptr);
}

void TOstraQuery::OpenCursor() {
  EncodedSql = GetEncodedSql();
  if (Project) {
    Project->ApplyParamTypes(Parameters());
    Project->EditSqlParamValues(GetSqlText());
    SetSQL(Project->ExpandProjectParams(GetSqlText()));
  }
  try {
    TOstraQueryUtil::OpenCursor();
  } catch (const std::exception& e) {
    // Copied before the restore, which would replace the expanded text that the message has to
    // show.
    const AnsiString ran = GetSqlText();
    SetEncodedSql(EncodedSql);
    ShowQueryRunError(Project, ran, e);
  }
}

void TOstraQuery::CloseCursor() {
  TOstraQueryUtil::CloseCursor();
  SetEncodedSql(EncodedSql);
  if (Project) Project->ApplyParamTypes(Parameters());
}

}  // namespace vr
