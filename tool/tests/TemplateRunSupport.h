// What the tool tests that write their own templates and run the main job
// over them share: the engine started once for the program, a scratch
// folder of their own, their databases, the template steps of the build
// tests (TemplateBand), and the main job run with its arguments.
#pragma once

#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineStart.h"
#include "engine/tests/BuildTestSupport.h"
#include "objects/ObjectKinds.h"
#include "platform/rtl/tests/ScratchFolder.h"
#include "platform/rtl/tests/ShellRun.h"

namespace vr::testing {

// The object kinds installed and the engine started, once per program.
inline void StartEngineOnce() {
  static const bool started = [] {
    InstallObjectKinds();
    StartEngine();
    return true;
  }();
  (void)started;
}

// The engine started (once) and a new scratch folder for a run test, as
// MakeScratchFolder names it; empty when the folder cannot be made.
inline std::string StartRunFolder(const std::string& name) {
  StartEngineOnce();
  return MakeScratchFolder(name);
}

// Runs SQL statements on the SQLite database file, made when it is not
// there: "" when they ran, otherwise why not.
inline std::string ExecuteSql(const std::string& database, const std::string& statements) {
  sqlite3* db = nullptr;
  if (sqlite3_open(database.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + database;
  }
  char* error = nullptr;
  std::string why;
  if (sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error) != SQLITE_OK) why = error ? error : "failed";
  sqlite3_free(error);
  sqlite3_close(db);
  return why;
}

// The main job (the program VESSA_RUN) with these arguments, each quoted
// for the shell; its output and errors together.
inline TShellRun RunMainJob(const std::vector<std::string>& args) {
  std::string line = ShellQuoted(VESSA_RUN);
  for (const std::string& a : args) line += " " + ShellQuoted(a);
  return Shell(line);
}

}  // namespace vr::testing
