// TvrTextExportRegistrar: holds one text and one CSV export filter for as
// long as a program wants them listed among the export filters (each
// registers when created and leaves the table when freed). The CSV filter
// uses ";" as its delimiter.
#pragma once

#include <memory>

namespace vr {

class TvrTextExport;
class TvrCSVExport;

class TvrTextExportRegistrar {
 public:
  TvrTextExportRegistrar();
  ~TvrTextExportRegistrar();
  TvrTextExportRegistrar(const TvrTextExportRegistrar&) = delete;
  TvrTextExportRegistrar& operator=(const TvrTextExportRegistrar&) = delete;

  TvrTextExport& TextExport() { return *text_; }
  TvrCSVExport& CSVExport() { return *csv_; }

 private:
  std::unique_ptr<TvrTextExport> text_;
  std::unique_ptr<TvrCSVExport> csv_;
};

}  // namespace vr
