// The sample report of the window tests: a template of a page header
// ("Page [PAGE#]") and one master band over a counted data set printing
// "row [ROW]", written to a file and read back as a program gets it.
#pragma once

#include "engine/TvrDataset.h"
#include "engine/TvrReport.h"

namespace vr::testing {

class TRowReport {
 public:
  explicit TRowReport(int rows);
  ~TRowReport();  // removes the template file
  TRowReport(const TRowReport&) = delete;
  TRowReport& operator=(const TRowReport&) = delete;
  TvrUserDataset Rows{nullptr};
  TvrReport Report;
  AnsiString TemplateFile;
};

}  // namespace vr::testing
