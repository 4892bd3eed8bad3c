// A fresh SQLite database for a test: the file is deleted first, then
// opened through a connection of the given owner, as the program's data
// modules open theirs.
#pragma once

#include "platform/data/TADOConnection.h"
#include "platform/rtl/Files.h"

namespace vr::testing {

inline TADOConnection* OpenFreshDatabase(TComponent& owner, const AnsiString& file) {
  DeleteFile(file);
  auto* conn = new TADOConnection(&owner);
  conn->SetConnectionString("Driver=SQLite3;Database=" + file);
  conn->Open();
  return conn;
}

}  // namespace vr::testing
