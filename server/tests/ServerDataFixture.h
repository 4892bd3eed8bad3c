// What the data engine tests share: a project document built in memory with
// the parameters and data sources the tests name, an SQLite database file
// made through the real ODBC layer, the PostgreSQL test server when the
// environment names one, and xmllint over a packet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/ProjectRecords.h"
#include "platform/data/TADOConnection.h"
#include "server/TOstraReportEngine.h"

namespace vr::test {

// A project with the four sections and the given parameters (name, type)
// and data sources.
std::unique_ptr<TOstraReportEngine> MakeProject(const std::vector<std::pair<std::string, uint8_t>>& params,
                                                const std::vector<TXmlDataSourceRecord>& sources = {});

// A fresh SQLite database file (removed with the object) and its ADO string.
class SqliteFile {
 public:
  SqliteFile();
  ~SqliteFile();
  const std::string& Path() const { return path_; }
  std::string ConnectionString() const { return "Driver=SQLite3;Database=" + path_; }
  // Runs statements on a connection of its own.
  void Execute(const std::vector<std::string>& statements) const;

 private:
  std::string path_;
};

// The test server's ODBC string, or "" with the reason in skip (mustRun
// under CI, where the caller fails rather than skips).
std::string PostgresOrSkip(std::string& skip, bool& mustRun);

// xmllint's verdict on the bytes: empty when well formed, else its message.
std::string XmlLint(const std::string& bytes);

}  // namespace vr::test
