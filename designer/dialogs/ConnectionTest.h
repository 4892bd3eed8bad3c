// The Test button of the connection dialogs (the designer's connection
// string builder and the designer program's): the string is opened and
// closed again, and the user told how it went.
#pragma once

#include "designer/dialogs/DataEditorTexts.h"
#include "engine/TOstraLocalize.h"
#include "platform/data/TADOConnection.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UiService.h"

namespace vr {

// Whether the connection opened. A test makes nothing: a database file that
// is not there is an error, never an empty database made by connecting.
inline bool TestConnectionString(const AnsiString& connectionString) {
  try {
    TADOConnection connection;
    connection.LoginPrompt = false;
    connection.ExistingDatabaseOnly = true;
    connection.SetConnectionString(connectionString);
    connection.Open();
    connection.Close();
  } catch (const Exception& e) {
    // The connection's messages mask the password already.
    UiService().MessageBox(LoadLocaleStr(kTextConnectionFailed) + "\n" + e.Message(),
                           LoadLocaleStr(kTextConnectionStringCaption), MB_OK | MB_ICONERROR);
    return false;
  }
  UiService().MessageBox(LoadLocaleStr(kTextConnectionSucceeded), LoadLocaleStr(kTextConnectionStringCaption),
                         MB_OK | MB_ICONINFORMATION);
  return true;
}

}  // namespace vr
